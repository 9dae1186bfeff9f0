#include "PryxShared/View/Utils/MouseListener.h"

namespace pz::View::Utils
{
MouseListener::MouseListener(juce::Component& component, bool repaint) : watched(&component), repaintOnChange(repaint)
{
    component.addMouseListener(&proxy, true);
}

MouseListener::~MouseListener()
{
    if (auto* component = watched.getComponent())
        component->removeMouseListener(&proxy);
    stopTimer();
}

bool MouseListener::IsMouseOver(const juce::Component& component) const
{
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (under == nullptr || (under != &component && !component.isParentOf(under)))
            continue;
        // A finger counts only while it touches.
        if (!source.isTouch() || source.isDragging())
            return true;
    }
    return false;
}

void MouseListener::Evaluate(std::optional<bool> known)
{
    bool now = false;
    if (known == true)
        now = true;
    else if (auto* component = watched.getComponent())
    {
        now = IsMouseOver(*component);
        // A pop-up opened inside the component keeps it hovered while it is modal.
        if (!now && component->isCurrentlyBlockedByAnotherModalComponent())
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                now = component->isParentOf(modal);
        if (!now)
            now = IsHoverForced();
    }

    if (now == hovered)
        return;
    hovered = now;
    if (now)
    {
        MouseEntered();
        if (repaintOnChange && watched != nullptr)
            watched->repaint();
        startTimer(100);
    }
    else
    {
        stopTimer();
        MouseExited();
        if (repaintOnChange && watched != nullptr)
            watched->repaint();
    }
}
} // namespace pz::View::Utils
