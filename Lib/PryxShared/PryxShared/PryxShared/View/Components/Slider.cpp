#include "PryxShared/View/Components/Slider.h"

#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <cstdio>

namespace pz::View::Components
{
Slider::Slider(juce::Slider::SliderStyle sliderStyle) : style(sliderStyle)
{
    setDoubleClickReturnValue(true, defaultValue, juce::ModifierKeys::altModifier);
    setWantsKeyboardFocus(true);

    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle(style);
    setVelocityBasedMode(false);
    setVelocityModeParameters(1.0, 1, 0.0, false);

    editor.setJustification(juce::Justification::centred);
    editor.setInputRestrictions(12, "+-.0123456789");
    editor.addListener(this);
    addChildComponent(editor);
}

Slider::~Slider()
{
    editor.removeListener(this);
}

void Slider::SetDefaultValue(double value)
{
    defaultValue = value;
    setDoubleClickReturnValue(true, defaultValue, juce::ModifierKeys::altModifier);
}

double Slider::GetDefaultValue() const
{
    return defaultValue;
}

void Slider::SetCentredArc(bool centred)
{
    centredArc = centred;
}

bool Slider::IsCentredArc() const
{
    return centredArc;
}

void Slider::SetIncDecTexts(const juce::String& increment, const juce::String& decrement)
{
    incrementText = increment;
    decrementText = decrement;
    lookAndFeelChanged();
}

juce::String Slider::GetIncrementText() const
{
    return incrementText;
}

juce::String Slider::GetDecrementText() const
{
    return decrementText;
}

void Slider::SetValueLabel(const std::string& label)
{
    valueLabel = juce::String(label);
}

void Slider::SetPaintFunction(PaintFunction function, bool replacesDefault)
{
    paintFunction = std::move(function);
    paintReplacesDefault = replacesDefault;
}

void Slider::mouseEnter(const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter(e);
}

void Slider::mouseExit(const juce::MouseEvent& e)
{
    // The framework's exit handling drops a value pop-up that is showing.
    juce::Slider::mouseExit(e);
}

void Slider::mouseDown(const juce::MouseEvent& e)
{
    mouseDownScreenPosition = juce::Desktop::getMousePosition();
    juce::Slider::mouseDown(e);
}

void Slider::mouseDrag(const juce::MouseEvent& e)
{
    if (!e.mouseWasDraggedSinceMouseDown())
        return;
    e.source.enableUnboundedMouseMovement(true);
    setVelocityBasedMode(e.mods.isShiftDown());
    if (isEnabled())
        juce::Slider::mouseDrag(e);
}

void Slider::mouseUp(const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
    {
        e.source.enableUnboundedMouseMovement(false);
        juce::Desktop::setMousePosition(mouseDownScreenPosition);
    }
    juce::Slider::mouseUp(e);
}

void Slider::paint(juce::Graphics& g)
{
    if (!paintFunction || !paintReplacesDefault)
    {
        auto& lookAndFeel = Presentation::GetLookAndFeel();
        const auto sliderStyle = getSliderStyle();
        const int w = getWidth();
        const int h = getHeight();
        if (isRotary())
        {
            const auto rotary = getRotaryParameters();
            lookAndFeel.drawRotarySlider(g, 0, 0, w, h, static_cast<float>(valueToProportionOfLength(getValue())),
                                         rotary.startAngleRadians, rotary.endAngleRadians, *this);
        }
        else if (sliderStyle != juce::Slider::IncDecButtons)
        {
            const bool twoOrThree = isTwoValue() || isThreeValue();
            const auto position = [this](double value) { return getPositionOfValue(value); };
            lookAndFeel.drawLinearSlider(g, 0, 0, w, h, position(getValue()),
                                         twoOrThree ? position(getMinValue()) : 0.0f,
                                         twoOrThree ? position(getMaxValue()) : 0.0f, sliderStyle, *this);
        }
    }
    if (paintFunction)
        paintFunction(g);
}

bool Slider::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey || code == juce::KeyPress::upKey
        || code == juce::KeyPress::downKey)
        return true;
    const auto c = key.getTextCharacter();
    if (juce::CharacterFunctions::isDigit(c) || c == '-' || c == '+')
    {
        editor.setText(juce::String::charToString(c), true);
        editor.setVisible(true);
        editor.grabKeyboardFocus();
        return true;
    }
    return false;
}

void Slider::resized()
{
    editor.setBounds(getLocalBounds());
    juce::Slider::resized();
}

juce::String Slider::getTextFromValue(double value)
{
    if (textFromValueFunction)
        return textFromValueFunction(value);
    char digits[64];
    std::snprintf(digits, sizeof(digits), "%.1f", value);
    const juce::String number(digits);
    return valueLabel.isEmpty() ? number : valueLabel + ": " + number;
}

void Slider::textEditorReturnKeyPressed(juce::TextEditor&)
{
    CloseEditor();
}

void Slider::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    CloseEditor();
}

void Slider::textEditorFocusLost(juce::TextEditor&)
{
    CloseEditor();
}

void Slider::CloseEditor()
{
    if (!editor.isVisible())
        return;
    editor.setVisible(false);
    editor.setCaretPosition(0);
    editor.scrollEditorToPositionCaret(0, 0);
    editor.resized();
    repaint();
}
} // namespace pz::View::Components
