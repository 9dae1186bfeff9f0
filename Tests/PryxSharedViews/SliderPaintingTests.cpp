// Styled knobs and linear sliders: sweep angles, value arcs, fills and texts that change colour under
// the fill.
#include "GuiTestSupport.h"
#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pryx::test::slider_painting
{
using namespace pz::View::Presentation;
using pz::View::Utils::IDpi;

constexpr int32_t accentId = 0x6000'0020;
constexpr int32_t faceId = 0x6000'0021;
constexpr int32_t trackId = 0x6000'0022;
constexpr int32_t trackTextId = 0x6000'0023;
constexpr int32_t fillId = 0x6000'0024;
constexpr int32_t fillTextId = 0x6000'0025;
const juce::Colour accent(0xffe04020);
const juce::Colour face(0xff606060);
const juce::Colour trackColour(0xffc8c8c8);
const juce::Colour trackText(0xff000000);
const juce::Colour fillColour(0xff2040a0);
const juce::Colour fillText(0xffffffff);

constexpr int32_t flatKnob = 3200;
constexpr int32_t shadedKnob = 3201;
constexpr int32_t bar = 3300;
constexpr int32_t justifiedBar = 3301;

class SliderLookAndFeel : public PryxSharedLookAndFeel
{
public:
    void DefineStyles(StyleTable& table) override
    {
        StyleProperties knob;
        knob.backgroundColour = faceId;
        knob.accentColour = accentId;
        table[flatKnob].states[1] = knob;
        knob.shaded = true;
        table[shadedKnob].states[1] = knob;

        StyleProperties trackPart, fillPart;
        trackPart.backgroundColour = trackId;
        trackPart.foregroundColour = trackTextId;
        fillPart.backgroundColour = fillId;
        fillPart.foregroundColour = fillTextId;
        table[bar].states = { { 1, trackPart }, { 2, fillPart } };
        table[justifiedBar].parent = bar;
        table[justifiedBar].states[1].justification =
            juce::Justification::horizontallyJustified | juce::Justification::verticallyCentred;
    }
    void AddFixedColours(ColourTable& table) override
    {
        PryxSharedLookAndFeel::AddFixedColours(table);
        table[accentId] = accent;
        table[faceId] = face;
        table[trackId] = trackColour;
        table[trackTextId] = trackText;
        table[fillId] = fillColour;
        table[fillTextId] = fillText;
    }
};

class SliderPaintingTest : public gui_test::InstalledLookAndFeelTest<SliderLookAndFeel>
{
protected:
    template <typename Draw>
    static juce::Image Paint(int w, int h, Draw&& draw)
    {
        return gui_test::Paint(w, h, std::forward<Draw>(draw));
    }

    // A 100 x 100 knob: centre (50, 50), radius 50.
    juce::Image Knob(int32_t styleId, int32_t state, double proportion, bool bipolar, std::optional<float> start = {},
                     std::optional<float> end = {}, bool counterClockwise = false)
    {
        return Paint(100, 100, [&](juce::Graphics& g) {
            lookAndFeel.DrawStyledKnob(g, IDpi::GetDefault(), styleId, state, { 0, 0, 100, 100 }, proportion, bipolar,
                                       start, end, counterClockwise);
        });
    }

    static bool Near(juce::Colour a, juce::Colour b, int tolerance = 24)
    {
        return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
               && std::abs(a.getBlue() - b.getBlue()) <= tolerance && a.getAlpha() > 200;
    }

    // Whether a pixel next to the point at this angle and radius shows the colour; thin strokes
    // cover a whole pixel only near their centre line.
    static bool ShowsAtAngle(const juce::Image& image, float degrees, float radius, juce::Colour colour,
                             int tolerance = 24)
    {
        const float a = degrees * juce::MathConstants<float>::pi / 180.0f;
        const int x = static_cast<int>(std::floor(50.0f + radius * std::sin(a)));
        const int y = static_cast<int>(std::floor(50.0f - radius * std::cos(a)));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Near(image.getPixelAt(x + dx, y + dy), colour, tolerance))
                    return true;
        return false;
    }

};

struct SweepCase
{
    const char* name;
    std::optional<float> start, end;
    bool counterClockwise;
    double proportion;
    float pointerDegrees;
};

class KnobSweep : public SliderPaintingTest, public testing::WithParamInterface<SweepCase>
{
};

TEST_P(KnobSweep, PointerShowsTheValueAngle)
{
    const auto& c = GetParam();
    const auto image = Knob(flatKnob, StateNormal | 1, c.proportion, false, c.start, c.end, c.counterClockwise);
    // The flat pointer runs from 0.1 to 1.0 of the radius along the value angle.
    EXPECT_TRUE(ShowsAtAngle(image, c.pointerDegrees, 30.0f, accent)) << c.name;
    EXPECT_FALSE(ShowsAtAngle(image, c.pointerDegrees + 90.0f, 30.0f, accent)) << c.name;
    EXPECT_FALSE(ShowsAtAngle(image, c.pointerDegrees + 180.0f, 30.0f, accent)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Angles, KnobSweep,
    testing::Values(SweepCase { "defaultStart", std::nullopt, std::nullopt, false, 0.0, 210.0f },
                    SweepCase { "defaultMiddle", std::nullopt, std::nullopt, false, 0.5, 0.0f },
                    SweepCase { "defaultEnd", std::nullopt, std::nullopt, false, 1.0, 150.0f },
                    SweepCase { "oneAngleUnsetUsesDefault", 0.0f, std::nullopt, false, 0.5, 0.0f },
                    SweepCase { "equalAnglesAreAFullCircle", 90.0f, 90.0f, false, 0.25, 90.0f },
                    SweepCase { "endBelowStartWrapsClockwise", 270.0f, 90.0f, false, 0.5, 0.0f },
                    SweepCase { "counterClockwise", 0.0f, 90.0f, true, 0.5, -135.0f }),
    [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

struct ArcCase
{
    const char* name;
    int32_t styleId;
    int32_t state;
    double proportion;
    bool bipolar;
    std::vector<float> lit, dark;
};

class KnobArc : public SliderPaintingTest, public testing::WithParamInterface<ArcCase>
{
};

TEST_P(KnobArc, ArcCoversItsRange)
{
    const auto& c = GetParam();
    const auto image = Knob(c.styleId, c.state, c.proportion, c.bipolar);
    // Both looks put the arc's centre line about 1 to 2 pixels inside the rim.
    const float radius = c.styleId == flatKnob ? 49.0f : 48.0f;
    for (const float degrees : c.lit)
        EXPECT_TRUE(ShowsAtAngle(image, degrees, radius, accent, 60)) << c.name << " at " << degrees;
    for (const float degrees : c.dark)
        EXPECT_FALSE(ShowsAtAngle(image, degrees, radius, accent, 60)) << c.name << " at " << degrees;
}

// Default sweep 210..510 degrees, middle 360; proportion 0.25 is 285 degrees.
INSTANTIATE_TEST_SUITE_P(
    Ranges, KnobArc,
    testing::Values(ArcCase { "fromStart", flatKnob, StateNormal | 1, 0.25, false, { 230.0f, 270.0f }, { 320.0f, 45.0f } },
                    ArcCase { "bipolarBelowMiddle", flatKnob, StateNormal | 1, 0.25, true, { 300.0f, 340.0f }, { 230.0f, 45.0f } },
                    ArcCase { "bipolarAboveMiddle", flatKnob, StateNormal | 1, 0.75, true, { 20.0f, 60.0f }, { 300.0f, 120.0f } },
                    ArcCase { "bipolarAtMiddleIsEmpty", flatKnob, StateNormal | 1, 0.5, true, {}, { 340.0f, 20.0f, 250.0f } },
                    ArcCase { "shaded", shadedKnob, StateNormal | 1, 0.25, false, { 230.0f, 270.0f }, { 320.0f } },
                    ArcCase { "disabledFlatKeepsArc", flatKnob, StateDisabled | 1, 0.25, false, { 230.0f }, {} },
                    ArcCase { "disabledShadedHasNoArc", shadedKnob, StateDisabled | 1, 0.25, false, {}, { 230.0f, 270.0f } }),
    [](const testing::TestParamInfo<ArcCase>& info) { return std::string(info.param.name); });

TEST_F(SliderPaintingTest, ShadedFaceTakesTheBackgroundColour)
{
    const auto image = Knob(shadedKnob, StateNormal | 1, 0.0, false);
    // Inside the face, away from the pointer, the background shows under a faint gradient.
    EXPECT_TRUE(Near(image.getPixelAt(50, 75), face, 12));
}

juce::Image Bar(SliderLookAndFeel& lookAndFeel, int32_t styleId, int32_t state, double proportion,
                const juce::String& label, const juce::String& value)
{
    juce::Image image(juce::Image::ARGB, 200, 24, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    lookAndFeel.DrawStyledLinearSlider(g, IDpi::GetDefault(), styleId, state, { 0, 0, 200, 24 }, proportion, nullptr,
                                       label, {}, value, std::nullopt);
    return image;
}

TEST_F(SliderPaintingTest, EmptyBarStillShowsTwoPixelsOfFill)
{
    const auto image = Bar(lookAndFeel, bar, StateNormal, 0.0, {}, {});
    EXPECT_EQ(image.getPixelAt(0, 12), fillColour);
    EXPECT_EQ(image.getPixelAt(1, 12), fillColour);
    EXPECT_EQ(image.getPixelAt(2, 12), trackColour);
    const auto half = Bar(lookAndFeel, bar, StateNormal, 0.5, {}, {});
    EXPECT_EQ(half.getPixelAt(99, 12), fillColour);
    EXPECT_EQ(half.getPixelAt(100, 12), trackColour);
}

TEST_F(SliderPaintingTest, PressedBarLooksHovered)
{
    const auto pressed = Bar(lookAndFeel, bar, StatePressed | 1, 0.4, "Gain", "0.4");
    const auto hovered = Bar(lookAndFeel, bar, StateMouseOver | 1, 0.4, "Gain", "0.4");
    const auto normal = Bar(lookAndFeel, bar, StateNormal | 1, 0.4, "Gain", "0.4");
    int differences = 0, hoverChanges = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
        {
            differences += pressed.getPixelAt(x, y) != hovered.getPixelAt(x, y) ? 1 : 0;
            hoverChanges += hovered.getPixelAt(x, y) != normal.getPixelAt(x, y) ? 1 : 0;
        }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(hoverChanges, 0) << "hovering shifts the bar's colours";
}

// Which text colours show in a column range of the bar.
struct Inks
{
    bool dark = false, light = false;
};

// The bottom rows are left out: the marker square sits there.
Inks InksIn(const juce::Image& image, int x0, int x1)
{
    Inks inks;
    for (int y = 0; y < image.getHeight() - 3; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const auto c = image.getPixelAt(x, y);
            inks.dark |= c.getBrightness() < 0.25f;
            inks.light |= c.getBrightness() > 0.95f && c.getSaturation() < 0.1f;
        }
    return inks;
}

TEST_F(SliderPaintingTest, TextChangesColourWhereTheFillPasses)
{
    // The fill edge (x = 100) runs through the value text: an empty label still leaves the space of
    // twice the gap before the value in the centred group.
    const auto image = Bar(lookAndFeel, bar, StateNormal | 1, 0.5, {}, "8888888888");
    const auto& font = lookAndFeel.GetFontForTextStyle(IDpi::GetDefault(), 4);
    const float width = font.getStringWidthFloat("8888888888");
    const int start = static_cast<int>(5.0f + (190.0f - (width + 10.0f)) * 0.5f + 10.0f);
    ASSERT_LT(start, 95);
    const auto filled = InksIn(image, start, 99);
    const auto open = InksIn(image, 101, start + static_cast<int>(width));
    EXPECT_TRUE(filled.light);
    EXPECT_FALSE(filled.dark);
    EXPECT_TRUE(open.dark);
    EXPECT_FALSE(open.light);
}

TEST_F(SliderPaintingTest, LabelAndValueFormOneCentredGroup)
{
    // Default justification centred: label, twice the gap, value as one centred group.
    const auto image = Bar(lookAndFeel, bar, StateNormal | 1, 0.0, "Gain", "2.5");
    const auto& font = lookAndFeel.GetFontForTextStyle(IDpi::GetDefault(), 4);
    const float group = font.getStringWidthFloat("Gain") + 10.0f + font.getStringWidthFloat("2.5");
    const int left = static_cast<int>(5.0f + (190.0f - group) * 0.5f);
    const int right = static_cast<int>(std::ceil(5.0f + (190.0f + group) * 0.5f));
    EXPECT_FALSE(InksIn(image, 3, left - 1).dark);
    EXPECT_TRUE(InksIn(image, left, left + 10).dark);
    EXPECT_TRUE(InksIn(image, right - 10, right).dark);
    EXPECT_FALSE(InksIn(image, right + 1, 200).dark);
}

TEST_F(SliderPaintingTest, JustifiedTextPutsTheValueAtTheRightEnd)
{
    const auto image = Bar(lookAndFeel, justifiedBar, StateNormal | 1, 0.0, "Gain", "2.5");
    const auto& font = lookAndFeel.GetFontForTextStyle(IDpi::GetDefault(), 4);
    const int labelEnd = static_cast<int>(std::ceil(5.0f + font.getStringWidthFloat("Gain")));
    const int valueStart = static_cast<int>(195.0f - font.getStringWidthFloat("2.5"));
    EXPECT_TRUE(InksIn(image, 5, 12).dark);
    EXPECT_FALSE(InksIn(image, labelEnd + 1, valueStart - 1).dark);
    EXPECT_TRUE(InksIn(image, 188, 195).dark);
    EXPECT_FALSE(InksIn(image, 196, 200).dark);
}

TEST_F(SliderPaintingTest, StyledLinearBarTextBoxDrawsNothing)
{
    juce::Slider slider(juce::Slider::LinearBar, juce::Slider::TextBoxLeft);
    std::unique_ptr<juce::Label> plain(lookAndFeel.createSliderTextBox(slider));
    EXPECT_FALSE(pz::View::GetStyleId(*plain).has_value());

    pz::View::SetStyleId(slider, bar);
    std::unique_ptr<juce::Label> owned(lookAndFeel.createSliderTextBox(slider));
    EXPECT_EQ(pz::View::GetStyleId(*owned), 1);

    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    std::unique_ptr<juce::Label> horizontal(lookAndFeel.createSliderTextBox(slider));
    EXPECT_FALSE(pz::View::GetStyleId(*horizontal).has_value());
}

TEST_F(SliderPaintingTest, StyledSliderDrawsItsValueText)
{
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange(0.0, 10.0);
    slider.setValue(5.0, juce::dontSendNotification);
    pz::View::SetStyleId(slider, bar);
    const auto image = Paint(200, 24, [&](juce::Graphics& g) {
        lookAndFeel.drawLinearSlider(g, 0, 0, 200, 24, 100.0f, 0.0f, 200.0f, slider.getSliderStyle(), slider);
    });
    EXPECT_EQ(image.getPixelAt(50, 1), fillColour);
    EXPECT_EQ(image.getPixelAt(150, 1), trackColour);
    EXPECT_TRUE(InksIn(image, 0, 200).dark) << "the value text";
}
} // namespace pryx::test::slider_painting
