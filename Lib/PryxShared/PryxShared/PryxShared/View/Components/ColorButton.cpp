#include "PryxShared/View/Components/ColorButton.h"

namespace pz::View::Components
{
void ColorButton::SetColour(juce::Colour newColour)
{
    if (newColour == colour)
        return;
    colour = newColour;
    repaint();
}

void ColorButton::paint(juce::Graphics& g)
{
    const int inset = colourInset;
    const int width = juce::jmax(juce::jmax(getWidth() - 2 * inset, 0) - 4, 0);
    const int height = juce::jmax(juce::jmax(getHeight() - 2 * inset, 0) - 4, 0);
    if (width == 0 || height == 0)
        return;
    g.setColour(colour);
    g.fillRoundedRectangle(juce::Rectangle<int>(inset + 2, inset + 2, width, height).toFloat(), 2.0f);
}
} // namespace pz::View::Components
