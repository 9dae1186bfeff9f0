// Styled knobs and linear sliders of the base look and feel. Sliders without a style id keep the
// framework's version-4 drawing.
#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Components/Slider.h"
#include "PryxShared/View/Presentation/LookAndFeel.h"

#include <cmath>

namespace pz::View::Presentation
{
namespace
{
constexpr float degreesToRadians = 0.017453292f;
constexpr float defaultStartRadians = 3.6651914f;
constexpr float defaultEndRadians = 8.901179f;
const juce::Colour shadow(0xff121212);
const juce::Colour white(0xffffffff);

constexpr int32_t trackVariant = 1;
constexpr int32_t fillVariant = 2;
constexpr int32_t markerVariant = 4;
constexpr int32_t defaultSliderTextStyle = 4;
constexpr int32_t defaultSliderJustification = 36;

float Scaled(const Utils::IDpi& dpi, float length)
{
    return static_cast<float>(dpi.ScaleLength(length));
}

juce::Colour Shadow(int alpha)
{
    return shadow.withAlpha(static_cast<juce::uint8>(alpha));
}

bool IsSetColour(const std::optional<int32_t>& id)
{
    return id && *id != NoColourId;
}

juce::Point<float> PointAt(juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle) };
}

void StrokeArc(juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness,
               juce::PathStrokeType::EndCapStyle ends)
{
    if (from == to || radius <= 0.0f)
        return;
    juce::Path arc;
    arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath(arc, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, ends));
}

void DrawTintedIcon(juce::Graphics& g, juce::Drawable& icon, juce::Rectangle<float> square, juce::Colour colour)
{
    SetCurrentColour(icon, colour);
    icon.drawWithin(g, square, juce::RectanglePlacement::stretchToFit, 1.0f);
}
} // namespace

void LookAndFeel::DrawStyledKnob(juce::Graphics& g, const Utils::IDpi& dpi, std::optional<int32_t> styleId,
                                 int32_t state, juce::Rectangle<float> bounds, double proportion, bool bipolar,
                                 std::optional<float> startDegrees, std::optional<float> endDegrees,
                                 bool counterClockwise)
{
    const auto& style = GetStyle(styleId, state);
    const bool shaded = style.shaded.value_or(false);
    const auto background = ResolveColour(nullptr, style.backgroundColour);
    const auto accent = ResolveColour(nullptr, style.accentColour);

    float start = defaultStartRadians;
    float end = defaultEndRadians;
    if (startDegrees && endDegrees)
    {
        start = *startDegrees;
        end = *endDegrees;
        if (start == end)
        {
            start = 0.0f;
            end = 360.0f;
        }
        if (!counterClockwise && end < start)
            end += 360.0f;
        else if (counterClockwise && end > start)
            end -= 360.0f;
        start *= degreesToRadians;
        end *= degreesToRadians;
    }
    const float value = start + (end - start) * static_cast<float>(proportion);
    float arcFrom = start;
    float arcTo = value;
    if (bipolar)
    {
        const float middle = (start + end) * 0.5f;
        arcFrom = proportion <= 0.5 ? value : middle;
        arcTo = proportion <= 0.5 ? middle : value;
    }

    const float d = juce::jmin(bounds.getWidth(), bounds.getHeight());
    if (d <= 0.0f)
        return;
    const juce::Rectangle<float> square { bounds.getX() + (bounds.getWidth() - d) * 0.5f,
                                          bounds.getY() + (bounds.getHeight() - d) * 0.5f, d, d };
    const auto centre = bounds.getCentre();
    const float r = d * 0.5f;

    if (!shaded)
    {
        g.setColour(Shadow(0xcc));
        g.drawEllipse(square.reduced(Scaled(dpi, 1.0f)), Scaled(dpi, 3.0f));
        const float t = Scaled(dpi, 2.0f);
        g.setColour(accent);
        StrokeArc(g, centre, r - t * 0.5f, arcFrom, arcTo, t, juce::PathStrokeType::butt);
        const float w = Scaled(dpi, 2.0f);
        juce::Path pointer;
        pointer.addRectangle(-w * 0.5f, -r, w, 0.9f * r);
        g.fillPath(pointer, juce::AffineTransform::rotation(value).translated(centre));
        return;
    }

    const float g0 = Scaled(dpi, 3.5f);
    const auto face = square.reduced(g0);
    const float faceDiameter = juce::jmax(0.0f, d - 2.0f * g0);
    const float one = Scaled(dpi, 1.0f);
    const float two = Scaled(dpi, 2.0f);

    g.setGradientFill(juce::ColourGradient(Shadow(0xcc), 0.0f, square.getY(), Shadow(0x33), 0.0f,
                                           square.getY() + 0.8f * d, false));
    g.fillEllipse(square);

    juce::Path faceDisc;
    faceDisc.addEllipse(face);
    juce::DropShadow(Shadow(0x66), dpi.ScalePixels(4), { 0, dpi.ScalePixels(6) }).drawForPath(g, faceDisc);

    g.setColour(Shadow(0xcc));
    g.fillEllipse(face.expanded(one));
    g.setColour(background);
    g.fillEllipse(face);
    g.setGradientFill(juce::ColourGradient(white.withAlpha(static_cast<juce::uint8>(0x1a)), 0.0f, face.getY(),
                                           Shadow(0x1a), 0.0f, face.getBottom(), false));
    g.fillEllipse(face);

    const float rim = (faceDiameter - 2.0f * one) * 0.5f;
    const auto faceCentre = face.getCentre();
    g.setGradientFill(juce::ColourGradient(white.withAlpha(static_cast<juce::uint8>(0x80)), 0.0f, faceCentre.y - rim,
                                           white.withAlpha(static_cast<juce::uint8>(0)), 0.0f, faceCentre.y, false));
    StrokeArc(g, faceCentre, rim, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, one,
              juce::PathStrokeType::butt);
    g.setGradientFill(
        juce::ColourGradient(Shadow(0), 0.0f, faceCentre.y, Shadow(0x66), 0.0f, faceCentre.y + rim, false));
    StrokeArc(g, faceCentre, rim, juce::MathConstants<float>::halfPi, 1.5f * juce::MathConstants<float>::pi, one,
              juce::PathStrokeType::butt);

    const float reach = (faceDiameter - Scaled(dpi, 6.0f)) * 0.5f;
    if (reach > 0.0f)
    {
        juce::Path pointer;
        pointer.startNewSubPath(PointAt(centre, 0.4f * reach, value));
        pointer.lineTo(PointAt(centre, 0.9f * reach, value));
        g.setColour(background.interpolatedWith(Shadow(0x66), 0.9f));
        g.strokePath(pointer, juce::PathStrokeType(two, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if ((state & StateDisabled) == 0)
    {
        g.setColour(accent);
        StrokeArc(g, centre, (r - one) - one, arcFrom, arcTo, two, juce::PathStrokeType::rounded);
    }
}

void LookAndFeel::DrawStyledKnob(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledValue& model,
                                 juce::Rectangle<float> bounds)
{
    DrawStyledKnob(g, dpi, model.GetStyleId(), model.GetState(), bounds, model.GetProportion(), model.IsBipolar(),
                   std::nullopt, std::nullopt, model.GetDirection().value_or(false));
}

void LookAndFeel::DrawStyledKnob(juce::Graphics& g, const Utils::IDpi& dpi, const IStyledValue& model)
{
    DrawStyledKnob(g, dpi, model, model.GetBounds());
}

void LookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                   float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                   juce::Slider& slider)
{
    const auto styleId = FindStyleId(slider);
    if (!styleId)
    {
        juce::LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                               slider);
        return;
    }
    const juce::Rectangle<int> bounds { x, y, width, height };
    const double proportion = slider.valueToProportionOfLength(slider.getValue());
    if (const auto* item = dynamic_cast<const IStyledSliderItem*>(&slider))
    {
        DrawStyledLinearSlider(g, Utils::IDpi::GetDefault(), item->GetStyleId(), item->GetState(), bounds.toFloat(),
                               proportion, item->GetIcon(), item->GetLabelText().value_or(slider.getTitle()), {},
                               item->GetValueText().value_or(slider.getTextFromValue(slider.getValue())),
                               std::nullopt);
        return;
    }
    DrawStyledLinearSlider(g, Utils::IDpi::GetDefault(), styleId, GetInteractionState(slider), bounds.toFloat(),
                           proportion, nullptr, slider.getTitle(), {}, slider.getTextFromValue(slider.getValue()),
                           std::nullopt);
}

juce::Button* LookAndFeel::createSliderButton(juce::Slider& slider, bool isIncrement)
{
    auto* button = juce::LookAndFeel_V4::createSliderButton(slider, isIncrement);
    if (const auto* shared = dynamic_cast<const Components::Slider*>(&slider))
        button->setButtonText(isIncrement ? shared->GetIncrementText() : shared->GetDecrementText());
    return button;
}

juce::Label* LookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox(slider);
    if (FindStyleId(slider) && slider.getSliderStyle() == juce::Slider::LinearBar)
        SetStyleId(*label, 1);
    return label;
}

void LookAndFeel::DrawStyledLinearSlider(juce::Graphics& g, const Utils::IDpi& dpi, std::optional<int32_t> styleId,
                                         int32_t state, juce::Rectangle<float> bounds, double proportion,
                                         juce::Drawable* icon, const juce::String& labelText,
                                         const juce::String& shortLabelText, const juce::String& valueText,
                                         std::optional<juce::Colour> textColour)
{
    if (bounds.isEmpty())
        return;
    // Pressed looks like hovered: the bar gives no press feedback of its own.
    const int32_t interaction = (state & StatePressed) != 0 ? ((state & 0x580) | StateMouseOver) : (state & InteractionMask);
    const auto& track = GetStyle(styleId, interaction | trackVariant);
    const auto& fill = GetStyle(styleId, interaction | fillVariant);
    const auto& marker = GetStyle(styleId, interaction | markerVariant);
    const float gap = Scaled(dpi, 5.0f);
    const float m = Scaled(dpi, 2.0f);

    const auto adjusted = [](const std::optional<int32_t>& id, int32_t partState) {
        return GetStateAdjustedColour(nullptr, id, partState, {});
    };
    const auto trackBorder = adjusted(track.borderColour, interaction | trackVariant);
    const auto trackBackground = adjusted(track.backgroundColour, interaction | trackVariant);
    const auto fillBackground = adjusted(fill.backgroundColour, interaction | fillVariant);
    std::optional<juce::Colour> markerBackground, markerForeground;
    if (IsSetColour(marker.backgroundColour))
        markerBackground = adjusted(marker.backgroundColour, interaction | markerVariant);
    if (IsSetColour(marker.foregroundColour))
        markerForeground = adjusted(marker.foregroundColour, interaction | markerVariant);
    const auto trackText = textColour.value_or(adjusted(track.foregroundColour, interaction | trackVariant));
    const auto fillText = textColour.value_or(adjusted(fill.foregroundColour, interaction | fillVariant));

    {
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path outline;
        outline.addRoundedRectangle(bounds, Scaled(dpi, 2.5f));
        g.reduceClipRegion(outline);

        const float v = bounds.getX() + bounds.getWidth() * static_cast<float>(proportion);
        const juce::Rectangle<float> filled { bounds.getX(), bounds.getY(), juce::jmax(m, v - bounds.getX()),
                                              bounds.getHeight() };
        g.setColour(trackBackground);
        g.fillRect(bounds);
        g.setColour(fillBackground);
        g.fillRect(filled);
        if (markerBackground && filled.getWidth() > m)
        {
            g.setColour(*markerBackground);
            g.fillRect(filled.withTop(filled.getBottom() - m));
        }
        if (markerForeground)
        {
            g.setColour(*markerForeground);
            g.fillRect(juce::Rectangle<float>(filled.getRight() - m, filled.getBottom() - m, m, m));
        }

        const auto textArea = bounds.reduced(gap, 0.0f);
        const auto& font = GetFontForTextStyle(dpi, track.textStyle.value_or(defaultSliderTextStyle));
        const int32_t justification = track.justification.value_or(defaultSliderJustification);

        const bool showIcon = icon != nullptr && track.iconVisible.value_or(true);
        const float iconSize = showIcon ? juce::jmin(GetIconSize(dpi, bounds), bounds.getHeight()) : 0.0f;
        const float valueWidth = valueText.isNotEmpty() ? font.getStringWidthFloat(valueText) : 0.0f;
        const float space = valueText.isNotEmpty() ? 2.0f * gap : 0.0f;
        juce::String label = labelText;
        if (!showIcon && shortLabelText.isNotEmpty()
            && font.getStringWidthFloat(label) > textArea.getWidth() - valueWidth - space)
            label = shortLabelText;
        const float leftWidth = showIcon ? iconSize : font.getStringWidthFloat(label);

        juce::Rectangle<float> leftRect, valueRect;
        if ((justification & 0x47) == juce::Justification::horizontallyJustified)
        {
            const float w = juce::jmin(valueWidth, textArea.getWidth());
            valueRect = textArea.withLeft(textArea.getRight() - w);
            const float s = juce::jmin(space, textArea.getWidth() - w);
            leftRect = textArea.withWidth(textArea.getWidth() - w - s);
        }
        else
        {
            const float group = juce::jmin(textArea.getWidth(), leftWidth + space + valueWidth);
            float x = textArea.getX();
            if ((justification & juce::Justification::right) != 0)
                x = textArea.getRight() - group;
            else if ((justification & juce::Justification::horizontallyCentred) != 0)
                x = textArea.getX() + (textArea.getWidth() - group) * 0.5f;
            const float w = juce::jmin(valueWidth, group);
            const float s = juce::jmin(space, group - w);
            leftRect = { x, textArea.getY(), group - w - s, textArea.getHeight() };
            valueRect = { x + group - w, textArea.getY(), w, textArea.getHeight() };
        }

        // Each element twice: in the track colour, then in the fill colour where the fill covers it.
        const auto twice = [&](juce::Rectangle<float> area, auto&& draw) {
            if (area.isEmpty())
                return;
            draw(area, trackText);
            const auto covered = area.getIntersection(filled);
            if (covered.isEmpty())
                return;
            juce::Graphics::ScopedSaveState clipped(g);
            g.reduceClipRegion(covered.getSmallestIntegerContainer());
            draw(area, fillText);
        };
        g.setFont(font);
        twice(valueRect, [&](juce::Rectangle<float> area, juce::Colour colour) {
            g.setColour(colour);
            g.drawText(valueText, area, juce::Justification(34), false);
        });
        if (showIcon)
        {
            const juce::Rectangle<float> square { leftRect.getX(), leftRect.getCentreY() - iconSize * 0.5f,
                                                  juce::jmin(iconSize, leftRect.getWidth()), iconSize };
            twice(square, [&](juce::Rectangle<float> area, juce::Colour colour) {
                DrawTintedIcon(g, *icon, area.withWidth(iconSize), colour);
            });
        }
        else
        {
            twice(leftRect, [&](juce::Rectangle<float> area, juce::Colour colour) {
                g.setColour(colour);
                g.drawText(label, area, juce::Justification(33), false);
            });
        }
    }
    DrawStyledBorder(g, dpi, bounds, track.shape, track.borderWidths, trackBorder);
}
} // namespace pz::View::Presentation
