// Docked views driven as a user drives them: splitter drags within the size limits, the title
// bar's hover button, double clicks and the dock menu on a right-button press.
#include "DockingTestSupport.h"

#include "PryxShared/View/Docking/DockableComponentFrameTitleBar.h"
#include "PryxShared/View/Docking/DockingContainerWindow.h"
#include "PryxShared/View/Docking/DockMenu.h"
#include "PryxShared/View/Docking/Splitter.h"

namespace pryx::test::docking_gestures
{
using docking_test::ContainerWindow;
using docking_test::EntryOf;
using docking_test::FrameBounds;
using docking_test::MakeView;
using docking_test::ViewOptions;
using gui_test::Pump;
using pz::View::Docking::DockPosition;
using R = juce::Rectangle<int>;

// Pointer events with their own clock, so two clicks can make a double click.
class Mouse
{
public:
    explicit Mouse(juce::Component& w) : window(w) {}

    void Move(juce::Point<float> at) { Send(at, {}, 300); }
    void Down(juce::Point<float> at, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        Send(at, juce::ModifierKeys(button), 300);
    }
    void Drag(juce::Point<float> at) { Send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 20); }
    void Up(juce::Point<float> at) { Send(at, {}, 20); }
    void DoubleClick(juce::Point<float> at)
    {
        Send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 300);
        Send(at, {}, 20);
        Send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 60);
        Send(at, {}, 20);
    }

private:
    void Send(juce::Point<float> at, juce::ModifierKeys mods, int afterMs)
    {
        auto* peer = window.getPeer();
        ASSERT_NE(peer, nullptr);
        time += afterMs;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time);
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// Left (title bar, resizable, 60-200 wide), Bottom (50-150 high) and Fill in a 400 x 300 window.
class DockingGestures : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        lookAndFeel.ApplyTheme();
        ViewOptions leftOptions;
        leftOptions.title = "Browser";
        leftOptions.order = 2;
        left = MakeView(leftOptions, 100, 80);
        pz::View::SetSizeLimits(*left, { 60, std::nullopt, 200, std::nullopt });
        ViewOptions bottomOptions;
        bottomOptions.title = "Mixer";
        bottomOptions.order = 1;
        bottom = MakeView(bottomOptions, 100, 80);
        pz::View::SetSizeLimits(*bottom, { std::nullopt, 50, std::nullopt, 150 });
        ViewOptions fillOptions;
        fillOptions.title = "Tracks";
        fill = MakeView(fillOptions);
        window = std::make_unique<ContainerWindow>();
        window->container.DockLeft(left.get());
        window->container.DockBottom(bottom.get());
        window->container.DockFill(fill.get());
        mouse = std::make_unique<Mouse>(*window->window);
        Pump();
    }

    void TearDown() override
    {
        mouse.reset();
        window.reset();
        SharedLookAndFeelTest::TearDown();
    }

    pz::View::Docking::DockableComponentFrameTitleBar& TitleBarOf(const juce::Component& view)
    {
        return *EntryOf(window->container, view)->frame->GetTitleBar();
    }

    std::shared_ptr<docking_test::TestView> left, bottom, fill;
    std::unique_ptr<ContainerWindow> window;
    std::unique_ptr<Mouse> mouse;
};

TEST_F(DockingGestures, TitlesShowInCapitals)
{
    EXPECT_EQ(TitleBarOf(*left).GetTitle(), "BROWSER");
    EXPECT_EQ(TitleBarOf(*bottom).GetTitle(), "MIXER");
    EXPECT_EQ(TitleBarOf(*fill).GetTitle(), "TRACKS");
    EXPECT_EQ(TitleBarOf(*fill).GetExpandButton(), nullptr);
}

struct DragCase
{
    const char* name;
    bool leftView;
    float distance; // along the drag axis, from the splitter's middle
    R expectedFrame;
};

// Left splitter at x 100-104; Bottom splitter at y 176-180 of the area right of the Left frame.
const DragCase kDragCases[] = {
    { "left wider", true, 50.0f, R(0, 0, 154, 300) },
    { "left past its maximum", true, 250.0f, R(0, 0, 204, 300) },
    { "left below its minimum", true, -80.0f, R(0, 0, 64, 300) },
    { "bottom higher", false, -30.0f, R(104, 146, 296, 154) },
    { "bottom past its maximum", false, -150.0f, R(104, 106, 296, 194) },
    { "bottom below its minimum", false, 60.0f, R(104, 206, 296, 94) },
};

class SplitterDrags : public DockingGestures, public testing::WithParamInterface<DragCase>
{
};

TEST_P(SplitterDrags, ResizeTheFrameWithinTheViewsLimits)
{
    const auto& c = GetParam();
    const auto& view = c.leftView ? *left : *bottom;
    auto* splitter = EntryOf(window->container, view)->frame->GetSplitter();
    ASSERT_NE(splitter, nullptr);
    const auto start = window->container.getLocalPoint(splitter, splitter->getLocalBounds().getCentre()).toFloat();
    const auto step = c.leftView ? juce::Point<float>(c.distance, 0.0f) : juce::Point<float>(0.0f, c.distance);

    mouse->Move(start);
    mouse->Down(start);
    mouse->Drag(start + step * 0.5f);
    EXPECT_TRUE(window->container.IsResizing(&view));
    mouse->Drag(start + step);
    mouse->Up(start + step);
    Pump();

    EXPECT_FALSE(window->container.IsResizing(&view));
    EXPECT_EQ(FrameBounds(window->container, view), c.expectedFrame);
    // The fill view takes what is left.
    const auto leftFrame = FrameBounds(window->container, *left);
    const auto bottomFrame = FrameBounds(window->container, *bottom);
    EXPECT_EQ(FrameBounds(window->container, *fill),
              R(leftFrame.getRight(), 0, 400 - leftFrame.getRight(), bottomFrame.getY()));
}

INSTANTIATE_TEST_SUITE_P(Drags, SplitterDrags, testing::ValuesIn(kDragCases), [](const auto& info) {
    return juce::String(info.param.name).replaceCharacter(' ', '_').toStdString();
});

TEST_F(DockingGestures, TheExpandButtonShowsWhileThePointerIsOverTheTitleBar)
{
    auto* button = TitleBarOf(*left).GetExpandButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    mouse->Move({ 60.0f, 20.0f });
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->getBounds(), R(4, 0, 25, 25));
    mouse->Move({ 250.0f, 100.0f });
    EXPECT_FALSE(button->isVisible());

    // Its click collapses the view to the bar.
    mouse->Move({ 16.0f, 12.0f });
    mouse->Down({ 16.0f, 12.0f });
    mouse->Up({ 16.0f, 12.0f });
    EXPECT_TRUE(window->container.IsCollapsed(left.get()));
    EXPECT_EQ(FrameBounds(window->container, *left), R(0, 0, 40, 300));
}

TEST_F(DockingGestures, ADoubleClickOnTheTitleBarCollapsesToFortyPixelsAndBack)
{
    mouse->DoubleClick({ 60.0f, 20.0f });
    EXPECT_TRUE(window->container.IsCollapsed(left.get()));
    EXPECT_EQ(FrameBounds(window->container, *left), R(0, 0, 40, 300));
    EXPECT_EQ(TitleBarOf(*left).getBounds(), R(0, 0, 40, 300));
    EXPECT_FALSE(left->isVisible());
    EXPECT_EQ(FrameBounds(window->container, *fill).getX(), 40);

    mouse->DoubleClick({ 20.0f, 150.0f });
    EXPECT_TRUE(window->container.IsExpanded(left.get()));
    EXPECT_EQ(FrameBounds(window->container, *left), R(0, 0, 104, 300));
    EXPECT_EQ(left->getBounds(), R(0, 40, 100, 260));
}

// Picks an item of the first menu that opens, from inside the menu's own modal loop.
class MenuPicker : private juce::Timer
{
public:
    explicit MenuPicker(int id) : choice(id) { startTimer(20); }
    bool opened = false;

private:
    void timerCallback() override
    {
        auto* menu = juce::Component::getCurrentlyModalComponent();
        if (menu != nullptr && menu->isShowing())
        {
            opened = true;
            stopTimer();
            menu->exitModalState(choice);
        }
    }

    int choice;
};

TEST_F(DockingGestures, ARightButtonPressOnATitleBarOpensTheDockMenu)
{
    MenuPicker picker(pz::View::Docking::DockMenuDockRight);
    mouse->Down({ 60.0f, 20.0f }, juce::ModifierKeys::rightButtonModifier);
    mouse->Up({ 60.0f, 20.0f });
    ASSERT_TRUE(gui_test::PumpUntil([&] { return picker.opened; }));
    Pump();
    EXPECT_EQ(window->container.GetDockPosition(left.get()), DockPosition::Right);
    EXPECT_EQ(FrameBounds(window->container, *left), R(296, 0, 104, 300));
}

TEST_F(DockingGestures, ChoosingCollapseFromTheMenuKeepsTheBar)
{
    MenuPicker picker(pz::View::Docking::DockMenuCollapse);
    mouse->Down({ 250.0f, 200.0f }, juce::ModifierKeys::rightButtonModifier);
    mouse->Up({ 250.0f, 200.0f });
    ASSERT_TRUE(gui_test::PumpUntil([&] { return picker.opened; }));
    Pump();
    EXPECT_TRUE(window->container.IsCollapsed(bottom.get()));
    EXPECT_EQ(FrameBounds(window->container, *bottom), R(104, 260, 296, 40));
    EXPECT_TRUE(TitleBarOf(*bottom).isShowing());
}
struct ExpandButtonCase
{
    DockPosition position;
    int iconKind;
};

class ExpandButtons : public gui_test::SharedLookAndFeelTest, public testing::WithParamInterface<ExpandButtonCase>
{
};

// The shared button's chevron pair flips with the toggle state, which follows the view's expansion.
TEST_P(ExpandButtons, AreSharedChevronTogglesOnWhileTheViewIsExpanded)
{
    using pz::View::Components::Button;
    const auto& c = GetParam();
    auto view = MakeView();
    ContainerWindow w;
    w.container.AddDockableComponent(view.get(), c.position);
    Pump();
    auto* titleBar = EntryOf(w.container, *view)->frame->GetTitleBar();
    ASSERT_NE(titleBar, nullptr);
    Button* button = titleBar->GetExpandButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetIconKind(), c.iconKind);
    EXPECT_EQ(button->getTooltip(), "Expand/collapse");
    EXPECT_FALSE(button->iconFixedSize);
    EXPECT_FLOAT_EQ(button->relativeIconInset, 0.13f);

    EXPECT_TRUE(button->getToggleState());
    auto* expandedIcon = button->GetImageToDraw();
    w.container.Collapse(view.get());
    EXPECT_FALSE(button->getToggleState());
    EXPECT_NE(button->GetImageToDraw(), expandedIcon);
    EXPECT_NE(button->GetImageToDraw(), nullptr);
    w.container.Expand(view.get());
    EXPECT_TRUE(button->getToggleState());
    EXPECT_EQ(button->GetImageToDraw(), expandedIcon);
}

INSTANTIATE_TEST_SUITE_P(Positions, ExpandButtons,
                         testing::Values(ExpandButtonCase { DockPosition::Left, 12 },
                                         ExpandButtonCase { DockPosition::Right, 11 },
                                         ExpandButtonCase { DockPosition::Top, 13 },
                                         ExpandButtonCase { DockPosition::Bottom, 13 }),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.position)); });
} // namespace pryx::test::docking_gestures

namespace pryx::test::docking_gestures
{
// The main window with Left/Bottom/Fill views beside a floating window, as one picture in /tmp.
TEST_F(DockingGestures, PaintsThemedFramesAndAFloatingWindow)
{
    namespace Controller = pz::View::Docking::DockingController;
    Controller::SetAppDockingContainer(&window->container);
    ViewOptions floatOptions;
    floatOptions.title = "Floating inspector";
    floatOptions.colour = juce::Colour(0xff705030);
    auto floated = MakeView(floatOptions, 160, 100);
    window->container.DockRight(floated.get());
    window->container.Float(floated.get());
    ASSERT_EQ(Controller::GetFloatingWindows().size(), 1u);
    auto& floating = *Controller::GetFloatingWindows().front();
    floating.setTopLeftPosition(window->window->getScreenBounds().getRight() + 30, 60);
    mouse->Move({ 60.0f, 20.0f }); // the Left bar shows its button
    Pump();

    const auto main = window->window->createComponentSnapshot(window->window->getLocalBounds());
    const auto other = floating.createComponentSnapshot(floating.getLocalBounds());
    const auto mainAt = window->window->getScreenPosition();
    const auto otherAt = floating.getScreenPosition();
    juce::Image picture(juce::Image::RGB, std::max(mainAt.x + main.getWidth(), otherAt.x + other.getWidth()) + 20,
                        std::max(mainAt.y + main.getHeight(), otherAt.y + other.getHeight()) + 20, true);
    {
        juce::Graphics g(picture);
        g.fillAll(juce::Colours::grey);
        g.drawImageAt(main, mainAt.x, mainAt.y);
        g.drawImageAt(other, otherAt.x, otherAt.y);
    }
    ASSERT_TRUE(gui_test::WritePng(picture, juce::File("/tmp/pryx-docking.png")));

    // The Left frame's last column is the divider; its title bar has the frame background.
    const auto divider = pz::View::Presentation::FindThemeColour(lookAndFeel, 3);
    const auto background = pz::View::Presentation::FindThemeColour(lookAndFeel, 2013);
    EXPECT_EQ(main.getPixelAt(103, 150).getARGB(), divider.getARGB());
    EXPECT_EQ(main.getPixelAt(90, 38).getARGB(), background.getARGB());
    // The view fills the floating window's container under its title bar.
    EXPECT_EQ(floating.GetContainer()->Contains(floated.get()), true);
    EXPECT_EQ(other.getPixelAt(other.getWidth() / 2, other.getHeight() - 10).getARGB(), floatOptions.colour.getARGB());
    Controller::CloseAllFloatingWindows();
}
} // namespace pryx::test::docking_gestures
