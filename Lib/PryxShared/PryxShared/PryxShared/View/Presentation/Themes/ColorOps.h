#pragma once

// The colour operations that derived theme colours are built from, and the value forms of the
// default theme table.
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pz::View::Presentation::Themes
{
enum ColorOp : int32_t
{
    None = 0,
    WithAlpha = 1,
    MultiplyAlpha = 2,
    Contrast = 3,
    ContrastTowardWhite = 4,
    ContrastTowardBlack = 5,
    Darker = 6,
    Brighter = 7,
    WithBrightness = 8,
    Blend = 9,
    LightnessDown = 10,
    LightnessUp = 11,
    ContrastPreferDarker = 12,
    ContrastPreferLighter = 13,
};

struct ColorOperand
{
    juce::Colour colour;
    bool present = false;
};

// Unknown ops leave the colour unchanged.
juce::Colour ApplyColourOp(juce::Colour colour, int32_t op, ColorOperand operand, float amount);
// mode 0: away from the colour (or the operand); 1 toward white; 2 toward black.
juce::Colour ContrastColour(juce::Colour colour, ColorOperand operand, float amount, int mode);
juce::Colour ShiftLightness(juce::Colour colour, float amount, bool downward);
juce::Colour PerceivedContrastColour(juce::Colour colour, float amount, bool preferDarker);

using Palette = std::unordered_map<int32_t, juce::Colour>;
// Absent ids read as transparent black.
juce::Colour GetPaletteColourIn(const Palette& palette, int32_t id, int32_t op, float amount);

struct HslColor
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float alpha = 1.0f;

    juce::Colour WithLightness(float lightness) const
    {
        return juce::Colour::fromHSL(hue, saturation, lightness, alpha);
    }
};

struct ColorRef
{
    enum Kind : uint8_t
    {
        PaletteId = 0,
        ElementId = 1,
    };

    uint32_t id = 0;
    uint8_t kind = PaletteId;
};

struct ColorStep
{
    int32_t op = None;
    ColorRef operand;
    bool hasOperand = false;
    float amount = 0.0f;
};

struct ColorExpression
{
    ColorRef source;
    std::vector<ColorStep> steps;
};

// One entry of the element table: an expression to evaluate, or a plain colour (also the cached
// result once the expression has been evaluated).
struct ColorValue
{
    std::optional<ColorExpression> expression;
    juce::Colour colour;

    juce::Colour GetColour() const noexcept { return colour; }

    static ColorValue Palette(int32_t id, int32_t op = None, float amount = 0.0f);
    static ColorValue Element(int32_t id, int32_t op = None, float amount = 0.0f);
    static ColorValue Blend(ColorRef source, ColorRef operand, float amount);
    static ColorValue Steps(int32_t paletteId, std::initializer_list<ColorStep> steps);
    static ColorValue Literal(juce::uint32 argb);
    // The op is applied once, now.
    static ColorValue Literal(juce::uint32 argb, int32_t op, float amount);
};

inline ColorStep Step(int32_t op, float amount)
{
    return { op, {}, false, amount };
}

inline ColorStep BlendStep(ColorRef operand, float amount)
{
    return { Blend, operand, true, amount };
}

inline ColorRef PaletteRef(int32_t id)
{
    return { static_cast<uint32_t>(id), ColorRef::PaletteId };
}

inline ColorRef ElementRef(int32_t id)
{
    return { static_cast<uint32_t>(id), ColorRef::ElementId };
}
} // namespace pz::View::Presentation::Themes
