// Edge-zone auto-scrolling: zones, direction intent, leaving the component, the 30 ms stepping,
// axis locks, and the auto-scrolling viewport driven by real pointer drags.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/AutoScrollingViewport.h"
#include "PryxShared/View/Utils/AutoScroller.h"

#include <memory>
#include <optional>
#include <vector>

namespace pryx::test::auto_scroller
{
using pz::View::Utils::AutoScroller;
using Point = juce::Point<int>;
constexpr int64_t Ms = 1'000'000;

struct Steps : AutoScroller::Listener
{
    void OnAutoScroll(int direction) override { taken.push_back(direction); }
    std::vector<int> taken;
};

// A scroller over a 100 x 100 area (5-pixel zones) whose clock the test moves by hand.
class Scroller : public testing::Test
{
protected:
    void SetUp() override
    {
        scroller.SetClock([this] { return now; });
        scroller.SetListener(&steps);
    }
    // Moves the pointer after the given pause; true when a step was taken.
    bool At(Point p, int64_t pauseMs = 0, std::optional<Point> start = std::nullopt)
    {
        now += pauseMs * Ms;
        return scroller.UpdateAutoScroll(bounds, p, start);
    }

    juce::Rectangle<int> bounds { 0, 0, 100, 100 };
    int64_t now = 1000 * Ms;
    AutoScroller scroller;
    Steps steps;
};

struct ZoneCase
{
    int width, height;
    Point position;
    int zone;
};

TEST(AutoScrollerZones, FivePercentOfTheSizeCappedAtThirtyPixels)
{
    const ZoneCase cases[] = {
        { 100, 100, { 4, 50 }, AutoScroller::Left },
        { 100, 100, { 5, 50 }, AutoScroller::None },
        { 100, 100, { 95, 50 }, AutoScroller::Right },
        { 100, 100, { 94, 50 }, AutoScroller::None },
        { 100, 100, { 50, 4 }, AutoScroller::Up },
        { 100, 100, { 50, 95 }, AutoScroller::Down },
        { 100, 100, { 2, 2 }, AutoScroller::Left },   // side zones win in the corners
        { 100, 100, { 98, 98 }, AutoScroller::Right },
        { 100, 100, { 100, 50 }, AutoScroller::None }, // right edge is outside
        { 100, 100, { -1, 50 }, AutoScroller::None },
        { 1000, 1000, { 29, 500 }, AutoScroller::Left },
        { 1000, 1000, { 30, 500 }, AutoScroller::None },
        { 1000, 1000, { 970, 500 }, AutoScroller::Right },
        { 1000, 1000, { 500, 969 }, AutoScroller::None },
        { 19, 19, { 0, 0 }, AutoScroller::None }, // under 20 pixels there are no zones
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutoScroller::GetZone({ 0, 0, c.width, c.height }, c.position), c.zone)
            << c.width << " wide at " << c.position.toString();
}

TEST_F(Scroller, ANewZoneWaitsOnePeriodThenStepsAtMostEveryThirtyMs)
{
    EXPECT_FALSE(At({ 50, 50 }));
    EXPECT_FALSE(At({ 3, 50 }, 100)); // entering: no step at once
    EXPECT_FALSE(At({ 3, 51 }, 29));
    EXPECT_TRUE(At({ 3, 52 }, 1));
    EXPECT_FALSE(At({ 3, 53 }, 10));
    EXPECT_TRUE(At({ 3, 54 }, 20));
    EXPECT_FALSE(At({ 50, 97 }, 100)); // another zone starts its own wait
    EXPECT_TRUE(At({ 50, 98 }, 30));
    EXPECT_EQ(steps.taken, (std::vector<int> { AutoScroller::Left, AutoScroller::Left, AutoScroller::Down }));
}

TEST_F(Scroller, MovingInwardInsideAZoneHoldsItUntilThePointerTurnsBack)
{
    At({ 3, 50 });
    At({ 2, 50 }, 30);
    ASSERT_TRUE(At({ 2, 50 }, 30));
    EXPECT_FALSE(At({ 3, 50 }, 30)); // away from the edge
    EXPECT_FALSE(At({ 3, 50 }, 100));
    EXPECT_FALSE(At({ 4, 50 }, 100));
    EXPECT_FALSE(At({ 3, 50 }, 100)); // toward it again: resumes, after one period
    EXPECT_FALSE(At({ 3, 50 }, 29));
    EXPECT_TRUE(At({ 3, 50 }, 1));
}

TEST_F(Scroller, LeavingThroughAnEdgeKeepsSteppingOnlyForDragsThatStartedInside)
{
    const Point inside { 50, 50 };
    At({ 10, 50 }, 0, inside);
    At({ -20, 50 }, 10, inside);
    EXPECT_TRUE(At({ -40, 50 }, 30, inside));
    EXPECT_TRUE(At({ -40, 80 }, 30, inside));

    AutoScroller fromOutside;
    fromOutside.SetClock([this] { return now; });
    fromOutside.SetListener(&steps);
    steps.taken.clear();
    for (int i = 0; i < 5; ++i)
    {
        now += 40 * Ms;
        fromOutside.UpdateAutoScroll(bounds, { -40 - i, 50 }, Point { -50, 50 });
    }
    EXPECT_TRUE(steps.taken.empty());
}

TEST_F(Scroller, LeavingThroughACornerFollowsTheLargerOvershoot)
{
    struct Case
    {
        Point to;
        int direction;
    };
    const Case cases[] = {
        { { 130, 110 }, AutoScroller::Right },
        { { 110, 130 }, AutoScroller::Down },
        { { -30, -10 }, AutoScroller::Left },
        { { 110, 110 }, AutoScroller::None }, // a tie keeps the direction it had
    };
    for (const auto& c : cases)
    {
        AutoScroller s;
        Steps taken;
        s.SetClock([this] { return now; });
        s.SetListener(&taken);
        for (int i = 0; i < 3; ++i)
        {
            now += 40 * Ms;
            s.UpdateAutoScroll(bounds, c.to, Point { 50, 50 });
        }
        // The first update picks the direction, the next two step.
        const auto expected = c.direction == AutoScroller::None ? std::vector<int>() : std::vector<int>(2, c.direction);
        EXPECT_EQ(taken.taken, expected) << c.to.toString();
    }
}

TEST_F(Scroller, ALockedAxisScrollsNeitherByItsZonesNorByLeaving)
{
    scroller.lockHorizontal = true;
    const Point inside { 50, 50 };
    for (const Point p : { Point { 3, 50 }, Point { 2, 50 }, Point { -20, 50 }, Point { -30, 50 }, Point { 97, 50 } })
        At(p, 40, inside);
    EXPECT_TRUE(steps.taken.empty());

    At({ 50, 2 }, 40, inside);
    EXPECT_TRUE(At({ 50, 1 }, 40, inside));
    EXPECT_EQ(steps.taken, std::vector<int> { AutoScroller::Up });
}

TEST_F(Scroller, StepsForAListenerThatIsGoneAreDropped)
{
    auto listener = std::make_unique<Steps>();
    scroller.SetListener(listener.get());
    At({ 3, 50 });
    listener.reset();
    EXPECT_FALSE(At({ 3, 50 }, 40));
}

TEST_F(Scroller, StartAndStopForgetTheDirectionAndRestartTheWait)
{
    At({ 3, 50 });
    now += 40 * Ms;
    scroller.StartAutoScroll();
    EXPECT_TRUE(scroller.IsRunning());
    EXPECT_FALSE(At({ 3, 50 }, 0)); // the zone is new again
    EXPECT_TRUE(At({ 3, 50 }, 30));
    scroller.StopAutoScroll();
    EXPECT_FALSE(scroller.IsRunning());
    EXPECT_EQ(scroller.GetDirection(), AutoScroller::None);
}

//==============================================================================
using AutoViewport = pz::View::Components::AutoScrollingViewport<juce::Component, 0>;

// A 200 x 150 window filled by an auto-scrolling viewport over 1000 x 1000 of content.
class AutoScrollingViewports : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        content.setSize(1000, 1000);
        viewport.setViewedComponent(&content, false);
        window = gui_test::MakeTopLevel({ 40, 40, 200, 150 });
        window->addAndMakeVisible(viewport);
        viewport.setBounds(window->getLocalBounds());
        gui_test::ShowOnDesktop(*window);
        gui_test::Pump();
    }
    void TearDown() override
    {
        window.reset();
        SharedLookAndFeelTest::TearDown();
    }

    juce::Component content;
    AutoViewport viewport;
    std::unique_ptr<juce::Component> window;
};

TEST_F(AutoScrollingViewports, StepsMoveTheViewTenPixelsWithinTheContent)
{
    struct Case
    {
        Point from;
        int direction;
        Point to;
    };
    const Case cases[] = {
        { { 100, 100 }, AutoScroller::Left, { 90, 100 } },
        { { 100, 100 }, AutoScroller::Right, { 110, 100 } },
        { { 100, 100 }, AutoScroller::Up, { 100, 90 } },
        { { 100, 100 }, AutoScroller::Down, { 100, 110 } },
        { { 5, 0 }, AutoScroller::Left, { 0, 0 } },
        { { 0, 5 }, AutoScroller::Up, { 0, 0 } },
        { { 100, 100 }, 7, { 100, 100 } },
    };
    for (const auto& c : cases)
    {
        viewport.setViewPosition(c.from);
        viewport.OnAutoScroll(c.direction);
        EXPECT_EQ(viewport.getViewPosition(), c.to) << c.direction;
    }

    AutoViewport empty;
    empty.setSize(100, 100);
    empty.OnAutoScroll(AutoScroller::Right);
    EXPECT_EQ(empty.getViewPosition(), Point());
}

TEST_F(AutoScrollingViewports, DraggingToAnEdgeScrollsUntilMouseUpWhichClearsTheLocks)
{
    gui_test::Pointer pointer(*window);
    pointer.Move({ 100, 75 });
    pointer.Down({ 100, 75 });
    pointer.Drag({ 120, 75 });
    EXPECT_TRUE(viewport.GetAutoScroller().IsActive());
    // Under Xvfb the desktop's drag auto-repeat sees no real button held, so the test repeats the
    // drag at the edge itself (a pixel up and down: the framework drops drags that do not move).
    float y = 75.0f;
    EXPECT_TRUE(gui_test::PumpUntil([&] {
        y = y == 75.0f ? 76.0f : 75.0f;
        pointer.Drag({ 195, y });
        return viewport.getViewPositionX() >= 30;
    }));
    EXPECT_EQ(viewport.getViewPositionY(), 0);

    viewport.GetAutoScroller().lockVertical = true;
    pointer.Up({ 195, 75 });
    EXPECT_FALSE(viewport.GetAutoScroller().IsActive());
    EXPECT_FALSE(viewport.GetAutoScroller().IsRunning());
    EXPECT_FALSE(viewport.GetAutoScroller().lockVertical);
}

TEST_F(AutoScrollingViewports, DraggingAScrollBarNeverStartsAutoScrolling)
{
    viewport.setScrollBarsShown(true, true);
    gui_test::Pump();
    const auto bar = viewport.getVerticalScrollBar().getBoundsInParent();
    ASSERT_FALSE(bar.isEmpty());
    gui_test::Pointer pointer(*window);
    const auto press = bar.getCentre().toFloat();
    pointer.Move(press);
    pointer.Down(press);
    pointer.Drag(press.translated(0, 20));
    pointer.Drag({ press.x, 148 });
    EXPECT_FALSE(viewport.GetAutoScroller().IsActive());
    pointer.Up({ press.x, 148 });
}

struct ProgramContainer : juce::Component, pz::View::Utils::PryxDragAndDropContainer
{
};
struct PlainContainer : juce::Component, juce::DragAndDropContainer
{
};

TEST_F(AutoScrollingViewports, OnlyTheNearestDragContainerCounts)
{
    ProgramContainer outer;
    PlainContainer inner;
    AutoViewport direct, nested;
    outer.addAndMakeVisible(direct);
    outer.addAndMakeVisible(inner);
    inner.addAndMakeVisible(nested);
    EXPECT_TRUE(outer.HasDragAndDropListener(&direct.GetAutoScroller()));
    EXPECT_FALSE(outer.HasDragAndDropListener(&nested.GetAutoScroller()));

    // Moved away, the viewport leaves the container, which keeps no dangling listener.
    outer.removeChildComponent(&direct);
    EXPECT_FALSE(outer.HasDragAndDropListener(&direct.GetAutoScroller()));
    outer.addAndMakeVisible(direct);
    outer.addAndMakeVisible(direct);
    outer.RemoveDragAndDropListener(&direct.GetAutoScroller());
    EXPECT_FALSE(outer.HasDragAndDropListener(&direct.GetAutoScroller()));
}
} // namespace pryx::test::auto_scroller
