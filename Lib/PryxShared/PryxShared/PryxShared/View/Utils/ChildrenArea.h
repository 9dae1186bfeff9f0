#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pz::View
{
// The smallest rectangle, in the component's own coordinates, holding its origin and every child;
// a viewport measures the children of the component it views (nothing viewed: empty at the origin).
juce::Rectangle<int> GetChildrenArea(const juce::Component& component);
} // namespace pz::View
