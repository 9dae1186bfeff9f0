#pragma once

// The screen-density interface every painter scales its lengths with.
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>

namespace pz::View::Utils
{
// Four sides in the style sheet's order: top, left, bottom, right.
using Border = juce::BorderSize<float>;

class IDpi
{
public:
    virtual ~IDpi() = default;

    virtual int32_t GetDpi() const = 0;
    // An unset border scales to four zeros.
    virtual Border ScaleBorder(const std::optional<Border>& border) const = 0;
    virtual Border ScaleBorder(const Border& border) const = 0;
    virtual double ScaleLength(double length) const = 0;
    virtual int ScalePixels(int pixels) const = 0;

    // 96 dots per inch: every length stays as it is.
    static const IDpi& GetDefault();
};
} // namespace pz::View::Utils
