#pragma once

#include <cstdint>

// Limits every effect and chain of the engine is built for.
inline constexpr uint32_t MIN_SUPPORTED_SAMPLE_RATE = 8000;
inline constexpr uint32_t MAX_SUPPORTED_SAMPLE_RATE = 384000;
inline constexpr int MAX_NUM_CHANS = 2;
// Effects and chains process interleaved audio in blocks of this many frames.
inline constexpr int FRAMES_PER_BLOCK = 32;
