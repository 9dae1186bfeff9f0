#pragma once

#include "effects/nodes/SmoothParameter.h"

#include <cstdint>

// Multiplies interleaved audio by a gain that glides linearly over 20 ms once the node has processed.
class GainNode
{
public:
    void init (uint32_t sampleRate, int32_t numChannels);
    // Linear factor. Before the first process() it applies at once, afterwards it glides.
    void setGain (float factor);
    float getGain() const noexcept { return gain.current; }
    float getTargetGain() const noexcept { return gain.target; }
    // Source and destination may be the same buffer.
    void process (const float* source, float* destination, uint32_t numFrames);

private:
    uint32_t sampleRate = 0;
    int32_t numChannels = 2;
    bool hasProcessed = false;
    SmoothParameter gain;
};
