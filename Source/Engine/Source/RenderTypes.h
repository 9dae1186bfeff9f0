#pragma once

// Types every render operation of the processing graph passes around.
#include <juce_core/juce_core.h>

#include <cstdint>

namespace pryx
{
// The device format a processor renders for.
struct AudioSetup
{
    double sampleRate = 44100.0;
    int32_t blockSize = 441;
    juce::BigInteger inputChannels;
    juce::BigInteger outputChannels;

    bool operator==(const AudioSetup& other) const
    {
        return sampleRate == other.sampleRate && blockSize == other.blockSize
               && inputChannels == other.inputChannels && outputChannels == other.outputChannels;
    }
    bool operator!=(const AudioSetup& other) const { return !(*this == other); }
};

// Where one rendered segment starts: as a sample position and as the same instant in micro-ticks.
struct BufferTimes
{
    int64_t samplePosition = 0;
    int64_t uticks = 0;
};

// The flag word of one render stage.
using RenderFlags = uint32_t;
} // namespace pryx
