#include "PryxShared/View/Components/AutoScrollingViewport.h"

namespace pz::View::Components
{
namespace AutoScrollingDetail
{
void Step(SyncedViewportPeer& viewport, int direction)
{
    const auto area = viewport.GetViewport().getViewArea();
    switch (direction)
    {
        case Utils::AutoScroller::Left: viewport.SetViewedX(area.getX() - StepPixels); break;
        case Utils::AutoScroller::Right: viewport.SetViewedX(area.getX() + StepPixels); break;
        case Utils::AutoScroller::Up: viewport.SetViewedPosition(area.getY() - StepPixels); break;
        case Utils::AutoScroller::Down: viewport.SetViewedPosition(area.getY() + StepPixels); break;
        default: break;
    }
}
} // namespace AutoScrollingDetail

template class AutoScrollingViewport<juce::Component, 0>;
} // namespace pz::View::Components
