// The shared look and feel's flat drawing: shared buttons, scroll bars, knobs, menus, tooltips,
// call-out boxes, the built-in typeface's lifetime, and a gallery of every button kind.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/Slider.h"
#include "PryxShared/View/Presentation/ImageCache.h"

#include <cmath>
#include <memory>
#include <vector>

namespace pryx::test::shared_look_and_feel
{
using pz::View::Components::Button;
using namespace pz::View::Presentation;

juce::Image Snapshot(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

using gui_test::CountsAs;
using gui_test::Paint;

// The most opaque pixel: its colour (unpremultiplied) is what was drawn, whatever the coverage.
juce::Colour Strongest(const juce::Image& image)
{
    juce::Colour strongest;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt(x, y);
    return strongest;
}

bool SameHue(juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return CountsAs(a.withAlpha(1.0f), b.withAlpha(1.0f), tolerance);
}

using SharedLookAndFeel = gui_test::SharedLookAndFeelTest;

TEST_F(SharedLookAndFeel, ThemedSetUpHasTheFixedColoursAndTheirThemeCopies)
{
    lookAndFeel.ApplyTheme();
    const std::pair<int, juce::uint32> cases[] = { { 10016, 0xff000000u }, { 10019, 0xffff0000u },
                                                   { 10025, 0xffffa500u }, { 10029, 0xffee82eeu },
                                                   { 4046, 0xff000000u },  { 4059, 0xffee82eeu },
                                                   { 100, 0x00000000u },   { 101, 0x00000000u } };
    for (const auto& [id, argb] : cases)
        EXPECT_EQ(FindThemeColour(lookAndFeel, id), juce::Colour(argb)) << id;
}

TEST_F(SharedLookAndFeel, TheBuiltInTypefaceLivesUntilTheLastInstanceGoes)
{
    const auto name = PryxSharedLookAndFeel::GetBuiltInTypefaceName();
    ASSERT_TRUE(name.isNotEmpty());
    EXPECT_EQ(lookAndFeel.GetDefaultFont().getHeight(), 12.0f);
    EXPECT_EQ(lookAndFeel.GetDefaultFont().getTypefaceName(), name);
    {
        PryxSharedLookAndFeel second;
        EXPECT_EQ(&second.GetDefaultFont(), &lookAndFeel.GetDefaultFont());
    }
    EXPECT_EQ(PryxSharedLookAndFeel::GetBuiltInTypefaceName(), name);
    EXPECT_EQ(lookAndFeel.getPopupMenuFont().getTypefaceName(), name);
}

TEST_F(SharedLookAndFeel, ScrollBarsShowABackgroundAndAStrongerThumbUnderTheMouse)
{
    juce::ScrollBar bar(true);
    bar.setSize(12, 100);
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xff0000ffu));
    for (const bool over : { false, true })
    {
        const auto image = Paint(12, 100, [&](juce::Graphics& g) {
            lookAndFeel.drawScrollbar(g, bar, 0, 0, 12, 100, true, 20, 40, over, false);
        });
        SCOPED_TRACE(over);
        EXPECT_EQ(image.getPixelAt(5, 90).getAlpha(), over ? 0x40 : 0);
        // The thumb sits over the background: alpha 0xcc over 0x40, or 0x80 alone.
        const int thumb = image.getPixelAt(4, 40).getAlpha();
        EXPECT_NEAR(thumb, over ? 0xcc + (0x40 * (255 - 0xcc)) / 255 : 0x80, 2);
        // A pill: the corner of the thumb rectangle stays uncovered by the thumb.
        EXPECT_LT(image.getPixelAt(1, 22).getAlpha(), thumb);
    }
}

TEST_F(SharedLookAndFeel, AKnobArcRunsFromTheStartOrAroundTheMiddle)
{
    lookAndFeel.setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0xffff0000u));
    constexpr float start = -2.4f, end = 2.4f;
    const auto arcPixel = [](const juce::Image& image, float angle) {
        const float r = 50.0f - 0.75f;
        return image.getPixelAt(static_cast<int>(50.0f + r * std::sin(angle)),
                                static_cast<int>(50.0f - r * std::cos(angle)));
    };
    const auto isArc = [](juce::Colour pixel) { return pixel.getRed() > 150 && pixel.getGreen() < 80; };
    struct Case
    {
        float position;
        bool centred;
        float insideAngle, outsideAngle;
    };
    const Case cases[] = {
        { 0.25f, true, -0.6f, -1.8f }, // value angle -1.2 to the middle 0
        { 0.75f, true, 0.6f, -0.6f },  // the middle to the value angle 1.2
        { 0.25f, false, -1.8f, -0.6f }, // from the start angle
        { 0.75f, false, -0.6f, 1.8f },
    };
    for (const auto& c : cases)
    {
        const auto image = Paint(100, 100, [&](juce::Graphics& g) {
            lookAndFeel.DrawKnob(g, { 0, 0, 100, 100 }, c.position, start, end, c.centred, nullptr);
        });
        SCOPED_TRACE(testing::Message() << c.position << (c.centred ? " centred" : ""));
        EXPECT_TRUE(isArc(arcPixel(image, c.insideAngle)));
        EXPECT_FALSE(isArc(arcPixel(image, c.outsideAngle)));
    }
}

TEST_F(SharedLookAndFeel, PopupMenuItemSizesFollowTheStandardHeight)
{
    struct Case
    {
        juce::String text;
        bool separator;
        int standard;
        int width; // in and out
        int expectedWidth;
        int expectedHeight;
    };
    const auto textWidth = [this](const juce::String& text, int standard) {
        auto font = lookAndFeel.GetDefaultFont();
        if (standard > 0 && font.getHeight() > static_cast<float>(standard) / 1.45f)
            font.setHeight(static_cast<float>(standard) / 1.45f);
        return static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
    };
    const Case cases[] = {
        { {}, true, 22, 40, 60, 2 },
        { {}, true, 0, 40, 60, 11 },
        { "Open", false, 22, 40, textWidth("Open", 22) + 44 + 10, 22 },
        { "Open", false, 0, 0, textWidth("Open", 0) + 56, 28 },
        { "Open", false, 12, 8, textWidth("Open", 12) + 24 + 2, 12 },
    };
    for (const auto& c : cases)
    {
        int width = c.width, height = -1;
        lookAndFeel.getIdealPopupMenuItemSize(c.text, c.separator, c.standard, width, height);
        EXPECT_EQ(width, c.expectedWidth) << c.text << " " << c.standard;
        EXPECT_EQ(height, c.expectedHeight) << c.text << " " << c.standard;
    }
}

TEST_F(SharedLookAndFeel, MenuSeparatorsDrawTheirLabelThenAFaintLineEndingFiveBeforeTheEdge)
{
    const auto textColour = lookAndFeel.findColour(juce::PopupMenu::textColourId);
    auto labelFont = lookAndFeel.GetDefaultFont();
    labelFont.setHeight(labelFont.getHeight() * 0.9f);
    struct Case
    {
        juce::String text;
        int lineStart;
    };
    const Case cases[] = {
        { {}, 5 },
        { "Colour", static_cast<int>(std::ceil(labelFont.getStringWidthFloat("Colour"))) + 10 },
        { "Track Colours", static_cast<int>(std::ceil(labelFont.getStringWidthFloat("Track Colours"))) + 10 },
    };
    for (const auto& c : cases)
    {
        juce::PopupMenu::Item item(c.text);
        item.isSeparator = true;
        const auto image = Paint(200, 22, [&](juce::Graphics& g) {
            lookAndFeel.drawPopupMenuItemWithOptions(g, { 0, 0, 200, 22 }, false, item, {});
        });
        const auto line = textColour.withAlpha(static_cast<juce::uint8>(0x4c));
        EXPECT_TRUE(image.getPixelAt(c.lineStart - 1, 11).isTransparent()) << c.text;
        EXPECT_TRUE(CountsAs(image.getPixelAt(c.lineStart, 11), line)) << c.text;
        EXPECT_TRUE(CountsAs(image.getPixelAt(194, 11), line)) << c.text;
        EXPECT_TRUE(image.getPixelAt(195, 11).isTransparent()) << c.text;
        EXPECT_TRUE(image.getPixelAt(100, 10).isTransparent()) << c.text;

        // The label sits between x 5 and the line.
        int labelPixels = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < c.lineStart; ++x)
                if (!image.getPixelAt(x, y).isTransparent())
                {
                    EXPECT_GE(x, 5) << c.text;
                    ++labelPixels;
                }
        EXPECT_EQ(labelPixels > 0, c.text.isNotEmpty()) << c.text;
    }
}

TEST_F(SharedLookAndFeel, TooltipsStayInsideTheirArea)
{
    const juce::Rectangle<int> area(0, 0, 500, 300);
    const auto free = lookAndFeel.getTooltipBounds("Tip", { 100, 100 }, area);
    EXPECT_EQ(free.getPosition(), juce::Point<int>(100, 115));

    const auto nearEdge = lookAndFeel.getTooltipBounds("Tip", { 495, 295 }, area);
    EXPECT_EQ(nearEdge.getRight(), 500);
    EXPECT_EQ(nearEdge.getBottom(), 300);
    EXPECT_EQ(nearEdge.getWidth(), free.getWidth());

    const auto tiny = lookAndFeel.getTooltipBounds("A much longer tip than the area", { 0, 0 }, { 10, 10, 30, 8 });
    EXPECT_TRUE(juce::Rectangle<int>(10, 10, 30, 8).contains(tiny));
}

TEST_F(SharedLookAndFeel, ACallOutBoxTakesItsCustomBackgroundElseSchemeEntryZero)
{
    lookAndFeel.ApplyTheme();
    juce::Label content;
    content.setSize(40, 40);
    juce::CallOutBox box(content, { 0, 0, 10, 10 }, nullptr);
    box.setSize(80, 80);
    juce::Path path;
    path.addRectangle(20.0f, 20.0f, 40.0f, 40.0f);
    const auto centre = [&] {
        juce::Image cached;
        return Paint(80, 80, [&](juce::Graphics& g) { lookAndFeel.drawCallOutBoxBackground(box, g, path, cached); })
            .getPixelAt(40, 40);
    };
    EXPECT_EQ(centre(), FindThemeColour(lookAndFeel, 0));
    box.getProperties().set("custom_bg", "ff336699");
    EXPECT_EQ(centre(), juce::Colour(0xff336699u));
}

TEST_F(SharedLookAndFeel, ButtonFillsFollowHoverPressAndEnablement)
{
    Button button;
    button.setSize(40, 20);
    button.setColour(Button::backgroundColourId, juce::Colour(0xffc08040u));
    const auto centre = [&](bool over, bool down) {
        return Paint(40, 20, [&](juce::Graphics& g) { lookAndFeel.DrawButtonBackground(g, button, over, down); })
            .getPixelAt(20, 10);
    };
    EXPECT_TRUE(CountsAs(centre(false, false), juce::Colour(0xffc08040u)));
    EXPECT_EQ(centre(true, false).getAlpha(), static_cast<juce::uint8>(255 * 0.7f));
    EXPECT_TRUE(CountsAs(centre(false, true), juce::Colour(0xffa06a35u)));
    button.setEnabled(false);
    EXPECT_EQ(centre(true, true).getAlpha(), static_cast<juce::uint8>(255 * 0.6f));

    // Without a fill the hover shows the text colour faintly; disclosure chevrons never fill.
    Button clear;
    clear.setSize(40, 20);
    clear.setColour(Button::textColourId, juce::Colour(0xff00ff00u));
    const auto hovered = Paint(40, 20, [&](juce::Graphics& g) { lookAndFeel.DrawButtonBackground(g, clear, true, false); });
    EXPECT_EQ(hovered.getPixelAt(20, 10).getAlpha(), static_cast<juce::uint8>(255 * 0.15f));
    clear.SetIconKind(Button::IconDisclosure);
    const auto chevron = Paint(40, 20, [&](juce::Graphics& g) { lookAndFeel.DrawButtonBackground(g, clear, true, false); });
    EXPECT_EQ(chevron.getPixelAt(20, 10).getAlpha(), 0);
}

TEST_F(SharedLookAndFeel, TheSwitchThumbMovesToTheRightWhenOn)
{
    Button toggle(Button::IconSwitch);
    toggle.setSize(40, 20);
    toggle.setColour(Button::backgroundColourId, juce::Colour(0xff202020u));
    toggle.setColour(Button::backgroundOnColourId, juce::Colour(0xff2060c0u));
    for (const bool on : { false, true })
    {
        toggle.setToggleState(on, juce::dontSendNotification);
        const auto image = Paint(40, 20, [&](juce::Graphics& g) { lookAndFeel.DrawButtonBackground(g, toggle, false, false); });
        const auto left = image.getPixelAt(10, 10);
        const auto right = image.getPixelAt(30, 10);
        SCOPED_TRACE(on);
        EXPECT_EQ(left == juce::Colours::white, !on);
        EXPECT_EQ(right == juce::Colours::white, on);
    }
}

TEST_F(SharedLookAndFeel, IconsTakeTheIconColourElseTheTextColour)
{
    Button button(Button::IconPlus);
    button.setSize(32, 32);
    button.setColour(Button::textColourId, juce::Colour(0xff00ff00u));
    const auto icon = [&] {
        return Strongest(Paint(32, 32, [&](juce::Graphics& g) {
            lookAndFeel.DrawButtonContent(g, button, button.GetImageToDraw(), button.getButtonText());
        }));
    };
    EXPECT_TRUE(SameHue(icon(), juce::Colour(0xff00ff00u)));
    button.setColour(Button::iconColourId, juce::Colour(0xffff00ffu));
    const auto enabled = icon();
    EXPECT_TRUE(SameHue(enabled, juce::Colour(0xffff00ffu)));
    button.setEnabled(false);
    EXPECT_NEAR(icon().getAlpha(), 0.4f * enabled.getAlpha(), 2);
}

// A window of every button kind, the text, radio and check buttons, on and off; written to /tmp for
// a person to look at.
class Gallery : public juce::Component
{
public:
    Gallery()
    {
        for (int kind = 1; kind <= 21; ++kind)
        {
            auto& button = *buttons.emplace_back(std::make_unique<Button>(kind));
            button.setBounds(10 + ((kind - 1) % 7) * 70, 10 + ((kind - 1) / 7) * 40, kind >= 6 && kind <= 9 ? 64 : 28, 28);
            addAndMakeVisible(button);
        }
        // Second row of toggles shown on.
        for (int kind : { 10, 11, 13, 14, 15, 16, 21 })
        {
            auto& button = *buttons.emplace_back(std::make_unique<Button>(kind));
            button.setToggleState(true, juce::dontSendNotification);
            button.setBounds(10 + (static_cast<int>(buttons.size()) - 22) * 70, 130, kind == 16 ? 40 : 28, kind == 16 ? 20 : 28);
            addAndMakeVisible(button);
        }
        auto& withText = *buttons.emplace_back(std::make_unique<Button>(Button::IconFolder));
        withText.setButtonText("Open folder");
        withText.setColour(Button::backgroundColourId, juce::Colour(0x33ffffffu));
        withText.setBounds(10, 170, 120, 28);
        addAndMakeVisible(withText);
        auto& underlined = *buttons.emplace_back(std::make_unique<Button>(Button::IconUnderlinedText));
        underlined.setButtonText("Tab");
        underlined.setToggleState(true, juce::dontSendNotification);
        underlined.setBounds(140, 170, 60, 28);
        addAndMakeVisible(underlined);
        auto& disabled = *buttons.emplace_back(std::make_unique<Button>(Button::IconBin));
        disabled.setEnabled(false);
        disabled.setBounds(210, 170, 28, 28);
        addAndMakeVisible(disabled);

        textButton = std::make_unique<pz::View::Components::TextButton>("Text button");
        textButton->setBounds(10, 210, 120, 24);
        addAndMakeVisible(*textButton);
        for (int i = 0; i < 2; ++i)
        {
            auto& radio = *radios.emplace_back(std::make_unique<pz::View::Components::RadioButton>(
                i == 0 ? "First choice" : "Second choice"));
            radio.setClickingTogglesState(true);
            radio.setToggleState(i == 0, juce::dontSendNotification);
            radio.setBounds(140 + i * 130, 210, 120, 24);
            addAndMakeVisible(radio);
        }
        knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        knob.setValue(7.0);
        knob.setBounds(440, 166, 36, 36);
        addAndMakeVisible(knob);
        check.setButtonText("Check box");
        check.setToggleState(true, juce::dontSendNotification);
        check.setBounds(400, 210, 100, 24);
        addAndMakeVisible(check);
        setSize(500, 250);
    }

    void paint(juce::Graphics& g) override { g.fillAll(findColour(juce::ResizableWindow::backgroundColourId)); }

    std::vector<std::unique_ptr<Button>> buttons;
    std::vector<std::unique_ptr<Button>> radios;
    std::unique_ptr<Button> textButton;
    pz::View::Components::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag };
    juce::ToggleButton check;
};

TEST_F(SharedLookAndFeel, TheGalleryDrawsEveryIconKindInTheThemeColours)
{
    lookAndFeel.ApplyTheme();
    Gallery gallery;
    const auto image = Snapshot(gallery);
    gui_test::WritePng(image, juce::File("/tmp/pryx_buttons.png"));
    // Every icon and text button draws its icon or words in the text colour of its state.
    for (const auto& button : gallery.buttons)
    {
        const int kind = button->GetIconKind();
        const bool showsNothing = button->GetImageToDraw() == nullptr && button->getButtonText().isEmpty();
        if (showsNothing || kind == Button::IconSwitch || !button->isEnabled())
            continue;
        const auto colour = button->findColour(button->getToggleState() ? Button::textOnColourId
                                                                        : Button::textColourId);
        const auto drawn = Strongest(Snapshot(*button));
        EXPECT_TRUE(SameHue(drawn, colour)) << "kind " << kind << ": " << drawn.toDisplayString(true) << " for "
                                            << colour.toDisplayString(true);
    }
    EXPECT_NE(lookAndFeel.findColour(Button::textColourId), lookAndFeel.findColour(Button::textOnColourId));
}
} // namespace pryx::test::shared_look_and_feel
