// The shared label: its styles, ideal size and drawing, and how the look and feel lays out labels of
// styled controls.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Components/Label.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace pryx::test::label
{
using pz::View::Components::Label;
using namespace pz::View::Presentation;

constexpr int left = juce::Justification::centredLeft;
constexpr int centred = juce::Justification::centred;

juce::Colour LookAndFeelText(const juce::LookAndFeel& lookAndFeel)
{
    return lookAndFeel.findColour(juce::Label::textColourId);
}

juce::Colour Specified(const juce::LookAndFeel& lookAndFeel, int id)
{
    return lookAndFeel.isColourSpecified(id) ? lookAndFeel.findColour(id) : juce::Colour();
}

juce::Image Snapshot(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

int MaxAlpha(const juce::Image& image)
{
    int alpha = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            alpha = std::max(alpha, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
    return alpha;
}

using LabelStyles = gui_test::SharedLookAndFeelTest;

struct StyleCase
{
    int style;
    float height; // 0: the default font's height stays
    bool bold;
    int justification;
    juce::uint32 background;
    std::function<juce::Colour(const juce::LookAndFeel&)> text;
    bool clickThrough;
};

TEST_F(LabelStyles, EachStyleSetsFontJustificationColoursAndClickThrough)
{
    auto fixed = [](juce::uint32 argb) { return [argb](const juce::LookAndFeel&) { return juce::Colour(argb); }; };
    auto lafText = [](const juce::LookAndFeel& laf) { return LookAndFeelText(laf); };
    auto lafTextAlpha = [](juce::uint8 alpha)
    { return [alpha](const juce::LookAndFeel& laf) { return LookAndFeelText(laf).withAlpha(alpha); }; };
    auto lafId = [](int id) { return [id](const juce::LookAndFeel& laf) { return Specified(laf, id); }; };
    const float defaultHeight = juce::Label().getFont().getHeight();

    const std::vector<StyleCase> cases {
        { 1, 11.25f, false, left, 0xff4d4d52u, fixed(0xffededeeu), true },
        { 2, 12.0f, false, centred, 0x00000000u, lafTextAlpha(0x80), false },
        { 3, 12.0f, false, left, 0xff5aabf8u, fixed(0xffffffffu), false },
        { 4, 12.0f, false, centred, 0x33ffd618u, fixed(0xffffd618u), false },
        { 5, 12.0f, false, left, 0x00000000u, lafText, true },
        { 6, 22.5f, false, left, 0x00000000u, fixed(0xb2ffffffu), true },
        { 7, 12.0f, false, left, 0x00000000u, fixed(0xb2ffffffu), true },
        { 8, 12.0f, true, left, 0x00000000u, fixed(0xffffffffu), true },
        { 9, 12.0f, false, left, 0x00000000u, fixed(0xb2ffffffu), true },
        { 10, 9.5f, false, left, 0x00000000u, fixed(0x99ffffffu), true },
        { 11, 12.0f, false, centred, 0x3335e081u, fixed(0xff35e081u), false },
        { 12, 9.5f, true, left, 0x00000000u, lafId(0x30000101), true },
        { 13, 0.0f, false, left, 0x00000000u, lafId(0x30000300), true },
        { 14, 10.0f, false, centred, 0x00000000u, lafText, true },
        { 15, 9.5f, true, centred, 0x00000000u, lafText, true },
        { 16, 0.0f, false, left, 0x00000000u, lafTextAlpha(0xb2), false },
        { 17, 0.0f, false, left, 0x00000000u, lafText, false },
        { -3, 0.0f, false, left, 0x00000000u, lafText, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        Label label("text", c.style);
        EXPECT_EQ(label.GetLabelStyle(), c.style);
        EXPECT_FLOAT_EQ(label.getFont().getHeight(), c.height > 0 ? c.height : defaultHeight);
        EXPECT_EQ(label.getFont().isBold(), c.bold);
        EXPECT_EQ(label.getJustificationType().getFlags(), c.justification);
        EXPECT_EQ(label.findColour(juce::Label::backgroundColourId), juce::Colour(c.background));
        EXPECT_EQ(label.findColour(juce::Label::textColourId), c.text(lookAndFeel));
        bool self = true, children = true;
        label.getInterceptsMouseClicks(self, children);
        EXPECT_EQ(self, !c.clickThrough);
        if (c.clickThrough)
        {
            EXPECT_FALSE(children);
        }
    }
}

TEST_F(LabelStyles, AStyleOfZeroGivesABorderlessTransparentLabelInTheThemeText)
{
    Label label("text");
    EXPECT_EQ(label.getBorderSize(), juce::BorderSize<int>());
    EXPECT_EQ(label.GetStyleJustification(), 33);
    EXPECT_EQ(label.getJustificationType().getFlags(), 33);
    EXPECT_EQ(label.findColour(juce::Label::backgroundColourId), juce::Colour());
    EXPECT_EQ(label.findColour(juce::Label::textColourId), LookAndFeelText(lookAndFeel));
    EXPECT_FALSE(label.HasAlternateTextLayout());
}

TEST_F(LabelStyles, ReapplyingTheCurrentStyleLeavesLaterChangesAlone)
{
    Label label("text", 3);
    label.SetTextColour(juce::Colours::red);
    label.SetLabelStyle(3);
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colours::red);
}

TEST_F(LabelStyles, StylesWithoutAFontKeepTheCurrentOneAndStyleSixteenKeepsLayoutAndClicks)
{
    Label label("text", 6);
    label.SetLabelStyle(13);
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 22.5f);

    Label centredLabel("text", 14); // centred, click-through
    centredLabel.SetLabelStyle(16);
    EXPECT_FLOAT_EQ(centredLabel.getFont().getHeight(), 10.0f);
    EXPECT_EQ(centredLabel.getJustificationType().getFlags(), centred);
    bool self = true, children = true;
    centredLabel.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);

    // A later style never undoes click-through.
    centredLabel.SetLabelStyle(3);
    centredLabel.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
}

TEST_F(LabelStyles, IdealSizeMeasuresOneLineOfTheShownText)
{
    Label empty("", 3);
    int width = -1, height = -1;
    empty.GetIdealSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, static_cast<int>(12.0f + 0.5f));

    // Styles 12 and 15 are measured in capitals.
    Label capitals("ok", 15);
    EXPECT_EQ(capitals.GetDisplayText(), "OK");
    EXPECT_EQ(capitals.GetIdealWidth(),
              static_cast<int>(std::ceil(capitals.getFont().getStringWidthFloat("OK"))));

    Label bordered("some text", 3);
    bordered.setBorderSize({ 1, 2, 3, 4 });
    bordered.setTopLeftPosition(7, 9);
    bordered.SizeToText();
    EXPECT_EQ(bordered.getPosition(), juce::Point<int>(7, 9));
    EXPECT_EQ(bordered.getWidth(), 6 + static_cast<int>(std::ceil(bordered.getFont().getStringWidthFloat("some text"))));
    EXPECT_EQ(bordered.getHeight(), static_cast<int>(12.0f + 0.5f + 4.0f));
    EXPECT_FALSE(bordered.IsTextTruncated());
    bordered.setSize(10, bordered.getHeight());
    EXPECT_TRUE(bordered.IsTextTruncated());
}

using LabelDrawing = gui_test::SharedLookAndFeelTest;

TEST_F(LabelDrawing, FilledStylesPaintTheirBackgroundAndStyleFiveItsFrameInTheThemeText)
{
    Label filled("", 3);
    filled.setSize(60, 20);
    auto image = Snapshot(filled);
    EXPECT_EQ(image.getPixelAt(30, 10), juce::Colour(0xff5aabf8u));
    // Rounded corners leave the very corner uncovered.
    EXPECT_LT(image.getPixelAt(0, 0).getAlpha(), 255);

    Label framed("", 5);
    framed.setSize(60, 20);
    image = Snapshot(framed);
    const auto text = LookAndFeelText(lookAndFeel);
    ASSERT_TRUE(text.isOpaque());
    // The 1-pixel frame sits on the outermost pixels (the far edges a hair short of full cover).
    for (const auto at : { juce::Point<int>(0, 10), juce::Point<int>(30, 0), juce::Point<int>(59, 10),
                           juce::Point<int>(30, 19) })
    {
        const auto pixel = image.getPixelAt(at.x, at.y);
        EXPECT_GE(pixel.getAlpha(), 250) << at.toString();
        EXPECT_EQ(pixel.withAlpha(text.getAlpha()), text) << at.toString();
    }
    EXPECT_EQ(image.getPixelAt(30, 10).getAlpha(), 0);
}

TEST_F(LabelDrawing, ADisabledLabelDrawsItsTextAtHalfAlpha)
{
    Label label("HHHH", 8); // opaque white on transparent
    label.setSize(80, 20);
    EXPECT_EQ(MaxAlpha(Snapshot(label)), 255);
    label.setEnabled(false);
    EXPECT_NEAR(MaxAlpha(Snapshot(label)), 128, 1);
}

TEST_F(LabelDrawing, CapitalStylesShowCapitalsAndTheAlternateLayoutStillDrawsText)
{
    // Same text in capitals draws the same pixels as a label given the capitals directly.
    Label lower("ok", 15), upper("OK", 14);
    upper.setFont(lower.getFont());
    upper.setJustificationType(lower.getJustificationType());
    lower.setSize(60, 20);
    upper.setSize(60, 20);
    const auto a = Snapshot(lower), b = Snapshot(upper);
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            differing += a.getPixelAt(x, y) != b.getPixelAt(x, y);
    EXPECT_EQ(differing, 0);

    Label wide("a text far wider than its label", 8);
    wide.setSize(30, 20);
    wide.SetAlternateTextLayout();
    EXPECT_GT(MaxAlpha(Snapshot(wide)), 0);
}

TEST_F(LabelDrawing, AControlOwnedLabelDrawsNothing)
{
    Label label("text", 3);
    label.setSize(60, 20);
    pz::View::SetStyleId(label, 1);
    EXPECT_EQ(MaxAlpha(Snapshot(label)), 0);
}

// The framework's drawing with our typeface, so only the drawing steps can differ.
struct FrameworkDrawing : juce::LookAndFeel_V2
{
    explicit FrameworkDrawing(juce::LookAndFeel& typefaceSource) : source(typefaceSource) {}
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override { return source.getTypefaceForFont(font); }
    // The shared look and feel lifts label text by two pixels; the drawing itself must match.
    juce::BorderSize<int> getLabelBorderSize(juce::Label& label) override { return source.getLabelBorderSize(label); }
    juce::LookAndFeel& source;
};

TEST_F(LabelDrawing, AnUnstyledFrameworkLabelDrawsAsTheFrameworkDoes)
{
    juce::Label label("name", "Some text");
    label.setSize(80, 24);
    label.setColour(juce::Label::backgroundColourId, juce::Colour(0xff203040u));
    label.setColour(juce::Label::textColourId, juce::Colour(0xffe0e0e0u));
    label.setColour(juce::Label::outlineColourId, juce::Colour(0xff808080u));
    const auto ours = Snapshot(label);

    FrameworkDrawing framework(lookAndFeel);
    label.setLookAndFeel(&framework);
    const auto theirs = Snapshot(label);
    label.setLookAndFeel(nullptr);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(ours.getPixelAt(x, y), theirs.getPixelAt(x, y)) << x << "," << y;
}

using StyledComboText = gui_test::SharedLookAndFeelTest;

juce::Label* FindTextBox(juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}

TEST_F(StyledComboText, AStyledBoxsTextBoxIsDrawnByTheBoxInItsFontWithABareEditor)
{
    auto window = gui_test::MakeTopLevel();
    juce::ComboBox box;
    pz::View::SetStyleId(box, 2);
    box.sendLookAndFeelChange(); // the text box is made again, now for a styled box
    box.setEditableText(true);
    box.setBounds(10, 10, 120, 24);
    window->addAndMakeVisible(box);
    gui_test::ShowOnDesktop(*window);

    auto* text = FindTextBox(box);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(pz::View::GetStyleId(*text), 1);
    const auto& style = lookAndFeel.GetStyle(2, GetInteractionState(box));
    EXPECT_EQ(lookAndFeel.getLabelFont(*text),
              lookAndFeel.GetFontForTextStyle(pz::View::Utils::IDpi::GetDefault(), style.textStyle.value_or(4)));
    EXPECT_EQ(lookAndFeel.GetLabelEditorBounds(*text), text->getLocalBounds());

    text->showEditor();
    auto* editor = text->getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getLeftIndent(), 0);
    EXPECT_EQ(editor->getTopIndent(), 0);
    EXPECT_EQ(editor->getBorder(), juce::BorderSize<int>(0));
    text->hideEditor(true);
    window->removeFromDesktop();
}

TEST_F(StyledComboText, AnUnstyledBoxKeepsAPlainTextBox)
{
    juce::ComboBox box;
    std::unique_ptr<juce::Label> text(lookAndFeel.createComboBoxTextBox(box));
    EXPECT_FALSE(pz::View::GetStyleId(*text));
    EXPECT_EQ(text->onEditorHide, nullptr);
}

TEST_F(StyledComboText, TheEditorClosingAfterTheBoxIsGoneDoesNothing)
{
    auto box = std::make_unique<juce::ComboBox>();
    pz::View::SetStyleId(*box, 2);
    juce::Label text;
    lookAndFeel.initPZComboBoxTextBox(*box, text);
    ASSERT_NE(text.onEditorHide, nullptr);
    text.onEditorHide();
    box.reset();
    text.onEditorHide();
}

TEST_F(StyledComboText, AStyledLabelOutsideABoxEditsInsideItsStyledTextArea)
{
    Label label("text");
    label.setSize(120, 30);
    pz::View::SetStyleId(label, 2);
    const auto expected = lookAndFeel
                              .GetStyledTextBounds(pz::View::Utils::IDpi::GetDefault(), 1, { 0, 0, 120, 30 }, &label,
                                                   label.getTitle(), "text", 2, GetInteractionState(label))
                              .toNearestInt();
    EXPECT_EQ(lookAndFeel.GetLabelEditorBounds(label), expected);
    EXPECT_TRUE(label.getLocalBounds().contains(expected));

    Label plain("text");
    plain.setSize(120, 30);
    EXPECT_EQ(lookAndFeel.GetLabelEditorBounds(plain), plain.getLocalBounds());
}
} // namespace pryx::test::label
