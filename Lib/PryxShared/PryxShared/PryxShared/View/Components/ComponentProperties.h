#pragma once

// A component's style id and its four optional size limits. JUCE 7 components have no place for
// them, so they live in the component's properties under fixed identifiers; an unset value is an
// absent property. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

namespace pz::View
{
namespace PropertyIds
{
inline const juce::Identifier styleId { "pryxStyleId" };
inline const juce::Identifier minWidth { "pryxMinWidth" };
inline const juce::Identifier minHeight { "pryxMinHeight" };
inline const juce::Identifier maxWidth { "pryxMaxWidth" };
inline const juce::Identifier maxHeight { "pryxMaxHeight" };
inline const juce::Identifier scrollBarDrawSuppressed { "pryxScrollBarDrawSuppressed" };
} // namespace PropertyIds

struct SizeLimits
{
    std::optional<int> minWidth, minHeight, maxWidth, maxHeight;

    bool IsComplete() const noexcept { return minWidth && minHeight && maxWidth && maxHeight; }
    bool operator==(const SizeLimits& other) const noexcept
    {
        return minWidth == other.minWidth && minHeight == other.minHeight && maxWidth == other.maxWidth
            && maxHeight == other.maxHeight;
    }
};

std::optional<int32_t> GetStyleId(const juce::Component& component);
// Calls IPryxComponent::OnStyleIdChanged when the component is one and the id changed.
void SetStyleId(juce::Component& component, std::optional<int32_t> styleId);

SizeLimits GetSizeLimits(const juce::Component& component);
void SetSizeLimits(juce::Component& component, const SizeLimits& limits);

// The size the limits allow for a wanted size; a maximum below the minimum yields the minimum.
juce::Rectangle<int> ClampToSizeLimits(const juce::Component& component, juce::Rectangle<int> bounds);
// A scroll bar whose drawing is suppressed paints nothing, though it still scrolls; false after
// construction.
bool IsScrollBarDrawSuppressed(const juce::ScrollBar& scrollBar);
void SetScrollBarDrawSuppressed(juce::ScrollBar& scrollBar, bool suppressed);

// setBounds is not virtual in JUCE: every layout of the framework places its children through this.
void SetBoundsWithinLimits(juce::Component& component, juce::Rectangle<int> bounds);
} // namespace pz::View
