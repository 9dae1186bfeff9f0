#pragma once

// One colour cell of the theme editor: the item's colour with its name, a reset button while the
// item is modified and a warning sign when the colour is likely to cause trouble. A click opens
// the colour selector beside the cell, a double click highlights the colour, a right click opens
// the item's menu. Message thread only.
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemComponent.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemSwatchButton.h"

#include <memory>

namespace pz::View::Components
{
class ColourSelector;
}

namespace pz::View::Presentation::Themes::ThemeEditor
{
class ThemeItemColor : public ThemeItemComponent,
                       public juce::ChangeListener,
                       public juce::MultiTimer,
                       public juce::TooltipClient
{
public:
    static constexpr int CellHeight = 80;
    static constexpr int ApplyTimerId = 100;
    static constexpr int SingleClickTimerId = 101;
    static constexpr int SingleClickMs = 400;
    static constexpr int ApplyDelayMs = 200;
    static constexpr int SelectorWidth = 330;
    static constexpr int SelectorHeight = 440;

    explicit ThemeItemColor(ThemeItem& item);
    ~ThemeItemColor() override;

    int GetMinimumHeight() const override { return CellHeight; }
    void OnItemChanged() override;
    void UpdateWarnings();

    const ThemeItemSwatchButton& GetResetButton() const noexcept { return *resetButton; }
    const ThemeItemSwatchButton& GetWarningButton() const noexcept { return *warningButton; }
    ThemeItemSwatchButton& GetResetButton() noexcept { return *resetButton; }
    ThemeItemSwatchButton& GetWarningButton() noexcept { return *warningButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerCallback(int timerId) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    juce::String getTooltip() override;

protected:
    bool OnMouseDown(const juce::MouseEvent& e) override;
    bool OnMouseUp(const juce::MouseEvent& e) override;
    bool OnMouseDoubleClick(const juce::MouseEvent& e) override;

private:
    void OpenSelector();

    ThemeItem& themeItem;
    std::unique_ptr<ThemeItemSwatchButton> warningButton;
    std::unique_ptr<ThemeItemSwatchButton> resetButton;
    // The open selector belongs to its call-out box; held weakly to stop listening when we go first.
    juce::Component::SafePointer<pz::View::Components::ColourSelector> selector;
};
} // namespace pz::View::Presentation::Themes::ThemeEditor
