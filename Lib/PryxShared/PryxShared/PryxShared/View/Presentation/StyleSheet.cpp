#include "PryxShared/View/Presentation/StyleSheet.h"

namespace pz::View::Presentation
{
namespace
{
template <typename T>
void Take(std::optional<T>& into, const std::optional<T>& from)
{
    if (from)
        into = from;
}

// Colour ids of border, background and foreground; 0 leaves a property unset.
StyleProperties Colours(int32_t border, int32_t background, int32_t foreground)
{
    StyleProperties p;
    if (border != 0)
        p.borderColour = border;
    if (background != 0)
        p.backgroundColour = background;
    if (foreground != 0)
        p.foregroundColour = foreground;
    return p;
}

StyleProperties Justified(StyleProperties p, int32_t justification)
{
    p.justification = justification;
    return p;
}

StyleProperties Boxed(StyleProperties p)
{
    p.borderWidths = StyleBorder(1.0f);
    p.shape = Pill;
    return p;
}

constexpr int32_t centredLeft = juce::Justification::centredLeft;
constexpr int32_t centred = juce::Justification::centred;

StyleTable BuildDefaultStyleSheet()
{
    StyleTable t;
    const auto child = [&t](int32_t id, int32_t parent) { t[id].parent = parent; };

    t[1].states[1] = Colours(100, 100, 100);
    t[1000].states = { { 1, Justified(Colours(0, 4060, 4061), centredLeft) },
                       { 2, Justified(Colours(0, 4062, 4063), centredLeft) } };
    t[1001].states = { { 1, Colours(0, 4064, 4065) }, { 2, Colours(0, 4066, 4067) } };
    t[1002].states = { { 1, Justified(Colours(0, 4068, 4069), centredLeft) },
                       { 2, Justified(Colours(0, 4070, 4071), centredLeft) } };
    for (int32_t state : { 1, 2, 4 })
        t[1003].states[state] = Justified(Colours(0, 0, 4109), centredLeft);
    t[1004].states[1] = Justified(Colours(0, 0, 4109), centredLeft);
    t[1005].states = { { 1, Justified(Colours(4341, 4342, 4343), centredLeft) },
                       { 2, Colours(0, 4344, 4345) },
                       { 4, Colours(0, 4346, 4347) } };
    {
        auto knob = Colours(4072, 4073, 4075);
        knob.accentColour = 4074;
        knob.shaded = true;
        t[1006].states[1] = knob;
    }
    t[1020].states = { { 1, Boxed(Colours(5143, 5144, 5145)) }, { 2, Boxed(Colours(5146, 5147, 5148)) } };
    t[1021].states = { { 1, Boxed(Colours(5149, 5150, 5151)) }, { 2, Boxed(Colours(5152, 5153, 5154)) } };
    t[1044].states[1] = Colours(5155, 5156, 5157);
    {
        auto field = Justified(Colours(101, 4095, 4094), centredLeft);
        field.borderWidths = StyleBorder(3.0f);
        field.textStyle = 2;
        field.margins = StyleBorder(2.5f);
        t[1045].states[1] = field;
    }
    child(1046, 1000);
    child(1047, 1044);
    child(1048, 1046);
    {
        auto underlined = Justified(Colours(4061, 0, 0), centredLeft);
        underlined.borderWidths = StyleBorder(0.0f, 0.0f, 1.0f, 0.0f);
        underlined.textStyle = 5;
        t[1048].states[1] = underlined;
    }
    child(1049, 1046);
    {
        StyleProperties padded;
        padded.margins = StyleBorder(0.0f, 5.0f, 0.0f, 5.0f);
        padded.textMode = 2;
        t[1049].states[1] = padded;
    }
    child(1050, 1001);
    child(1051, 1002);
    child(1052, 1003);
    child(1053, 1004);
    child(1054, 1005);
    child(1055, 1006);
    child(1056, 1046);
    t[1056].states[1] = Justified({}, centred);
    child(1057, 1020);
    return t;
}
} // namespace

void StyleProperties::OverlayWith(const StyleProperties& o)
{
    Take(borderColour, o.borderColour);
    Take(backgroundColour, o.backgroundColour);
    Take(foregroundColour, o.foregroundColour);
    Take(borderWidths, o.borderWidths);
    Take(textStyle, o.textStyle);
    Take(justification, o.justification);
    Take(indicatorKind, o.indicatorKind);
    Take(margins, o.margins);
    Take(accentColour, o.accentColour);
    Take(shape, o.shape);
    Take(iconVisible, o.iconVisible);
    Take(multiLine, o.multiLine);
    Take(textMode, o.textMode);
    Take(connectedEdges, o.connectedEdges);
    Take(shaded, o.shaded);
    Take(extra, o.extra);
}

bool StyleProperties::operator==(const StyleProperties& o) const
{
    return borderColour == o.borderColour && backgroundColour == o.backgroundColour
           && foregroundColour == o.foregroundColour && borderWidths == o.borderWidths && textStyle == o.textStyle
           && justification == o.justification && indicatorKind == o.indicatorKind && margins == o.margins
           && accentColour == o.accentColour && shape == o.shape && iconVisible == o.iconVisible
           && multiLine == o.multiLine && textMode == o.textMode && connectedEdges == o.connectedEdges
           && shaded == o.shaded && extra == o.extra;
}

const StyleTable& DefaultStyleSheet()
{
    static const StyleTable table = BuildDefaultStyleSheet();
    return table;
}
} // namespace pz::View::Presentation
