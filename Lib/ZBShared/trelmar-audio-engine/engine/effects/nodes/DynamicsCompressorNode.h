#pragma once

#include "effects/nodes/ZBAudioBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace WebCore
{
class DynamicsCompressorKernel;
}

// The Web Audio dynamics compressor on interleaved audio. Frames are gathered into blocks of 32 for the
// kernel, so the output lags the input by exactly 32 frames (the first 32 output frames are silent).
class DynamicsCompressorNode
{
public:
    static constexpr uint32_t BUF_LEN = 32;

    DynamicsCompressorNode();
    ~DynamicsCompressorNode();

    // Creates a fresh kernel and empties the queues; allocates, so call outside the audio thread.
    void init (uint32_t sampleRate, int32_t numChannels);

    void setThreshold (float db) noexcept { threshold = db; }
    void setKnee (float db) noexcept { knee = db; }
    void setRatio (float r) noexcept { ratio = r; }
    void setAttack (float seconds) noexcept { attack = seconds; }
    void setRelease (float seconds) noexcept { release = seconds; }

    // Interleaved, any frame count; source and destination may be the same buffer.
    void processInterleaved (const float* source, float* destination, uint32_t numFrames);
    // Planar channels; the frame count should be a multiple of BUF_LEN.
    void process (const float* const* sources, float* const* destinations, uint32_t numFrames);

    WebCore::DynamicsCompressorKernel* getKernel() const noexcept { return kernel.get(); }

    // Read by the kernel at its next call; no smoothing.
    float threshold = -24.0f;
    float knee = 30.0f;
    float ratio = 12.0f;
    float attack = 0.25f;
    float release = 0.006f;

private:
    uint32_t sampleRate = 0;
    int32_t numChannels = 0;
    std::shared_ptr<WebCore::DynamicsCompressorKernel> kernel;
    uint32_t blockLength = BUF_LEN;
    std::vector<float> inputQueue;
    std::vector<float> outputQueue;
    int32_t queueFill = 0;
    ZBAudioBuffer work;
};
