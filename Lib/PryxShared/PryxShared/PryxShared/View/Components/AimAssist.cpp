#include "PryxShared/View/Components/AimAssist.h"

namespace pz::View::Components
{
AimAssist::AimAssist(int orientationToUse) : orientation(orientationToUse) {}

juce::String AimAssist::onInit()
{
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
    if (orientation == Horizontal)
        setSize(getWidth(), 1);
    else
        setSize(1, getHeight());
    return {};
}

void AimAssist::paint(juce::Graphics& g)
{
    if (!dotted)
    {
        g.fillAll(colour);
        return;
    }
    g.setColour(colour);
    const float dashes[] = { 1.0f, 1.0f };
    // Long enough for the parent's extent; the component clips the rest. The half pixel puts the
    // dots on whole pixels.
    const auto line = orientation == Horizontal
                          ? juce::Line<float>(0.0f, 0.5f, static_cast<float>(getX() + getWidth()), 0.5f)
                          : juce::Line<float>(0.5f, 0.0f, 0.5f, static_cast<float>(getY() + getHeight()));
    g.drawDashedLine(line, dashes, 2, 1.0f);
}

void AimAssist::ShowHighlighted(juce::Colour newColour)
{
    if (dotted && colour == newColour)
        return;
    colour = newColour;
    dotted = true;
    repaint();
}

void AimAssist::ResetAppearance()
{
    if (colour == defaultColour && dotted == defaultDotted)
        return;
    colour = defaultColour;
    dotted = defaultDotted;
    repaint();
}
} // namespace pz::View::Components
