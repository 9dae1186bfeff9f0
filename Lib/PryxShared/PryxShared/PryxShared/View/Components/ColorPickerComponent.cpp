#include "PryxShared/View/Components/ColorPickerComponent.h"

#include "PryxShared/View/Components/ComponentProperties.h"

#include <algorithm>

namespace pz::View::Components
{
ColorSwatchButton::ColorSwatchButton()
{
    SetStyleId(*this, kStyleId);
}

void ColorSwatchButton::paintButton(juce::Graphics& g, bool highlighted, bool pressed)
{
    const auto fw = static_cast<float>(std::max(getWidth() - 1, 0));
    const auto fh = static_cast<float>(std::max(getHeight() - 1, 0));

    g.setColour(juce::Colour(colour).withAlpha(highlighted ? 0.9f : 1.0f));
    g.fillRoundedRectangle(0.5f, 0.5f, fw, fh, 0.0f);

    std::optional<juce::uint8> outlineAlpha;
    if (selected || pressed)
        outlineAlpha = static_cast<juce::uint8>(highlighted ? 128 : 255);
    else if (highlighted)
        outlineAlpha = static_cast<juce::uint8>(128);
    if (!outlineAlpha)
        return;
    g.setColour(juce::Colours::white.withAlpha(*outlineAlpha));
    g.drawRoundedRectangle(1.0f, 1.0f, std::max(fw - 1.0f, 0.0f), std::max(fh - 1.0f, 0.0f), 0.0f, 1.0f);
}

ColorPickerComponent::ColorPickerComponent(std::vector<uint32_t> palette, ColourFunction onChosen,
                                           std::optional<uint32_t> selected)
    : colours(std::move(palette)), onColourChosen(std::move(onChosen)), selectedColour(selected)
{
    setSize(columns * cellSize, GetRows() * cellSize);
}

ColorPickerComponent::~ColorPickerComponent()
{
    for (auto& button : buttons)
        button->removeListener(this);
}

int ColorPickerComponent::GetRows() const noexcept
{
    return (static_cast<int>(colours.size()) + columns - 1) / columns;
}

void ColorPickerComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    idealWidth = columns * cellSize;
    idealHeight = GetRows() * cellSize;
}

juce::String ColorPickerComponent::onInit()
{
    if (colours.empty())
        return "No colors to show";
    if (!onColourChosen)
        return "No callback provided";

    // Filled column by column, so a short last row leaves whole columns empty at the right.
    const auto rows = GetRows();
    int x = 0, y = 0, inColumn = 0;
    for (const auto& colour : colours)
    {
        auto button = std::make_shared<ColorSwatchButton>();
        button->SetColour(colour);
        button->SetSelected(selectedColour.has_value() && *selectedColour == colour);
        if (inColumn == rows)
        {
            x += cellSize;
            y = 0;
            inColumn = 0;
        }
        button->setBounds(x, y, cellSize, cellSize);
        addAndMakeVisible(*button);
        button->addListener(this);
        y += cellSize;
        buttonColours[button.get()] = &colour;
        buttons.push_back(std::move(button));
        ++inColumn;
    }
    return {};
}

void ColorPickerComponent::buttonClicked(juce::Button* button)
{
    auto* callOutBox = findParentComponentOfClass<juce::CallOutBox>();
    const auto entry = buttonColours.find(button);
    if (entry == buttonColours.end() || entry->second == nullptr)
        return;
    if (onColourChosen)
        onColourChosen(juce::Colour(*entry->second));
    // Inside a popup menu the menu follows its own rules.
    if (callOutBox != nullptr)
        callOutBox->exitModalState(1);
}
} // namespace pz::View::Components
