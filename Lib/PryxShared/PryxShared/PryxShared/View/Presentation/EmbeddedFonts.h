#pragma once

// The built-in typeface's font files, compiled into the program at build time.
#include <cstddef>

namespace pz::View::Presentation::EmbeddedFonts
{
extern const unsigned char regular[];
extern const std::size_t regularSize;
extern const unsigned char bold[];
extern const std::size_t boldSize;
} // namespace pz::View::Presentation::EmbeddedFonts
