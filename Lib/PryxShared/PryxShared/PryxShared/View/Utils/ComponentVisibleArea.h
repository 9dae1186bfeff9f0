#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pz::View
{
// The part of a component the user can see, in its own coordinates: its local bounds clipped by
// the visible areas of its ancestors, less the later visible opaque siblings that cover it, as the
// bounding box of what remains (empty when nothing is left).
juce::Rectangle<int> GetComponentVisibleArea(const juce::Component& component);
} // namespace pz::View
