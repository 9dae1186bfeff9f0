// The shared slider and knob in a window, driven with pointer and key events: default values,
// typed values, value texts, paint functions and the pointer during a drag.
#include "GuiTestSupport.h"
#include "PryxShared/View/Components/Knob.h"

#include <gtest/gtest.h>

namespace pryx::test::shared_slider
{
using pz::View::Components::Knob;
using pz::View::Components::Slider;

// Pointer events with chosen times, so that two clicks can make a double click.
class TimedPointer
{
public:
    explicit TimedPointer(juce::Component& topLevel) : window(topLevel) {}

    void Send(juce::Point<float> at, juce::ModifierKeys mods, int afterMs)
    {
        time += afterMs;
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, time);
    }
    // Keyboard modifiers of mouse events come from the peer's record of held keys.
    void Click(juce::Point<float> at, juce::ModifierKeys::Flags keys = juce::ModifierKeys::noModifiers, int afterMs = 500)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(keys);
        Send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | keys), afterMs);
        Send(at, juce::ModifierKeys(keys), 20);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }
    void DoubleClick(juce::Point<float> at)
    {
        Click(at);
        Click(at, juce::ModifierKeys::noModifiers, 60);
    }

private:
    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

class SliderTest : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        window = gui_test::MakeTopLevel({ 40, 40, 240, 160 });
    }
    void TearDown() override
    {
        window.reset();
        SharedLookAndFeelTest::TearDown();
    }

    // Shows the slider at (20, 20, 100, 100) in the window; the window owns nothing.
    void Show(Slider& slider)
    {
        slider.setRange(0.0, 1.0);
        slider.setBounds(20, 20, 100, 100);
        window->addAndMakeVisible(slider);
        gui_test::ShowOnDesktop(*window);
        gui_test::Pump();
    }

    bool Press(const juce::KeyPress& key) { return window->getPeer()->handleKeyPress(key); }
    static juce::KeyPress Character(juce::juce_wchar c) { return juce::KeyPress(static_cast<int>(c), {}, c); }

    std::unique_ptr<juce::Component> window;
};

TEST_F(SliderTest, NewKnobIsAVerticalDragRotaryWithoutCentredArc)
{
    Knob knob;
    EXPECT_EQ(knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ(knob.GetDefaultValue(), 0.0);
    EXPECT_FALSE(knob.IsCentredArc());
    EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE(knob.getWantsKeyboardFocus());
}

struct ReturnCase
{
    const char* name;
    std::optional<double> defaultValue;
    bool altClick;
    double expected;
};

class SliderReturnsToDefault : public SliderTest, public testing::WithParamInterface<ReturnCase>
{
};

TEST_P(SliderReturnsToDefault, DoubleClickOrAltClick)
{
    const auto& c = GetParam();
    Knob knob;
    if (c.defaultValue)
        knob.SetDefaultValue(*c.defaultValue);
    Show(knob);
    knob.setValue(0.8, juce::dontSendNotification);
    TimedPointer pointer(*window);
    if (c.altClick)
        pointer.Click({ 70, 70 }, juce::ModifierKeys::altModifier);
    else
        pointer.DoubleClick({ 70, 70 });
    gui_test::Pump();
    EXPECT_DOUBLE_EQ(knob.getValue(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Clicks, SliderReturnsToDefault,
                         testing::Values(ReturnCase { "newKnobDoubleClick", std::nullopt, false, 0.0 },
                                         ReturnCase { "setDefaultDoubleClick", 0.5, false, 0.5 },
                                         ReturnCase { "setDefaultAltClick", 0.5, true, 0.5 }),
                         [](const testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

TEST_F(SliderTest, PlainClickKeepsTheValue)
{
    Knob knob;
    knob.SetDefaultValue(0.5);
    Show(knob);
    knob.setValue(0.8, juce::dontSendNotification);
    TimedPointer(*window).Click({ 70, 70 });
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.8);
}

struct TypingCase
{
    const char* name;
    juce::juce_wchar character;
    bool opens;
};

class SliderTyping : public SliderTest, public testing::WithParamInterface<TypingCase>
{
};

TEST_P(SliderTyping, FirstCharacterOpensTheEditor)
{
    const auto& c = GetParam();
    Slider slider(juce::Slider::LinearHorizontal);
    Show(slider);
    slider.grabKeyboardFocus();
    ASSERT_TRUE(slider.hasKeyboardFocus(false));

    Press(Character(c.character));
    EXPECT_EQ(slider.IsEditorShown(), c.opens) << c.name;
    if (c.opens)
    {
        EXPECT_EQ(slider.GetEditor().getText(), juce::String::charToString(c.character)) << c.name;
        EXPECT_TRUE(slider.GetEditor().hasKeyboardFocus(false)) << c.name;
        EXPECT_EQ(slider.GetEditor().getBounds(), slider.getLocalBounds()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, SliderTyping,
                         testing::Values(TypingCase { "digit", '7', true }, TypingCase { "minus", '-', true },
                                         TypingCase { "plus", '+', true }, TypingCase { "fullStop", '.', false },
                                         TypingCase { "letter", 'a', false }),
                         [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST_F(SliderTest, EditorTakesFurtherKeysAndEscapeClosesItWithoutChangingTheValue)
{
    Slider slider(juce::Slider::LinearHorizontal);
    Show(slider);
    slider.setValue(0.25, juce::dontSendNotification);
    slider.grabKeyboardFocus();

    Press(Character('7'));
    Press(Character('5'));
    Press(Character('x'));
    EXPECT_EQ(slider.GetEditor().getText(), "75") << "only digits, signs and the full stop enter the editor";

    // The editor tells its listeners about Escape and Return through its message queue.
    EXPECT_TRUE(Press(juce::KeyPress(juce::KeyPress::escapeKey)));
    gui_test::Pump();
    EXPECT_FALSE(slider.IsEditorShown());
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.25);

    // Return closes it too; the typed text is left to derived sliders.
    slider.grabKeyboardFocus();
    Press(Character('1'));
    ASSERT_TRUE(slider.IsEditorShown());
    Press(juce::KeyPress(juce::KeyPress::returnKey));
    gui_test::Pump();
    EXPECT_FALSE(slider.IsEditorShown());
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.25);
}

TEST_F(SliderTest, EditorRefusesMoreThanTwelveCharacters)
{
    Slider slider(juce::Slider::LinearHorizontal);
    Show(slider);
    slider.grabKeyboardFocus();
    for (int i = 0; i < 15; ++i)
        Press(Character('1'));
    EXPECT_EQ(slider.GetEditor().getText(), "111111111111");
}

TEST_F(SliderTest, ArrowAndDeleteKeysAreSwallowed)
{
    Slider slider(juce::Slider::LinearHorizontal);
    Show(slider);
    slider.setValue(0.5, juce::dontSendNotification);
    slider.grabKeyboardFocus();
    for (const int code : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::backspaceKey,
                            juce::KeyPress::deleteKey })
    {
        EXPECT_TRUE(Press(juce::KeyPress(code))) << code;
        EXPECT_DOUBLE_EQ(slider.getValue(), 0.5) << code;
        EXPECT_FALSE(slider.IsEditorShown()) << code;
    }
}

TEST_F(SliderTest, IncDecButtonsShowTheSliderTexts)
{
    Slider slider(juce::Slider::IncDecButtons);
    slider.setBounds(0, 0, 80, 24);
    const auto texts = [&slider] {
        juce::StringArray found;
        for (auto* child : slider.getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child))
                found.add(button->getButtonText());
        found.sort(false);
        return found;
    };
    EXPECT_EQ(texts(), juce::StringArray({ "+", "-" }));
    slider.SetIncDecTexts("more", "less");
    EXPECT_EQ(texts(), juce::StringArray({ "less", "more" }));
    EXPECT_EQ(slider.GetIncrementText(), "more");
}

struct ValueTextCase
{
    const char* name;
    double value;
    std::string label;
    bool withFunction;
    const char* expected;
};

class SliderValueText : public testing::TestWithParam<ValueTextCase>
{
};

TEST_P(SliderValueText, OneDecimalAfterTheLabel)
{
    const auto& c = GetParam();
    Slider slider(juce::Slider::LinearHorizontal);
    slider.setTextValueSuffix(" dB");
    slider.setNumDecimalPlacesToDisplay(3);
    slider.SetValueLabel(c.label);
    if (c.withFunction)
        slider.textFromValueFunction = [](double v) { return "f" + juce::String(v); };
    EXPECT_EQ(slider.getTextFromValue(c.value), juce::String(c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Texts, SliderValueText,
                         testing::Values(ValueTextCase { "labelled", 3.14159, "Gain", false, "Gain: 3.1" },
                                         ValueTextCase { "bare", 3.14159, "", false, "3.1" },
                                         ValueTextCase { "noSuffixNorDecimals", 2.26, "", false, "2.3" },
                                         ValueTextCase { "negative", -0.04, "", false, "-0.0" },
                                         ValueTextCase { "functionWins", 1.5, "Gain", true, "f1.5" }),
                         [](const testing::TestParamInfo<ValueTextCase>& info) { return std::string(info.param.name); });

TEST_F(SliderTest, PaintFunctionReplacesOrFollowsTheDefaultDrawing)
{
    Knob knob;
    knob.setRange(0.0, 1.0);
    knob.setValue(0.7, juce::dontSendNotification);
    knob.setBounds(0, 0, 60, 60);
    const auto paintedPixels = [&knob] {
        juce::Image image(juce::Image::ARGB, 60, 60, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        knob.paint(g);
        int count = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                count += image.getPixelAt(x, y).getAlpha() > 0 && !(x < 4 && y < 4) ? 1 : 0;
        return std::pair(count, image.getPixelAt(1, 1));
    };
    const auto marker = [](juce::Graphics& g) {
        g.setColour(juce::Colours::red);
        g.fillRect(0, 0, 4, 4);
    };

    const auto [defaultCount, defaultCorner] = paintedPixels();
    EXPECT_GT(defaultCount, 0);

    knob.SetPaintFunction(marker);
    const auto [replacedCount, replacedCorner] = paintedPixels();
    EXPECT_EQ(replacedCount, 0);
    EXPECT_EQ(replacedCorner, juce::Colours::red);

    knob.SetPaintFunction(marker, false);
    const auto [followedCount, followedCorner] = paintedPixels();
    EXPECT_EQ(followedCount, defaultCount);
    EXPECT_EQ(followedCorner, juce::Colours::red);
}

TEST_F(SliderTest, DragHidesThePointerAndPutsItBackWhereThePressWas)
{
    Knob knob;
    Show(knob);
    knob.setValue(0.5, juce::dontSendNotification);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto pressAt = window->localPointToGlobal(juce::Point<int>(70, 70));
    const auto elsewhere = pressAt + juce::Point<int>(30, -50);
    TimedPointer pointer(*window);

    // A press that never moves: the pointer stays wherever it went.
    juce::Desktop::setMousePosition(pressAt);
    pointer.Send({ 70, 70 }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 500);
    juce::Desktop::setMousePosition(elsewhere);
    pointer.Send({ 70, 70 }, {}, 20);
    gui_test::Pump();
    EXPECT_EQ(juce::Desktop::getMousePosition(), elsewhere);
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.5);

    // A press that drags upwards: hidden pointer while moving, back at the press on release.
    juce::Desktop::setMousePosition(pressAt);
    gui_test::Pump();
    pointer.Send({ 70, 70 }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 500);
    pointer.Send({ 70, 50 }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 20);
    EXPECT_TRUE(source.isUnboundedMouseMovementEnabled());
    pointer.Send({ 70, 30 }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 20);
    juce::Desktop::setMousePosition(elsewhere);
    pointer.Send({ 70, 30 }, {}, 20);
    gui_test::Pump();
    EXPECT_FALSE(source.isUnboundedMouseMovementEnabled());
    EXPECT_EQ(juce::Desktop::getMousePosition(), pressAt);
    EXPECT_GT(knob.getValue(), 0.5);
}
} // namespace pryx::test::shared_slider
