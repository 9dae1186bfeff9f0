#include "View/Timeline/TimelineWindowViewport.h"

#include "Controller/PryxAccessors.h"
#include "Controller/ViewController.h"
#include "View/PianoRoll/PRVController.h"
#include "View/Timeline/ITimelinePane.h"

namespace pryx::View
{
ITimelinePane* TimelineWindowViewport::FindTimelinePane() const
{
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* pane = dynamic_cast<ITimelinePane*>(parent))
            return pane;
    return nullptr;
}

void TimelineWindowViewport::OnAutoScroll(int direction)
{
    if (auto* pane = FindTimelinePane(); pane != nullptr && pane->IsPreviewShown())
        return;
    const bool vertical = direction == pz::View::Utils::AutoScroller::Up
                          || direction == pz::View::Utils::AutoScroller::Down;
    if (vertical)
        if (auto* views = pryx::GetViewController())
            if (auto* pianoRoll = views->GetPRVController(); pianoRoll != nullptr && pianoRoll->GetStateValue() != -1)
                return;
    AutoScrollingViewport::OnAutoScroll(direction);
}
} // namespace pryx::View
