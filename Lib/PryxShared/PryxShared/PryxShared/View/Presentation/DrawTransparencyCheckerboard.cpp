#include "PryxShared/View/Presentation/DrawTransparencyCheckerboard.h"

namespace pz::View::Presentation
{
void DrawTransparencyCheckerboard(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                                  float lineThickness)
{
    constexpr float square = 6.0f;
    juce::Graphics::ScopedSaveState state(g);
    juce::Path shape;
    shape.addRoundedRectangle(area, cornerSize);
    g.reduceClipRegion(shape);
    g.setColour(juce::Colours::white);
    g.fillRect(area);
    g.setColour(juce::Colour(0xffd3d3d3u));
    int row = 0;
    for (float y = area.getY(); y < area.getBottom(); y += square, ++row)
        for (float x = area.getX() + (row % 2 == 0 ? 0.0f : square); x < area.getRight(); x += 2.0f * square)
            g.fillRect(x, y, square, square);
    g.setColour(juce::Colour(0xff171717u));
    g.drawRoundedRectangle(area, cornerSize, lineThickness);
}
} // namespace pz::View::Presentation
