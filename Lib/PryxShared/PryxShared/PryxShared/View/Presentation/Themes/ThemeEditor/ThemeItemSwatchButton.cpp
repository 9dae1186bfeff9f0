#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemSwatchButton.h"

#include "PryxShared/View/Presentation/ImageCache.h"

namespace pz::View::Presentation::Themes::ThemeEditor
{
namespace
{
juce::uint8 Brighten(juce::uint8 channel)
{
    return static_cast<juce::uint8>(255.0 - (255.0 - channel) * 0.7692308);
}
} // namespace

ThemeItemSwatchButton::ThemeItemSwatchButton(juce::Colour outline, juce::Colour fill, juce::Colour iconTint,
                                             std::shared_ptr<juce::Drawable> iconDrawable)
    : outlineColour(outline), fillColour(fill), icon(std::move(iconDrawable)), iconColour(iconTint)
{
    setRepaintsOnMouseActivity(true);
}

juce::Colour ThemeItemSwatchButton::GetPaintedFill() const
{
    if (!clickAction || !isMouseOver())
        return fillColour;
    return juce::Colour(Brighten(fillColour.getRed()), Brighten(fillColour.getGreen()), Brighten(fillColour.getBlue()),
                        fillColour.getAlpha());
}

void ThemeItemSwatchButton::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.setColour(GetPaintedFill());
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 3.0f);
    g.setColour(outlineColour);
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(0.0f, w - 1.0f), std::max(0.0f, h - 1.0f), 3.0f, 1.0f);
    if (icon != nullptr)
    {
        SetCurrentColour(*icon, iconColour);
        icon->drawWithin(g, { 2.0f, 2.0f, std::max(0.0f, w - 4.0f), std::max(0.0f, h - 4.0f) },
                         juce::RectanglePlacement::centred, 1.0f);
    }
}

void ThemeItemSwatchButton::mouseUp(const juce::MouseEvent&)
{
    if (clickAction)
        clickAction();
}
} // namespace pz::View::Presentation::Themes::ThemeEditor
