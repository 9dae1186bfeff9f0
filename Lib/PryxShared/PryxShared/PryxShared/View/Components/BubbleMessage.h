#pragma once

// The speech bubble that points at a spot of a view with a short formatted text (validation
// messages, drop hints), with the program's own text layout. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace pz::View::Components
{
class BubbleMessage : public juce::BubbleMessageComponent
{
public:
    static constexpr int WrapWidth = 256;

    explicit BubbleMessage(int fadeOutLengthMs = 150);

    // Lays the text out (wrapped at WrapWidth unless singleLine) and points the bubble at position,
    // in the parent's coordinates (the screen's for a bubble on the desktop). The caller shows it.
    void ShowAt(juce::Point<int> position, const juce::AttributedString& text,
                juce::Justification justification = juce::Justification::centred);
    void ShowAt(juce::Point<int> position, const juce::String& text,
                juce::Justification justification = juce::Justification::centred);
    // The framework's timed form, with this bubble's layout.
    void showAt(const juce::Rectangle<int>& area, const juce::AttributedString& text, int millisecondsBeforeRemoving,
                bool removeWhenMouseClicked = true, bool deleteSelfAfterUse = false);

    bool IsAboveTarget() const noexcept { return aboveTarget; }
    const juce::TextLayout& GetLayout() const noexcept { return layout; }

    // Lays the text out without a width limit.
    bool singleLine = false;

protected:
    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;

private:
    void Layout(juce::AttributedString text, juce::Justification justification);

    juce::TextLayout layout;
    bool aboveTarget = true;
};
} // namespace pz::View::Components
