#pragma once

// A grid of colour swatches for popup menus and call-out boxes: clicking one hands its colour to
// the caller. The palette and the selected colour are fixed at construction. Message thread only.
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pz::View::Components
{
// A shared button that paints itself: a filled cell with a white outline when selected, pressed or hovered.
class ColorSwatchButton : public Button
{
public:
    static constexpr int32_t kStyleId = 503;

    ColorSwatchButton();

    void SetColour(uint32_t argb) noexcept { colour = argb; }
    uint32_t GetColour() const noexcept { return colour; }
    void SetSelected(bool isSelected) noexcept { selected = isSelected; }
    bool IsSelected() const noexcept { return selected; }

    void paintButton(juce::Graphics& g, bool highlighted, bool pressed) override;

private:
    bool selected = false;
    uint32_t colour = 0;
};

class ColorPickerComponent : public PryxComponentT<juce::PopupMenu::CustomComponent>, public juce::Button::Listener
{
public:
    using ColourFunction = std::function<void(juce::Colour)>;

    ColorPickerComponent(std::vector<uint32_t> colours, ColourFunction onColourChosen,
                         std::optional<uint32_t> selectedColour = std::nullopt);
    ~ColorPickerComponent() override;

    void getIdealSize(int& idealWidth, int& idealHeight) override;
    juce::String onInit() override;
    void buttonClicked(juce::Button* button) override;

    int GetColumns() const noexcept { return columns; }
    int GetCellSize() const noexcept { return cellSize; }
    int GetRows() const noexcept;
    const std::vector<std::shared_ptr<ColorSwatchButton>>& GetButtons() const noexcept { return buttons; }

private:
    int columns = 10;
    int cellSize = 20;
    std::vector<uint32_t> colours;
    std::map<juce::Button*, const uint32_t*> buttonColours;
    std::vector<std::shared_ptr<ColorSwatchButton>> buttons;
    ColourFunction onColourChosen;
    std::optional<uint32_t> selectedColour;
};
} // namespace pz::View::Components
