// Check boxes and radio buttons: which picture a state word shows, and in which colour.
#include "GuiTestSupport.h"
#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <gtest/gtest.h>

namespace pryx::test::check_box_painting
{
using namespace pz::View::Presentation;
using pz::View::Utils::IDpi;

constexpr int32_t inkId = 0x6000'0010;
constexpr int32_t greyId = 0x6000'0011;
const juce::Colour ink(0xff204080);

// No margins, picture at the left: in 100 x 100 bounds the picture is 55 pixels square at (0, 22.5),
// 3.4375 pixels per picture unit.
constexpr int32_t inkStyle = 3100;
constexpr int32_t greyBackgroundStyle = 3101;

class CheckBoxLookAndFeel : public PryxSharedLookAndFeel
{
public:
    void DefineStyles(StyleTable& table) override
    {
        StyleProperties p;
        p.margins = StyleBorder(0.0f);
        p.justification = juce::Justification::centredLeft;
        p.foregroundColour = inkId;
        table[inkStyle].states[1] = p;
        p.foregroundColour.reset();
        p.backgroundColour = greyId;
        table[greyBackgroundStyle].states[1] = p;
    }
    void AddFixedColours(ColourTable& table) override
    {
        PryxSharedLookAndFeel::AddFixedColours(table);
        table[inkId] = ink;
        table[greyId] = juce::Colour(0xffc8c8c8);
    }
};

juce::Point<int> PicturePixel(float px, float py)
{
    constexpr float scale = 55.0f / 16.0f;
    return { static_cast<int>(px * scale), static_cast<int>(22.5f + py * scale) };
}

class CheckBoxPaintingTest : public gui_test::InstalledLookAndFeelTest<CheckBoxLookAndFeel>
{
protected:
    template <typename Draw>
    juce::Image Paint(Draw&& draw)
    {
        juce::Image image(juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        draw(g);
        return image;
    }

    juce::Colour At(const juce::Image& image, juce::Point<int> p) { return image.getPixelAt(p.x, p.y); }

};

struct PictureCase
{
    const char* name;
    bool radio;
    int32_t state;
    bool dash, check, dot;
};

class CheckBoxPictures : public CheckBoxPaintingTest, public testing::WithParamInterface<PictureCase>
{
};

TEST_P(CheckBoxPictures, StateWordPicksThePicture)
{
    const auto& c = GetParam();
    const auto image = Paint([&](juce::Graphics& g) {
        if (c.radio)
            lookAndFeel.DrawRadioButton(g, IDpi::GetDefault(), { 0, 0, 100, 100 }, {}, {}, inkStyle, c.state);
        else
            lookAndFeel.DrawCheckBox(g, IDpi::GetDefault(), { 0, 0, 100, 100 }, {}, {}, inkStyle, c.state);
    });
    // The outline (left edge at picture x = 1, the circle's at 0.5) is always there, in the
    // foreground colour.
    EXPECT_EQ(At(image, PicturePixel(c.radio ? 0.4f : 1.0f, 8.0f)), ink) << c.name;
    EXPECT_EQ(At(image, PicturePixel(11.5f, 8.0f)).getAlpha() > 0, c.dash) << c.name;
    EXPECT_EQ(At(image, PicturePixel(12.0f, 5.4f)).getAlpha() > 0, c.check) << c.name;
    EXPECT_EQ(At(image, PicturePixel(8.0f, 8.0f)) == ink, c.dot || c.dash) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    States, CheckBoxPictures,
    testing::Values(PictureCase { "boxOff", false, StateNormal | 1, false, false, false },
                    PictureCase { "boxOn", false, StateNormal | 2, false, true, false },
                    PictureCase { "boxMixed", false, StateNormal | 4, true, false, false },
                    PictureCase { "boxMixedWinsOverOn", false, StateNormal | 6, true, false, false },
                    PictureCase { "radioOff", true, StateNormal | 1, false, false, false },
                    PictureCase { "radioOn", true, StateNormal | 2, false, false, true },
                    PictureCase { "radioIgnoresMixed", true, StateNormal | 4, false, false, false }),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST_F(CheckBoxPaintingTest, DisabledPictureIsHalfTransparent)
{
    const auto image = Paint([&](juce::Graphics& g) {
        lookAndFeel.DrawCheckBox(g, IDpi::GetDefault(), { 0, 0, 100, 100 }, {}, {}, inkStyle, StateDisabled | 2);
    });
    const auto outline = At(image, PicturePixel(1.0f, 8.0f));
    EXPECT_NEAR(outline.getAlpha(), 0x80, 1);
    EXPECT_NEAR(outline.getRed(), ink.getRed(), 2);
    EXPECT_NEAR(outline.getBlue(), ink.getBlue(), 2);
}

TEST_F(CheckBoxPaintingTest, TransparentForegroundShowsAShiftedBackgroundUnderTheMouse)
{
    const auto paint = [&](int32_t state) {
        return Paint([&](juce::Graphics& g) {
            lookAndFeel.DrawCheckBox(g, IDpi::GetDefault(), { 0, 0, 100, 100 }, {}, {}, greyBackgroundStyle, state);
        });
    };
    // Normal: the grey box, no picture.
    EXPECT_EQ(At(paint(StateNormal | 2), PicturePixel(1.0f, 8.0f)).getARGB(), 0xffc8c8c8u);
    // Hovered: the background darkens by the hover contrast (0xc8 -> 0xb5) and the picture takes
    // that colour shifted once more (0xb5 -> 0xa4).
    const auto hovered = paint(StateMouseOver | 2);
    EXPECT_EQ(hovered.getPixelAt(50, 2).getARGB(), 0xffb5b5b5u);
    EXPECT_EQ(At(hovered, PicturePixel(1.0f, 8.0f)).getARGB(), 0xffa4a4a4u);
}

TEST_F(CheckBoxPaintingTest, ButtonsWithoutAStyleIdUseTheDefaultStyles)
{
    juce::ToggleButton button("Loop");
    button.setToggleState(true, juce::dontSendNotification);
    const juce::Rectangle<float> bounds { 0, 0, 100, 100 };

    pz::View::SetStyleId(button, inkStyle);
    const auto styled = Paint([&](juce::Graphics& g) { lookAndFeel.DrawCheckBoxButton(g, IDpi::GetDefault(), button, bounds); });
    EXPECT_EQ(At(styled, PicturePixel(1.0f, 8.0f)), ink);
    EXPECT_GT(At(styled, PicturePixel(12.0f, 5.4f)).getAlpha(), 0) << "a toggle that is on shows the check mark";

    // Style 1003 (and 1004 for radio buttons) draws in theme colour 4109 with a 5-pixel margin.
    pz::View::SetStyleId(button, std::nullopt);
    const auto themed = FindThemeColour(lookAndFeel, 4109);
    ASSERT_FALSE(themed.isTransparent());
    for (const bool radio : { false, true })
    {
        const auto image = Paint([&](juce::Graphics& g) {
            if (radio)
                lookAndFeel.DrawRadioButtonButton(g, IDpi::GetDefault(), button, bounds);
            else
                lookAndFeel.DrawCheckBoxButton(g, IDpi::GetDefault(), button, bounds);
        });
        // The picture is 49.5 pixels square at (5, 25.25): both outlines cover x = 7.
        EXPECT_EQ(image.getPixelAt(7, 50), themed) << radio;
        EXPECT_EQ(image.getPixelAt(3, 50).getAlpha(), 0) << radio;
    }
}

TEST_F(CheckBoxPaintingTest, TextFollowsThePicture)
{
    const auto image = Paint([&](juce::Graphics& g) {
        lookAndFeel.DrawCheckBox(g, IDpi::GetDefault(), { 0, 0, 100, 20 }, {}, "MMMM", inkStyle, StateNormal | 1);
    });
    // A 20-pixel high box has an 11-pixel picture; the text starts 5 pixels after it.
    int firstInk = -1;
    for (int x = 12; x < 100 && firstInk < 0; ++x)
        for (int y = 0; y < 20; ++y)
            if (image.getPixelAt(x, y).getAlpha() > 0)
            {
                firstInk = x;
                break;
            }
    EXPECT_GE(firstInk, 16);
    EXPECT_LE(firstInk, 18);
}
} // namespace pryx::test::check_box_painting
