#pragma once

// Styles of the look and feel: per-state records of optional drawing properties with a parent
// chain, and the built-in table every look and feel starts from.
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <map>
#include <optional>

namespace pz::View::Presentation
{
// Four sides in the order top, left, bottom, right.
using StyleBorder = juce::BorderSize<float>;

struct StyleProperties
{
    std::optional<int32_t> borderColour;
    std::optional<int32_t> backgroundColour;
    std::optional<int32_t> foregroundColour;
    std::optional<StyleBorder> borderWidths;
    std::optional<int32_t> textStyle;
    std::optional<int32_t> justification;
    std::optional<int32_t> indicatorKind;
    std::optional<StyleBorder> margins;
    std::optional<int32_t> accentColour;
    std::optional<int32_t> shape;
    std::optional<bool> iconVisible;
    std::optional<bool> multiLine;
    std::optional<int32_t> textMode;
    std::optional<int32_t> connectedEdges;
    std::optional<bool> shaded;
    std::optional<int32_t> extra;

    // Every property the other record sets replaces this one's.
    void OverlayWith(const StyleProperties& other);
    bool operator==(const StyleProperties& other) const;
    bool operator!=(const StyleProperties& other) const { return !(*this == other); }
};

struct StyleDefinition
{
    std::optional<int32_t> parent;
    // Keyed by a whole state word, a variant alone (1 to 63), or 1 as the fallback.
    std::map<int32_t, StyleProperties> states;
};

using StyleTable = std::map<int32_t, StyleDefinition>;

// Values of the shape property.
enum StyleShape : int32_t
{
    RoundedRectangle = 0,
    Pill = 1,
    Circle = 2,
};

// Built once; look and feels copy it into their own table before their customisation step.
const StyleTable& DefaultStyleSheet();
} // namespace pz::View::Presentation
