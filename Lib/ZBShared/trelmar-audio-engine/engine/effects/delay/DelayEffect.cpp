#include "effects/delay/DelayEffect.h"

#include "core/ErrorReport.h"
#include "effects/delay/DelayEffectsRegistration.h"
#include "core/MusicUtils.h"
#include "effects/common/EffectCommon.h"
#include "effects/nodes/BiquadFilterNode.h"
#include "effects/nodes/DelayNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

DelayEffect::DelayEffect() = default;

DelayEffect::~DelayEffect()
{
    lowpass.reset();
    delayLine.reset();
}

// The checked values are held in locals named as the reports' condition texts name them.
void DelayEffect::setParam (const std::string& slug, const std::string& value)
{
    if (slug == "dryWetMix")
    {
        const float dryWetMix = fx::parseFloat (value);
        ZB_ASSERT_AS (dryWetMix >= 0.0 && dryWetMix <= 1.0, "dryWetMix >= 0.0 && dryWetMix <= 1.0",
                      "DelayEffect::setParam", "value:%s, dryWetMix:%f ", value.c_str(), (double) dryWetMix);
        mix = std::clamp (dryWetMix, 0.0f, 1.0f);
        dryGain = std::cos (mix * 1.5707964f);
        wetGain = std::sin (mix * 1.5707964f);
    }
    else if (slug == "delayTime")
    {
        const float parsed = fx::parseFloat (value);
        {
            const float delayTime = parsed;
            ZB_ASSERT_AS (delayTime >= 0 && delayTime <= MAX_DELAY_SECS,
                          "delayTime >= 0 && delayTime <= MAX_DELAY_SECS", "DelayEffect::setParam",
                          "value:%s, delayTime:%f, MAX_DELAY_SECS:%f ", value.c_str(), (double) delayTime,
                          (double) MAX_DELAY_SECS);
        }
        delayTime = std::clamp (parsed, 0.0f, MAX_DELAY_SECS);
    }
    else if (slug == "feedback")
    {
        const float parsed = fx::parseFloat (value);
        {
            const float feedback = parsed;
            ZB_ASSERT_AS (feedback >= 0.0 && feedback <= MAX_FEEDBACK, "feedback >= 0.0 && feedback <= MAX_FEEDBACK",
                          "DelayEffect::setParam", "value:%s, feedback:%f, MAX_FEEDBACK:%f ", value.c_str(),
                          (double) feedback, (double) MAX_FEEDBACK);
        }
        feedback = std::clamp (parsed, 0.0f, MAX_FEEDBACK);
    }
    else if (slug == "cutoff")
    {
        const float parsed = fx::parseFloat (value);
        const auto sr = getSampleRate();
        {
            const float cutoff = parsed;
            ZB_ASSERT_AS (cutoff > 0 && cutoff < sr/2.0, "cutoff > 0 && cutoff < sr/2.0", "DelayEffect::setParam",
                          "cutoff out of range. value:%s, cutoff:%f, sr:%u ", value.c_str(), (double) cutoff, sr);
        }
        cutoff = std::clamp (parsed, 1.0f, std::max (1.0f, (float) sr * 0.5f - 1.0f));
        if (lowpass != nullptr)
            lowpass->setFrequency (cutoff);
    }
    else if (slug == "syncDelay")
    {
        syncDelay = (int32_t) MusicUtils::slugToSnap (value);
    }
    else if (slug == "delayUnitSelection")
    {
        if (value == "delayTime")
            unitMode = 0;
        else if (value == "syncDelay")
            unitMode = 1;
        else
        {
            ZB_ASSERT (false, "DelayEffect::setParam", "Unknown delayUnit value. paramID:%s, value:%s ", slug.c_str(),
                       value.c_str());
            unitMode = 1;
        }
    }
    else
    {
        ZB_ASSERT (false, "DelayEffect::setParam", "DelayEffect::setParam unknown paramID:%s, value:%s ", slug.c_str(),
                   value.c_str());
    }
}

float DelayEffect::getEchoTimeSecs() const
{
    if (unitMode != 1)
        return delayTime;
    const zb::TimeSignature timeSig { timeSignature[0], timeSignature[1] };
    return (float) MusicUtils::snapToSeconds ((zb::Snap) syncDelay, tempo, timeSig);
}

void DelayEffect::internalInit (bool)
{
    const double maxSyncDelaySecs = fx::getMaxSyncDelaySecs (getMetadataRef(), "syncDelay");
    ZB_ASSERT_AS (maxSyncDelaySecs <= MAX_DELAY_SECS, "maxSyncDelaySecs <= MAX_DELAY_SECS", "DelayEffect::internalInit",
                  "MAX_DELAY_SECS not long enough for worst case tempo and syncDelay value ");

    const auto sr = getSampleRate();
    const int32_t numCh = getNumChannels();

    auto line = std::make_shared<DelayNode>();
    line->init (sr, numCh, MAX_DELAY_SECS);
    delayLine = std::move (line);

    auto filter = std::make_shared<BiquadFilterNode>();
    filter->init (sr, numCh, 0);
    filter->setType ("lowpass");
    filter->setQ (0.0f);
    lowpass = std::move (filter);

    // Same channel count: the loop keeps its contents across a re-initialisation.
    feedbackHistory.resize ((size_t) numCh * kLoopFrames, 0.0f);
    dryCopy.resize ((size_t) numCh * kLoopFrames, 0.0f);
    stepFrames = FRAMES_PER_BLOCK;
    reportedTooLong = false;
}

void DelayEffect::internalProcessBlock (float* buf)
{
    const auto sr = (double) getSampleRate();
    const int32_t numCh = getNumChannels();

    // Below 40 bpm a synced half note outgrows the line: reported once per episode, then held at the maximum.
    float echo = getEchoTimeSecs();
    const bool tooLong = ! (echo <= MAX_DELAY_SECS);
    if (tooLong && ! reportedTooLong)
        ZB_ASSERT (echo <= MAX_DELAY_SECS, "DelayEffect::internalProcessBlock",
                   "echo time %f s exceeds MAX_DELAY_SECS:%f ", (double) echo, (double) MAX_DELAY_SECS);
    reportedTooLong = tooLong;
    echo = tooLong ? MAX_DELAY_SECS : std::max (echo, 0.0f);

    // Whole frames only, so that the interleaved line never moves a sample onto the other channel; the quarter
    // frame keeps the line's truncation from landing one sample short.
    const double maxFrames = std::floor (MAX_DELAY_SECS * sr);
    const double frames = std::min (std::floor ((double) echo * sr), maxFrames);
    const double lineSecs = frames >= maxFrames ? (double) MAX_DELAY_SECS : (frames + 0.25) / sr;
    delayLine->setDelayTime ((float) lineSecs);

    framesLeft = FRAMES_PER_BLOCK;
    while (framesLeft > 0)
    {
        const int32_t step = std::min (stepFrames, framesLeft);
        const size_t n = (size_t) step * (size_t) numCh;

        for (size_t i = 0; i < n; ++i)
            dryCopy[i] = buf[i] * dryGain;
        for (size_t i = 0; i < n; ++i)
            buf[i] += feedback * feedbackHistory[i];

        delayLine->process (buf, buf, (uint32_t) step);
        lowpass->process (buf, buf, (uint32_t) step);

        const size_t historySize = feedbackHistory.size();
        std::memmove (feedbackHistory.data(), feedbackHistory.data() + n, (historySize - n) * sizeof (float));
        std::memcpy (feedbackHistory.data() + (historySize - n), buf, n * sizeof (float));

        for (size_t i = 0; i < n; ++i)
            buf[i] = wetGain * buf[i] + dryCopy[i];

        buf += n;
        framesLeft -= step;
    }
}

void addDelayEffects (std::vector<EffectRegistry::Entry>& entries)
{
    const EffectRegistry::Creator create = [] { return std::make_shared<DelayEffect>(); };
    entries.emplace_back ("delay", create);
    entries.emplace_back ("beatSyncDelay2", create);
}
