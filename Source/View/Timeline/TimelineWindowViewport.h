#pragma once

// The viewport of a timeline window. It auto-scrolls like every program viewport, except while its
// pane shows a placement preview (the preview follows the pointer, so the view must hold still)
// and, vertically, while the piano roll is in an edit state.
#include "PryxShared/View/Components/AutoScrollingViewport.h"

namespace pryx::View
{
class ITimelinePane;

class TimelineWindowViewport : public pz::View::Components::AutoScrollingViewport<juce::Component, 0>
{
public:
    void OnAutoScroll(int direction) override;

    // The nearest ancestor that is a timeline pane, null when there is none.
    ITimelinePane* FindTimelinePane() const;
};
} // namespace pryx::View
