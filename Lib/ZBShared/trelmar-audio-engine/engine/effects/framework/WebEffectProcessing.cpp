#include "effects/framework/WebEffect.h"

#include "core/ErrorReport.h"
#include "dsp/ClickSmoother.h"
#include "transport/Transport.h"
#include "core/MusicUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A parameter whose handling sets another one is handed on in the same call; a pair that keeps
// setting each other must not hold the audio thread for ever.
constexpr int kMaxChangePasses = 8;
constexpr float kMaxSampleMagnitude = 1.0e6f;
constexpr float kSilenceThreshold = 1.0e-9f;
} // namespace

std::shared_ptr<Transport> WebEffect::copyTransport() const
{
    while (transportLock.exchange (1, std::memory_order_acquire) != 0)
    {
    }
    auto copy = transport_;
    transportLock.store (0, std::memory_order_release);
    return copy;
}

void WebEffect::setTransport (const std::shared_ptr<Transport>& transport)
{
    if (transport != nullptr && getSampleRate() != 0)
    {
        // A transport without a clock has no rate to compare.
        if (const auto clock = transport->getClockSource())
        {
            const auto sr = getSampleRate();
            ZB_ASSERT_AS (sr == (unsigned) clock->getSampleRate(),
                          "sr == (unsigned) transport_->getClockSource()->getSampleRate()", "WebEffect::setTransport",
                          "the effect's SampleRate conflicts with the transport's sampleRate ");
        }
    }
    std::shared_ptr<Transport> previous = transport;
    while (transportLock.exchange (1, std::memory_order_acquire) != 0)
    {
    }
    transport_.swap (previous);
    transportLock.store (0, std::memory_order_release);
    // `previous` releases the old transport here, outside the lock
}

void WebEffect::applyParamUpdate (BaseParam& param)
{
    auto owner = param.getOwner();
    if (owner != nullptr && owner->getSampleRate() != 0)
    {
        param.writePrevValueText (owner->paramValueText);
        owner->setParam (param.slugRef(), owner->paramValueText);
    }
}

void WebEffect::onParamUpdate (const std::string& paramSlug)
{
    const auto param = getParam (paramSlug);
    if (! ZB_ASSERT_AS (param != nullptr, "param != nullptr", "WebEffect::onParamUpdate", "Param %s not found? ",
                        paramSlug.c_str()))
        return;
    const auto& type = param->typeRef();
    if (type == "float" || type == "enum" || type == "bool")
        param->writePrevValueText (paramValueText);
    else
    {
        ZB_ASSERT (false, "WebEffect::onParamUpdate", "Unknown type for param %s ", paramSlug.c_str());
        paramValueText.clear();
    }
    setParam (paramSlug, paramValueText);
}

void WebEffect::applyAutomationAt (double ticks)
{
    for (const auto& p : params)
    {
        if (! p->hasAutomation() || p->typeRef() != "float")
            continue;
        auto& floatParam = static_cast<FloatParam&> (*p);
        const auto& meta = floatParam.metaRef();
        double v = floatParam.getAutomationValueAt (ticks);
        if (v < meta.minVal)
            v = meta.minVal;
        if (v > meta.maxVal)
            v = meta.maxVal;
        floatParam.setValueDirect (v);
        if (floatParam.hasChanged())
            applyParamUpdate (floatParam);
    }
}

void WebEffect::runStage (Stage stage, const float* in, float* out, uint32_t numFrames)
{
    switch (stage)
    {
        case Stage::plain:
            internalProcess (in, out, numFrames);
            break;

        case Stage::standingAutomation:
            applyAutomationAt (playPositionTicks);
            internalProcess (in, out, numFrames);
            break;

        case Stage::playingAutomation:
        {
            double position = playPositionTicks;
            const auto sr = (double) getSampleRate();
            uint32_t remaining = numFrames;
            while (remaining > 0)
            {
                const uint32_t chunk = std::min<uint32_t> ((uint32_t) FRAMES_PER_BLOCK, remaining);
                applyAutomationAt (position);
                internalProcess (in, out, chunk);
                in += (size_t) chunk * (size_t) numChannels;
                out += (size_t) chunk * (size_t) numChannels;
                remaining -= chunk;
                position += zb::MusicUtils::secsToTicks ((double) chunk / sr, ticksPerQuarter, tempo);
            }
            break;
        }
    }
}

void WebEffect::ensureScratch (size_t numSamples)
{
    scratchBuffer.resize (numSamples); // keeps its capacity; grows only for unusually long blocks
}

void WebEffect::process (float* inOutBuf, uint32_t numFrames)
{
    const bool haveBuffer = ZB_ASSERT_AS (inOutBuf != nullptr, "inOutBuf != nullptr", "WebEffect::process",
                                          "inOutBuf is null ");
    const bool initialised = ZB_ASSERT_AS (deglitcher != nullptr, "deglitcher != nullptr", "WebEffect::process",
                                           "deglitcher is null. Was WebEffect::init() never called? ");

    if (const auto transport = copyTransport())
        transportPlaying = readTransportSnapshot (*transport);
    else
        transportPlaying = false;

    // Parameter changes, including those that one parameter's handling makes in another.
    bool anyAutomation = false;
    bool changed = false;
    for (const auto& p : params)
    {
        anyAutomation = anyAutomation || p->hasAutomation();
        if (p->hasChanged())
        {
            applyParamUpdate (*p);
            changed = true;
        }
    }
    for (int pass = 0; changed; ++pass)
    {
        if (! ZB_ASSERT (pass < kMaxChangePasses, "WebEffect::process",
                         "Parameters keep changing each other. slug:%s ", metadata.slug.c_str()))
            break;
        changed = false;
        for (const auto& p : params)
        {
            if (p->hasChanged())
            {
                applyParamUpdate (*p);
                changed = true;
            }
        }
    }

    const Stage stage = ! anyAutomation ? Stage::plain
                        : transportPlaying ? Stage::playingAutomation
                                           : Stage::standingAutomation;

    if (numFrames == 0 || ! haveBuffer || ! initialised)
        return;

    const bool bypassed = isBypassed(); // read once: another thread may flip it meanwhile
    const float bypassTarget = bypassed ? 1.0f : 0.0f;
    if (processStarted.exchange (true))
    {
        bypassRamp.setTarget (bypassTarget);
    }
    else
    {
        // First block after init: start in the bypass state without a fade.
        bypassRamp.current = bypassTarget;
        bypassRamp.target = bypassTarget;
        bypassRamp.increment = 0.0f;
    }

    const size_t numSamples = (size_t) numFrames * (size_t) numChannels;
    const int nc = numChannels;

    if (bypassRamp.isRunning())
    {
        ensureScratch (numSamples);
        if (cutsTailOnBypass())
        {
            runStage (stage, inOutBuf, scratchBuffer.data(), numFrames);
            for (uint32_t f = 0; f < numFrames; ++f)
            {
                bypassRamp.advance();
                const float g = bypassRamp.current;
                for (int c = 0; c < nc; ++c)
                {
                    const size_t i = (size_t) f * (size_t) nc + (size_t) c;
                    const float dry = inOutBuf[i];
                    const float wet = scratchBuffer[i];
                    inOutBuf[i] = wet + (dry - wet) * g;
                }
            }
            if (! bypassRamp.isRunning() && bypassRamp.current == 1.0f)
                reset();
        }
        else
        {
            for (uint32_t f = 0; f < numFrames; ++f)
            {
                bypassRamp.advance();
                const float g = bypassRamp.current;
                for (int c = 0; c < nc; ++c)
                {
                    const size_t i = (size_t) f * (size_t) nc + (size_t) c;
                    const float x = inOutBuf[i];
                    scratchBuffer[i] = g * x;
                    inOutBuf[i] = x - g * x;
                }
            }
            runStage (stage, inOutBuf, inOutBuf, numFrames);
            for (size_t i = 0; i < numSamples; ++i)
                inOutBuf[i] += scratchBuffer[i];
        }
    }
    else if (bypassed)
    {
        if (! cutsTailOnBypass())
        {
            ensureScratch (numSamples);
            std::copy (inOutBuf, inOutBuf + numSamples, scratchBuffer.begin());
            std::fill (inOutBuf, inOutBuf + numSamples, 0.0f);
            runStage (stage, inOutBuf, inOutBuf, numFrames);
            for (size_t i = 0; i < numSamples; ++i)
                inOutBuf[i] += scratchBuffer[i];
        }
    }
    else
    {
        runStage (stage, inOutBuf, inOutBuf, numFrames);
    }

    deglitcher->process (inOutBuf, (int) numFrames);
}

void WebEffect::internalProcess (const float* in, float* out, uint32_t numFrames)
{
    const size_t numSamples = (size_t) numFrames * (size_t) numChannels;

    bool inputSilent = true;
    for (size_t i = 0; i < numSamples && inputSilent; ++i)
        inputSilent = in[i] == 0.0f; // NaN is not silence
    silentInputFrames = inputSilent ? silentInputFrames + numFrames : 0;

    if (in != out)
        std::memmove (out, in, numSamples * sizeof (float));

    const uint64_t sleepFrames = 2ull * getSampleRate();
    if (silentInputFrames >= sleepFrames && silentOutputFrames >= sleepFrames)
    {
        silentOutputFrames += numFrames;
        return;
    }

    ZB_ASSERT_AS (numFrames % FRAMES_PER_BLOCK == 0, "numFrames % FRAMES_PER_BLOCK == 0", "WebEffect::internalProcess",
                  "numFrames:%d ", (int) numFrames);

    const double blockTicks
        = zb::MusicUtils::secsToTicks ((double) FRAMES_PER_BLOCK / (double) getSampleRate(), ticksPerQuarter, tempo);
    // Frames beyond the last whole block pass through unprocessed.
    const uint32_t wholeBlocks = numFrames / FRAMES_PER_BLOCK;
    for (uint32_t b = 0; b < wholeBlocks; ++b)
    {
        internalProcessBlock (out + (size_t) b * FRAMES_PER_BLOCK * (size_t) numChannels);
        blockPositionTicks += blockTicks;
    }

    bool audible = false;
    for (size_t i = 0; i < numSamples; ++i)
    {
        float& s = out[i];
        if (s > kMaxSampleMagnitude)
            s = kMaxSampleMagnitude;
        else if (s < -kMaxSampleMagnitude)
            s = -kMaxSampleMagnitude;
        if (std::abs (s) > kSilenceThreshold)
            audible = true;
    }
    if (audible)
    {
        silentOutputFrames = 0;
    }
    else
    {
        std::fill (out, out + numSamples, 0.0f);
        silentOutputFrames += numFrames;
    }
}

bool WebEffect::readTransportSnapshot (Transport& transport)
{
    ticksPerQuarter = transport.getTicksPerQuarter();
    tempo = transport.getBlockTempo();
    const auto timeSig = transport.getBlockTimeSig();
    timeSignature[0] = timeSig.beats;
    timeSignature[1] = timeSig.beatUnit;
    const auto keySig = transport.getBlockKeySig();
    keySignature[0] = keySig.sf;
    keySignature[1] = keySig.mi;
    playPositionTicks = transport.getPlayPositionTicksInForce();
    blockPositionTicks = transport.getRunningPositionTicks();
    return transport.getPlaying();
}
