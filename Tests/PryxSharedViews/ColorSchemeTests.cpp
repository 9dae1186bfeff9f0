// The colour scheme: palette, default element table, overrides and their merge, notifications.
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"

#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

using namespace pz::View::Presentation::Themes;

namespace
{
using theme_test::Hint;
using theme_test::HintRecorder;


juce::uint32 Element(ColorScheme& scheme, int32_t id)
{
    return scheme.GetElementColour(id).getARGB();
}

TEST(ColorSchemeTable, HasExactlyTheDefaultKeysInAscendingOrder)
{
    ColorScheme scheme;
    const auto& table = scheme.GetElementTable();
    EXPECT_EQ(table.size(), 1481u);
    // Spot checks of the block edges; 4046-4059 and 2011, 2012, 2027 are not keys.
    for (int32_t id : { 0, 8, 101, 2000, 2010, 2013, 2081, 3001, 3109, 4001, 4044, 4060, 5222, 0x1000102, 0x1006501,
                        0x30000000, 0x3000060C, 0x40000002 })
        EXPECT_EQ(table.count(id), 1u) << id;
    for (int32_t id : { 9, 100, 2011, 2012, 2027, 4045, 4046, 4059, 4114, 4235, 4358, 5064, 5223 })
        EXPECT_EQ(table.count(id), 0u) << id;
    for (const auto& [id, value] : table)
        EXPECT_FALSE(value.expression.has_value()) << "entry " << id << " left unevaluated";
}

TEST(ColorSchemeTable, DefaultColoursFollowThePalette)
{
    ColorScheme scheme;
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(Element(scheme, 2001 + i), scheme.GetPaletteColour(10000 + i).getARGB()) << 2001 + i;
    EXPECT_EQ(Element(scheme, 2000), 0xFF33AFFEu);
    EXPECT_EQ(Element(scheme, 2064), 0xFF000000u);
    EXPECT_EQ(Element(scheme, 2026), juce::Colour(0xFFEBEBEBu).withAlpha(0.7f).getARGB());
    EXPECT_EQ(Element(scheme, 4037), juce::Colour(0xFF3D3D3Du).darker(0.325f).darker(0.3f).getARGB());
    EXPECT_EQ(Element(scheme, 4042), juce::Colour(0xFF000000u).interpolatedWith(scheme.GetElementColour(4043), 0.2f).getARGB());
    // Constants with an operation.
    for (auto [id, argb] : { std::pair { 2025, 0x1AFFFFFFu }, { 2036, 0x335AABF8u }, { 2037, 0x135AABF8u }, { 2040, 0x3335E081u },
                             { 3001, 0x335AABF8u }, { 3013, 0xFF4B4B4Bu }, { 3017, 0x1AEEEEEEu }, { 3040, 0x33000000u },
                             { 3068, 0x80DDDDDDu } })
        EXPECT_EQ(Element(scheme, id), argb) << id;
}

TEST(ColorSchemeTable, NoColourIdsAreTransparentBlack)
{
    ColorScheme scheme;
    EXPECT_EQ(scheme.GetPaletteColour(100).getARGB(), 0u);
    EXPECT_EQ(scheme.GetPaletteColour(101).getARGB(), 0u);
    EXPECT_EQ(Element(scheme, 100), 0u);
    EXPECT_EQ(Element(scheme, 101), 0u);
    EXPECT_EQ(Element(scheme, 4439), 0u); // refers to element 100
    EXPECT_EQ(Element(scheme, 0x30000604), 0u);
    EXPECT_EQ(Element(scheme, 4050), 0u); // not a key
    EXPECT_EQ(Element(scheme, 999999), 0u);
    EXPECT_EQ(scheme.GetPaletteColour(10016).getARGB(), 0xFF000000u);
    // Even a table that holds 100 is not asked.
    scheme.SetPaletteColour(100, juce::Colour(0xFFFFFFFFu), false);
    EXPECT_EQ(scheme.GetPaletteColour(100).getARGB(), 0u);
}

TEST(ColorSchemeTable, EditedPaletteReachesDerivedColoursAfterRebuild)
{
    ColorScheme scheme;
    HintRecorder recorder(scheme);
    const auto before4017 = Element(scheme, 4017);
    EXPECT_TRUE(scheme.SetPaletteColour(10002, juce::Colour(0xFF800000u), true));
    EXPECT_EQ(Element(scheme, 4017), before4017) << "derived colours wait for the rebuild";
    scheme.Rebuild();
    EXPECT_EQ(Element(scheme, 2003), 0xFF800000u);
    EXPECT_EQ(Element(scheme, 4017), juce::Colour(0xFF800000u).darker(0.325f).getARGB());
    EXPECT_EQ(Element(scheme, 4037), juce::Colour(0xFF800000u).darker(0.325f).darker(0.3f).getARGB());

    EXPECT_TRUE(scheme.SetPaletteColour(10008, juce::Colour(0xFF00FF00u), true));
    scheme.Rebuild();
    EXPECT_EQ(Element(scheme, 2000), 0xFF00FF00u);
    EXPECT_EQ(Element(scheme, 2009), 0xFF00FF00u);

    EXPECT_FALSE(scheme.SetPaletteColour(10008, juce::Colour(0xFF00FF00u), true)) << "same value";
    EXPECT_TRUE(scheme.IsPaletteColourModified(10008));
    EXPECT_TRUE(scheme.SetPaletteColour(10008, std::nullopt, true));
    EXPECT_EQ(scheme.GetPaletteColour(10008).getARGB(), 0xFF33AFFEu);
    EXPECT_FALSE(scheme.IsPaletteColourModified(10008));
    EXPECT_TRUE(scheme.SetPaletteColour(12345, std::nullopt, false)) << "absent id becomes transparent black";
    EXPECT_EQ(scheme.GetPaletteColour(12345).getARGB(), 0u);
    EXPECT_EQ(recorder.hints, (std::vector<Hint> { Hint::Modified, Hint::Modified, Hint::Modified }));
}

TEST(ColorSchemeTable, OptionsChooseTheirRows)
{
    ColorScheme scheme;
    EXPECT_EQ(Element(scheme, 4011), 0u);
    EXPECT_EQ(Element(scheme, 4064), 0u);
    EXPECT_EQ(Element(scheme, 4650), 0xFF505050u);
    HintRecorder recorder(scheme);
    scheme.GetSettings().SetShowButtonBackgrounds(true);
    scheme.GetSettings().SetShowButtonBackgrounds(true);
    scheme.GetSettings().SetShowFaderTrackFill(false);
    EXPECT_EQ(recorder.hints, (std::vector<Hint> { Hint::Modified, Hint::Modified })) << "one per real change";
    EXPECT_EQ(Element(scheme, 4011), 0u) << "options take effect at the rebuild";
    scheme.Rebuild();
    EXPECT_EQ(Element(scheme, 4011), 0xFF242424u);
    EXPECT_EQ(Element(scheme, 4012), 0xFFBDBDBDu);
    EXPECT_EQ(Element(scheme, 4650), 0xFF1E1E1Eu);
}

struct OverrideCase
{
    const char* name;
    int32_t id;
    juce::uint32 colour;
    bool buttonBackgrounds;
    bool kept;
};

class OverrideMerge : public testing::TestWithParam<OverrideCase>
{
};

TEST_P(OverrideMerge, KeepsOnlyOverridesThatMatter)
{
    const auto& c = GetParam();
    ColorScheme scheme;
    scheme.GetSettings().SetShowButtonBackgrounds(c.buttonBackgrounds);
    scheme.Rebuild();
    scheme.SetElementColour(c.id, juce::Colour(c.colour), false);
    const bool added = scheme.HasElementOverride(c.id);
    scheme.Rebuild();
    EXPECT_EQ(scheme.HasElementOverride(c.id), c.kept);
    if (c.kept)
    {
        EXPECT_EQ(scheme.GetElementTable().at(c.id).GetColour().getARGB(), c.colour);
    }
    else if (added && scheme.GetElementTable().count(c.id) != 0)
    {
        EXPECT_NE(Element(scheme, c.id), c.colour);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Themes, OverrideMerge,
    testing::Values(OverrideCase { "Ordinary", 4002, 0xFF112233u, false, true },
                    OverrideCase { "ButtonBackgroundWithoutBackgrounds", 4011, 0xFF112233u, false, false },
                    OverrideCase { "ButtonBackgroundWithBackgrounds", 4011, 0xFF112233u, true, true },
                    OverrideCase { "ButtonForegroundWithoutBackgrounds", 4012, 0xFF112233u, false, true },
                    OverrideCase { "NotInTable", 4050, 0xFF112233u, false, false },
                    OverrideCase { "ElementWithoutItem", 2029, 0xFF112233u, false, true }),
    [](const testing::TestParamInfo<OverrideCase>& info) { return std::string(info.param.name); });

TEST(ColorSchemeOverrides, OverrideWinsAndFeedsDerivedElements)
{
    ColorScheme scheme;
    HintRecorder recorder(scheme);
    const juce::Colour colour(0xFF102030u);
    EXPECT_TRUE(scheme.SetElementColour(2029, colour, true));
    EXPECT_FALSE(scheme.SetElementColour(2029, colour, true)) << "same override";
    EXPECT_EQ(Element(scheme, 2029), colour.getARGB());
    EXPECT_EQ(scheme.GetData().overrides.at(2029).itemFlags, 0u) << "no catalogue item";
    EXPECT_EQ(Element(scheme, 2026), juce::Colour(0xFFEBEBEBu).withAlpha(0.7f).getARGB()) << "until the rebuild";
    scheme.Rebuild();
    EXPECT_EQ(Element(scheme, 2026), colour.withAlpha(0.7f).getARGB());
    EXPECT_EQ(Element(scheme, 2017), colour.getARGB());

    // The merged table holds the override's colour now, so setting exactly that drops the override.
    EXPECT_TRUE(scheme.SetElementColour(2029, colour, true));
    EXPECT_FALSE(scheme.HasElementOverride(2029));
    EXPECT_FALSE(scheme.SetElementColour(2029, std::nullopt, true));
    scheme.Rebuild();
    EXPECT_EQ(Element(scheme, 2029), 0xFFEBEBEBu);
    EXPECT_EQ(recorder.hints, (std::vector<Hint> { Hint::Modified, Hint::Modified }));
}

TEST(ColorSchemeOverrides, SettingTheDefaultColourRemovesTheOverride)
{
    ColorScheme scheme;
    EXPECT_FALSE(scheme.SetElementColour(4002, juce::Colour(0xFF242424u), true)) << "default, no override";
    EXPECT_TRUE(scheme.SetElementColour(4002, juce::Colour(0xFF010203u), true));
    EXPECT_EQ(scheme.GetData().overrides.at(4002).itemFlags, uint64_t(ThemeEditor::ThemeItem::BackgroundFlag));
    EXPECT_TRUE(scheme.SetElementColour(4002, juce::Colour(0xFF242424u), true));
    EXPECT_FALSE(scheme.HasElementOverride(4002));
}

TEST(ColorSchemeLifecycle, ResetKeepsOptionsAndBroadcastsReset)
{
    ColorScheme scheme;
    HintRecorder recorder(scheme);
    scheme.GetSettings().SetShowButtonBackgrounds(true);
    scheme.SetPaletteColour(10000, juce::Colour(0xFF010101u), false);
    scheme.SetElementColour(4002, juce::Colour(0xFF020202u), false);
    recorder.hints.clear();
    scheme.ResetToDefaults(true);
    EXPECT_EQ(recorder.hints, (std::vector<Hint> { Hint::Reset }));
    EXPECT_TRUE(scheme.GetSettings().GetShowButtonBackgrounds());
    EXPECT_EQ(scheme.GetPaletteColour(10000).getARGB(), 0xFF242424u);
    EXPECT_FALSE(scheme.HasElementOverride(4002));
    EXPECT_EQ(scheme.GetName(), "[Untitled Theme]");
    EXPECT_FALSE(scheme.HasFile());
}
} // namespace
