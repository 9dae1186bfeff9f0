// Colour operations of derived theme colours.
#include "PryxShared/View/Presentation/Themes/ColorOps.h"

#include <gtest/gtest.h>

using namespace pz::View::Presentation::Themes;

namespace
{
struct OpCase
{
    const char* name;
    juce::uint32 colour;
    int32_t op;
    ColorOperand operand;
    float amount;
    juce::uint32 expected;
};

class ColorOpValues : public testing::TestWithParam<OpCase>
{
};

TEST_P(ColorOpValues, GiveTheExpectedColour)
{
    const auto& c = GetParam();
    EXPECT_EQ(ApplyColourOp(juce::Colour(c.colour), c.op, c.operand, c.amount).getARGB(), c.expected)
        << std::hex << ApplyColourOp(juce::Colour(c.colour), c.op, c.operand, c.amount).getARGB();
}

const juce::Colour kBlue(0xFF0000FFu);

INSTANTIATE_TEST_SUITE_P(
    Themes, ColorOpValues,
    testing::Values(OpCase { "NoneKeeps", 0x80123456u, None, {}, 0.7f, 0x80123456u },
                    OpCase { "UnknownOpKeeps", 0x80123456u, 14, {}, 0.7f, 0x80123456u },
                    OpCase { "NegativeOpKeeps", 0x80123456u, -1, {}, 0.7f, 0x80123456u },
                    OpCase { "BlendWithoutOperandKeeps", 0x80123456u, Blend, {}, 0.5f, 0x80123456u },
                    OpCase { "WithAlphaTenth", 0xFFFFFFFFu, WithAlpha, {}, 0.1f, 0x1AFFFFFFu },
                    OpCase { "WithAlphaHalf", 0xFF5AABF8u, WithAlpha, {}, 0.5f, 0x805AABF8u },
                    OpCase { "WithAlphaClamps", 0x105AABF8u, WithAlpha, {}, 3.0f, 0xFF5AABF8u },
                    OpCase { "BrighterTenth", 0xFF3A3A3Au, Brighter, {}, 0.1f, 0xFF4B4B4Bu },
                    OpCase { "DarkerKeepsAlpha", 0x80646464u, Darker, {}, 1.0f, 0x80323232u },
                    OpCase { "MultiplyAlphaNeverAbove255", 0xF0FFFFFFu, MultiplyAlpha, {}, 4.0f, 0xFFFFFFFFu },
                    OpCase { "MultiplyAlphaHalf", 0x80FFFFFFu, MultiplyAlpha, {}, 0.5f, 0x40FFFFFFu },
                    OpCase { "BlendHalfWithOperand", 0xFF000000u, Blend, { juce::Colour(0xFFFFFFFFu), true }, 0.5f, 0xFF7F7F7Fu },
                    OpCase { "BlendInterpolatesAlpha", 0x00000000u, Blend, { kBlue, true }, 1.0f, 0xFF0000FFu },
                    OpCase { "ContrastZeroNoOperandKeeps", 0xFF336699u, Contrast, {}, 0.0f, 0xFF336699u },
                    OpCase { "ContrastFullBrightToBlack", 0xFFE0E0E0u, Contrast, {}, 1.0f, 0xFF000000u },
                    OpCase { "ContrastFullDarkToWhite", 0xFF202020u, Contrast, {}, 1.0f, 0xFFFFFFFFu },
                    OpCase { "ContrastPreferDarkerZeroKeeps", 0xFF336699u, ContrastPreferDarker, {}, 0.0f, 0xFF336699u }),
    [](const testing::TestParamInfo<OpCase>& info) { return std::string(info.param.name); });

float Lightness(juce::Colour colour)
{
    float h = 0.0f, s = 0.0f, l = 0.0f;
    colour.getHSL(h, s, l);
    return l;
}

TEST(ColorOps, LightnessShiftIsBoundedAtTheEnds)
{
    const auto dark = juce::Colour::fromHSL(0.6f, 0.5f, 0.3f, 1.0f);
    EXPECT_NEAR(Lightness(ShiftLightness(dark, 0.2f, true)), 0.45f, 0.01f);
    EXPECT_NEAR(Lightness(ApplyColourOp(dark, LightnessDown, {}, 0.2f)), 0.45f, 0.01f);
    const auto middle = juce::Colour::fromHSL(0.6f, 0.5f, 0.5f, 1.0f);
    EXPECT_NEAR(Lightness(ApplyColourOp(middle, LightnessUp, {}, 0.1f)), 0.6f, 0.01f);
    const auto light = juce::Colour::fromHSL(0.6f, 0.5f, 0.8f, 1.0f);
    EXPECT_NEAR(Lightness(ApplyColourOp(light, LightnessUp, {}, 0.2f)), 0.75f, 0.01f);
}

TEST(ColorOps, ContrastFullHalvesSaturation)
{
    const auto colour = juce::Colour::fromHSV(0.3f, 0.8f, 0.2f, 1.0f);
    const auto result = ApplyColourOp(colour, Contrast, {}, 1.0f);
    EXPECT_NEAR(result.getSaturation(), 0.4f, 0.01f);
    EXPECT_NEAR(result.getBrightness(), 1.0f, 0.01f);
}

TEST(ColorOps, PerceivedContrastMovesTheRequestedWay)
{
    const juce::Colour grey(0xFF808080u);
    const float before = grey.getPerceivedBrightness();
    EXPECT_LT(ApplyColourOp(grey, ContrastPreferDarker, {}, 0.5f).getPerceivedBrightness(), before);
    EXPECT_GT(ApplyColourOp(grey, ContrastPreferLighter, {}, 0.5f).getPerceivedBrightness(), before);
}

TEST(ColorOps, EveryOperationButAlphaOnesKeepsTheSourceAlpha)
{
    const juce::Colour source(0x80336699u);
    for (int32_t op : { Contrast, ContrastTowardWhite, ContrastTowardBlack, Darker, Brighter, WithBrightness,
                        LightnessDown, LightnessUp, ContrastPreferDarker, ContrastPreferLighter })
        EXPECT_EQ(ApplyColourOp(source, op, {}, 0.4f).getAlpha(), 0x80) << "op " << op;
}

TEST(ColorOps, PaletteLookupOfAbsentIdIsTransparentBlack)
{
    const Palette palette { { 10000, juce::Colour(0xFF3A3A3Au) } };
    EXPECT_EQ(GetPaletteColourIn(palette, 10000, Brighter, 0.1f).getARGB(), 0xFF4B4B4Bu);
    EXPECT_EQ(GetPaletteColourIn(palette, 12345, None, 0.0f).getARGB(), 0x00000000u);
}
} // namespace
