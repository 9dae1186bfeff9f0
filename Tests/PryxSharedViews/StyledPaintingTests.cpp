// The styled painters: borders, shapes, icon sizes and the areas text is laid into.
#include "GuiTestSupport.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <gtest/gtest.h>

namespace pryx::test::styled_painting
{
using namespace pz::View::Presentation;
using pz::View::Utils::IDpi;

const juce::Colour ink(0xff204080);

juce::Image Blank(int w = 20, int h = 20)
{
    return juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

bool Painted(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getAlpha() > 0;
}

// Edge pixels of a filled path may miss full coverage by a sub-pixel step.
bool Covered(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getAlpha() >= 250;
}

TEST(StyledBorder, SidesWithAZeroWidthDrawStripsOnly)
{
    auto image = Blank();
    {
        juce::Graphics g(image);
        LookAndFeel::DrawStyledBorder(g, IDpi::GetDefault(), { 0, 0, 20, 20 }, std::nullopt,
                                      StyleBorder(0.0f, 2.0f, 0.0f, 0.0f), ink);
    }
    // Inside the bounds reduced by one pixel: a 2-pixel strip on the left.
    EXPECT_EQ(image.getPixelAt(1, 10), ink);
    EXPECT_EQ(image.getPixelAt(2, 10), ink);
    EXPECT_FALSE(Painted(image, 0, 10));
    EXPECT_FALSE(Painted(image, 3, 10));
    EXPECT_FALSE(Painted(image, 10, 1));
    EXPECT_FALSE(Painted(image, 18, 10));
}

TEST(StyledBorder, NothingWithoutWidthsOrColour)
{
    auto image = Blank();
    {
        juce::Graphics g(image);
        const auto& dpi = IDpi::GetDefault();
        LookAndFeel::DrawStyledBorder(g, dpi, { 0, 0, 20, 20 }, std::nullopt, std::nullopt, ink);
        LookAndFeel::DrawStyledBorder(g, dpi, { 0, 0, 20, 20 }, std::nullopt, StyleBorder(0.0f), ink);
        LookAndFeel::DrawStyledBorder(g, dpi, { 0, 0, 20, 20 }, std::nullopt, StyleBorder(2.0f), juce::Colour());
        LookAndFeel::DrawStyledBorder(g, dpi, { 0, 0, 20, 20 }, Circle, StyleBorder(2.0f), ink);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_FALSE(Painted(image, x, y)) << x << "," << y;
}

struct ShapeCase
{
    const char* name;
    int32_t edges;
    bool topLeftSquare, topRightSquare, bottomLeftSquare, bottomRightSquare;
};

class StyledShape : public testing::TestWithParam<ShapeCase>
{
};

TEST_P(StyledShape, ConnectedEdgesSquareTheirCorners)
{
    const auto& c = GetParam();
    auto image = Blank();
    {
        juce::Graphics g(image);
        LookAndFeel::FillStyledShape(g, IDpi::GetDefault(), { 0, 0, 20, 20 }, std::nullopt, c.edges, ink);
    }
    EXPECT_EQ(Covered(image, 0, 0), c.topLeftSquare) << c.name;
    EXPECT_EQ(Covered(image, 19, 0), c.topRightSquare) << c.name;
    EXPECT_EQ(Covered(image, 0, 19), c.bottomLeftSquare) << c.name;
    EXPECT_EQ(Covered(image, 19, 19), c.bottomRightSquare) << c.name;
    EXPECT_EQ(image.getPixelAt(10, 10), ink) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Edges, StyledShape,
                         testing::Values(ShapeCase { "free", 0, false, false, false, false },
                                         ShapeCase { "left", ConnectedLeft, true, false, true, false },
                                         ShapeCase { "top", ConnectedTop, true, true, false, false },
                                         ShapeCase { "rightBottom", ConnectedRight | ConnectedBottom, false, true, true, true },
                                         ShapeCase { "all", ConnectedAll, true, true, true, true }),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(StyledShape, CircleIsInscribedInTheCentredSquare)
{
    auto image = Blank(30, 20);
    {
        juce::Graphics g(image);
        LookAndFeel::FillStyledShape(g, IDpi::GetDefault(), { 0, 0, 30, 20 }, Circle, 0, ink);
    }
    EXPECT_EQ(image.getPixelAt(15, 10), ink);
    EXPECT_FALSE(Painted(image, 3, 10));
    EXPECT_FALSE(Painted(image, 26, 10));
    EXPECT_EQ(image.getPixelAt(6, 10), ink);
}

TEST(StyledPainting, IconSizeShrinksWithTheArea)
{
    const auto& dpi = IDpi::GetDefault();
    EXPECT_FLOAT_EQ(LookAndFeel::GetIconSize(dpi, { 0, 0, 17, 30 }), 12.325f);
    EXPECT_FLOAT_EQ(LookAndFeel::GetIconSize(dpi, { 0, 0, 40, 30 }), 16.5f);
    EXPECT_FLOAT_EQ(LookAndFeel::GetIconSize(dpi, { 0, 0, 10, 30 }), 9.0f);
    EXPECT_FLOAT_EQ(LookAndFeel::GetIconSize(dpi, { 0, 0, 20, 20 }), 11.0f);
}

// Colour ids of this test only, outside the theme's.
constexpr int32_t lightGrey = 0x6000'0000;
constexpr int32_t black = 0x6000'0001;

class PaintingLookAndFeel : public PryxSharedLookAndFeel
{
public:
    void DefineStyles(StyleTable& table) override
    {
        StyleProperties boxed;
        boxed.borderWidths = StyleBorder(2.0f);
        boxed.backgroundColour = lightGrey;
        boxed.justification = juce::Justification::centred;
        table[3000].states[1] = boxed;
        boxed.borderColour = black;
        table[3001].states[1] = boxed;
        table[3002].parent = 3001;
        table[3002].states[1].indicatorKind = 1;
    }
    void AddFixedColours(ColourTable& table) override
    {
        PryxSharedLookAndFeel::AddFixedColours(table);
        table[lightGrey] = juce::Colour(0xffc8c8c8);
        table[black] = juce::Colour(0xff000000);
    }
};

class StyledControlTest : public gui_test::InstalledLookAndFeelTest<PaintingLookAndFeel>
{
protected:
};

TEST_F(StyledControlTest, BorderWidthsCountOnlyWhileTheBorderShows)
{
    const auto& dpi = IDpi::GetDefault();
    const juce::Rectangle<float> bounds { 0, 0, 100, 30 };
    // Margins 5 on every side, plus the border of 2 when it has a colour.
    EXPECT_EQ(lookAndFeel.GetStyledTextBounds(dpi, 0, bounds, nullptr, {}, {}, 3000, 0x81),
              juce::Rectangle<float>(5, 5, 90, 20));
    EXPECT_EQ(lookAndFeel.GetStyledTextBounds(dpi, 0, bounds, nullptr, {}, {}, 3001, 0x81),
              juce::Rectangle<float>(7, 7, 86, 16));
    // The chevron takes 12 and the right margin 5.
    EXPECT_EQ(lookAndFeel.GetStyledTextBounds(dpi, 0, bounds, nullptr, {}, {}, 3002, 0x81),
              juce::Rectangle<float>(7, 7, 69, 16));
    EXPECT_EQ(lookAndFeel.GetStyledTextBounds(dpi, 10, bounds, nullptr, {}, {}, 3000, 0x81),
              juce::Rectangle<float>(5, 5, 73, 20))
        << "a combo box shows the chevron by default";
    EXPECT_EQ(lookAndFeel.GetStyledTextBounds(dpi, 0, bounds, nullptr, {}, {}, 1, 0x81), bounds);
}

TEST_F(StyledControlTest, CentredTextAndSecondaryTextAreOneRun)
{
    const auto& dpi = IDpi::GetDefault();
    const auto& font = lookAndFeel.GetFontForTextStyle(dpi, 4);
    const juce::Rectangle<float> bounds { 0, 0, 200, 30 };
    const auto primary = lookAndFeel.GetStyledTextBounds(dpi, 0, bounds, nullptr, "text", "more", 3000, 0x81);
    const float w1 = font.getStringWidthFloat("text  ");
    const float w2 = font.getStringWidthFloat("more");
    EXPECT_FLOAT_EQ(primary.getWidth(), w1);
    EXPECT_FLOAT_EQ(primary.getX(), 5.0f + (190.0f - (w1 + w2)) * 0.5f);
    // An empty primary text leaves the whole area to the secondary one.
    EXPECT_EQ(lookAndFeel.GetStyledTextBounds(dpi, 0, bounds, nullptr, {}, "more", 3000, 0x81),
              juce::Rectangle<float>(5, 5, 190, 20));
}

TEST_F(StyledControlTest, ControlBackgroundFollowsTheState)
{
    const auto& dpi = IDpi::GetDefault();
    const auto paint = [&](std::optional<int32_t> styleId, int32_t state) {
        auto image = Blank(40, 20);
        juce::Graphics g(image);
        lookAndFeel.PaintStyledControl(g, dpi, nullptr, 0, { 0, 0, 40, 20 }, {}, nullptr, {}, {}, styleId, state, 0);
        return image.getPixelAt(20, 10).getARGB();
    };
    EXPECT_EQ(paint(3000, 0x81), 0xffc8c8c8u);
    EXPECT_EQ(paint(3000, 0x101), 0xffb5b5b5u);
    EXPECT_EQ(paint(3000, 0x201), 0xffa0a0a0u);
    EXPECT_EQ(paint(1, 0x81), 0u) << "style ids below 2 are left to the framework";
    EXPECT_EQ(paint(std::nullopt, 0x81), 0u);
}
} // namespace pryx::test::styled_painting
