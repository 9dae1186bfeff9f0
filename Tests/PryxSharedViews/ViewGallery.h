#pragma once

// A test-only top-level window holding one of each shared control, laid out as a user would meet
// them: buttons of every built-in icon kind, text, radio and check buttons, labels of styles 1 to
// 16, a styled slider bar, a knob, a captioned combo box with item pictures and a range bar in the
// accent colour. Message thread only;
// the shared look and feel must be installed before it is made.
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/ComboBox.h"
#include "PryxShared/View/Components/Knob.h"
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Components/Slider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace pryx::test::gallery
{
// A selected range as program views draw it: a bar in program colour 0x30000703, which the theme
// takes from the accent.
class RangeBar : public juce::Component
{
public:
    static constexpr int ColourId = 0x30000703;
    void paint(juce::Graphics& g) override;
};

class ViewGallery : public juce::Component
{
public:
    static constexpr int Width = 640;
    static constexpr int Height = 360;

    ViewGallery();
    ~ViewGallery() override;

    // Puts the gallery on the desktop as its own window and waits until it has a peer.
    void Show();
    // The whole window drawn into a software image.
    juce::Image Snapshot();
    // The part of a snapshot under one of the gallery's controls.
    static juce::Image Region(const juce::Image& snapshot, const juce::Component& part);

    void paint(juce::Graphics& g) override;

    pz::View::Components::Button& IconButton(int kind) { return *iconButtons[static_cast<size_t>(kind - 1)]; }

    // The colours of the combo box items' pictures, by item id.
    static juce::Colour ItemColour(int itemId);

    std::vector<std::unique_ptr<pz::View::Components::Button>> iconButtons;
    pz::View::Components::TextButton textButton { "Text button" };
    pz::View::Components::RadioButton firstRadio { "First choice" };
    pz::View::Components::RadioButton secondRadio { "Second choice" };
    juce::ToggleButton checkButton { "Check box" };
    std::vector<std::unique_ptr<pz::View::Components::Label>> labels;
    pz::View::Components::Slider slider { juce::Slider::LinearBar };
    pz::View::Components::Knob knob;
    pz::View::Components::ComboBox combo;
    RangeBar rangeBar;
};
} // namespace pryx::test::gallery
