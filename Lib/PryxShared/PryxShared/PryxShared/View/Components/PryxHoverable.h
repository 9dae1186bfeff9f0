#pragma once

// The light hover helper: two callbacks for the pointer entering and leaving a component or any of
// its children. It never unregisters, so it lives exactly as long as its component (as a base or a
// member of it). Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pz::View::Components
{
class PryxHoverable : public juce::MouseListener
{
public:
    explicit PryxHoverable(juce::Component& component);

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    bool IsHovered() const noexcept { return hovered; }

    std::function<void()> onEnter;
    std::function<void()> onExit;

private:
    juce::Component& component;
    bool hovered = false;
};
} // namespace pz::View::Components
