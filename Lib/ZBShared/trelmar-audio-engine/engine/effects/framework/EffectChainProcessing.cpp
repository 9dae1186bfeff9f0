#include "effects/framework/EffectChain.h"

#include "core/ErrorReport.h"
#include "core/MusicUtils.h"
#include "dsp/ClickSmoother.h"
#include "dsp/DspHelpers.h"
#include "effects/framework/EffectConstants.h"
#include "effects/framework/WebEffect.h"
#include "effects/metadata/EffectDataJson.h"
#include "transport/Transport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

double curveValueAt (double position, const std::vector<zb::CurvePoint>& curve, float defaultValue)
{
    if (curve.empty())
        return (double) defaultValue;
    const auto next = std::upper_bound (curve.begin(), curve.end(), position,
                                        [] (double p, const zb::CurvePoint& pt) { return p < pt.position; });
    if (next == curve.end())
        return curve.back().value;
    if (next == curve.begin())
        return next->value;
    const auto& p0 = *(next - 1);
    const auto& p1 = *next;
    return p0.value + (p1.value - p0.value) / (p1.position - p0.position) * (position - p0.position);
}

float EffectChain::getMixAt (double position)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return mixMuted ? 0.0f : (float) curveValueAt (position, mixCurve, mix);
}

std::string EffectChain::describe()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    if (effects.empty())
        return "[empty]";
    std::string text;
    for (size_t i = 0; i < effects.size(); ++i)
    {
        if (i > 0)
            text += "->";
        text += effects[i]->getSlug();
    }
    text += ", ";
    text += effectDataToJsonString (getState());
    return text;
}

void EffectChain::process (int numFrames)
{
    auto& samples = audioInput->getSamples (numFrames);
    auto& out = audioOutput->getBuffer();
    if (noEffects.load())
    {
        // The input's length and the output's may differ; stay within both.
        out.resize (samples.size());
        std::copy (samples.begin(), samples.end(), out.begin());
        return;
    }
    out.resize ((size_t) std::max (numFrames, 0) * (size_t) numChannels);
    process (samples.data(), out.data(), (int) std::min (samples.size(), out.size()) / std::max (numChannels, 1));
}

void EffectChain::process (const float* input, float* output, int numFrames)
{
    if (! ZB_ASSERT_AS (input != nullptr, "input != nullptr", "EffectChain::process", " "))
        return;
    if (! ZB_ASSERT_AS (output != nullptr, "output != nullptr", "EffectChain::process", " "))
        return;
    if (input != output)
        std::memmove (output, input, (size_t) std::max (numFrames, 0) * (size_t) numChannels * sizeof (float));
    process (output, numFrames);
}

void EffectChain::process (float* inOut, int numFrames)
{
    // A structural change or state load on another thread holds the lock: this block passes through
    // unprocessed rather than making the audio thread wait, and the following one is smoothed.
    std::unique_lock<std::recursive_mutex> lock (mutex, std::try_to_lock);
    if (! lock.owns_lock())
    {
        smoothNextBlock.store (true, std::memory_order_relaxed);
        return;
    }
    if (smoothNextBlock.exchange (false, std::memory_order_relaxed) && deglitcher != nullptr)
        deglitcher->trigger();
    runBlock (inOut, numFrames);
}

void EffectChain::runBlock (float* inOut, int numFrames)
{
    const int sr = sampleRate;
    if (! ZB_ASSERT_AS (sr != 0, "sr != 0", "EffectChain::process",
                        "EffectChain::process() called before init? this:%p", (void*) this))
        return;
    if (! ZB_ASSERT_AS (numFrames > 0, "numFrames > 0", "EffectChain::process", " "))
        return;
    if (! ZB_ASSERT_AS (numFrames % FRAMES_PER_BLOCK == 0, "numFrames % FRAMES_PER_BLOCK == 0", "EffectChain::process",
                        "numFrames:%u, FRAMES_PER_BLOCK:%d", (unsigned) numFrames, FRAMES_PER_BLOCK))
        return;
    if (! ZB_ASSERT_AS (inOut, "inOut", "EffectChain::process", "inOut is null?"))
        return;

    if (transport != nullptr && (transport->getChanges() & Transport::PlayStateChange) != 0)
        currentMix = mixMuted ? 0.0f : (float) curveValueAt (transport->getPlayPositionTicksInForce(), mixCurve, mix);

    const size_t numSamples = (size_t) numFrames * (size_t) numChannels;
    const bool needDry = currentMix != 1.0f || mix != 1.0f || ! mixCurve.empty() || mixMuted;
    if (needDry)
    {
        dryBuffer.resize (numSamples);
        std::copy (inOut, inOut + numSamples, dryBuffer.begin());
    }

    if (! effects.empty() && ! nonFiniteDetected)
    {
        nonFiniteDetected = hasNonFinite (inOut, (int64_t) numSamples);
        const bool detectedNonFinite = nonFiniteDetected;
        ZB_ASSERT_AS (! detectedNonFinite, "!detectedNonFinite", "EffectChain::process", "Input has non-finite, %s",
                      describe().c_str());
    }

    for (const auto& effect : effects)
    {
        if (effect == nullptr)
            continue;
        effect->process (inOut, (uint32_t) numFrames);
        if (! nonFiniteDetected)
        {
            nonFiniteDetected = hasNonFinite (inOut, (int64_t) numSamples);
            const bool detectedNonFinite = nonFiniteDetected;
            ZB_ASSERT_AS (! detectedNonFinite, "!detectedNonFinite", "EffectChain::process",
                          "Output of effect has non-finite, slug:%s, effectChain:%s", effect->getSlug().c_str(),
                          describe().c_str());
        }
    }

    if (deglitcher != nullptr)
        deglitcher->process (inOut, numFrames);

    if (needDry)
        applyWetDry (inOut, numFrames);
}

void EffectChain::applyWetDry (float* inOut, int numFrames)
{
    // Without a transport the position stays at 0 and the tempo at a new transport's.
    double position = transport != nullptr ? transport->getPlayPositionTicksInForce() : 0.0;
    const double tempoBpm = transport != nullptr ? transport->getBlockTempo() : 120.0;
    const double blockTicks
        = zb::MusicUtils::secsToTicks ((double) FRAMES_PER_BLOCK / (double) sampleRate, Transport::kTicksPerQuarter, tempoBpm);
    const int nc = numChannels;
    const size_t blockSamples = (size_t) FRAMES_PER_BLOCK * (size_t) nc;
    if (rampBuffer.size() < (size_t) FRAMES_PER_BLOCK)
        rampBuffer.resize ((size_t) FRAMES_PER_BLOCK);

    for (int b = 0; b < numFrames / FRAMES_PER_BLOCK; ++b)
    {
        float* block = inOut + (size_t) b * blockSamples;
        const float* dry = dryBuffer.data() + (size_t) b * blockSamples;
        position += blockTicks;
        const float target = mixMuted ? 0.0f : (float) curveValueAt (position, mixCurve, mix);

        if (! (target == currentMix))
        {
            const float step = (target - currentMix) * 0.03125f;
            rampBuffer[0] = currentMix;
            for (int k = 1; k < FRAMES_PER_BLOCK; ++k)
                rampBuffer[(size_t) k] = rampBuffer[(size_t) k - 1] + step;
            for (int k = 0; k < FRAMES_PER_BLOCK; ++k)
                for (int c = 0; c < nc; ++c)
                    block[k * nc + c] *= rampBuffer[(size_t) k];

            rampBuffer[0] = 1.0f - currentMix;
            for (int k = 1; k < FRAMES_PER_BLOCK; ++k)
                rampBuffer[(size_t) k] = rampBuffer[(size_t) k - 1] - step;
            for (int k = 0; k < FRAMES_PER_BLOCK; ++k)
                for (int c = 0; c < nc; ++c)
                    block[k * nc + c] += dry[k * nc + c] * rampBuffer[(size_t) k];
            currentMix = target;
        }
        else
        {
            DSP_vsmul (block, 1, &target, block, 1, (DSP_Length) blockSamples);
            const float dryGain = 1.0f - target;
            if (dryGain != 0.0f)
                for (size_t i = 0; i < blockSamples; ++i)
                    block[i] += dryGain * dry[i];
        }
    }
}
