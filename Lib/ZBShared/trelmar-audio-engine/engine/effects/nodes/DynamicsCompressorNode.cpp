#include "effects/nodes/DynamicsCompressorNode.h"

#include "core/ErrorReport.h"
#include "dsp/DspHelpers.h"
#include "dsp/DynamicsCompressorKernel.h"

#include <algorithm>

DynamicsCompressorNode::DynamicsCompressorNode() = default;
DynamicsCompressorNode::~DynamicsCompressorNode() = default;

void DynamicsCompressorNode::init (uint32_t sr, int32_t numCh)
{
    sampleRate = sr;
    numChannels = numCh;
    kernel = std::make_shared<WebCore::DynamicsCompressorKernel> (static_cast<float> (sr), numCh);
    work.init (static_cast<uint32_t> (std::max (numCh, 0)), blockLength);
    inputQueue.assign (static_cast<size_t> (blockLength) * static_cast<size_t> (std::max (numCh, 0)), 0.0f);
    outputQueue.assign (inputQueue.size(), 0.0f);
    queueFill = 0;
}

void DynamicsCompressorNode::process (const float* const* sources, float* const* destinations, uint32_t numFrames)
{
    ZB_ASSERT_AS (numFrames % BUF_LEN == 0, "numFrames % BUF_LEN == 0", "DynamicsCompressorNode::process",
                  "numFrames must be a multiple of %u ", BUF_LEN);
    if (kernel == nullptr)
        return;
    kernel->process (sources, destinations, numChannels, static_cast<int32_t> (numFrames), threshold, knee, ratio, attack,
                     release, 0.0f, 0.0f, 1.0f, 0.09f, 0.16f, 0.42f, 0.98f);
}

void DynamicsCompressorNode::processInterleaved (const float* source, float* destination, uint32_t numFrames)
{
    const auto channels = static_cast<size_t> (std::max (numChannels, 0));
    if (channels == 0 || kernel == nullptr)
        return;
    while (numFrames > 0)
    {
        const uint32_t count = std::min (blockLength - static_cast<uint32_t> (queueFill), numFrames);
        const size_t offset = static_cast<size_t> (queueFill) * channels;
        const size_t samples = static_cast<size_t> (count) * channels;
        // The input is saved before the queued output overwrites it, so the two may share memory.
        std::copy (source, source + samples, inputQueue.begin() + static_cast<std::ptrdiff_t> (offset));
        std::copy (outputQueue.begin() + static_cast<std::ptrdiff_t> (offset),
                   outputQueue.begin() + static_cast<std::ptrdiff_t> (offset + samples), destination);
        queueFill += static_cast<int32_t> (count);
        if (queueFill == static_cast<int32_t> (blockLength))
        {
            deinterleave (inputQueue.data(), work.getChannels(), numChannels, static_cast<int32_t> (blockLength));
            process (work.getChannels(), work.getChannels(), blockLength);
            interleave (work.getChannels(), outputQueue.data(), numChannels, static_cast<int32_t> (blockLength));
            queueFill = 0;
        }
        source += samples;
        destination += samples;
        numFrames -= count;
    }
}
