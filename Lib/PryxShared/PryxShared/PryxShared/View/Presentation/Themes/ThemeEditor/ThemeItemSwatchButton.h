#pragma once

// The small rounded icon button of a colour cell (reset, warning). Without a click action it
// never lights up under the mouse. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace pz::View::Presentation::Themes::ThemeEditor
{
class ThemeItemSwatchButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    ThemeItemSwatchButton(juce::Colour outline, juce::Colour fill, juce::Colour iconColour,
                          std::shared_ptr<juce::Drawable> icon);

    void SetClickAction(std::function<void()> action) { clickAction = std::move(action); }
    bool HasClickAction() const noexcept { return static_cast<bool>(clickAction); }
    // The fill as painted now: brightened while the mouse is over a button with an action.
    juce::Colour GetPaintedFill() const;

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    std::function<void()> clickAction;
    juce::Colour outlineColour;
    juce::Colour fillColour;
    std::shared_ptr<juce::Drawable> icon;
    juce::Colour iconColour;
};
} // namespace pz::View::Presentation::Themes::ThemeEditor
