#pragma once

#include <cstdint>
#include <vector>

// Non-interleaved audio: one float vector per channel and a list of pointers to their first samples.
class ZBAudioBuffer
{
public:
    // Sizes the channels (new samples zero, existing ones kept). Unusual sizes are reported, then made.
    void init (uint32_t numCh, uint32_t numFrames);

    uint32_t getNumChannels() const noexcept { return numChannels; }
    uint32_t getNumFrames() const noexcept { return numFramesHeld; }
    float* getChannel (uint32_t ch) noexcept { return channels[ch].data(); }
    float* const* getChannels() noexcept { return pointers.data(); }
    const float* const* getChannels() const noexcept { return pointers.data(); }

private:
    uint32_t numChannels = 0;
    uint32_t numFramesHeld = 0;
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;
};
