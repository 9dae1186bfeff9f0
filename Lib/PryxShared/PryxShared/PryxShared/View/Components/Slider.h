#pragma once

// The shared slider: no framework text box, drawn by the installed shared look and feel over its
// whole bounds, a one-decimal value text, typed values in an editor over the slider, a hidden
// pointer while dragging and a default value on double-click. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace pz::View::Components
{
class Slider : public juce::Slider, public juce::TextEditor::Listener
{
public:
    using PaintFunction = std::function<void(juce::Graphics&)>;

    explicit Slider(juce::Slider::SliderStyle sliderStyle);
    ~Slider() override;

    // Also what a double-click, or a click with Alt held, returns to.
    virtual void SetDefaultValue(double value);
    virtual double GetDefaultValue() const;
    // The knob's value arc starts from the middle of the rotary range.
    virtual void SetCentredArc(bool centred);
    virtual bool IsCentredArc() const;
    // Texts of the increment/decrement style's buttons; the buttons are made again.
    virtual void SetIncDecTexts(const juce::String& increment, const juce::String& decrement);
    virtual juce::String GetIncrementText() const;
    virtual juce::String GetDecrementText() const;

    // A line at the value in its own colour, over the fill (program sliders draw it).
    void SetMarker(bool shown, juce::Colour colour)
    {
        markerShown = shown;
        markerColour = colour;
        repaint();
    }
    bool IsMarkerShown() const noexcept { return markerShown; }
    juce::Colour GetMarkerColour() const noexcept { return markerColour; }

    // Put before the value in the value text ("Gain: 3.1").
    void SetValueLabel(const std::string& label);
    juce::String GetValueLabel() const { return valueLabel; }
    // Drawn after the default painting, or instead of it when replacesDefault is set.
    void SetPaintFunction(PaintFunction function, bool replacesDefault = true);

    juce::TextEditor& GetEditor() noexcept { return editor; }
    bool IsEditorShown() const { return editor.isVisible(); }

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void startedDragging() override {}
    void stoppedDragging() override {}
    void valueChanged() override {}
    juce::String getTextFromValue(double value) override;

    // The typed text is not applied here: sliders that accept typed values do it in their own
    // Return handling.
    void textEditorReturnKeyPressed(juce::TextEditor& textEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& textEditor) override;
    void textEditorFocusLost(juce::TextEditor& textEditor) override;

protected:
    void CloseEditor();

private:
    juce::Slider::SliderStyle style;
    double defaultValue = 0.0;
    bool centredArc = false;
    bool markerShown = false;
    juce::Colour markerColour { 0x00000000 };
    juce::String incrementText { "+" };
    juce::String decrementText { "-" };
    PaintFunction paintFunction;
    bool paintReplacesDefault = true;
    juce::String valueLabel;
    juce::TextEditor editor;
    juce::Point<int> mouseDownScreenPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Slider)
};
} // namespace pz::View::Components
