#pragma once

// The translucent rectangle (or line) with small arrows that shows where a dragged item will land:
// a temporary desktop window that never takes the mouse or the keyboard. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace pz::View::Components
{
class DropIndicator : public juce::Component
{
public:
    enum Arrows : int32_t
    {
        ArrowLeftPointingRight = 1,
        ArrowTopPointingDown = 2,
    };
    // Temporary, ignores clicks, ignores key presses.
    static constexpr int DesktopStyle = juce::ComponentPeer::windowIsTemporary
                                        | juce::ComponentPeer::windowIgnoresMouseClicks
                                        | juce::ComponentPeer::windowIgnoresKeyPresses;

    // On the desktop already; callers size it over the drop target in screen coordinates.
    static std::unique_ptr<DropIndicator> Create();

    void paint(juce::Graphics& g) override;

    // In the indicator's own coordinates.
    juce::Rectangle<int> area;
    int32_t arrows = 0;
    // False: only the area's left edge is drawn as a line.
    bool areaMode = true;
    // The top arrow near the left edge instead of the centre.
    bool topArrowAtStart = false;
};
} // namespace pz::View::Components
