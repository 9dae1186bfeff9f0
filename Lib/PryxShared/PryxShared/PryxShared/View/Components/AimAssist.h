#pragma once

// A one-pixel guide line laid across a view's content to show where the mouse or an edit would
// land: vertical for a time position, horizontal for a row. The owner places, shows and hides it;
// it never takes the mouse and stays in front of its siblings. Message thread only.
#include "PryxShared/View/Components/PryxComponent.h"

namespace pz::View::Components
{
class AimAssist : public PryxComponentT<juce::Component>
{
public:
    enum Orientation
    {
        Vertical = 0,
        Horizontal = 1,
    };

    explicit AimAssist(int orientation);

    juce::String onInit() override;
    void paint(juce::Graphics& g) override;

    // Dotted in the given colour.
    void ShowHighlighted(juce::Colour colour);
    // Back to the solid default look.
    void ResetAppearance();

    bool IsDotted() const noexcept { return dotted; }
    juce::Colour GetColour() const noexcept { return colour; }
    int GetOrientation() const noexcept { return orientation; }

private:
    const juce::Colour defaultColour { 0x80ffffffu };
    juce::Colour colour = defaultColour;
    const bool defaultDotted = false;
    bool dotted = defaultDotted;
    int orientation;
};
} // namespace pz::View::Components
