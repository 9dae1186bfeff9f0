#pragma once

// The interface every program component carries beside its framework base.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace pz::View
{
class IPryxComponent
{
public:
    virtual ~IPryxComponent() = default;

    // Set-up that needs the parent hierarchy, the controllers or the look and feel; runs once the
    // component first sits in a native window. A non-empty text is an error and the set-up is tried
    // again at the next hierarchy change.
    virtual juce::String onInit() { return {}; }

    // Told after SetStyleId stored a different id (unset = nullopt).
    virtual void OnStyleIdChanged(std::optional<int32_t> styleId) {}
};
} // namespace pz::View
