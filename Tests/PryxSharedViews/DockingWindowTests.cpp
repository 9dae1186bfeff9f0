// Floating windows and the docking controller, the dock menu's items and their effects, and the
// splitter's colours.
#include "DockingTestSupport.h"

#include "PryxShared/View/Docking/DockingContainerWindow.h"
#include "PryxShared/View/Docking/DockingController.h"
#include "PryxShared/View/Docking/DockMenu.h"
#include "PryxShared/View/Docking/Splitter.h"
#include "PryxShared/View/Presentation/ImageCache.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace pryx::test::docking_windows
{
using docking_test::ContainerWindow;
using docking_test::EntryOf;
using docking_test::MakeView;
using docking_test::ViewOptions;
using gui_test::Pump;
using pz::View::Docking::DockPosition;
namespace Controller = pz::View::Docking::DockingController;

class DockingWindows : public gui_test::SharedLookAndFeelTest
{
protected:
    void TearDown() override
    {
        Controller::CloseAllFloatingWindows();
        SharedLookAndFeelTest::TearDown();
    }
};

TEST_F(DockingWindows, WithoutAnAppContainerFloatingFailsAndLeavesNothingBehind)
{
    auto view = MakeView();
    {
        ContainerWindow w;
        w.container.DockLeft(view.get());
        // No container registered: the first live one that registers is kept.
        try
        {
            w.container.Float(view.get());
            FAIL() << "no throw";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(std::string(e.what()), "DockingController::GetAppDockingContainer(): App docking container is null.");
        }
        EXPECT_TRUE(w.container.IsEmpty());
        EXPECT_TRUE(Controller::GetFloatingWindows().empty());
        EXPECT_EQ(view->getParentComponent(), nullptr);
        EXPECT_EQ(view.use_count(), 1);
    }
}

TEST_F(DockingWindows, FloatPutsTheViewInItsOwnWindowAndClosingItDocksItBack)
{
    ViewOptions options;
    options.title = "Browser";
    auto view = MakeView(options, 120, 90);
    auto fill = MakeView();
    ContainerWindow w;
    Controller::SetAppDockingContainer(&w.container);
    w.container.DockLeft(view.get());
    w.container.DockFill(fill.get());
    const auto screenBefore = view->getScreenBounds();

    w.container.Float(view.get());
    ASSERT_EQ(Controller::GetFloatingWindows().size(), 1u);
    auto& floating = *Controller::GetFloatingWindows().front();
    EXPECT_EQ(floating.getName(), "Browser");
    EXPECT_TRUE(floating.isOnDesktop());
    EXPECT_EQ(floating.getPosition(), screenBefore.getPosition());
    EXPECT_TRUE(floating.GetContainer()->Contains(view.get()));
    EXPECT_EQ(floating.GetContainer()->GetDockPosition(view.get()), DockPosition::Fill);
    EXPECT_EQ(EntryOf(w.container, *view), nullptr);
    // Room for the docked view's size (120 x 260 under its bar) plus a title bar and a splitter.
    EXPECT_EQ(floating.GetContainer()->getLocalBounds(), juce::Rectangle<int>(0, 0, 124, 300));
    EXPECT_EQ(view->getBounds(), juce::Rectangle<int>(0, 40, 124, 260));

    // What the window manager's close request runs.
    floating.getPeer()->handleUserClosingWindow();
    EXPECT_TRUE(w.container.Contains(view.get()));
    EXPECT_EQ(w.container.GetDockPosition(view.get()), DockPosition::Left);
    // The window goes once the current message is done.
    EXPECT_EQ(Controller::GetFloatingWindows().size(), 1u);
    ASSERT_TRUE(gui_test::PumpUntil([] { return Controller::GetFloatingWindows().empty(); }));
    EXPECT_TRUE(view->isShowing());
}

TEST_F(DockingWindows, UntitledViewsFloatAsNumberedWindows)
{
    ViewOptions options;
    options.title = "";
    auto first = MakeView(options);
    auto second = MakeView(options);
    ContainerWindow w;
    Controller::SetAppDockingContainer(&w.container);
    w.container.DockLeft(first.get());
    w.container.DockRight(second.get());
    w.container.Float(first.get());
    w.container.Float(second.get());
    ASSERT_EQ(Controller::GetFloatingWindows().size(), 2u);
    EXPECT_EQ(Controller::GetFloatingWindows()[0]->getName(), "Window 1");
    EXPECT_EQ(Controller::GetFloatingWindows()[1]->getName(), "Window 2");

    // A window whose home is gone just empties on close.
    auto* window = Controller::GetFloatingWindows()[1].get();
    Controller::CloseFloatingWindow(nullptr);
    Controller::CloseFloatingWindow(window);
    ASSERT_EQ(Controller::GetFloatingWindows().size(), 1u);
    EXPECT_EQ(second->getParentComponent(), nullptr);
    EXPECT_EQ(Controller::GetFloatingWindows()[0]->getName(), "Window 1");
}

TEST_F(DockingWindows, TheFirstLiveAppContainerStays)
{
    ContainerWindow first;
    ContainerWindow second({ 460, 40, 200, 100 });
    Controller::SetAppDockingContainer(&first.container);
    Controller::SetAppDockingContainer(&second.container);
    juce::Component plain;
    Controller::SetAppDockingContainer(nullptr);
    EXPECT_EQ(&Controller::GetAppDockingContainer(), static_cast<pz::View::Docking::IDockingContainer*>(&first.container));
}

// ---- dock menu -------------------------------------------------------------------------------

struct MenuCase
{
    const char* name;
    ViewOptions options;
    bool collapsed;
    // "text" for an enabled item, "(text)" for a disabled one, "-" for a separator.
    std::vector<std::string> items;
};

ViewOptions With(std::function<void(ViewOptions&)> change)
{
    ViewOptions options;
    change(options);
    return options;
}

const std::vector<MenuCase> kMenuCases = {
    { "everything", {}, false,
      { "Dock Left", "Dock Top", "Dock Right", "Dock Bottom", "-", "(Expand)", "Collapse", "-", "Close" } },
    { "collapsed", {}, true,
      { "Dock Left", "Dock Top", "Dock Right", "Dock Bottom", "-", "Expand", "(Collapse)", "-", "Close" } },
    { "refuses top",
      With([](ViewOptions& o) { o.accepted = { DockPosition::Left, DockPosition::Right, DockPosition::Bottom }; }),
      false, { "Dock Left", "(Dock Top)", "Dock Right", "Dock Bottom", "-", "(Expand)", "Collapse", "-", "Close" } },
    { "cannot collapse or close", With([](ViewOptions& o) {
          o.canCollapse = false;
          o.canClose = false;
      }),
      false, { "Dock Left", "Dock Top", "Dock Right", "Dock Bottom" } },
};

std::vector<std::string> Describe(const juce::PopupMenu& menu)
{
    std::vector<std::string> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            items.push_back("-");
        else
            items.push_back(item.isEnabled ? item.text.toStdString() : "(" + item.text.toStdString() + ")");
    }
    return items;
}

class DockMenuItems : public DockingWindows, public testing::WithParamInterface<MenuCase>
{
};

TEST_P(DockMenuItems, FollowWhatTheViewAllows)
{
    const auto& c = GetParam();
    auto view = MakeView(c.options);
    ContainerWindow w;
    w.container.DockLeft(view.get());
    if (c.collapsed)
        w.container.Collapse(view.get());
    EXPECT_EQ(Describe(pz::View::Docking::BuildDockContextMenu(view.get()).menu), c.items);
}

INSTANTIATE_TEST_SUITE_P(Views, DockMenuItems, testing::ValuesIn(kMenuCases), [](const auto& info) {
    return juce::String(info.param.name).replaceCharacter(' ', '_').toStdString();
});

TEST_F(DockingWindows, MenuChoicesActOnTheContainerTheyCarry)
{
    auto view = MakeView();
    auto undocked = MakeView();
    ContainerWindow w;
    w.container.DockLeft(view.get());
    EXPECT_TRUE(Describe(pz::View::Docking::BuildDockContextMenu(undocked.get()).menu).empty());

    auto menu = pz::View::Docking::BuildDockContextMenu(view.get());
    pz::View::Docking::HandleDockMenuChoice(view.get(), menu, pz::View::Docking::DockMenuDockBottom);
    EXPECT_EQ(w.container.GetDockPosition(view.get()), DockPosition::Bottom);

    menu = pz::View::Docking::BuildDockContextMenu(view.get());
    pz::View::Docking::HandleDockMenuChoice(view.get(), menu, 0); // dismissed
    pz::View::Docking::HandleDockMenuChoice(view.get(), menu, pz::View::Docking::DockMenuClose);
    EXPECT_FALSE(w.container.IsComponentVisible(view.get()));
    w.container.SetComponentVisible(view.get(), true);
    EXPECT_TRUE(w.container.IsComponentVisible(view.get()));

    juce::Component notAContainer;
    menu.attachedContainers[pz::View::Docking::DockMenuDockTop] = &notAContainer;
    EXPECT_THROW(pz::View::Docking::HandleDockMenuChoice(view.get(), menu, pz::View::Docking::DockMenuDockTop),
                 std::bad_cast);
}

TEST_F(DockingWindows, MenuIconsAreDecodedOnceAndEveryMenuOwnsItsCopies)
{
    auto view = MakeView();
    ContainerWindow w;
    w.container.DockLeft(view.get());
    // A fresh cache: callers hold copies, never the cached pictures.
    pz::View::Presentation::ImageCache::deleteInstance();
    auto* cache = pz::View::Presentation::ImageCache::getInstance();

    auto first = pz::View::Docking::BuildDockContextMenu(view.get());
    const auto decodes = cache->GetDecodeCount();
    EXPECT_GT(decodes, 0u);
    auto second = pz::View::Docking::BuildDockContextMenu(view.get());
    EXPECT_EQ(cache->GetDecodeCount(), decodes);

    juce::PopupMenu::MenuItemIterator a(first.menu), b(second.menu);
    while (a.next() && b.next())
    {
        if (a.getItem().isSeparator)
            continue;
        ASSERT_NE(a.getItem().image, nullptr) << a.getItem().text;
        ASSERT_NE(b.getItem().image, nullptr) << b.getItem().text;
        EXPECT_NE(a.getItem().image.get(), b.getItem().image.get());
    }
}

struct ChevronCase
{
    DockPosition position;
    bool collapsed;
    juce::Point<int> direction;
};

TEST(DockMenuIcons, ChevronsPointWhereTheViewWillOpenOrClose)
{
    const ChevronCase cases[] = {
        { DockPosition::Left, true, { 1, 0 } },    { DockPosition::Left, false, { -1, 0 } },
        { DockPosition::Top, true, { 0, 1 } },     { DockPosition::Top, false, { 0, -1 } },
        { DockPosition::Right, true, { -1, 0 } },  { DockPosition::Right, false, { 1, 0 } },
        { DockPosition::Bottom, true, { 0, -1 } }, { DockPosition::Bottom, false, { 0, 1 } },
        { DockPosition::Fill, true, { 0, 0 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(pz::View::Docking::GetExpandCollapseDirection(c.position, c.collapsed), c.direction)
            << static_cast<int>(c.position) << " " << c.collapsed;
        EXPECT_EQ(pz::View::Docking::GetExpandCollapseIcon(c.position, c.collapsed) != nullptr,
                  !c.direction.isOrigin());
    }
}

TEST(SplitterColours, LitTowardsWhiteOnlyWhileHighlighted)
{
    using pz::View::Docking::Splitter;
    EXPECT_EQ(Splitter::GetFillColour(juce::Colour(0xFF0080FFu), true).getARGB(), 0xFF2A95FFu);
    EXPECT_EQ(Splitter::GetFillColour(juce::Colour(0xFF0080FFu), false).getARGB(), 0u);
    EXPECT_EQ(Splitter::GetFillColour(juce::Colour(0x00336699u), true).getAlpha(), 0);
    Splitter splitter(nullptr, juce::ResizableEdgeComponent::rightEdge);
    EXPECT_EQ(splitter.getBounds(), juce::Rectangle<int>(0, 0, 4, 4));
}
} // namespace pryx::test::docking_windows
