// The shared button: built-in icon kinds, image slots, the corner hot spot, clicks with modifiers
// and the icon colours of toggles, driven with real pointer events.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Presentation/ImageCache.h"

#include <memory>

namespace pryx::test::buttons
{
using pz::View::Components::Button;
using pz::View::Components::RadioButton;
using pz::View::Components::TextButton;

const char blackSquare[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" viewBox="0 0 8 8">
<rect width="8" height="8" fill="#000000"/></svg>)";

std::shared_ptr<juce::Drawable> Square(juce::Colour colour = juce::Colours::black)
{
    auto drawable = std::make_shared<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle(0.0f, 0.0f, 8.0f, 8.0f);
    drawable->setPath(path);
    drawable->setFill(colour);
    return drawable;
}

juce::Colour FillOf(const juce::Drawable* drawable)
{
    const auto* path = dynamic_cast<const juce::DrawableShape*>(drawable);
    return path != nullptr ? path->getFill().colour : juce::Colour();
}

// Counts the button's repaints through a child that sees every paint of its parent's area.
struct ButtonWindow
{
    ButtonWindow() : window(gui_test::MakeTopLevel({ 40, 40, 300, 200 })) {}

    void Add(Button& button, juce::Rectangle<int> bounds)
    {
        button.setBounds(bounds);
        window->addAndMakeVisible(button);
    }
    void Show() { gui_test::ShowOnDesktop(*window); }

    std::unique_ptr<juce::Component> window;
};

using Buttons = gui_test::SharedLookAndFeelTest;

struct KindCase
{
    int kind;
    bool normalImage;
    bool onImage;
    bool toggles;
    float iconSize;
    float cornerRadius;
    bool fixedSize;
    const char* text;
};

TEST_F(Buttons, EachIconKindSetsItsImagesToggleAndMetrics)
{
    const KindCase cases[] = {
        { 1, true, false, false, 16, 4, true, "" },        { 2, true, false, false, 16, 4, true, "" },
        { 3, true, false, false, 16, 4, true, "" },        { 4, true, false, false, 16, 4, true, "" },
        { 5, false, false, false, 16, 4, true, "" },       { 6, false, false, false, 16, 4, true, "OK" },
        { 7, false, false, false, 16, 4, true, "Cancel" }, { 8, false, false, false, 16, 4, true, "Help" },
        { 9, false, false, false, 16, 4, true, "Sign In" },{ 10, true, true, true, 10, 4, true, "" },
        { 11, true, true, true, 16, 4, true, "" },         { 12, true, true, true, 16, 4, true, "" },
        { 13, true, true, true, 16, 4, true, "" },         { 14, true, true, true, 16, 4, true, "" },
        { 15, true, true, true, 16, 4, true, "" },         { 16, false, false, true, 16, 4, true, "" },
        { 17, true, false, false, 16, 4, true, "" },       { 18, false, false, false, 16, 0, true, "" },
        { 19, true, false, true, 16, 0, false, "" },       { 20, true, false, true, 16, 0, false, "" },
        { 21, true, true, true, 16, 0, false, "" },        { 22, false, false, false, 16, 4, true, "" },
    };
    for (const auto& c : cases)
    {
        Button button(c.kind);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(button.GetIconKind(), c.kind);
        EXPECT_EQ(button.GetStateImage(Button::NormalImage) != nullptr, c.normalImage);
        EXPECT_EQ(button.GetStateImage(Button::OnImage) != nullptr, c.onImage);
        EXPECT_EQ(button.getClickingTogglesState(), c.toggles);
        EXPECT_EQ(button.iconSize, c.iconSize);
        EXPECT_EQ(button.cornerRadius, c.cornerRadius);
        EXPECT_EQ(button.iconFixedSize, c.fixedSize);
        EXPECT_EQ(button.getButtonText(), juce::String(c.text));
        EXPECT_FLOAT_EQ(button.relativeIconInset, c.fixedSize ? 0.1f : 0.175f);
    }
}

TEST_F(Buttons, KindColoursComeFromTheLookAndFeelAndAreKeptOnARepeatedKind)
{
    lookAndFeel.ApplyTheme();
    const auto text = lookAndFeel.findColour(Button::textColourId);
    const auto textOn = lookAndFeel.findColour(Button::textOnColourId);
    ASSERT_NE(text, textOn);

    Button disclosure(Button::IconDisclosure);
    EXPECT_EQ(disclosure.findColour(Button::textColourId), text);
    EXPECT_EQ(disclosure.findColour(Button::textOnColourId), textOn);
    EXPECT_TRUE(disclosure.findColour(Button::backgroundColourId).isTransparent());

    // Bar chevrons swap the two text colours.
    Button chevron(Button::IconChevronUpDown);
    EXPECT_EQ(chevron.findColour(Button::textColourId), textOn);
    EXPECT_EQ(chevron.findColour(Button::textOnColourId), text);

    chevron.setColour(Button::textColourId, juce::Colours::green);
    chevron.SetIconKind(Button::IconChevronUpDown);
    EXPECT_EQ(chevron.findColour(Button::textColourId), juce::Colours::green);

    // Without the ids a look and feel reads as opaque red.
    juce::LookAndFeel_V4 plain;
    Button bare;
    bare.setLookAndFeel(&plain);
    bare.SetIconKind(Button::IconDisclosure);
    EXPECT_EQ(bare.findColour(Button::textColourId), juce::Colour(0xffff0000u));
    bare.setLookAndFeel(nullptr);
}

TEST_F(Buttons, StateImageSlotsCopyTheCallersDrawable)
{
    Button button;
    auto callers = Square();
    button.SetStateImage(Button::NormalImage, callers);
    ASSERT_NE(button.GetStateImage(0), nullptr);
    button.GetStateImage(0)->replaceColour(juce::Colours::black, juce::Colours::red);
    EXPECT_EQ(FillOf(callers.get()), juce::Colours::black);

    button.SetStateImage(2, Square(juce::Colours::blue));
    button.SetStateImage(4, Square(juce::Colours::green));
    EXPECT_EQ(FillOf(button.GetStateImage(2)), juce::Colours::green);

    // An empty drawable or an index outside the slots leaves everything as it is.
    button.SetStateImage(0, nullptr);
    button.SetStateImage(8, Square());
    button.SetStateImage(-1, Square());
    EXPECT_EQ(FillOf(button.GetStateImage(0)), juce::Colours::red);

    Button toggleSwitch(Button::IconSwitch);
    toggleSwitch.SetStateImage(0, Square());
    toggleSwitch.SetImage(Square());
    EXPECT_EQ(toggleSwitch.GetStateImage(0), nullptr);

    // Only bitmaps and composites come from SetImageFromDrawable.
    Button fromDrawable;
    juce::DrawablePath path;
    fromDrawable.SetImageFromDrawable(&path);
    EXPECT_EQ(fromDrawable.GetStateImage(0), nullptr);
    juce::DrawableComposite composite;
    fromDrawable.SetImageFromDrawable(&composite);
    EXPECT_NE(fromDrawable.GetStateImage(0), nullptr);

    Button fromSvg(blackSquare, sizeof(blackSquare) - 1);
    EXPECT_NE(fromSvg.GetStateImage(0), nullptr);
}

TEST_F(Buttons, ShapesFromThreeToSixJustifyTheTextLeft)
{
    Button button;
    for (const auto& [shape, justification] : { std::pair { 2, 36 }, std::pair { 3, 33 }, std::pair { 6, 33 } })
    {
        button.textJustification = juce::Justification::centred;
        button.SetButtonShape(shape);
        EXPECT_EQ(button.textJustification, justification) << shape;
    }
    TextButton text("Text");
    EXPECT_EQ(text.GetButtonShape(), Button::ShapeText);
    EXPECT_EQ(text.getButtonText(), "Text");
    RadioButton radio("Radio");
    EXPECT_EQ(radio.GetButtonShape(), Button::ShapeRadio);
    EXPECT_EQ(radio.getRadioGroupId(), 1);
    EXPECT_EQ(radio.textJustification, juce::Justification::centredLeft);
}

TEST_F(Buttons, TheCornerHotSpotIsTheBottomRightSquareOneInsideTheEdge)
{
    struct Case
    {
        int shape;
        int width, height;
        juce::Point<float> at;
        bool right;
        bool expected;
    };
    const Case cases[] = {
        { 2, 40, 20, { 34.0f, 14.0f }, false, true },  // top-left of the 5 x 5 square
        { 2, 40, 20, { 38.0f, 18.0f }, false, true },  // its bottom-right
        { 2, 40, 20, { 39.0f, 19.0f }, false, false }, // the outermost pixel is outside
        { 2, 40, 20, { 33.0f, 14.0f }, false, false },
        { 2, 40, 20, { 33.6f, 14.0f }, false, true },  // rounded to whole pixels
        { 2, 40, 20, { 2.0f, 2.0f }, true, true },     // a right click counts anywhere
        { 0, 40, 20, { 36.0f, 16.0f }, false, false }, // only the corner-menu shape has one
        { 0, 40, 20, { 2.0f, 2.0f }, true, false },
        { 2, 3, 3, { 0.0f, 0.0f }, false, true },      // side min(3, 5): the square starts at -1
        { 2, 3, 3, { 2.0f, 2.0f }, false, false },
    };
    for (const auto& c : cases)
    {
        Button button;
        button.SetButtonShape(c.shape);
        button.setSize(c.width, c.height);
        const auto mods = c.right ? juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier) : juce::ModifierKeys();
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), c.at, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &button, &button,
                                 juce::Time(), c.at, juce::Time(), 1, false);
        EXPECT_EQ(button.IsInCornerHotSpot(e), c.expected) << c.at.toString() << " shape " << c.shape;
    }
}

TEST_F(Buttons, CornerClicksRunTheCornerCallbackAndNeverTheClick)
{
    ButtonWindow window;
    Button button;
    button.SetButtonShape(Button::ShapeCornerMenu);
    window.Add(button, { 10, 10, 60, 30 });
    window.Show();
    int clicks = 0, corner = 0;
    button.onClick = [&] { ++clicks; };
    button.onCornerClick = [&] { ++corner; };

    gui_test::Pointer pointer(*window.window);
    pointer.Down({ 30.0f, 20.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE(button.isDown());
    pointer.Up({ 30.0f, 20.0f });
    gui_test::Pump();
    EXPECT_EQ(corner, 1);

    pointer.Click({ 66.0f, 36.0f });
    gui_test::Pump();
    EXPECT_EQ(corner, 2);
    EXPECT_EQ(clicks, 0);

    pointer.Click({ 30.0f, 20.0f });
    gui_test::Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(corner, 2);
}

TEST_F(Buttons, ToggleKindsSwapTheirIconOnClick)
{
    for (int kind = Button::IconDisclosure; kind <= Button::IconExpandVertically; ++kind)
    {
        SCOPED_TRACE(kind);
        ButtonWindow window;
        Button button(kind);
        window.Add(button, { 10, 10, 24, 24 });
        window.Show();
        auto* off = button.GetStateImage(Button::NormalImage);
        auto* on = button.GetStateImage(Button::OnImage);
        ASSERT_NE(off, on);
        EXPECT_EQ(button.GetImageToDraw(), off);

        gui_test::Pointer pointer(*window.window);
        pointer.Click({ 20.0f, 20.0f });
        gui_test::Pump();
        EXPECT_TRUE(button.getToggleState());
        EXPECT_EQ(button.GetImageToDraw(), on);

        pointer.Click({ 20.0f, 20.0f });
        gui_test::Pump();
        EXPECT_FALSE(button.getToggleState());
        EXPECT_EQ(button.GetImageToDraw(), off);
    }
}

TEST_F(Buttons, ClicksPassTheirModifiersAndARadioToggleStaysOn)
{
    ButtonWindow window;
    RadioButton radio("Radio");
    radio.setClickingTogglesState(true);
    window.Add(radio, { 10, 10, 80, 20 });
    window.Show();
    int calls = 0;
    radio.onClickWithModifiers = [&](const juce::ModifierKeys& mods) {
        ++calls;
        EXPECT_TRUE(mods.isLeftButtonDown());
    };

    gui_test::Pointer pointer(*window.window);
    pointer.Click({ 30.0f, 20.0f });
    gui_test::Pump();
    EXPECT_TRUE(radio.getToggleState());
    EXPECT_EQ(calls, 1);
    EXPECT_NE(radio.lastClickModifiers & juce::ModifierKeys::leftButtonModifier, 0);

    pointer.Click({ 30.0f, 20.0f });
    gui_test::Pump();
    EXPECT_TRUE(radio.getToggleState());
    EXPECT_EQ(calls, 2);
}

TEST_F(Buttons, AButtonDeletedByItsListenerSkipsTheModifierCallback)
{
    ButtonWindow window;
    auto button = std::make_unique<Button>();
    window.Add(*button, { 10, 10, 40, 20 });
    window.Show();
    bool called = false;
    button->onClick = [&] { button.reset(); };
    button->onClickWithModifiers = [&](const juce::ModifierKeys&) { called = true; };

    gui_test::Pointer pointer(*window.window);
    pointer.Click({ 20.0f, 20.0f });
    gui_test::Pump();
    EXPECT_EQ(button, nullptr);
    EXPECT_FALSE(called);
}

// Painting recolours the icon to the button's text colour; the toggle colours show between paints.
struct StateProbe : Button
{
    using Button::buttonStateChanged;
};

TEST_F(Buttons, AToggledBlackIconTurnsToTheOnColourAndBackToTheOffColour)
{
    StateProbe button;
    button.SetImage(Square());
    button.iconColourOn = 0xff00ff00u;
    button.iconColourOff = 0xff0000ffu;

    button.setToggleState(true, juce::dontSendNotification);
    button.buttonStateChanged();
    EXPECT_EQ(FillOf(button.GetImageToDraw()), juce::Colour(0xff00ff00u));

    button.setToggleState(false, juce::dontSendNotification);
    button.buttonStateChanged();
    EXPECT_EQ(FillOf(button.GetImageToDraw()), juce::Colour(0xff0000ffu));

    // Neither colour present: black is what gets replaced, and only black.
    StateProbe red;
    red.SetImage(Square(juce::Colours::red));
    red.iconColourOn = 0xff00ff00u;
    red.setToggleState(true, juce::dontSendNotification);
    red.buttonStateChanged();
    EXPECT_EQ(FillOf(red.GetImageToDraw()), juce::Colours::red);
}

TEST_F(Buttons, AccessibilityTakesTheTitleElseTheTextAndTheToggleRole)
{
    Button button;
    button.setButtonText("Play");
    auto handler = button.createAccessibilityHandler();
    EXPECT_EQ(handler->getTitle(), "Play");
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::button);
    button.setTitle("Start playback");
    EXPECT_EQ(handler->getTitle(), "Start playback");

    button.SetButtonShape(Button::ShapeToggle);
    EXPECT_EQ(button.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::toggleButton);
}
} // namespace pryx::test::buttons
