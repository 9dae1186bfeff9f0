#include "View/Presentation/PryxLookAndFeel.h"

namespace pryx::View::Presentation
{
namespace
{
using pz::View::Presentation::StyleDefinition;
using pz::View::Presentation::StyleProperties;
using pz::View::Presentation::StyleTable;

// The toggle switch asks style 1021 for its options (entry 1 unselected, 2 selected): both in the
// small plain font.
const StyleTable& ProgramStyles()
{
    static const StyleTable styles = []
    {
        StyleProperties smallFont;
        smallFont.textStyle = 2;
        StyleTable table;
        table[1021] = StyleDefinition { 1021, { { 1, smallFont }, { 2, smallFont } } };
        return table;
    }();
    return styles;
}
} // namespace

void MergeStyles(StyleTable& table, const StyleTable& additions)
{
    for (const auto& [id, addition] : additions)
    {
        if (addition.parent != id)
        {
            table[id] = addition;
            continue;
        }
        const auto found = table.find(id);
        if (found == table.end())
            continue;
        auto& states = found->second.states;
        for (const auto& [key, record] : addition.states)
        {
            if (const auto existing = states.find(key); existing != states.end())
                existing->second.OverlayWith(record);
            else
                states.emplace(key, record);
        }
    }
}

void PryxLookAndFeel::DefineStyles(StyleTable& table)
{
    MergeStyles(table, ProgramStyles());
}

void PryxLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>&,
                                 const juce::Rectangle<float>& body)
{
    juce::Path path;
    path.addRoundedRectangle(body.getX(), body.getY() - 2.0f, body.getWidth(), body.getHeight() + 2.0f, 3.0f, 3.0f,
                             true, true, true, true);
    g.setColour(bubble.findColour(juce::BubbleComponent::backgroundColourId));
    g.fillPath(path);
    g.setColour(bubble.findColour(juce::BubbleComponent::outlineColourId));
    g.strokePath(path, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::PopupMenu::Options PryxLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu(box, label).withStandardItemHeight(0);
    if (const auto* upwards = box.getProperties().getVarPointer("vmcPopupUpwards"); upwards != nullptr && bool(*upwards))
        options = options.withPreferredPopupDirection(juce::PopupMenu::Options::PopupDirection::upwards);
    return options;
}

int PryxLookAndFeel::getSliderThumbRadius(juce::Slider& slider)
{
    switch (slider.getSliderStyle())
    {
        case juce::Slider::LinearVertical: return 2;
        case juce::Slider::LinearHorizontal:
        case juce::Slider::LinearBar:
        case juce::Slider::TwoValueHorizontal:
        case juce::Slider::ThreeValueHorizontal: return juce::jmin(12, slider.getHeight() / 2);
        default: return juce::jmin(12, slider.getWidth() / 2);
    }
}

int PryxLookAndFeel::getSliderPopupPlacement(juce::Slider&)
{
    return juce::BubbleComponent::below;
}
} // namespace pryx::View::Presentation
