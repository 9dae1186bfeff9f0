#pragma once

// A button showing a colour swatch inset from its edges. Message thread only.
#include "PryxShared/View/Components/Button.h"

namespace pz::View::Components
{
class ColorButton : public Button
{
public:
    ColorButton() = default;

    void SetColour(juce::Colour newColour);
    juce::Colour GetColour() const noexcept { return colour; }

    // Set by the owner; the swatch sits this many pixels (plus two) inside the button.
    int colourInset = 0;

    void paint(juce::Graphics& g) override;

private:
    juce::Colour colour;
};
} // namespace pz::View::Components
