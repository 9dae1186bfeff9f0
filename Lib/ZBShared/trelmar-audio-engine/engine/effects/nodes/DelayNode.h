#pragma once

#include "effects/nodes/QuadratureOscillator.h"

#include <cstdint>
#include <vector>

// Interleaved delay line with a fixed delay in whole frames. The ring holds twice the maximum delay.
class DelayNode
{
public:
    // Sizes the ring (all zero); allocates, so call outside the audio thread.
    void init (uint32_t sampleRate, int32_t numChannels, float maxDelaySecs);
    // A time outside 0 .. maximum is reported and then held to that range.
    void setDelayTime (float delayTimeSecs);
    // Delay in interleaved samples (a whole number of frames).
    int32_t getDelaySamples() const noexcept { return delay; }
    // Source and destination may be the same buffer.
    void process (const float* source, float* destination, uint32_t numFrames);

private:
    uint32_t sampleRate = 0;
    int32_t numChannels = 0;
    float maxDelaySecs = 0.0f;
    int32_t writePosition = 0;
    int32_t delay = 0;
    std::vector<float> ring;
};

// Mono fractional delay line whose delay is swung by a sine: the modulated delay is
// delay x (1 + depth x 1.1 x cos(theta)). Read first, then write the new sample, which advances it.
class ResizableModDelayLine
{
public:
    void init (float maxDelaySamples, float sampleRate, float modRateHz, float depth);
    float read (float delaySamples) const noexcept;
    void write (float sample) noexcept;
    // Kept only: the phase increment stays the one init() computed.
    void setRate (float hz) noexcept { modRate = hz; }
    float getRate() const noexcept { return modRate; }
    size_t getLength() const noexcept { return ring.size(); }

private:
    std::vector<float> ring;
    uint32_t writePosition = 0;
    float sampleRate = 0.0f;
    QuadratureOscillator oscillator;
    float modRate = 0.0f;
    float modDepth = 0.0f;
};
