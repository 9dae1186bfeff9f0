#pragma once

// A hover tracker for a component and all its descendants: the state survives moving between
// children, stays hovered while a pop-up the component opened is modal, and is re-checked every
// 100 ms while hovered so a missed exit cannot leave it stuck. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace pz::View::Utils
{
class MouseListener : private juce::Timer
{
public:
    MouseListener(juce::Component& component, bool repaintOnChange);
    // Stops the timer without calling MouseExited.
    ~MouseListener() override;

    bool IsHovered() const noexcept { return hovered; }

protected:
    virtual void MouseEntered() {}
    virtual void MouseMoved(const juce::MouseEvent& e) {}
    virtual void MouseExited() {}
    // Keeps the state hovered when the mouse test says otherwise.
    virtual bool IsHoverForced() { return false; }

private:
    class MouseListenerProxy : public juce::MouseListener
    {
    public:
        explicit MouseListenerProxy(Utils::MouseListener& o) : owner(o) {}
        void mouseMove(const juce::MouseEvent& e) override { owner.MouseMoved(e); }
        void mouseEnter(const juce::MouseEvent&) override { owner.Evaluate(true); }
        void mouseExit(const juce::MouseEvent&) override { owner.Evaluate(false); }

    private:
        Utils::MouseListener& owner;
    };

    void timerCallback() override { Evaluate(std::nullopt); }
    // known: what the triggering event says, or nullopt for a plain re-check.
    void Evaluate(std::optional<bool> known);
    bool IsMouseOver(const juce::Component& component) const;

    juce::Component::SafePointer<juce::Component> watched;
    bool hovered = false;
    const bool repaintOnChange;
    MouseListenerProxy proxy { *this };
};
} // namespace pz::View::Utils
