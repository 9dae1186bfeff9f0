#pragma once

// The description of a sample stream the level meters are given: the field layout of the
// classic wave-format record, so the meter code reads the same values a wave header holds.
#include <cstdint>

namespace pryx
{
struct WaveFormat
{
    static constexpr uint16_t FormatNone = 0;
    static constexpr uint16_t FormatPcm = 1;
    static constexpr uint16_t FormatIeeeFloat = 3;

    uint16_t formatTag = FormatNone; // 0 means no format is set
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;

    bool operator==(const WaveFormat&) const = default;

    // Interleaved IEEE float of the given width (32 or 64 bits).
    static constexpr WaveFormat MakeFloat(uint16_t channelCount, uint32_t sampleRate, uint16_t bits = 32) noexcept
    {
        WaveFormat format;
        format.formatTag = FormatIeeeFloat;
        format.channels = channelCount;
        format.samplesPerSecond = sampleRate;
        format.bitsPerSample = bits;
        format.blockAlign = static_cast<uint16_t>(channelCount * (bits / 8));
        format.averageBytesPerSecond = sampleRate * format.blockAlign;
        return format;
    }

    // Interleaved 16-bit integer PCM.
    static constexpr WaveFormat MakePcm16(uint16_t channelCount, uint32_t sampleRate) noexcept
    {
        WaveFormat format;
        format.formatTag = FormatPcm;
        format.channels = channelCount;
        format.samplesPerSecond = sampleRate;
        format.bitsPerSample = 16;
        format.blockAlign = static_cast<uint16_t>(channelCount * 2);
        format.averageBytesPerSecond = sampleRate * format.blockAlign;
        return format;
    }
};
} // namespace pryx
