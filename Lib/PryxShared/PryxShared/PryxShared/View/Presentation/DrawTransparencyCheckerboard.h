#pragma once

// The checkerboard drawn under translucent colours so their transparency shows.
#include <juce_graphics/juce_graphics.h>

namespace pz::View::Presentation
{
// White with 6 x 6 light grey squares, clipped to the rounded rectangle and outlined in 0xff171717.
void DrawTransparencyCheckerboard(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                                  float lineThickness);
} // namespace pz::View::Presentation
