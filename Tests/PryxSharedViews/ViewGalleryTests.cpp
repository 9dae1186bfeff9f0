// The shared controls together in one window, as a user meets them: drawn in the default theme
// and the built-in font, driven with pointer and key events, and redrawn after a theme change.
#include "GuiTestSupport.h"
#include "ViewGallery.h"

#include "PryxShared/View/Presentation/Themes/ColorScheme.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pryx::test::view_gallery
{
using gallery::ViewGallery;
using pz::View::Components::Button;
using pz::View::Presentation::Themes::ColorScheme;

int Distance(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen())
           + std::abs(a.getBlue() - b.getBlue());
}

// The smallest distance from any pixel of the image to the colour.
int Nearest(const juce::Image& image, juce::Colour colour)
{
    int nearest = 1000;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            nearest = std::min(nearest, Distance(image.getPixelAt(x, y), colour));
    return nearest;
}

bool SamePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Columns of an area holding anything other than the colour at its top left corner.
juce::Range<int> InkColumns(const juce::Image& image, juce::Rectangle<int> area)
{
    const auto background = image.getPixelAt(area.getX(), area.getY());
    juce::Range<int> ink;
    bool found = false;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt(x, y) != background)
            {
                ink = found ? ink.getUnionWith(juce::Range<int>(x, x + 1)) : juce::Range<int>(x, x + 1);
                found = true;
                break;
            }
    return ink;
}

// The width of the ink of one line of text drawn in the font.
int InkWidth(const juce::Font& font, const juce::String& text)
{
    juce::Image image(juce::Image::ARGB, 400, 60, true);
    {
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.setFont(font);
        g.drawSingleLineText(text, 10, 40);
    }
    return InkColumns(image, image.getBounds()).getLength();
}

// Events the X11 peer turns real input into, with chosen times so that two clicks can make a
// double click.
class Input
{
public:
    explicit Input(juce::Component& topLevel) : window(topLevel) {}

    void Move(juce::Point<int> at) { Send(at, {}, 500); }
    void Click(juce::Point<int> at, int afterMs = 500)
    {
        Send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), afterMs);
        Send(at, {}, 20);
    }
    void DoubleClick(juce::Point<int> at)
    {
        Click(at);
        Click(at, 60);
    }
    bool Press(const juce::KeyPress& key) { return window.getPeer()->handleKeyPress(key); }
    bool Type(juce::juce_wchar c) { return Press(juce::KeyPress(static_cast<int>(c), {}, c)); }

private:
    void Send(juce::Point<int> at, juce::ModifierKeys mods, int afterMs)
    {
        time += afterMs;
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

class ViewGalleryTest : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        ColorScheme::GetInstance().ResetToDefaults(false);
        lookAndFeel.ApplyTheme();
        view = std::make_unique<ViewGallery>();
        view->Show();
        input = std::make_unique<Input>(*view);
    }
    void TearDown() override
    {
        input.reset();
        view.reset();
        ColorScheme::GetInstance().ResetToDefaults(false);
        lookAndFeel.ApplyTheme();
        SharedLookAndFeelTest::TearDown();
    }

    // Where the pointer rests between gestures: on the window, over none of its controls.
    static constexpr juce::Point<int> restingPlace { 632, 120 };

    static juce::Point<int> CentreOf(const juce::Component& part) { return part.getBounds().getCentre(); }

    // What the window shows once the pointer has moved off the controls.
    juce::Image Settled()
    {
        input->Move(restingPlace);
        gui_test::Pump();
        return view->Snapshot();
    }

    static void Save(const juce::Image& image, const juce::String& name)
    {
        const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pryx_gallery");
        folder.createDirectory();
        for (const auto& file : { folder.getChildFile(name), juce::File("/tmp").getChildFile(name) })
            gui_test::WritePng(image, file);
    }

    std::unique_ptr<ViewGallery> view;
    std::unique_ptr<Input> input;
};

TEST_F(ViewGalleryTest, DrawsInTheDefaultThemeColoursAndTheBuiltInFont)
{
    const auto shot = Settled();
    Save(shot, "pryx_gallery.png");

    // The window colour of the theme, between and around the controls.
    const auto window = ColorScheme::GetInstance().GetElementColour(0);
    EXPECT_EQ(window, juce::Colour(0xff242424u));
    for (const auto at : { juce::Point<int> { 2, 2 }, juce::Point<int> { 600, 150 }, juce::Point<int> { 320, 355 },
                           restingPlace })
        EXPECT_EQ(shot.getPixelAt(at.x, at.y), window) << at.toString();

    // Button words and pictures in the theme's button text colour, the toggled switch aside.
    const auto text = lookAndFeel.findColour(Button::textColourId);
    EXPECT_EQ(text, ColorScheme::GetInstance().GetElementColour(2026));
    for (auto* part : std::initializer_list<juce::Component*> { &view->textButton, &view->IconButton(Button::IconOk),
                                                                &view->IconButton(Button::IconFolder),
                                                                &view->IconButton(Button::IconMore) })
        EXPECT_LT(Nearest(ViewGallery::Region(shot, *part), window.overlaidWith(text)), 24) << part->getName();

    // Filled label styles show their fill inside their rounded corners, and their text.
    for (const auto& label : view->labels)
    {
        SCOPED_TRACE(label->getName().toStdString());
        const auto fill = label->findColour(juce::Label::backgroundColourId);
        const auto region = ViewGallery::Region(shot, *label);
        if (fill.isOpaque())
        {
            EXPECT_EQ(region.getPixelAt(6, 3), fill);
        }
        const auto under = fill.isOpaque() ? fill : window;
        EXPECT_LT(Nearest(region, under.overlaidWith(label->findColour(juce::Label::textColourId))), 40);
    }

    // The texts are drawn in the built-in typeface: their ink is as wide as that face measures
    // them, which a fallback face would not be.
    const auto builtIn = juce::Typeface::Ptr(lookAndFeel.GetDefaultFont().getTypefacePtr());
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->getName(), pz::View::Presentation::PryxSharedLookAndFeel::GetBuiltInTypefaceName());
    for (const auto& label : view->labels)
    {
        const auto font = label->getFont();
        if (font.isBold() || label->GetDisplayText().isEmpty())
            continue;
        SCOPED_TRACE(label->getName().toStdString());
        EXPECT_EQ(lookAndFeel.getTypefaceForFont(font)->getName(), builtIn->getName());
        const auto own = InkWidth(juce::Font(builtIn).withHeight(font.getHeight()), label->GetDisplayText());
        const auto fallback = InkWidth(juce::Font("DejaVu Sans", font.getHeight(), juce::Font::plain),
                                       label->GetDisplayText());
        // Faint edge pixels vanish into an opaque background, so the drawn ink may be a little narrower.
        const auto drawn = InkColumns(shot, label->getBounds().reduced(3)).getLength();
        EXPECT_LE(std::abs(drawn - own), 4) << fallback;
        EXPECT_GT(std::abs(drawn - fallback), 2 * std::abs(drawn - own)) << "closer to the fallback face";
    }
}

TEST_F(ViewGalleryTest, ToggleKindsShowTheirOtherPictureAfterAClickAndTheFirstAfterTheNext)
{
    for (int kind = Button::IconDisclosure; kind <= Button::IconExpandVertically; ++kind)
    {
        SCOPED_TRACE(kind);
        auto& button = view->IconButton(kind);
        const auto off = ViewGallery::Region(Settled(), button);
        input->Click(CentreOf(button));
        const auto on = ViewGallery::Region(Settled(), button);
        EXPECT_TRUE(button.getToggleState());
        EXPECT_FALSE(SamePixels(on, off));
        input->Click(CentreOf(button));
        EXPECT_TRUE(SamePixels(ViewGallery::Region(Settled(), button), off));
    }
}

TEST_F(ViewGalleryTest, TypingOverAFocusedSliderOpensItsEditorEscapeClosesItAndADoubleClickReturnsTheDefault)
{
    for (auto* slider : std::initializer_list<pz::View::Components::Slider*> { &view->knob, &view->slider })
    {
        SCOPED_TRACE(slider->getName().toStdString());
        input->Click(CentreOf(*slider));
        gui_test::Pump();
        ASSERT_TRUE(slider->hasKeyboardFocus(false));
        const auto value = slider->getValue();
        const auto before = ViewGallery::Region(Settled(), *slider);

        EXPECT_TRUE(input->Type('7'));
        gui_test::Pump();
        ASSERT_TRUE(slider->IsEditorShown());
        EXPECT_EQ(slider->GetEditor().getText(), "7");
        EXPECT_FALSE(SamePixels(ViewGallery::Region(Settled(), *slider), before)) << "the editor shows over it";

        EXPECT_TRUE(input->Press(juce::KeyPress(juce::KeyPress::escapeKey)));
        gui_test::Pump();
        EXPECT_FALSE(slider->IsEditorShown());
        EXPECT_EQ(slider->getValue(), value);

        input->DoubleClick(CentreOf(*slider));
        gui_test::Pump();
        EXPECT_EQ(slider->getValue(), slider->GetDefaultValue());
    }
}

TEST_F(ViewGalleryTest, AnItemChosenFromTheComboMenuShowsItsPicture)
{
    auto& combo = view->combo;
    const auto iconCentre = [&combo] {
        auto* icon = combo.GetSelectedItemIcon();
        return icon != nullptr ? icon->getBounds().getCentre() + combo.getPosition() : juce::Point<int>();
    };
    auto shot = Settled();
    EXPECT_EQ(shot.getPixelAt(iconCentre().x, iconCentre().y), ViewGallery::ItemColour(1));

    input->Click(CentreOf(combo));
    ASSERT_TRUE(gui_test::PumpUntil([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    // The open menu is modal: keys sent to the window reach it. It opens on the chosen item.
    input->Press(juce::KeyPress(juce::KeyPress::downKey));
    input->Press(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(gui_test::PumpUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    gui_test::Pump();
    ASSERT_EQ(combo.getSelectedId(), 2);

    shot = Settled();
    EXPECT_EQ(combo.GetTextLabel()->getText(), "Bass");
    EXPECT_EQ(shot.getPixelAt(iconCentre().x, iconCentre().y), ViewGallery::ItemColour(2));
}

struct ThemeChange
{
    const char* name;
    int32_t paletteId;
    juce::uint32 argb;
    // Names of the gallery's controls whose pixels change; every other pixel stays as it was.
    std::set<std::string> changed;
};

class GalleryThemeChange : public ViewGalleryTest, public testing::WithParamInterface<ThemeChange>
{
};

TEST_P(GalleryThemeChange, RedrawsOnlyThePartsInTheChangedColour)
{
    const auto& change = GetParam();
    const auto before = Settled();
    auto& scheme = ColorScheme::GetInstance();
    ASSERT_TRUE(scheme.SetPaletteColour(change.paletteId, juce::Colour(change.argb), false));
    scheme.Rebuild();
    lookAndFeel.ApplyTheme();
    const auto after = Settled();
    Save(after, juce::String("pryx_gallery_") + change.name + ".png");

    juce::RectangleList<int> changedParts;
    for (auto* part : view->getChildren())
    {
        const bool expected = change.changed.count(part->getName().toStdString()) != 0;
        const bool differs = !SamePixels(ViewGallery::Region(before, *part), ViewGallery::Region(after, *part));
        EXPECT_EQ(differs, expected) << part->getName();
        if (expected)
            changedParts.add(part->getBounds());
    }
    int elsewhere = 0;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            if (!changedParts.containsPoint({ x, y }) && before.getPixelAt(x, y) != after.getPixelAt(x, y))
                ++elsewhere;
    EXPECT_EQ(elsewhere, 0) << "pixels changed outside the parts drawn in that colour";

    if (change.paletteId == 10008)
    {
        EXPECT_EQ(ViewGallery::Region(after, view->rangeBar).getPixelAt(2, 2), juce::Colour(change.argb));
    }
}

INSTANTIATE_TEST_SUITE_P(Palette, GalleryThemeChange,
                         testing::Values(ThemeChange { "accent", 10008, 0xffe0307fu, { "range bar", "slider" } },
                                         ThemeChange { "accent_foreground", 10009, 0xff30e07fu, { "slider" } }),
                         [](const testing::TestParamInfo<ThemeChange>& info) { return std::string(info.param.name); });
} // namespace pryx::test::view_gallery
