#pragma once

// The program's look and feel: the shared one with the program's text styles, speech bubbles,
// combo-box pop-ups, slider metrics, and the names and icons of the program's button kinds.
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <memory>
#include <string_view>
#include <vector>

namespace pryx::View::Presentation
{
// Values are stored with buttons and passed between views: never renumber.
enum ButtonKind : int
{
    ButtonKindTrackSolo = 0x10500,
    ButtonKindTrackMute,
    ButtonKindTrackArm,
    ButtonKindTrackMonitor,
    ButtonKindTrackExpand,
    ButtonKindTrackIcon,
    ButtonKindLast = 0x1052b,
};

class PryxLookAndFeel : public pz::View::Presentation::PryxSharedLookAndFeel
{
public:
    PryxLookAndFeel() = default;

    void DefineStyles(pz::View::Presentation::StyleTable& table) override;

    // A rounded body reaching 2 units above the given one, without a pointer.
    void drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;
    // Items at the menu's own height; the property "vmcPopupUpwards" opens the list upwards.
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;
    // Program parameter sliders: a rounded track inset by 3, dimmed unless hovered, the value fill
    // (from the track's centre when the slider asks for it) and the marker. Other sliders as the
    // shared look and feel draws them.
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    int getSliderThumbRadius(juce::Slider& slider) override;
    int getSliderPopupPlacement(juce::Slider& slider) override;

    // The built-in down chevron in the colour, centred and fitted into the area.
    void DrawChevronDown(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour);
    // The component name of a kind; empty for kinds without one.
    static juce::String GetButtonKindName(int kind);
    // Eight state images for a shared button: position 0 normal, position 4 toggled on, the rest
    // empty; all eight empty for kinds without a picture. New drawables on every call.
    static std::vector<std::shared_ptr<juce::Drawable>> GetButtonKindImages(int kind);
};

// Merges program styles into the table being built. An addition naming its own id as parent lays
// its set fields over that style's entries and is dropped when the style is missing; any other
// addition replaces the style as a whole.
void MergeStyles(pz::View::Presentation::StyleTable& table, const pz::View::Presentation::StyleTable& additions);

// A button-kind icon from the image cache, shown white: black turns white, pure green transparent.
std::shared_ptr<juce::Drawable> MakeButtonKindIcon(std::string_view svg);
} // namespace pryx::View::Presentation
