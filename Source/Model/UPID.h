#pragma once

// The identifier of a processor or automation parameter: which parameter of which owner, plus the
// text shown for it.
#include <juce_core/juce_core.h>

#include <cstdint>

namespace pryx
{
struct UPID
{
    // The defaults make the empty identifier, which no processor parameter carries: the time
    // model looks its tempo parameter up by it, and a track selects it while no parameter is chosen.
    int32_t kind = 13;
    int32_t type = 19;
    int32_t index1 = -1;
    int32_t index2 = -1;
    juce::String key;
    juce::String displayText;

    UPID() = default;
    UPID(int32_t kindValue, int32_t typeValue, int32_t firstIndex, int32_t secondIndex,
         const juce::String& keyText = {}, const juce::String& display = {})
        : kind(kindValue), type(typeValue), index1(firstIndex), index2(secondIndex), key(keyText), displayText(display)
    {
    }

    // What a track selects while no real parameter is chosen: the empty identifier.
    static UPID Placeholder() { return UPID(); }

    // Display text included: an identifier that only shares the numbers is a real parameter.
    bool IsEmpty() const noexcept { return Equals(UPID(), false); }

    // Kind, type, both indices and key; the display text too unless ignoreDisplayText is set.
    bool Equals(const UPID& other, bool ignoreDisplayText) const noexcept
    {
        return kind == other.kind && type == other.type && index1 == other.index1 && index2 == other.index2
            && key == other.key && (ignoreDisplayText || displayText == other.displayText);
    }

    bool operator==(const UPID& other) const noexcept { return Equals(other, false); }
    bool operator!=(const UPID& other) const noexcept { return !Equals(other, false); }
};
} // namespace pryx
