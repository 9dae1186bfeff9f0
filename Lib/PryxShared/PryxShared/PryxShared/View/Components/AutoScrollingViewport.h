#pragma once

// A program viewport that scrolls by itself, 10 pixels a step, while the user drags near or past
// its edges. Message thread only.
#include "PryxShared/View/Components/Viewport.h"
#include "PryxShared/View/Utils/AutoScroller.h"

namespace pz::View::Components
{
namespace AutoScrollingDetail
{
constexpr int StepPixels = 10;
// Moves the viewport's view one step; directions other than the four edges do nothing.
void Step(SyncedViewportPeer& viewport, int direction);
} // namespace AutoScrollingDetail

template <typename Content, int FitMode>
class AutoScrollingViewport : public Utils::AutoScroller::Listener, public Viewport<Content, FitMode>
{
public:
    AutoScrollingViewport() : scroller(*this)
    {
        scroller.SetListener(this);
        // Drags of any child (the content, its items) drive the scroller.
        this->addMouseListener(&scroller, true);
    }
    ~AutoScrollingViewport() override
    {
        this->removeMouseListener(&scroller);
        scroller.SetListener(nullptr);
    }

    void parentHierarchyChanged() override
    {
        Viewport<Content, FitMode>::parentHierarchyChanged();
        scroller.RegisterWithNearestContainer();
    }

    void OnAutoScroll(int direction) override { AutoScrollingDetail::Step(*this, direction); }

    Utils::ViewportAutoScroller& GetAutoScroller() noexcept { return scroller; }

private:
    Utils::ViewportAutoScroller scroller;
};

extern template class AutoScrollingViewport<juce::Component, 0>;
} // namespace pz::View::Components
