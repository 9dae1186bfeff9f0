#pragma once

// Decodes PNG bytes from untrusted sources. The framework's own PNG reader does not survive damaged
// files when built against the system libpng, so pictures stored in documents come through here.
#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace pryx
{
// Pictures larger than this on either side are refused rather than allocated.
inline constexpr int MaxDecodedPngSide = 4096;

// A valid ARGB image, or an invalid one when the bytes are not a complete, undamaged PNG.
juce::Image DecodePngImage(const void* data, size_t size);
} // namespace pryx
