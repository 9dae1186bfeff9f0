// Docking container: entries, insertion order, moves, errors, notifications and the frame
// rectangles its layout gives each position and state.
#include "DockingTestSupport.h"

#include "PryxShared/View/Docking/DockableComponentFrameTitleBar.h"
#include "PryxShared/View/Docking/Splitter.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace pryx::test::docking_container
{
using docking_test::ContainerWindow;
using docking_test::EntryOf;
using docking_test::FrameBounds;
using docking_test::MakeView;
using docking_test::TestView;
using docking_test::ViewOptions;
using pz::View::Docking::DockingNotificationHint;
using pz::View::Docking::DockPosition;
using pz::View::Docking::DockState;
using R = juce::Rectangle<int>;

class HintLog : public pz::Utils::Listener<DockingNotificationHint>
{
public:
    std::vector<DockingNotificationHint> hints;

protected:
    void onNotification(const pz::Utils::Notification<DockingNotificationHint>& n) override
    {
        hints.push_back(n.hint);
    }
};

class DockingContainerTest : public gui_test::SharedLookAndFeelTest
{
};

// ---- frame rectangles ------------------------------------------------------------------------

struct FrameCase
{
    const char* name;
    DockPosition position;
    bool collapsed;
    bool titleBar;
    bool resizable;
    pz::View::SizeLimits limits;
    R frame;
    std::optional<R> titleBarBounds;
    std::optional<R> splitter;
    std::optional<R> content; // nullopt: hidden
};

// A 400 x 300 container with one 100 x 80 view.
const FrameCase kFrameCases[] = {
    { "left", DockPosition::Left, false, true, true, {}, R(0, 0, 104, 300), R(0, 0, 100, 40), R(100, 0, 4, 300),
      R(0, 40, 100, 260) },
    { "left collapsed", DockPosition::Left, true, true, true, {}, R(0, 0, 40, 300), R(0, 0, 40, 300), std::nullopt,
      std::nullopt },
    { "left collapsed without title bar", DockPosition::Left, true, false, true, {}, R(0, 0, 0, 300), std::nullopt,
      std::nullopt, std::nullopt },
    { "left above its maximum", DockPosition::Left, false, true, true, { std::nullopt, std::nullopt, 60, std::nullopt },
      R(0, 0, 64, 300), R(0, 0, 60, 40), R(60, 0, 4, 300), R(0, 40, 60, 260) },
    { "left below its minimum", DockPosition::Left, false, true, false, { 150, std::nullopt, std::nullopt, std::nullopt },
      R(0, 0, 150, 300), R(0, 0, 150, 40), std::nullopt, R(0, 40, 150, 260) },
    { "left with a fixed width", DockPosition::Left, false, false, true, { 100, std::nullopt, 100, std::nullopt },
      R(0, 0, 104, 300), std::nullopt, std::nullopt, R(0, 0, 104, 300) },
    { "right", DockPosition::Right, false, true, true, {}, R(296, 0, 104, 300), R(4, 0, 100, 40), R(0, 0, 4, 300),
      R(4, 40, 100, 260) },
    { "right collapsed", DockPosition::Right, true, true, true, {}, R(360, 0, 40, 300), R(0, 0, 40, 300), std::nullopt,
      std::nullopt },
    { "top", DockPosition::Top, false, true, true, {}, R(0, 0, 400, 124), R(0, 0, 400, 40), R(0, 120, 400, 4),
      R(0, 40, 400, 80) },
    { "top collapsed", DockPosition::Top, true, true, true, {}, R(0, 0, 400, 40), R(0, 0, 400, 40), std::nullopt,
      std::nullopt },
    { "top above its maximum", DockPosition::Top, false, false, true, { std::nullopt, std::nullopt, std::nullopt, 50 },
      R(0, 0, 400, 54), std::nullopt, R(0, 50, 400, 4), R(0, 0, 400, 50) },
    { "bottom", DockPosition::Bottom, false, true, true, {}, R(0, 176, 400, 124), R(0, 4, 400, 40), R(0, 0, 400, 4),
      R(0, 44, 400, 80) },
    { "bottom plain", DockPosition::Bottom, false, false, false, {}, R(0, 220, 400, 80), std::nullopt, std::nullopt,
      R(0, 0, 400, 80) },
    { "bottom collapsed", DockPosition::Bottom, true, true, true, {}, R(0, 260, 400, 40), R(0, 0, 400, 40),
      std::nullopt, std::nullopt },
    { "fill", DockPosition::Fill, false, true, true, {}, R(0, 0, 400, 300), R(0, 0, 400, 40), std::nullopt,
      R(0, 40, 400, 260) },
};

class FrameRectangles : public DockingContainerTest, public testing::WithParamInterface<FrameCase>
{
};

TEST_P(FrameRectangles, PlaceFrameTitleBarSplitterAndView)
{
    const auto& c = GetParam();
    ViewOptions options;
    options.titleBar = c.titleBar;
    options.resizable = c.resizable;
    auto view = MakeView(options);
    pz::View::SetSizeLimits(*view, c.limits);
    ContainerWindow w;
    w.container.AddDockableComponent(view.get(), c.position);
    if (c.collapsed)
        w.container.Collapse(view.get());

    const auto* entry = EntryOf(w.container, *view);
    ASSERT_NE(entry, nullptr);
    const auto& frame = *entry->frame;
    EXPECT_EQ(frame.getBounds(), c.frame);

    auto* titleBar = frame.GetTitleBar();
    ASSERT_EQ(titleBar != nullptr, c.titleBarBounds.has_value());
    if (titleBar != nullptr)
    {
        EXPECT_EQ(titleBar->getBounds(), *c.titleBarBounds);
    }

    auto* splitter = frame.GetSplitter();
    const bool splitterShown = splitter != nullptr && splitter->isVisible();
    ASSERT_EQ(splitterShown, c.splitter.has_value());
    if (splitterShown)
    {
        EXPECT_EQ(splitter->getBounds(), *c.splitter);
    }

    ASSERT_EQ(view->isVisible(), c.content.has_value());
    if (c.content)
    {
        EXPECT_EQ(view->getBounds(), *c.content);
    }
    EXPECT_LE(w.container.GetLastLayoutPassCount(), pz::View::Docking::DockingContainer::kMaxLayoutPasses);
}

INSTANTIATE_TEST_SUITE_P(Positions, FrameRectangles, testing::ValuesIn(kFrameCases),
                         [](const auto& info) {
                             return juce::String(info.param.name).replaceCharacter(' ', '_').toStdString();
                         });

TEST_F(DockingContainerTest, EdgesShareTheFreeAreaInDockingOrderAndFillTakesTheRest)
{
    // Falling orders: each new edge view goes after the ones before it.
    ViewOptions options;
    options.order = 30;
    auto left = MakeView(options, 100, 80);
    options.order = 20;
    auto bottom = MakeView(options, 100, 60);
    auto fill = MakeView({}, 10, 10);
    options.order = 10;
    auto right = MakeView(options, 50, 80);
    ContainerWindow w;
    w.container.SetMargin(5);
    w.container.AddDockableComponent(left.get(), DockPosition::Left);
    w.container.AddDockableComponent(bottom.get(), DockPosition::Bottom);
    w.container.AddDockableComponent(fill.get(), DockPosition::Fill);
    w.container.AddDockableComponent(right.get(), DockPosition::Right);

    // Free area starts as (5, 0, 390, 295): no margin at the top.
    EXPECT_EQ(FrameBounds(w.container, *left), R(5, 0, 104, 295));
    EXPECT_EQ(FrameBounds(w.container, *bottom), R(109, 191, 286, 104));
    EXPECT_EQ(FrameBounds(w.container, *right), R(341, 0, 54, 191));
    EXPECT_EQ(FrameBounds(w.container, *fill), R(109, 0, 232, 191));
}

TEST_F(DockingContainerTest, OnlyTheLaterVisibleFillGetsTheRemainingArea)
{
    auto first = MakeView();
    auto second = MakeView();
    ContainerWindow w;
    w.container.AddDockableComponent(first.get(), DockPosition::Fill);
    const auto firstBounds = FrameBounds(w.container, *first);
    w.container.AddDockableComponent(second.get(), DockPosition::Fill);
    w.container.setSize(300, 200);
    EXPECT_EQ(FrameBounds(w.container, *second), R(0, 0, 300, 200));
    EXPECT_EQ(FrameBounds(w.container, *first), firstBounds);

    w.container.SetComponentVisible(second.get(), false);
    EXPECT_EQ(FrameBounds(w.container, *first), R(0, 0, 300, 200));
}

TEST_F(DockingContainerTest, ANarrowContainerOrOneNotYetInitialisedLaysNothingOut)
{
    auto view = MakeView();
    ContainerWindow w;
    w.container.SetMargin(201);
    w.container.AddDockableComponent(view.get(), DockPosition::Left);
    EXPECT_EQ(FrameBounds(w.container, *view), R());

    pz::View::Docking::DockingContainer offDesktop;
    offDesktop.setSize(400, 300);
    auto other = MakeView();
    offDesktop.AddDockableComponent(other.get(), DockPosition::Left);
    EXPECT_EQ(FrameBounds(offDesktop, *other), R());
    EXPECT_EQ(offDesktop.GetLastLayoutPassCount(), 0);
}

// ---- insertion order -------------------------------------------------------------------------

struct OrderCase
{
    const char* name;
    std::vector<int> existingOrders; // Left views, docked in this order
    int newOrder;
    size_t expectedIndex;
};

const OrderCase kOrderCases[] = {
    { "into an empty container", {}, 5, 0 },
    { "after a view with a higher order", { 10 }, 5, 1 },
    { "before a view with a lower order", { 1 }, 5, 0 },
    { "before an equal order", { 5 }, 5, 0 },
    { "after the last strictly greater", { 9, 7, 3 }, 5, 2 },
    // 9 went in front of 3 when it was docked.
    { "between a greater and a lower one", { 3, 9 }, 5, 1 },
};

class InsertionOrder : public DockingContainerTest, public testing::WithParamInterface<OrderCase>
{
};

TEST_P(InsertionOrder, GoesAfterTheLastEntryWithAStrictlyGreaterDockOrder)
{
    const auto& c = GetParam();
    std::vector<std::shared_ptr<TestView>> views;
    ContainerWindow w;
    for (int order : c.existingOrders)
    {
        ViewOptions options;
        options.order = order;
        views.push_back(MakeView(options));
        w.container.AddDockableComponent(views.back().get(), DockPosition::Left);
    }
    // A Fill entry neither counts nor moves the index.
    ViewOptions fillOptions;
    fillOptions.order = 100;
    auto fill = MakeView(fillOptions);
    w.container.AddDockableComponent(fill.get(), DockPosition::Fill);

    ViewOptions options;
    options.order = c.newOrder;
    auto added = MakeView(options);
    w.container.AddDockableComponent(added.get(), DockPosition::Left);

    const auto& entries = w.container.GetEntries();
    size_t index = 0;
    while (index < entries.size() && entries[index].component.get() != added.get())
        ++index;
    EXPECT_EQ(index, c.expectedIndex);
}

INSTANTIATE_TEST_SUITE_P(Orders, InsertionOrder, testing::ValuesIn(kOrderCases), [](const auto& info) {
    return juce::String(info.param.name).replaceCharacter(' ', '_').toStdString();
});

TEST_F(DockingContainerTest, TheFirstLeftEntryIsOutermost)
{
    ViewOptions outer;
    outer.order = 10;
    ViewOptions inner;
    inner.order = 1;
    auto a = MakeView(outer, 100, 80);
    auto b = MakeView(inner, 50, 80);
    ContainerWindow w;
    w.container.AddDockableComponent(b.get(), DockPosition::Left);
    w.container.AddDockableComponent(a.get(), DockPosition::Left);
    EXPECT_EQ(FrameBounds(w.container, *a), R(0, 0, 104, 300));
    EXPECT_EQ(FrameBounds(w.container, *b), R(104, 0, 54, 300));
}

// ---- moves, refusals and errors --------------------------------------------------------------

TEST_F(DockingContainerTest, DockingAgainMovesTheViewWithAFreshFrame)
{
    auto view = MakeView();
    ContainerWindow w;
    w.container.AddDockableComponent(view.get(), DockPosition::Left);
    juce::Component::SafePointer<juce::Component> oldFrame(EntryOf(w.container, *view)->frame.get());
    w.container.AddDockableComponent(view.get(), DockPosition::Bottom);

    ASSERT_EQ(w.container.GetEntries().size(), 1u);
    EXPECT_EQ(w.container.GetDockPosition(view.get()), DockPosition::Bottom);
    EXPECT_EQ(oldFrame, nullptr);
    EXPECT_EQ(w.container.getNumChildComponents(), 1);
    EXPECT_EQ(view->getParentComponent(), EntryOf(w.container, *view)->frame.get());
}

TEST_F(DockingContainerTest, DockingIntoAnotherContainerTakesTheViewOut)
{
    auto view = MakeView();
    ContainerWindow first;
    ContainerWindow second({ 460, 40, 300, 200 });
    first.container.AddDockableComponent(view.get(), DockPosition::Left);
    second.container.AddDockableComponent(view.get(), DockPosition::Top);
    EXPECT_TRUE(first.container.GetEntries().empty());
    EXPECT_TRUE(first.container.IsEmpty());
    EXPECT_TRUE(second.container.Contains(view.get()));
    EXPECT_FALSE(first.container.Contains(view.get()));
}

TEST_F(DockingContainerTest, NoPositionOrAPlainComponentChangesNothingAndSaysNothing)
{
    auto view = MakeView();
    juce::Component plain;
    ContainerWindow w;
    HintLog log;
    log.StartListening(&w.container);
    w.container.AddDockableComponent(view.get(), DockPosition::None);
    w.container.AddDockableComponent(&plain, DockPosition::Left);
    EXPECT_TRUE(w.container.GetEntries().empty());
    EXPECT_TRUE(log.hints.empty());
    log.StopListening(&w.container);
}

TEST_F(DockingContainerTest, AViewNoSharedPointerOwnsIsRefusedBeforeAnythingMoves)
{
    auto docked = MakeView();
    TestView loose;
    ContainerWindow w;
    w.container.AddDockableComponent(docked.get(), DockPosition::Left);
    EXPECT_THROW(w.container.AddDockableComponent(&loose, DockPosition::Left), std::bad_weak_ptr);
    EXPECT_EQ(w.container.GetEntries().size(), 1u);
    EXPECT_EQ(w.container.getNumChildComponents(), 1);
}

TEST_F(DockingContainerTest, ARefusedPositionBecomesTheDefaultOne)
{
    ViewOptions options;
    options.accepted = { DockPosition::Left, DockPosition::Bottom };
    options.defaultPosition = DockPosition::Bottom;
    auto view = MakeView(options);
    ContainerWindow w;
    w.container.AddDockableComponent(view.get(), DockPosition::Top);
    EXPECT_EQ(w.container.GetDockPosition(view.get()), DockPosition::Bottom);
    EXPECT_EQ(FrameBounds(w.container, *view).getBottom(), 300);
}

TEST_F(DockingContainerTest, QueriesAboutAnUndockedViewThrowTheLookupError)
{
    auto view = MakeView();
    ContainerWindow w;
    const std::string message = "DockingContainer::findDockInfo(): Unable to find specified component.";
    auto expectLookupError = [&](auto&& call) {
        try
        {
            call();
            ADD_FAILURE() << "no throw";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(e.what(), message);
        }
    };
    expectLookupError([&] { w.container.GetDockPosition(view.get()); });
    expectLookupError([&] { w.container.GetDockState(view.get()); });
    expectLookupError([&] { w.container.IsComponentVisible(view.get()); });
    expectLookupError([&] { w.container.Collapse(view.get()); });
    expectLookupError([&] { w.container.ToggleExpanded(view.get()); });
    // These ignore such a view.
    EXPECT_FALSE(w.container.IsResizing(view.get()));
    EXPECT_NO_THROW(w.container.SetComponentVisible(view.get(), false));
    EXPECT_NO_THROW(w.container.RemoveDockableComponent(view.get()));
}

// ---- state changes ---------------------------------------------------------------------------

TEST_F(DockingContainerTest, CollapseNeedsAViewThatCanCollapse)
{
    ViewOptions options;
    options.canCollapse = false;
    auto fixed = MakeView(options);
    auto view = MakeView();
    ContainerWindow w;
    w.container.AddDockableComponent(fixed.get(), DockPosition::Left);
    w.container.AddDockableComponent(view.get(), DockPosition::Right);

    w.container.Collapse(fixed.get());
    EXPECT_TRUE(w.container.IsExpanded(fixed.get()));
    w.container.ToggleExpanded(view.get());
    EXPECT_TRUE(w.container.IsCollapsed(view.get()));
    EXPECT_FALSE(view->isVisible());
    w.container.ToggleExpanded(view.get());
    EXPECT_TRUE(w.container.IsExpanded(view.get()));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(FrameBounds(w.container, *view).getWidth(), 104);
}

TEST_F(DockingContainerTest, HidingACollapsedViewLeavesItExpandedAndHidden)
{
    auto view = MakeView();
    auto fill = MakeView();
    ContainerWindow w;
    w.container.AddDockableComponent(view.get(), DockPosition::Left);
    w.container.AddDockableComponent(fill.get(), DockPosition::Fill);
    w.container.Collapse(view.get());
    w.container.SetComponentVisible(view.get(), false);
    EXPECT_TRUE(w.container.IsExpanded(view.get()));
    EXPECT_FALSE(w.container.IsComponentVisible(view.get()));
    EXPECT_EQ(FrameBounds(w.container, *fill), R(0, 0, 400, 300));

    w.container.SetComponentVisible(view.get(), true);
    EXPECT_EQ(FrameBounds(w.container, *fill), R(104, 0, 296, 300));
}

TEST_F(DockingContainerTest, EachChangeIsAnnouncedOnceWhateverItDoesInside)
{
    auto view = MakeView();
    ContainerWindow w;
    HintLog log;
    log.StartListening(&w.container);
    using H = DockingNotificationHint;
    const std::vector<H> one { H::LayoutChanging, H::LayoutChanged };

    w.container.AddDockableComponent(view.get(), DockPosition::Left);
    EXPECT_EQ(log.hints, one);
    log.hints.clear();
    // A move removes and re-adds inside the same scope.
    w.container.AddDockableComponent(view.get(), DockPosition::Top);
    EXPECT_EQ(log.hints, one);
    log.hints.clear();
    w.container.Collapse(view.get());
    w.container.Expand(view.get());
    EXPECT_TRUE(log.hints.empty());
    w.container.SetComponentVisible(view.get(), false);
    EXPECT_EQ(log.hints, one);
    log.hints.clear();
    w.container.RemoveAll();
    EXPECT_EQ(log.hints, one);
    EXPECT_TRUE(w.container.IsEmpty());
    log.StopListening(&w.container);
}

TEST_F(DockingContainerTest, RemovingTheLastOwnerDeletesTheViewAfterItsFrame)
{
    ContainerWindow w;
    juce::Component::SafePointer<juce::Component> watched;
    {
        auto view = MakeView();
        watched = view.get();
        w.container.AddDockableComponent(view.get(), DockPosition::Left);
    }
    ASSERT_NE(watched, nullptr);
    w.container.RemoveDockableComponent(watched.getComponent());
    EXPECT_EQ(watched, nullptr);
    EXPECT_TRUE(w.container.IsEmpty());
}
} // namespace pryx::test::docking_container
