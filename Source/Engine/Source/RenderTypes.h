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

// The flag word of one render stage. Callees may set or clear bits for their caller.
using RenderFlags = uint32_t;

namespace RenderFlag
{
inline constexpr RenderFlags Prepare = 0x001;      // stage 1
inline constexpr RenderFlags Render = 0x002;       // stage 2
inline constexpr RenderFlags Finish = 0x004;       // stage 3
inline constexpr RenderFlags Solo = 0x008;         // some processor on the path is soloed
inline constexpr RenderFlags SoloAux = 0x010;      // cleared with Solo before each pull in stage 1
inline constexpr RenderFlags Offline = 0x020;      // export or bounce
inline constexpr RenderFlags PassMarker = 0x040;   // survives only pins that saw it in stage 1
inline constexpr RenderFlags SoloSeen = 0x080;     // the pulling input pin has seen solo
inline constexpr RenderFlags Compensated = 0x100;  // cleared by pins whose delay line gave nothing
} // namespace RenderFlag

} // namespace pryx
