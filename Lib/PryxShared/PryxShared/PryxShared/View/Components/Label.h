#pragma once

// The shared text label: one integer, its label style, picks font, justification and colours.
// Message thread only.
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pz::View::Components
{
class Label : public PryxComponentT<juce::Label>
{
public:
    // What a look and feel implements to draw shared labels without a style id.
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void DrawLabel(juce::Graphics& g, Label& label) = 0;
    };

    explicit Label(const juce::String& text = {}, int style = 0);
    ~Label() override;

    void SetLabelStyle(int style);
    int GetLabelStyle() const noexcept { return labelStyle; }
    int GetStyleJustification() const noexcept { return styleJustification; }

    // The size that shows the text on one line.
    void GetIdealSize(int& width, int& height) const;
    int GetIdealWidth() const;
    void SizeToText();

    void SetTextColour(juce::Colour colour);
    void SetAlternateTextLayout() noexcept { alternateLayout = true; }
    bool HasAlternateTextLayout() const noexcept { return alternateLayout; }

    // Styles 12 and 15 show their text in capitals.
    bool IsUpperCaseStyle() const noexcept { return labelStyle == 12 || labelStyle == 15; }
    juce::String GetDisplayText() const;

    // Whether the fitted-text layout would have to drop part of the text.
    bool IsTextTruncated() const;

    // JUCE 7 lets only the modal component choose which events pass it, so the shared modal windows
    // ask AcceptsModalEvents: a label that accepts them stays clickable under an open dialog.
    void SetAcceptsEventsWhileModal(bool accepts) noexcept { acceptsEventsWhileModal = accepts; }
    bool GetAcceptsEventsWhileModal() const noexcept { return acceptsEventsWhileModal; }
    static bool AcceptsModalEvents(const juce::Component* target);

    void paint(juce::Graphics& g) override;
    bool OnMouseEnter(const juce::MouseEvent& e) override;
    bool OnMouseExit(const juce::MouseEvent& e) override;
    void resized() override;

protected:
    juce::TextEditor* createEditorComponent() override;
    void editorShown(juce::TextEditor* editor) override;

private:
    juce::LookAndFeel& FindLookAndFeel() const;

    int labelStyle = 0;
    int styleJustification = juce::Justification::centredLeft;
    bool alternateLayout = false;
    bool acceptsEventsWhileModal = false;
};
} // namespace pz::View::Components
