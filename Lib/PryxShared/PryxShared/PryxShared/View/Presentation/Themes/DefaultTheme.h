#pragma once

// The default theme: the default palette and the table that derives every element colour from a
// palette and the two appearance options.
#include "PryxShared/View/Presentation/Themes/ColorOps.h"

#include <map>

namespace pz::View::Presentation::Themes
{
using ElementTable = std::map<int32_t, ColorValue>;

// Built once per process; never changed.
const Palette& GetDefaultPalette();

// A fresh default table (unevaluated) for the palette and options; rows computed from the palette
// or from constants are literals already.
ElementTable BuildDefaultTable(const Palette& palette, bool showButtonBackgrounds, bool showFaderTrackFill);
} // namespace pz::View::Presentation::Themes
