#include "dsp/AudioStretchSyncCore.h"

#include "core/ErrorReport.h"
#include "core/MusicUtils.h"
#include "dsp/Resampler.h"
#include "effects/framework/EffectConstants.h"

#include <algorithm>
#include <cmath>

AudioStretchSyncCore::AudioStretchSyncCore(int sampleRate_, int numChannels_)
{
    initialize(sampleRate_, numChannels_, -1);
}

void AudioStretchSyncCore::setAudioProviderCallback(ProviderCallback callback)
{
    providerCallback = std::move(callback);
}

void AudioStretchSyncCore::initialize(int sampleRate_, int numChannels_, int log2WindowLength)
{
    ZB_ASSERT_AS(sampleRate_ >= 8000 && sampleRate_ <= 400000, "sampleRate >= 8000 && sampleRate <= 400000",
                 "AudioStretchSyncCore::initialize",
              "Sample rate is absurd %d ", sampleRate_);
    ZB_ASSERT_AS(numChannels_ == 1 || numChannels_ == 2, "numChannels == 1 || numChannels == 2",
                 "AudioStretchSyncCore::initialize",
              "Audio must have at least one channel ");
    sampleRate = sampleRate_;
    // Buffers are laid out for one or two channels; anything else would index past them.
    numChannels = std::clamp(numChannels_, 1, 2);
    setWindowLength(log2WindowLength);
}

void AudioStretchSyncCore::setWindowLength(int n)
{
    const int sr = sampleRate;
    ZB_ASSERT_AS(sr > 0, "sr > 0", "AudioStretchSyncCore::setWindowLength", "Have you not called initialize? ");
    log2WindowLen = n;
    if (n < 0)
        log2WindowLen = static_cast<int>(
            std::ceil(std::log(std::max(1.0, static_cast<double>(sr) * 0.07272727272727272)) / std::log(2.0)));
    // At least a frame the vocoder can hop through; at most what the transform tables cover.
    log2WindowLen = std::clamp(log2WindowLen, 3, 17);
    windowLen = 1 << log2WindowLen;
    stepLen = windowLen / 4;

    deglitcher = std::make_shared<Deglitcher>();
    // The click smoother stops at 384 kHz; above that its 1 ms fade is a few frames short, which is harmless.
    deglitcher->init(std::clamp(sr, int(MIN_SUPPORTED_SAMPLE_RATE), int(MAX_SUPPORTED_SAMPLE_RATE)), numChannels,
                     0.001f);
    vocoder = std::make_shared<StereoLockedVocoder>();
    vocoder->init(log2WindowLen, static_cast<unsigned>(std::max(0, sr)), numChannels);

    const double octave = zb::MusicUtils::semitonesToRatio(MAX_PITCH_SHIFT);
    const size_t nch = static_cast<size_t>(numChannels);
    sourceBuffer.assign((static_cast<size_t>(std::floor(windowLen * octave)) + 2 * kGuardFrames) * nch, 0.0f);
    frameBuffer.assign(static_cast<size_t>(windowLen) * nch, 0.0f);
    hopBuffer.assign(static_cast<size_t>(stepLen) * nch, 0.0f);
    numOutAvail = 0;
    unityHoldCount = 0;
    vocoder->primePending = true;
}

void AudioStretchSyncCore::setSyncPoints(const std::vector<SyncPoint>& points)
{
    if (&points != &syncPts)
        syncPts = points;
    const char* fn = "AudioStretchSyncCore::setSyncPoints";
    if (!ZB_ASSERT_AS(syncPts.size() >= 2, "syncPts.size() >= 2", fn, "Must be at least two sync points "))
        return;
    ZB_ASSERT_AS(syncPts.front().dstPos == 0, "syncPts.front().dstPos == 0", fn,
                 "First sync point's dstPos must be zero ");
    ZB_ASSERT_AS(syncPts.back().dstPos > 1, "syncPts.back().dstPos > 1", fn,
                 "Last sync point must be greater than first ");
    for (size_t i = 1; i < syncPts.size(); ++i)
        if (!ZB_ASSERT_AS(syncPts[i].dstPos >= syncPts[i - 1].dstPos, "syncPts[i].dstPos >= syncPts[i-1].dstPos", fn,
                       "Sync point dstPos values must be in non-decreasing order "))
            break;
}

void AudioStretchSyncCore::setPosition(int64_t dstPos)
{
    // Frames still waiting in the hop buffer belong before currentDstPos, so "already there" means the
    // next frame delivered, not the next step.
    if (dstPos == currentDstPos - numOutAvail)
        return;
    currentDstPos = dstPos;
    numOutAvail = 0;
    std::fill(hopBuffer.begin(), hopBuffer.end(), 0.0f);
    vocoder->reset();
    vocoder->primePending = true;
    deglitcher->reset();
}

int AudioStretchSyncCore::getSrcPosSpeedAndPitchFactor(int64_t dstPosval, double* srcPos, double* speed,
                                                       double* pitchFactor)
{
    *srcPos = 0.0;
    *speed = 0.0;
    *pitchFactor = 1.0;
    if (!ZB_ASSERT_AS(syncPts.size() >= 2 && dstPosval >= 0 && dstPosval < syncPts.back().dstPos,
                      "syncPts.size() >= 2 && dstPosval >= 0 && dstPosval < syncPts.back().dstPos",
                      "AudioStretchSyncCore::getSrcPosSpeedAndPitchFactor", "dstPos out of range "))
    {
        if (syncPts.size() < 2)
            return 0;
    }
    const size_t count = syncPts.size();
    size_t i = count - 2;
    for (size_t j = 0; j + 3 <= count; ++j)
        if (dstPosval < syncPts[j + 1].dstPos)
        {
            i = j;
            break;
        }
    const SyncPoint& a = syncPts[i];
    const SyncPoint& b = syncPts[i + 1];
    const double span = static_cast<double>(b.dstPos - a.dstPos);
    const double v = span != 0.0 ? static_cast<double>(b.srcPos - a.srcPos) / span : 0.0;
    *speed = v;
    *srcPos = static_cast<double>(dstPosval - a.dstPos) * v + static_cast<double>(a.srcPos);
    double netPitchShift = a.pitch + pitchShift;
    if (a.glidePitch && span != 0.0)
        netPitchShift += static_cast<double>(dstPosval - a.dstPos) / span * (b.pitch - a.pitch);
    if (!ZB_ASSERT_AS(netPitchShift >= -MAX_PITCH_SHIFT && netPitchShift <= MAX_PITCH_SHIFT,
                      "netPitchShift >= -MAX_PITCH_SHIFT && netPitchShift <= MAX_PITCH_SHIFT",
                      "AudioStretchSyncCore::getSrcPosSpeedAndPitchFactor", "netPitchShift out of range %lf ",
                      netPitchShift))
        netPitchShift = std::clamp(netPitchShift, -MAX_PITCH_SHIFT, MAX_PITCH_SHIFT);
    *pitchFactor = zb::MusicUtils::semitonesToRatio(netPitchShift);
    return static_cast<int>(i);
}

void AudioStretchSyncCore::getAudio(int64_t srcPos, int numFrames, float* dst)
{
    if (numFrames <= 0)
        return;
    const size_t nch = static_cast<size_t>(numChannels);
    if (srcPos < 0)
    {
        const int zeros = static_cast<int>(std::min<int64_t>(numFrames, -srcPos));
        std::fill(dst, dst + static_cast<size_t>(zeros) * nch, 0.0f);
        numFrames -= zeros;
        dst += static_cast<size_t>(zeros) * nch;
        srcPos = 0;
        if (numFrames == 0)
            return;
    }
    if (!ZB_ASSERT_AS(static_cast<bool>(providerCallback), "providerCallback", "AudioStretchSyncCore::getAudio",
                   "setAudioProviderCallback never called? "))
    {
        std::fill(dst, dst + static_cast<size_t>(numFrames) * nch, 0.0f);
        return;
    }
    providerCallback(srcPos, numFrames, dst);
}

int AudioStretchSyncCore::renderStep()
{
    const size_t nch = static_cast<size_t>(numChannels);
    if (syncPts.size() < 2 || currentDstPos < 0 || currentDstPos >= syncPts.back().dstPos)
    {
        std::fill(hopBuffer.begin(), hopBuffer.end(), 0.0f);
        vocoder->reset();
        return stepLen;
    }
    double srcPos = 0.0, speed = 0.0, pf = 1.0;
    const size_t i = static_cast<size_t>(getSrcPosSpeedAndPitchFactor(currentDstPos, &srcPos, &speed, &pf));
    const SyncPoint& here = syncPts[i];
    const SyncPoint& next = syncPts[i + 1];

    const int srcLen = static_cast<int>(std::floor(windowLen * pf));
    double startPos = speed < 0.0 ? srcPos - srcLen : srcPos;
    int64_t start = static_cast<int64_t>(std::llround(startPos));
    if (next.isBoundary && speed >= 0.0 && speed < 1.0)
    {
        start = std::min<int64_t>(start, next.srcPos - srcLen);
        start = std::max<int64_t>(start, here.srcPos);
    }

    const size_t guard = static_cast<size_t>(kGuardFrames) * nch;
    std::fill(sourceBuffer.begin(), sourceBuffer.begin() + static_cast<std::ptrdiff_t>(guard), 0.0f);
    getAudio(start, srcLen, sourceBuffer.data() + guard);
    float* tail = sourceBuffer.data() + guard + static_cast<size_t>(srcLen) * nch;
    std::fill(tail, tail + guard, 0.0f);

    // Reading the window at pf source frames per output frame raises its pitch by pf.
    linearResample(sourceBuffer.data(), srcLen + 2 * kGuardFrames, numChannels, static_cast<double>(kGuardFrames),
                   static_cast<double>(static_cast<float>(pf)), frameBuffer.data(), windowLen);
    if (speed < 0.0)
        for (size_t c = 0; c < nch; ++c)
            for (size_t a = 0, b = static_cast<size_t>(windowLen) - 1; a < b; ++a, --b)
                std::swap(frameBuffer[a * nch + c], frameBuffer[b * nch + c]);

    if (currentDstPos == here.dstPos && here.isBoundary)
    {
        vocoder->primePending = true;
        deglitcher->trigger();
        unityHoldCount = 0;
    }
    if (std::fabs(speed) == 1.0 && pf == 1.0)
    {
        vocoder->setLatchResetBins(true);
        if (unityHoldCount == 0)
            vocoder->allowPassThrough = true;
        else
            --unityHoldCount;
    }
    else
    {
        unityHoldCount = static_cast<int>(static_cast<float>(sampleRate) / static_cast<float>(stepLen));
        vocoder->setLatchResetBins(false);
        vocoder->allowPassThrough = false;
    }

    vocoder->process(frameBuffer.data(), hopBuffer.data(), 1.0f, 0.0f);

    int count = stepLen;
    if (next.isBoundary)
        count = static_cast<int>(std::min<int64_t>(next.dstPos - currentDstPos, stepLen));
    deglitcher->process(hopBuffer.data(), count);
    currentDstPos += count;
    return count;
}

void AudioStretchSyncCore::generate(float* dst, int numFrames)
{
    const size_t nch = static_cast<size_t>(numChannels);
    while (numFrames > 0)
    {
        if (numOutAvail == 0)
        {
            numOutAvail = renderStep();
            if (!ZB_ASSERT_AS(numOutAvail > 0 && numOutAvail <= stepLen, "numOutAvail > 0 && numOutAvail <= stepLen",
                              "AudioStretchSyncCore::generate", "Unexpected numOutAvail %d ", numOutAvail))
            {
                // Nothing sensible to deliver: silence for the rest, and start clean next time.
                std::fill(dst, dst + static_cast<size_t>(numFrames) * nch, 0.0f);
                numOutAvail = 0;
                return;
            }
        }
        const int n = std::min(numOutAvail, numFrames);
        const size_t used = static_cast<size_t>(n) * nch;
        std::copy(hopBuffer.begin(), hopBuffer.begin() + static_cast<std::ptrdiff_t>(used), dst);
        std::move(hopBuffer.begin() + static_cast<std::ptrdiff_t>(used), hopBuffer.end(), hopBuffer.begin());
        dst += used;
        numFrames -= n;
        numOutAvail -= n;
    }
}
