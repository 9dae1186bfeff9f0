// The program's look and feel: its style additions, speech bubbles, combo-box pop-ups, slider
// metrics and the names and icons of the program's button kinds. Writes PNGs to /tmp.
#include "View/Presentation/PryxLookAndFeel.h"

#include "PryxShared/View/Components/Button.h"
#include "PryxSharedViews/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pryx::test::pryx_look_and_feel
{
using pz::View::Presentation::StyleDefinition;
using pz::View::Presentation::StyleProperties;
using pz::View::Presentation::StyleTable;
using View::Presentation::MergeStyles;
using View::Presentation::PryxLookAndFeel;

StyleProperties Record(std::optional<int32_t> foreground, std::optional<int32_t> textStyle)
{
    StyleProperties record;
    record.foregroundColour = foreground;
    record.textStyle = textStyle;
    return record;
}

struct MergeCase
{
    const char* name;
    StyleTable table;
    StyleTable additions;
    StyleTable expected;
};

class StyleMerge : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(StyleMerge, RefinesOrReplacesStyles)
{
    auto table = GetParam().table;
    MergeStyles(table, GetParam().additions);
    ASSERT_EQ(table.size(), GetParam().expected.size());
    for (const auto& [id, definition] : GetParam().expected)
    {
        ASSERT_EQ(table.count(id), 1u) << id;
        EXPECT_EQ(table.at(id).parent, definition.parent) << id;
        ASSERT_EQ(table.at(id).states.size(), definition.states.size()) << id;
        for (const auto& [key, record] : definition.states)
            EXPECT_EQ(table.at(id).states.at(key), record) << id << " entry " << key;
    }
}

const StyleTable smallFontOptions { { 1021, StyleDefinition { 1021, { { 1, Record({}, 2) }, { 2, Record({}, 2) } } } } };

INSTANTIATE_TEST_SUITE_P(
    PryxLookAndFeel, StyleMerge,
    ::testing::Values(
        // A refinement of a style the table lacks creates nothing.
        MergeCase { "MissingStyleStaysMissing", { { 7, StyleDefinition { {}, { { 1, Record(5, {}) } } } } },
                    smallFontOptions, { { 7, StyleDefinition { {}, { { 1, Record(5, {}) } } } } } },
        // Set fields win, unset ones keep the table's; a missing entry is added as given.
        MergeCase { "FieldsLaidOverAndMissingEntryAdded",
                    { { 1021, StyleDefinition { 3, { { 1, Record(5149, 4) } } } } }, smallFontOptions,
                    { { 1021, StyleDefinition { 3, { { 1, Record(5149, 2) }, { 2, Record({}, 2) } } } } } },
        // Without its own id as parent an addition replaces the whole style.
        MergeCase { "OtherParentReplacesTheStyle",
                    { { 9, StyleDefinition { {}, { { 1, Record(1, 1) }, { 2, Record(2, 2) } } } } },
                    { { 9, StyleDefinition { 4, { { 3, Record(7, {}) } } } } },
                    { { 9, StyleDefinition { 4, { { 3, Record(7, {}) } } } } } }),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

class ProgramLookAndFeel : public gui_test::InstalledLookAndFeelTest<PryxLookAndFeel>
{
};

TEST_F(ProgramLookAndFeel, ToggleSwitchOptionsUseTheSmallFontAndKeepTheirColours)
{
    pz::View::Presentation::PryxSharedLookAndFeel shared;
    for (const int32_t entry : { 1, 2 })
    {
        const auto& style = lookAndFeel.GetStyle(1021, entry);
        const auto& sharedStyle = shared.GetStyle(1021, entry);
        EXPECT_EQ(style.textStyle, 2) << entry;
        ASSERT_TRUE(sharedStyle.foregroundColour.has_value());
        EXPECT_EQ(style.foregroundColour, sharedStyle.foregroundColour) << entry;
        EXPECT_EQ(style.backgroundColour, sharedStyle.backgroundColour) << entry;
    }
}

TEST_F(ProgramLookAndFeel, BubbleIsARoundedBodyRaisedByTwoWithoutPointer)
{
    juce::BubbleMessageComponent bubble;
    bubble.setColour(juce::BubbleComponent::backgroundColourId, juce::Colours::blue);
    bubble.setColour(juce::BubbleComponent::outlineColourId, juce::Colours::red);
    // The tip lies far below: a pointer towards it would paint under the body.
    const auto image = gui_test::Paint(60, 60, [&](juce::Graphics& g)
                                       { lookAndFeel.drawBubble(g, bubble, { 30.0f, 58.0f }, { 10.0f, 10.0f, 40.0f, 30.0f }); });
    gui_test::WritePng(image, juce::File("/tmp/pryx-bubble.png"));

    const auto red = [&](int x, int y) { return image.getPixelAt(x, y).getRed() > 100; };
    // The outline runs along y = 8, two units above the body; nothing above it.
    EXPECT_TRUE(red(30, 8));
    EXPECT_FALSE(image.getPixelAt(30, 6).getAlpha() > 0);
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(30, 20), juce::Colours::blue));
    // Bottom edge at the body's bottom, nothing towards the tip.
    EXPECT_TRUE(red(30, 40));
    EXPECT_EQ(image.getPixelAt(30, 45).getAlpha(), 0);
    // Rounded corners: the very corner pixel stays clear.
    EXPECT_LT(image.getPixelAt(9, 7).getAlpha(), 0x40);
}

TEST_F(ProgramLookAndFeel, ComboBoxListOpensUpwardsOnlyWhenAsked)
{
    struct Case { std::optional<bool> upwards; juce::PopupMenu::Options::PopupDirection expected; };
    using Direction = juce::PopupMenu::Options::PopupDirection;
    for (const auto& c : { Case { std::nullopt, Direction::downwards }, Case { false, Direction::downwards },
                           Case { true, Direction::upwards } })
    {
        juce::ComboBox box;
        box.setBounds(0, 0, 120, 30);
        juce::Label label;
        label.setBounds(0, 0, 100, 30);
        if (c.upwards)
            box.getProperties().set("vmcPopupUpwards", *c.upwards);
        const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu(box, label);
        EXPECT_EQ(options.getPreferredPopupDirection(), c.expected) << (c.upwards ? (*c.upwards ? "true" : "false") : "unset");
        // The menu's own item height, not the label's.
        EXPECT_EQ(options.getStandardItemHeight(), 0);
        EXPECT_EQ(options.getMinimumWidth(), 120);
    }
}

TEST_F(ProgramLookAndFeel, SliderThumbRadiusAndPopupPlacement)
{
    struct Case { juce::Slider::SliderStyle style; int width, height, radius; };
    const Case cases[] = {
        { juce::Slider::LinearVertical, 200, 300, 2 },
        { juce::Slider::LinearHorizontal, 200, 15, 7 },
        { juce::Slider::LinearBar, 200, 60, 12 },
        { juce::Slider::TwoValueHorizontal, 10, 20, 10 },
        { juce::Slider::LinearBarVertical, 9, 200, 4 },
        { juce::Slider::Rotary, 100, 8, 12 },
    };
    for (const auto& c : cases)
    {
        juce::Slider slider(c.style, juce::Slider::NoTextBox);
        slider.setSize(c.width, c.height);
        EXPECT_EQ(lookAndFeel.getSliderThumbRadius(slider), c.radius) << c.style;
        EXPECT_EQ(lookAndFeel.getSliderPopupPlacement(slider), static_cast<int>(juce::BubbleComponent::below));
    }
}

TEST(ButtonKinds, NamesOfTheTrackButtonKinds)
{
    struct Case { int kind; const char* name; };
    const Case cases[] = { { 66816, "trackBtnSolo" },  { 66817, "trackBtnMute" },
                           { 66818, "trackBtnArm" },   { 66819, "trackBtnMonitor" },
                           { 66820, "trackBtnExpand" }, { 66821, "trackBtnIcon" },
                           { 66825, "trackColorPaletteButton" }, { 66826, "checkBoxButton" },
                           { 66822, "" }, { 66815, "" }, { 66860, "" } };
    for (const auto& c : cases)
        EXPECT_EQ(PryxLookAndFeel::GetButtonKindName(c.kind), c.name) << c.kind;
}

// Opaque black, opaque pure green and a red that must pass through untouched.
constexpr char colourFixture[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
                                 R"(<rect x="0" y="0" width="8" height="16" fill="#000000"/>)"
                                 R"(<rect x="8" y="0" width="8" height="8" fill="#00ff00"/>)"
                                 R"(<rect x="8" y="8" width="8" height="8" fill="#ff0000"/></svg>)";

juce::Image Render(const juce::Drawable& drawable, int size = 48)
{
    return gui_test::Paint(size, size, [&](juce::Graphics& g)
                           { drawable.drawWithin(g, { 0.0f, 0.0f, float(size), float(size) }, juce::RectanglePlacement::stretchToFit, 1.0f); });
}

TEST(ButtonKinds, IconsTurnBlackWhiteAndGreenTransparent)
{
    const auto icon = View::Presentation::MakeButtonKindIcon({ colourFixture, sizeof(colourFixture) - 1 });
    ASSERT_NE(icon, nullptr);
    const auto image = Render(*icon);
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(12, 24), juce::Colours::white));
    EXPECT_EQ(image.getPixelAt(36, 12).getAlpha(), 0);
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(36, 36), juce::Colour(0xffff0000u)));
    // Each call hands out its own copy: recolouring one leaves the next as it comes.
    icon->replaceColour(juce::Colours::white, juce::Colours::orange);
    const auto again = View::Presentation::MakeButtonKindIcon({ colourFixture, sizeof(colourFixture) - 1 });
    EXPECT_TRUE(gui_test::CountsAs(Render(*again).getPixelAt(12, 24), juce::Colours::white));
}

TEST(ButtonKinds, StateImagesPerKind)
{
    // normal: position 0 filled, on: position 4 filled; every other position stays empty.
    struct Case { int kind; bool normal, on; };
    const Case cases[] = {
        { 66816, true, false }, { 66819, true, false }, { 66820, false, false }, { 66821, false, false },
        { 66825, false, false }, { 66826, false, false }, { 66828, true, true },  { 66829, true, true },
        { 66834, true, false }, { 66839, true, false }, { 66851, true, true },  { 66852, false, false },
        { 66854, false, false }, { 66857, true, true },  { 66858, true, false }, { 66859, true, false },
        { 66815, false, false }, { 66860, false, false }, { 0, false, false },
    };
    for (const auto& c : cases)
    {
        const auto images = PryxLookAndFeel::GetButtonKindImages(c.kind);
        ASSERT_EQ(images.size(), 8u) << c.kind;
        for (size_t i = 0; i < images.size(); ++i)
        {
            const bool expected = (i == 0 && c.normal) || (i == 4 && c.on);
            EXPECT_EQ(images[i] != nullptr, expected) << c.kind << " position " << i;
        }
    }
}

TEST(ButtonKinds, EveryIconIsDrawnWhiteWithoutBlackOrGreen)
{
    // All kinds side by side on grey, normal above and on-state below, for looking at.
    juce::Image sheet(juce::Image::ARGB, 44 * 22, 44, true);
    juce::Graphics sheetGraphics(sheet);
    sheetGraphics.fillAll(juce::Colour(0xff404040u));
    for (int kind = 66816; kind <= 66859; ++kind)
    {
        const auto images = PryxLookAndFeel::GetButtonKindImages(kind);
        for (const size_t position : { size_t(0), size_t(4) })
        {
            if (images[position] == nullptr)
                continue;
            const auto image = Render(*images[position]);
            bool drawn = false;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto pixel = image.getPixelAt(x, y);
                    if (pixel.getAlpha() < 0xff)
                        continue;
                    drawn = true;
                    ASSERT_FALSE(pixel.getRed() < 0x10 && pixel.getGreen() < 0x10 && pixel.getBlue() < 0x10) << kind;
                    ASSERT_FALSE(pixel.getGreen() > 0xf0 && pixel.getRed() < 0x10 && pixel.getBlue() < 0x10) << kind;
                }
            EXPECT_TRUE(drawn) << kind << " position " << position;
            const auto cell = juce::Rectangle<float>(float(kind - 66816) * 22.0f + 2.0f, position == 0 ? 2.0f : 24.0f, 18.0f, 18.0f);
            images[position]->drawWithin(sheetGraphics, cell, juce::RectanglePlacement::centred, 1.0f);
        }
    }
    gui_test::WritePng(sheet, juce::File("/tmp/pryx-button-kinds.png"));
}

TEST(ButtonKinds, ToggledSharedButtonShowsTheOnImage)
{
    pz::View::Components::Button button;
    button.SetStateImages(PryxLookAndFeel::GetButtonKindImages(66857));
    auto* slashed = button.GetImageToDraw();
    ASSERT_NE(slashed, nullptr);
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_NE(button.GetImageToDraw(), nullptr);
    EXPECT_NE(button.GetImageToDraw(), slashed);
    button.setToggleState(false, juce::dontSendNotification);
    EXPECT_EQ(button.GetImageToDraw(), slashed);
}

TEST_F(ProgramLookAndFeel, ChevronDownInTheRequestedColourCentred)
{
    const juce::Colour colour(0xff20c0a0u);
    // A wide area: the square icon sits in its middle.
    const auto image = gui_test::Paint(64, 16, [&](juce::Graphics& g) { lookAndFeel.DrawChevronDown(g, { 0, 0, 64, 16 }, colour); });
    int left = 64, right = -1, top = 16, bottom = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const auto pixel = image.getPixelAt(x, y);
            if (pixel.getAlpha() == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (pixel.getAlpha() == 0xff)
            {
                EXPECT_TRUE(gui_test::CountsAs(pixel, colour)) << x << "," << y;
            }
        }
    ASSERT_GE(right, 0);
    EXPECT_GE(left, 24);
    EXPECT_LE(right, 40);
    EXPECT_NEAR((left + right) / 2.0, 31.5, 1.0);
    // Pointing down: wider at the top than at the bottom.
    int topWidth = 0, bottomWidth = 0;
    for (int x = 0; x < 64; ++x)
    {
        topWidth += image.getPixelAt(x, top + 1).getAlpha() > 0x80;
        bottomWidth += image.getPixelAt(x, bottom - 1).getAlpha() > 0x80;
    }
    EXPECT_GT(topWidth, bottomWidth);
}
} // namespace pryx::test::pryx_look_and_feel
