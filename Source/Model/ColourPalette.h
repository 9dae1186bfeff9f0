#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace pryx
{
// Clears the list and fills it with the 120 built-in ARGB colours of the track colour picker.
void FillDefaultColourPalette(std::vector<uint32_t>& colours);
} // namespace pryx
