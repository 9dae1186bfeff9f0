#include "PryxShared/View/Components/DropIndicator.h"

namespace pz::View::Components
{
namespace
{
void FillArrow(juce::Graphics& g, juce::Point<float> boxTopLeft, float degrees)
{
    juce::Path arrow;
    arrow.addTriangle(24.0f, 22.0f, 0.0f, 22.0f, 12.0f, 2.0f);
    const juce::Rectangle<float> box(boxTopLeft.x, boxTopLeft.y, 9.0f, 9.0f);
    arrow.applyTransform(arrow.getTransformToScaleToFit(box, true));
    arrow.applyTransform(juce::AffineTransform::rotation(juce::degreesToRadians(degrees), box.getCentreX(),
                                                         box.getCentreY()));
    g.fillPath(arrow);
}
} // namespace

std::unique_ptr<DropIndicator> DropIndicator::Create()
{
    auto indicator = std::make_unique<DropIndicator>();
    indicator->setInterceptsMouseClicks(false, false);
    indicator->setAlwaysOnTop(true);
    indicator->addToDesktop(DesktopStyle);
    return indicator;
}

void DropIndicator::paint(juce::Graphics& g)
{
    const auto colour = juce::Colours::white;
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x80)));
    g.fillRect(area);
    g.setColour(colour);
    g.drawRect(areaMode ? area : area.withWidth(2), 2);
    if (arrows == 0)
        return;
    if ((arrows & ArrowLeftPointingRight) != 0)
        FillArrow(g, { 2.0f, static_cast<float>(getHeight()) / 2.0f - 4.5f }, 90.0f);
    if ((arrows & ArrowTopPointingDown) != 0)
    {
        const float ax = areaMode && !topArrowAtStart ? static_cast<float>(getWidth()) / 2.0f : 10.0f;
        FillArrow(g, { ax - 4.5f, 2.0f }, 180.0f);
    }
}
} // namespace pz::View::Components
