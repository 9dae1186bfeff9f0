#include "PryxShared/View/Presentation/Themes/ColorOps.h"

#include <cmath>

namespace pz::View::Presentation::Themes
{
namespace
{
float PerceivedBrightnessOfHsl(float hue, float saturation, float lightness, juce::uint8 alpha)
{
    return juce::Colour::fromHSL(hue, saturation, lightness, 1.0f).withAlpha(alpha).getPerceivedBrightness();
}
} // namespace

juce::Colour ContrastColour(juce::Colour colour, ColorOperand operand, float amount, int mode)
{
    const float d = juce::jlimit(0.0f, 1.0f, amount);
    float h = 0.0f, s = 0.0f, v = 0.0f;
    colour.getHSB(h, s, v);

    bool hasReference = false;
    float r = 0.0f;
    if (operand.present)
    {
        r = operand.colour.getBrightness();
        hasReference = true;
    }
    else if (mode == 1 || mode == 2)
    {
        r = v;
        hasReference = true;
    }

    float t = v > 0.5f ? 0.0f : 1.0f;
    if (mode == 0)
    {
        if (operand.present)
        {
            t = v > r ? 1.0f : 0.0f;
            if (std::abs(v - r) < 0.01f)
                t = r > 0.5f ? 0.0f : 1.0f;
        }
    }
    else
    {
        t = mode == 1 ? 1.0f : 0.0f;
        if (hasReference)
        {
            const float u = t == 1.0f ? 0.0f : 1.0f;
            const float et = std::abs((t - v) * d + v - r);
            const float eu = std::abs((u - v) * d + v - r);
            const float e0 = std::abs(v - r);
            if (eu > et && (e0 > et || d * 0.5f > et))
                t = u;
        }
    }

    const float newV = (t - v) * d + v;
    const float newS = (1.0f - d * 0.5f) * s;
    return juce::Colour::fromHSV(h, newS, newV, colour.getFloatAlpha());
}

juce::Colour ShiftLightness(juce::Colour colour, float amount, bool downward)
{
    float h = 0.0f, s = 0.0f, l = 0.0f;
    colour.getHSL(h, s, l);
    float lightness = 0.0f;
    if (downward)
    {
        const float c = l - amount;
        lightness = c < 0.15f ? 2.0f * l - 0.15f : c;
    }
    else
    {
        const float c = l + amount;
        lightness = c > 0.85f ? 2.0f * l - 0.85f : c;
    }
    return juce::Colour::fromHSL(h, s, juce::jlimit(0.0f, 1.0f, lightness), colour.getFloatAlpha());
}

juce::Colour PerceivedContrastColour(juce::Colour colour, float amount, bool preferDarker)
{
    float h = 0.0f, s = 0.0f, l = 0.0f;
    colour.getHSL(h, s, l);
    const float alpha = colour.getFloatAlpha();
    const auto trialAlpha = static_cast<juce::uint8>(juce::roundToInt(alpha * 255.0f));
    const auto perceived = [&](float lightness) { return PerceivedBrightnessOfHsl(h, s, lightness, trialAlpha); };

    const float lowL = l + (0.15f - l) * 0.35f;
    const float highL = l + (0.85f - l) * 0.35f;
    const float p0 = colour.getPerceivedBrightness();
    const float dLow = std::abs(p0 - perceived(lowL));
    const float dHigh = std::abs(perceived(highL) - p0);
    const float f = preferDarker ? 1.35f - 0.75f * p0 : 0.6f + 0.75f * p0;
    const float k = std::pow(amount, 0.75f) * std::max(dHigh, dLow) * f * (1.0f + 0.1499999762f * s);
    if (!(k > 0.0f))
        return colour;

    const bool darker = preferDarker ? dLow >= k : k > dHigh;
    const float m = juce::jlimit(lowL, highL, l);
    float target = darker ? p0 - k : p0 + k;
    float lo = darker ? lowL : m;
    float hi = darker ? m : highL;
    target = juce::jlimit(0.0f, 1.0f, target);
    for (int round = 0; round < 12; ++round)
    {
        const float mid = (lo + hi) * 0.5f;
        if (target > perceived(mid))
            lo = mid;
        else
            hi = mid;
    }
    return juce::Colour::fromHSL(h, s, (lo + hi) * 0.5f, alpha);
}

juce::Colour ApplyColourOp(juce::Colour colour, int32_t op, ColorOperand operand, float amount)
{
    switch (op)
    {
        case WithAlpha: return colour.withAlpha(amount);
        case MultiplyAlpha: return colour.withMultipliedAlpha(amount);
        case Contrast: return ContrastColour(colour, operand, amount, 0);
        case ContrastTowardWhite: return ContrastColour(colour, operand, amount, 1);
        case ContrastTowardBlack: return ContrastColour(colour, operand, amount, 2);
        case Darker: return colour.darker(amount);
        case Brighter: return colour.brighter(amount);
        case WithBrightness: return colour.withBrightness(amount);
        case Blend: return operand.present ? colour.interpolatedWith(operand.colour, amount) : colour;
        case LightnessDown: return ShiftLightness(colour, amount, true);
        case LightnessUp: return ShiftLightness(colour, amount, false);
        case ContrastPreferDarker: return PerceivedContrastColour(colour, amount, true);
        case ContrastPreferLighter: return PerceivedContrastColour(colour, amount, false);
        default: return colour;
    }
}

juce::Colour GetPaletteColourIn(const Palette& palette, int32_t id, int32_t op, float amount)
{
    const auto found = palette.find(id);
    const juce::Colour colour = found != palette.end() ? found->second : juce::Colour();
    return ApplyColourOp(colour, op, {}, amount);
}

ColorValue ColorValue::Palette(int32_t id, int32_t op, float amount)
{
    return { ColorExpression { PaletteRef(id), { Step(op, amount) } }, {} };
}

ColorValue ColorValue::Element(int32_t id, int32_t op, float amount)
{
    return { ColorExpression { ElementRef(id), { Step(op, amount) } }, {} };
}

ColorValue ColorValue::Blend(ColorRef source, ColorRef operand, float amount)
{
    return { ColorExpression { source, { BlendStep(operand, amount) } }, {} };
}

ColorValue ColorValue::Steps(int32_t paletteId, std::initializer_list<ColorStep> steps)
{
    return { ColorExpression { PaletteRef(paletteId), steps }, {} };
}

ColorValue ColorValue::Literal(juce::uint32 argb)
{
    return { std::nullopt, juce::Colour(argb) };
}

ColorValue ColorValue::Literal(juce::uint32 argb, int32_t op, float amount)
{
    return { std::nullopt, ApplyColourOp(juce::Colour(argb), op, {}, amount) };
}
} // namespace pz::View::Presentation::Themes
