#pragma once

// The program's viewport: a program component that scrolls with its synchronised peers, tells its
// listeners when its view position changes and when its horizontal scroll bar is pressed or
// released, and hands pinch gestures to its owner. Message thread only.
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/View/Components/FlowLayoutPanel.h"
#include "PryxShared/View/Components/SyncedViewport.h"

#include <functional>

namespace pz::View::Components
{
enum class EViewportNotificationHint : int32_t
{
    ViewPositionChanged = 0,
    ScrollBarPressed = 1,
    ScrollBarReleased = 2,
};

namespace ViewportDetail
{
// True for exactly Shift and Ctrl among the modifier keys.
bool IsShiftControlOnly(const juce::ModifierKeys& mods);
// Fails loudly (an assertion) when the default look and feel is not the shared one.
void CheckSharedLookAndFeel();
// Content sizes: 1 the height follows the visible height, 2 the width the visible width, 3 both.
void FitContent(juce::Viewport& viewport, int fitMode);
} // namespace ViewportDetail

template <typename Content, int FitMode>
class Viewport : public PryxComponentT<SyncedViewportT<juce::Viewport>>,
                 public pz::Utils::Broadcaster<EViewportNotificationHint>
{
public:
    using MagnifyHandler = std::function<void(const juce::MouseEvent&, float)>;

    Viewport()
    {
        getHorizontalScrollBar().addMouseListener(&scrollBarListener, false);
        setScrollBarThickness(10);
    }
    ~Viewport() override { getHorizontalScrollBar().removeMouseListener(&scrollBarListener); }

    void OnViewedPositionChanged() override { Broadcast(EViewportNotificationHint::ViewPositionChanged); }

    bool OnMouseMagnify(const juce::MouseEvent& e, float scaleFactor) override
    {
        auto& handler = ViewportDetail::IsShiftControlOnly(e.mods) ? magnifyWithShiftControlHandler : magnifyHandler;
        if (handler)
            handler(e, scaleFactor);
        return true;
    }

    void OnPaintOverChildren(juce::Graphics&) override { ViewportDetail::CheckSharedLookAndFeel(); }

    void resized() override
    {
        PryxComponentT::resized();
        ViewportDetail::FitContent(*this, fitMode);
    }

    MagnifyHandler magnifyHandler;
    MagnifyHandler magnifyWithShiftControlHandler;
    const int fitMode = FitMode;

private:
    struct ScrollBarListener : juce::MouseListener
    {
        explicit ScrollBarListener(Viewport& v) : owner(v) {}
        void mouseDown(const juce::MouseEvent&) override { owner.Broadcast(EViewportNotificationHint::ScrollBarPressed); }
        void mouseUp(const juce::MouseEvent&) override { owner.Broadcast(EViewportNotificationHint::ScrollBarReleased); }
        Viewport& owner;
    };

    ScrollBarListener scrollBarListener { *this };
};

extern template class Viewport<juce::Component, 0>;
// The width of its flow layout panel follows the visible width.
extern template class Viewport<FlowLayoutPanel, 2>;
} // namespace pz::View::Components
