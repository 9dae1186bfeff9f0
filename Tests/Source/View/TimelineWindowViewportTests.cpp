// A timeline window's viewport auto-scrolls like any program viewport, but holds still while its
// pane shows a placement preview at the pointer.
#include "View/Timeline/ITimelinePane.h"
#include "View/Timeline/TimelineWindowViewport.h"

#include <gtest/gtest.h>

namespace pryx::test::timeline_window_viewport
{
using pz::View::Utils::AutoScroller;

struct Pane : juce::Component, View::ITimelinePane
{
    bool IsPreviewShown() const override { return preview; }
    bool preview = false;
};

TEST(TimelineWindowViewport, APreviewInTheNearestPaneHoldsEveryStep)
{
    Pane pane;
    juce::Component between;
    View::TimelineWindowViewport viewport;
    juce::Component content;
    content.setSize(1000, 1000);
    viewport.setViewedComponent(&content, false);
    viewport.setSize(100, 100);
    pane.addChildComponent(between);
    between.addChildComponent(viewport);
    ASSERT_EQ(viewport.FindTimelinePane(), &pane);

    const juce::Point<int> start { 100, 100 };
    for (const auto direction : { AutoScroller::Left, AutoScroller::Up, AutoScroller::Right, AutoScroller::Down })
    {
        viewport.setViewPosition(start);
        pane.preview = true;
        viewport.OnAutoScroll(direction);
        EXPECT_EQ(viewport.getViewPosition(), start) << direction;
        pane.preview = false;
        viewport.OnAutoScroll(direction);
        EXPECT_NE(viewport.getViewPosition(), start) << direction;
    }

    // Without a pane it steps like any auto-scrolling viewport.
    between.removeChildComponent(&viewport);
    EXPECT_EQ(viewport.FindTimelinePane(), nullptr);
    viewport.setViewPosition(start);
    viewport.OnAutoScroll(AutoScroller::Down);
    EXPECT_EQ(viewport.getViewPosition(), start.translated(0, 10));
}
} // namespace pryx::test::timeline_window_viewport
