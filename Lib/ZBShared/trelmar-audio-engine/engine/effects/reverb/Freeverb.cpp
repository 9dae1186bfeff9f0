#include "effects/reverb/Freeverb.h"

#include "core/ErrorReport.h"
#include "dsp/DspHelpers.h"
#include "effects/framework/EffectConstants.h"
#include "effects/nodes/BiquadFilterNode.h"
#include "effects/nodes/DelayNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Delay nodes count whole frames by truncating rate x seconds: asking for a quarter frame more keeps
// float rounding from landing one frame short.
float wholeFramesSecs (int64_t frames, uint32_t sampleRate)
{
    return (float) (((double) frames + 0.25) / (double) sampleRate);
}

// Frames of a loop time, with a little slack so that tunings held as seconds come back exact.
int64_t loopFrames (double seconds, uint32_t sampleRate)
{
    return (int64_t) std::floor (seconds * (double) sampleRate + 1.0e-6);
}

void splitLoop (double seconds, uint32_t sampleRate, DelayNode& mainDelay, DelayNode& quantumDelay)
{
    quantumDelay.setDelayTime (wholeFramesSecs (kReverbLoopFrames, sampleRate));
    const int64_t main = std::max<int64_t> (0, loopFrames (seconds, sampleRate) - kReverbLoopFrames);
    mainDelay.setDelayTime (wholeFramesSecs (main, sampleRate));
}

// Drops the oldest `count` samples of the ring and appends `count` new ones.
void pushRing (std::vector<float>& ring, const float* newest, size_t count)
{
    if (count >= ring.size())
    {
        std::memcpy (ring.data(), newest + (count - ring.size()), ring.size() * sizeof (float));
        return;
    }
    std::memmove (ring.data(), ring.data() + count, (ring.size() - count) * sizeof (float));
    std::memcpy (ring.data() + (ring.size() - count), newest, count * sizeof (float));
}
} // namespace

AllPassFilter::AllPassFilter (uint32_t sr, int32_t numCh)
    : sampleRate (sr), numChannels (numCh), mainDelay (std::make_unique<DelayNode>()),
      quantumDelay (std::make_unique<DelayNode>()), ring ((size_t) kReverbLoopFrames * (size_t) numCh, 0.0f),
      scratch ((size_t) kReverbLoopFrames * (size_t) numCh, 0.0f)
{
    mainDelay->init (sr, numCh, 0.05f);
    quantumDelay->init (sr, numCh, 0.02f);
}

AllPassFilter::~AllPassFilter() = default;

void AllPassFilter::setDelay (double seconds)
{
    splitLoop (seconds, sampleRate, *mainDelay, *quantumDelay);
}

int32_t AllPassFilter::getLoopFrames() const
{
    return mainDelay->getDelaySamples() / std::max (numChannels, 1) + kReverbLoopFrames;
}

void AllPassFilter::process (const float* input, float* output, uint32_t numFrames)
{
    while (numFrames > 0)
    {
        const uint32_t chunk = std::min<uint32_t> (numFrames, kReverbLoopFrames);
        const size_t count = (size_t) chunk * (size_t) numChannels;
        for (size_t i = 0; i < count; ++i)
        {
            const float x = input[i];
            const float s = -g * x;
            const float w = ring[i] + s;
            scratch[i] = s;
            output[i] = g * w + x;
        }
        mainDelay->process (output, output, chunk);
        pushRing (ring, output, count);
        quantumDelay->process (output, output, chunk);
        for (size_t i = 0; i < count; ++i)
            output[i] += scratch[i];
        input += count;
        output += count;
        numFrames -= chunk;
    }
}

LowPassCombFilter::LowPassCombFilter (uint32_t sr, int32_t numCh)
    : sampleRate (sr), numChannels (numCh), damping (std::make_unique<BiquadFilterNode>()),
      mainDelay (std::make_unique<DelayNode>()), quantumDelay (std::make_unique<DelayNode>()),
      ring ((size_t) kReverbLoopFrames * (size_t) numCh, 0.0f), scratch ((size_t) kReverbLoopFrames * (size_t) numCh, 0.0f)
{
    damping->init (sr, numCh, 0);
    damping->setType ("lowpass");
    damping->setFrequency (350.0f);
    damping->setQ (-3.0103f);
    mainDelay->init (sr, numCh, 0.05f);
    quantumDelay->init (sr, numCh, 0.05f);
}

LowPassCombFilter::~LowPassCombFilter() = default;

void LowPassCombFilter::setDelay (double seconds)
{
    delaySecs = seconds;
    splitLoop (seconds, sampleRate, *mainDelay, *quantumDelay);
}

int32_t LowPassCombFilter::getLoopFrames() const
{
    return mainDelay->getDelaySamples() / std::max (numChannels, 1) + kReverbLoopFrames;
}

void LowPassCombFilter::setDampingFrequency (float hz)
{
    damping->setFrequency (hz);
}

void LowPassCombFilter::process (const float* input, float* output)
{
    const size_t count = (size_t) FRAMES_PER_BLOCK * (size_t) numChannels;
    for (size_t i = 0; i < count; ++i)
        output[i] = input[i] + feedback * ring[i];
    mainDelay->process (output, output, FRAMES_PER_BLOCK);
    damping->process (output, scratch.data(), FRAMES_PER_BLOCK);
    pushRing (ring, scratch.data(), count);
    quantumDelay->process (output, output, FRAMES_PER_BLOCK);
}

void Freeverb::init (uint32_t sampleRate, uint32_t numCh)
{
    {
        const uint32_t numChannels = numCh;
        ZB_ASSERT_AS (numChannels == 1 || numChannels == 2, "numChannels == 1 || numChannels == 2", "Freeverb::init",
                      "only support mono or stereo channel ");
    }
    numChannels = numCh;
    combs.resize (numCh);
    allPasses.resize (numCh);
    for (uint32_t b = 0; b < numCh; ++b)
    {
        for (int tuning : kCombTunings)
        {
            auto comb = std::make_shared<LowPassCombFilter> (sampleRate, 1);
            comb->setDelay ((tuning + (double) b * kStereoOffset) / kTuningRate);
            combs[b].push_back (std::move (comb));
        }
        for (int tuning : kAllPassTunings)
        {
            auto allPass = std::make_shared<AllPassFilter> (sampleRate, 1);
            allPass->setDelay (tuning / kTuningRate);
            allPass->g = 0.5f;
            allPasses[b].push_back (std::move (allPass));
        }
    }
    setRoomSize (0.8f);
    setDampening (3000.0f);
    sizeBuffers();
}

void Freeverb::sizeBuffers()
{
    inputBuffer.init (numChannels, FRAMES_PER_BLOCK);
    outputBuffer.init (numChannels, FRAMES_PER_BLOCK);
    dryScratch.assign ((size_t) FRAMES_PER_BLOCK * numChannels, 0.0f);
    combScratch.assign (FRAMES_PER_BLOCK, 0.0f);
}

void Freeverb::setRoomSize (float roomSize)
{
    ZB_ASSERT_AS (roomSize >= 0 && roomSize <= 1, "roomSize >= 0 && roomSize <= 1", "Freeverb::setRoomSize",
                  "out of range value for room size: %f ", (double) roomSize);
    for (auto& channel : combs)
        for (auto& comb : channel)
            comb->feedback = roomSize;
}

void Freeverb::setDampening (float dampening)
{
    ZB_ASSERT_AS (dampening >= 250 && dampening <= 16000, "dampening >= 250 && dampening <= 16000",
                  "Freeverb::setDampening", "out of range value for dampening: %f ", (double) dampening);
    for (auto& channel : combs)
        for (auto& comb : channel)
            comb->setDampingFrequency (dampening);
}

void Freeverb::setSpread (double spread)
{
    ZB_ASSERT_AS (spread >= 0 && spread <= Freeverb::FREEVERB_MAX_SPREAD,
                  "spread >= 0 && spread <= Freeverb::FREEVERB_MAX_SPREAD", "Freeverb::setSpread",
                  "out of range value for spread: %f ", spread);
    if (numChannels != 2 || combs.size() < 2)
        return;
    for (size_t k = 0; k < combs[1].size(); ++k)
        combs[1][k]->setDelay (kCombTunings[k] / kTuningRate + spread);
}

void Freeverb::setWetDry (float wet, float dry)
{
    wetGain = wet;
    dryGain = dry;
}

void Freeverb::process (const float* input, float* output)
{
    const int32_t nc = (int32_t) numChannels;
    const size_t count = (size_t) FRAMES_PER_BLOCK * numChannels;
    if (outputBuffer.getNumFrames() < (uint32_t) FRAMES_PER_BLOCK)
        sizeBuffers(); // only for a model processed without init

    DSP_vsmul (input, 1, &dryGain, dryScratch.data(), 1, count);
    deinterleave (input, inputBuffer.getChannels(), nc, FRAMES_PER_BLOCK);

    for (uint32_t ch = 0; ch < numChannels && ch < combs.size(); ++ch)
    {
        float* out = outputBuffer.getChannel (ch);
        const float* in = inputBuffer.getChannel (ch);
        std::fill (out, out + FRAMES_PER_BLOCK, 0.0f);
        for (auto& comb : combs[ch])
        {
            comb->process (in, combScratch.data());
            for (int i = 0; i < FRAMES_PER_BLOCK; ++i)
                out[i] += combScratch[(size_t) i];
        }
        for (auto& allPass : allPasses[ch])
            allPass->process (out, out, FRAMES_PER_BLOCK);
    }

    interleave (outputBuffer.getChannels(), output, nc, FRAMES_PER_BLOCK);
    for (size_t i = 0; i < count; ++i)
        output[i] = wetGain * output[i] + dryScratch[i];
}
