#pragma once

#include <cstdint>
#include <vector>

// Mono fractional delay line read with linear interpolation. The owner writes the current sample,
// reads its taps, then advances.
class SimpleDelayLine
{
public:
    // Sizes the line for delays of up to maxDelaySamples and clears it.
    void setMaxDelay (uint32_t maxDelaySamples);
    void write (float value) noexcept { samples[writePos] = value; }
    void advance() noexcept
    {
        if (++writePos >= samples.size())
            writePos = 0;
    }
    // The value written `delay` steps ago; a delay outside 0..maximum is reported and clamped.
    float read (float delay) const;

    float getMaxDelay() const noexcept { return maxDelay; }

private:
    std::vector<float> samples { 0.0f };
    uint32_t writePos = 0;
    float maxDelay = 0.0f;
};
