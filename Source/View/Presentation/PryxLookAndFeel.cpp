#include "View/Presentation/PryxLookAndFeel.h"

#include "View/Widgets/PryxSlider.h"

#include <algorithm>
#include <cmath>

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

namespace
{
juce::Colour ScaledRgb(juce::Colour colour, float factor)
{
    const auto scale = [factor](juce::uint8 v) { return static_cast<juce::uint8>(static_cast<float>(v) * factor); };
    return juce::Colour(scale(colour.getRed()), scale(colour.getGreen()), scale(colour.getBlue()), colour.getAlpha());
}

// Towards white: each channel keeps 10/19 of its distance to 255.
juce::Colour Brightened(juce::Colour colour)
{
    const auto lift = [](juce::uint8 v) {
        return static_cast<juce::uint8>(255.0f - static_cast<float>(255 - v) * 0.5263158f);
    };
    return juce::Colour(lift(colour.getRed()), lift(colour.getGreen()), lift(colour.getBlue()), colour.getAlpha());
}

constexpr float NotHoveredFactor = 0.71428573f;
} // namespace

void PryxLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                       juce::Slider& slider)
{
    const auto* bound = dynamic_cast<const pryx::View::PryxSlider*>(&slider);
    if (bound == nullptr)
    {
        PryxSharedLookAndFeel::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
        return;
    }

    const float left = static_cast<float>(x);
    const float top = static_cast<float>(y + 3);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height - 6);
    const float corner = h / 2.0f;
    const bool hovered = slider.isMouseOverOrDragging();

    const auto background = slider.findColour(juce::Slider::backgroundColourId);
    g.setColour(hovered ? background : ScaledRgb(background, NotHoveredFactor));
    g.fillRoundedRectangle(left, top, w, h, corner);

    // The fill runs from the track's centre: the positions the shared slider passes for a
    // single value carry no range.
    const bool centred = bound->IsCentredArc();
    const float centre = left + w * 0.5f;
    float fillStart = left;
    float fillWidth = sliderPos - left;
    float fillCorner = corner;
    bool mark = false;
    if (centred)
    {
        fillStart = std::min(sliderPos, centre);
        fillWidth = std::abs(centre - sliderPos);
        if (sliderPos >= centre - corner && sliderPos <= centre + corner)
        {
            mark = true;
            fillStart = centre - 1.0f;
            fillWidth = 2.0f;
            fillCorner = 0.0f;
        }
    }

    const auto track = slider.findColour(juce::Slider::trackColourId);
    switch (style)
    {
        case juce::Slider::LinearBar:
            g.setColour(hovered ? Brightened(track) : track);
            if (fillCorner > 0.0f)
                g.fillRoundedRectangle(fillStart, top, std::max(fillWidth, fillCorner), h, fillCorner);
            else
                g.fillRect(fillStart, top, fillWidth, h);
            if (centred && !mark)
                g.fillRect(sliderPos >= centre ? centre : centre - corner, top, corner, h);
            break;
        case juce::Slider::LinearBarVertical:
            g.setColour(hovered ? Brightened(track) : track);
            g.fillRoundedRectangle(left, sliderPos, w, corner, corner);
            break;
        case juce::Slider::LinearVertical:
            break;
        default:
            LookAndFeel_V4::drawLinearSlider(g, x, y + 3, width, height - 6, sliderPos, minSliderPos, maxSliderPos,
                                             style, slider);
            break;
    }

    if (!bound->IsMarkerShown())
        return;
    const auto marker = bound->GetMarkerColour();
    g.setColour(hovered ? marker : ScaledRgb(marker, NotHoveredFactor));
    const float t = hovered ? 4.0f : 2.0f;
    switch (style)
    {
        case juce::Slider::LinearBar:
        {
            const int mx = static_cast<int>(juce::jlimit(t / 2.0f, std::max(t / 2.0f, w - t / 2.0f), sliderPos) - t / 2.0f);
            g.fillRect(mx, 0, static_cast<int>(t), static_cast<int>(h));
            break;
        }
        case juce::Slider::LinearBarVertical:
        {
            const int my = static_cast<int>(juce::jlimit(t / 2.0f, std::max(t / 2.0f, h - t / 2.0f), sliderPos) - t / 2.0f);
            g.fillRect(0, my, width, static_cast<int>(t));
            break;
        }
        case juce::Slider::LinearVertical:
            g.fillRoundedRectangle(left + 0.5f, sliderPos, w - 1.0f, top + h - sliderPos, fillCorner);
            break;
        default:
            LookAndFeel_V4::drawLinearSlider(g, x, y + 3, width, height - 6, sliderPos, minSliderPos, maxSliderPos,
                                             style, slider);
            break;
    }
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
