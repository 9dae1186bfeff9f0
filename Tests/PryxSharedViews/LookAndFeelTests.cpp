// The base and shared look and feel: style resolution, state-adjusted colours, the theme colour
// table and the accessors views reach the look and feel through.
#include "GuiTestSupport.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"

#include <gtest/gtest.h>

namespace pryx::test::look_and_feel
{
using namespace pz::View::Presentation;

// Styles of the program's own customisation step, over the built-in sheet.
class TestLookAndFeel : public PryxSharedLookAndFeel
{
public:
    int defineCalls = 0;

    void DefineStyles(StyleTable& table) override
    {
        ++defineCalls;
        const auto background = [](int32_t id) {
            StyleProperties p;
            p.backgroundColour = id;
            return p;
        };
        table[2000].states = { { 1, background(1) }, { 2, background(2) } };
        table[2001].states = { { 1, background(11) }, { 2, background(12) }, { 0x102, background(13) } };
        table[2002].parent = 2001;
        table[2003].parent = 2004;
        table[2003].states[1] = background(31);
        table[2004].parent = 2003;
        table[2004].states[1].foregroundColour = 41;
        table[2005].parent = 9999;
        table[2005].states[1].textStyle = 5;
    }
};

// Installs the look and feel before components are made and removes it after.
class LookAndFeelTest : public gui_test::InstalledLookAndFeelTest<TestLookAndFeel>
{
protected:
};

struct ResolveCase
{
    const char* name;
    std::optional<int32_t> styleId;
    int32_t state;
    std::optional<int32_t> background;
    std::optional<int32_t> foreground;
    std::optional<int32_t> textStyle;
};

class StyleResolution : public LookAndFeelTest, public testing::WithParamInterface<ResolveCase>
{
};

TEST_P(StyleResolution, PicksTheMostSpecificEntryOverTheParentChain)
{
    const auto& c = GetParam();
    const auto& style = lookAndFeel.GetStyle(c.styleId, c.state);
    EXPECT_EQ(style.backgroundColour, c.background) << c.name;
    EXPECT_EQ(style.foregroundColour, c.foreground) << c.name;
    EXPECT_EQ(style.textStyle, c.textStyle) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Styles, StyleResolution,
    testing::Values(ResolveCase { "unsetIdIsEmpty", std::nullopt, 0x81, {}, {}, {} },
                    ResolveCase { "variantOff", 2000, 0x81, 1, {}, {} },
                    ResolveCase { "toggledOnUnderMouse", 2000, 0x102, 2, {}, {} },
                    ResolveCase { "variantWithoutEntryFallsToKey1", 2000, 0x104, 1, {}, {} },
                    ResolveCase { "wholeStateWordWins", 2001, 0x102, 13, {}, {} },
                    ResolveCase { "wholeStateWordOtherState", 2001, 0x202, 12, {}, {} },
                    ResolveCase { "parentOnly", 2002, 0x102, 13, {}, {} },
                    ResolveCase { "cycleFromFirst", 2003, 0x81, 31, 41, {} },
                    ResolveCase { "cycleFromSecond", 2004, 0x81, 31, 41, {} },
                    ResolveCase { "unknownParent", 2005, 0x81, {}, {}, 5 },
                    ResolveCase { "unknownStyle", 4242, 0x81, {}, {}, {} },
                    ResolveCase { "builtInToggleOn", 1000, 0x82, 4062, 4063, {} },
                    ResolveCase { "builtInThroughParent", 1046, 0x81, 4060, 4061, {} },
                    ResolveCase { "builtInOverride", 1048, 0x181, 4060, 4061, 5 },
                    ResolveCase { "builtInMixedState", 1005, 0x84, 4346, 4347, {} }),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

TEST_F(LookAndFeelTest, BuiltInChildrenInheritEverythingTheyDoNotSet)
{
    for (int32_t state : { 0x81, 0x82, 0x101, 0x202 })
    {
        EXPECT_EQ(lookAndFeel.GetStyle(1046, state), lookAndFeel.GetStyle(1000, state)) << state;
        auto expected = lookAndFeel.GetStyle(1000, state);
        expected.justification = juce::Justification::centred;
        EXPECT_EQ(lookAndFeel.GetStyle(1056, state), expected) << state;
        const auto& padded = lookAndFeel.GetStyle(1049, state);
        EXPECT_EQ(padded.textMode, 2);
        EXPECT_EQ(padded.margins, StyleBorder(0.0f, 5.0f, 0.0f, 5.0f));
        EXPECT_EQ(padded.backgroundColour, expected.backgroundColour);
    }
    const auto& underlined = lookAndFeel.GetStyle(1048, 0x81);
    EXPECT_EQ(underlined.borderColour, 4061);
    EXPECT_EQ(underlined.borderWidths, StyleBorder(0.0f, 0.0f, 1.0f, 0.0f));
    // The built-in table itself never sees the customisation.
    EXPECT_EQ(DefaultStyleSheet().count(2000), 0u);
    EXPECT_EQ(DefaultStyleSheet().size(), 24u);
    EXPECT_EQ(lookAndFeel.defineCalls, 1);
}

struct AdjustCase
{
    const char* name;
    uint32_t colour;
    int32_t state;
    uint32_t reference;
    uint32_t expected;
};

class StateAdjustedColour : public testing::TestWithParam<AdjustCase>
{
};

TEST_P(StateAdjustedColour, FollowsTheInteractionState)
{
    const auto& c = GetParam();
    EXPECT_EQ(AdjustColourForState(juce::Colour(c.colour), c.state, juce::Colour(c.reference)).getARGB(), c.expected)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    States, StateAdjustedColour,
    testing::Values(AdjustCase { "normalUnchanged", 0xffc8c8c8, 0x81, 0, 0xffc8c8c8 },
                    AdjustCase { "noInteractionBitsUnchanged", 0xffc8c8c8, 1, 0, 0xffc8c8c8 },
                    AdjustCase { "overDarkensLight", 0xffc8c8c8, 0x101, 0, 0xffb5b5b5 },
                    AdjustCase { "pressedDarkensLight", 0xffc8c8c8, 0x201, 0, 0xffa0a0a0 },
                    AdjustCase { "overLightensDark", 0xff101010, 0x101, 0, 0xff252525 },
                    AdjustCase { "pressedLightensDark", 0xff101010, 0x201, 0, 0xff3f3f3f },
                    AdjustCase { "brightnessHalfDarkens", 0xff808080, 0x201, 0, 0xff666666 },
                    AdjustCase { "justBelowHalfLightens", 0xff7f7f7f, 0x201, 0, 0xff989898 },
                    AdjustCase { "referenceDecidesDirection", 0xffc9c9c9, 0x101, 0xff000000, 0xffcdcdcd },
                    AdjustCase { "disabledHalvesAlpha", 0xff336699, 0x401, 0, 0x80336699 },
                    AdjustCase { "transparentTakesReference", 0x00000000, 0x101, 0xffc8c8c8, 0xffb5b5b5 },
                    AdjustCase { "transparentNormalStays", 0x00000000, 0x81, 0xffc8c8c8, 0x00000000 },
                    AdjustCase { "transparentWithoutReference", 0x00000000, 0x201, 0, 0x00000000 },
                    AdjustCase { "alphaKept", 0x40c8c8c8, 0x101, 0, 0x40b5b5b5 }),
    [](const testing::TestParamInfo<AdjustCase>& info) { return std::string(info.param.name); });

TEST_F(LookAndFeelTest, InteractionStateOfComponents)
{
    juce::Component parent;
    juce::Component child;
    juce::ToggleButton toggle;
    parent.addAndMakeVisible(child);
    parent.addAndMakeVisible(toggle);
    EXPECT_EQ(GetInteractionState(child), 0x81);
    EXPECT_EQ(GetInteractionBits(child), 0x80);
    toggle.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(GetToggleState(toggle), 0x82);

    child.setEnabled(false);
    EXPECT_EQ(GetInteractionState(child), 0x401);
    child.setEnabled(true);
    parent.setEnabled(false);
    EXPECT_EQ(GetInteractionState(child), 0x401);
    EXPECT_EQ(GetToggleState(toggle), 0x402);
}

TEST_F(LookAndFeelTest, ColourTableHoldsFixedThemeAndDerivedColours)
{
    const auto fixed = std::vector<uint32_t> { 0xff000000, 0xffffffff, 0xff808080, 0xffff0000, 0xff00ff00,
                                               0xff0000ff, 0xff00ffff, 0xffff00ff, 0xffffff00, 0xffffa500,
                                               0xff800080, 0xffa52a2a, 0xffffc0cb, 0xffee82ee };
    for (int32_t i = 0; i < 14; ++i)
    {
        EXPECT_EQ(FindThemeColour(lookAndFeel, 10016 + i).getARGB(), fixed[static_cast<size_t>(i)]);
        EXPECT_EQ(FindThemeColour(lookAndFeel, 4046 + i).getARGB(), fixed[static_cast<size_t>(i)]);
        EXPECT_EQ(lookAndFeel.findColour(4046 + i).getARGB(), fixed[static_cast<size_t>(i)]);
    }
    EXPECT_TRUE(lookAndFeel.isColourSpecified(100));
    EXPECT_EQ(lookAndFeel.findColour(100).getARGB(), 0u);
    EXPECT_EQ(lookAndFeel.findColour(101).getARGB(), 0u);

    // The theme's entries 0 to 8 replace the dark scheme, and the framework ids follow them.
    auto& scheme = Themes::ColorScheme::GetInstance();
    EXPECT_EQ(FindThemeColour(lookAndFeel, 0), scheme.GetElementColour(0));
    EXPECT_EQ(FindThemeColour(lookAndFeel, 3), scheme.GetElementColour(3));
    EXPECT_EQ(lookAndFeel.findColour(juce::ResizableWindow::backgroundColourId), scheme.GetElementColour(0));

    EXPECT_EQ(lookAndFeel.findColour(4061), scheme.GetElementColour(4061));
    EXPECT_EQ(FindThemeColour(lookAndFeel, 4061), scheme.GetElementColour(4061));
    EXPECT_FALSE(lookAndFeel.isColourSpecified(0x7000'0000));
    EXPECT_EQ(FindThemeColour(lookAndFeel, 0x7000'0000).getARGB(), 0u);
}

TEST(LookAndFeelColours, BaseLookAndFeelHasNoFixedColours)
{
    LookAndFeel base;
    base.SetDefaultColourScheme();
    EXPECT_EQ(FindThemeColour(base, 4046).getARGB(), 0u);
    EXPECT_EQ(FindThemeColour(base, 10016).getARGB(), 0u);
    EXPECT_EQ(FindThemeColour(base, 8), Themes::ColorScheme::GetInstance().GetElementColour(8));
}

TEST_F(LookAndFeelTest, ApplyThemeFollowsTheScheme)
{
    auto& scheme = Themes::ColorScheme::GetInstance();
    const auto* table = lookAndFeel.GetColourTable();
    const auto before = table->at(4061);
    const auto edited = juce::Colour(0xff102030);
    ASSERT_NE(before, edited);

    scheme.SetElementColour(4061, edited, false);
    scheme.Rebuild();
    lookAndFeel.ApplyTheme();
    EXPECT_EQ(lookAndFeel.findColour(4061), edited);
    EXPECT_EQ(lookAndFeel.GetColourTable(), table) << "one table for the process";
    EXPECT_EQ(table->at(4061), edited) << "with fresh contents";
    EXPECT_EQ(FindThemeColour(lookAndFeel, 0), scheme.GetElementColour(0));
    EXPECT_EQ(FindThemeColour(lookAndFeel, 4046).getARGB(), 0xff000000u);

    scheme.SetElementColour(4061, std::nullopt, false);
    scheme.Rebuild();
    lookAndFeel.ApplyTheme();
    EXPECT_EQ(lookAndFeel.findColour(4061), before);
}

TEST(LookAndFeelAccess, ThrowsUnderAPlainLookAndFeel)
{
    juce::LookAndFeel_V4 plain;
    juce::LookAndFeel::setDefaultLookAndFeel(&plain);
    try
    {
        GetLookAndFeel();
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "pz::View::Presentation::GetLookAndFeel(): Cannot cast default L&F to requested type.");
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST_F(LookAndFeelTest, AccessorReturnsTheInstalledLookAndFeel)
{
    EXPECT_EQ(&GetLookAndFeel(), &lookAndFeel);
    EXPECT_EQ(&GetLookAndFeel<TestLookAndFeel>(), &lookAndFeel);
}

TEST_F(LookAndFeelTest, ResolveColourIdLooksUpComponentsThenTheLookAndFeel)
{
    juce::Component parent;
    juce::Component child;
    parent.addChildComponent(child);
    parent.setColour(4061, juce::Colour(0xff445566));
    EXPECT_EQ(ResolveColourId(&child, { 4061, true }).getARGB(), 0xff445566u);
    EXPECT_EQ(ResolveColourId(nullptr, { 4061, true }), lookAndFeel.findColour(4061));
    EXPECT_EQ(ResolveColourId(&child, { 4061, false }).getARGB(), 0u);
    parent.setColour(NoColourId, juce::Colours::red);
    EXPECT_EQ(ResolveColourId(&child, { NoColourId, true }).getARGB(), 0u);
    EXPECT_EQ(ResolveColour(&child, 0x7000'0000).getARGB(), 0u) << "unknown ids are transparent, not black";
}

TEST_F(LookAndFeelTest, ThemedImagesAreTintedWithThemeColour2021)
{
    static const char svg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                              "<rect width=\"4\" height=\"4\" fill=\"#000000\"/></svg>";
    const auto drawable = lookAndFeel.GetThemedImage(svg, sizeof(svg) - 1);
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(GetCurrentColour(*drawable), FindThemeColour(lookAndFeel, 2021));
}

TEST_F(LookAndFeelTest, BottomSeparatorIsAtMostOnePixelAtTheBottom)
{
    juce::Image image(juce::Image::ARGB, 10, 10, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        lookAndFeel.DrawBottomSeparator(g, { 0.0f, 0.0f, 10.0f, 5.0f });
        lookAndFeel.DrawBottomSeparator(g, { 0.0f, 8.0f, 10.0f, 0.5f });
    }
    const auto outline = FindThemeColour(lookAndFeel, 3);
    EXPECT_EQ(image.getPixelAt(3, 4).getARGB(), outline.getARGB());
    EXPECT_EQ(image.getPixelAt(3, 3).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(3, 5).getAlpha(), 0);
    EXPECT_NEAR(image.getPixelAt(3, 8).getAlpha(), 128, 2) << "half a pixel high";
    EXPECT_EQ(image.getPixelAt(3, 9).getAlpha(), 0);
}

TEST_F(LookAndFeelTest, FontsByTextStyleUseTheBuiltInTypeface)
{
    const auto& dpi = pz::View::Utils::IDpi::GetDefault();
    struct FontCase
    {
        int32_t textStyle;
        float height;
        bool bold, italic;
    };
    for (const auto& c : { FontCase { 2, 9, false, false }, FontCase { 12, 9, true, false }, FontCase { 5, 12, true, false },
                           FontCase { 16, 12, false, true }, FontCase { 4, 12, false, false }, FontCase { 9, 12, false, false } })
    {
        const auto& font = lookAndFeel.GetFontForTextStyle(dpi, c.textStyle);
        EXPECT_FLOAT_EQ(font.getHeight(), c.height) << c.textStyle;
        EXPECT_EQ(font.isBold(), c.bold) << c.textStyle;
        EXPECT_EQ(font.isItalic(), c.italic) << c.textStyle;
    }
    const auto name = PryxSharedLookAndFeel::GetBuiltInTypefaceName();
    EXPECT_FALSE(name.isEmpty());
    const juce::Font font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    EXPECT_EQ(lookAndFeel.getTypefaceForFont(font)->getName(), name);
}
} // namespace pryx::test::look_and_feel
