#include "effects/nodes/GainNode.h"

#include "dsp/DspHelpers.h"

#include <algorithm>

void GainNode::init (uint32_t sr, int32_t numCh)
{
    sampleRate = sr;
    numChannels = numCh;
    const float rampFrames = 0.02f * static_cast<float> (sr);
    gain.inverseLength = rampFrames > 0.0f ? 1.0f / rampFrames : 1.0f;
    gain.jumpTo (1.0f);
}

void GainNode::setGain (float factor)
{
    if (! hasProcessed)
        gain.jumpTo (factor);
    else
        gain.updateRampIncrement (factor);
}

void GainNode::process (const float* source, float* destination, uint32_t numFrames)
{
    hasProcessed = true;
    const auto channels = static_cast<uint32_t> (std::max (numChannels, 0));
    uint32_t frame = 0;
    for (; gain.isRamping() && frame < numFrames; ++frame)
    {
        gain.advance();
        for (uint32_t c = 0; c < channels; ++c)
            destination[frame * channels + c] = source[frame * channels + c] * gain.current;
    }
    const uint64_t remaining = static_cast<uint64_t> (numFrames - frame) * channels;
    if (remaining == 0)
        return;
    const uint64_t offset = static_cast<uint64_t> (frame) * channels;
    if (gain.current != 1.0f)
        DSP_vsmul (source + offset, 1, &gain.current, destination + offset, 1, remaining);
    else if (source != destination)
        std::copy (source + offset, source + offset + remaining, destination + offset);
}
