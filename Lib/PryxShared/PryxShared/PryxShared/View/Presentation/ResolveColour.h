#pragma once

// Colours given by look-and-feel colour id. Unknown ids read as transparent black: the framework's
// own lookup would answer opaque black and assert.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

namespace pz::View::Presentation
{
// The id that means no colour, engaged or not.
constexpr int32_t NoColourId = 100;

struct OptionalColourId
{
    int32_t id = 0;
    bool engaged = false;
};

// The component's own colour, else its parents', else its look and feel's; without a component the
// default look and feel's. An unset id or NoColourId gives transparent black.
juce::Colour ResolveColour(const juce::Component* component, std::optional<int32_t> colourId);
juce::Colour ResolveColourId(const juce::Component* component, OptionalColourId colourId);

// The look and feel's colour, or transparent black when it has none under that id.
juce::Colour FindSpecifiedColour(const juce::LookAndFeel& lookAndFeel, int32_t colourId);
} // namespace pz::View::Presentation
