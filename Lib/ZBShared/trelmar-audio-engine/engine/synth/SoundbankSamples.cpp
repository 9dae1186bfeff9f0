// Reading a bank's samples into playable 16-bit data at the bank's rate.

#include "synth/Soundbank.h"

#include "core/ErrorReport.h"
#include "dsp/Resampler.h"
#include "wav/WavFileUtils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace
{
constexpr int32_t kResamplerHalfWidth = 40;

void copyDescription(const MIDISampleInfo& from, MIDISampleInfo& to)
{
    to.fileName = from.fileName;
    to.midiNumber = from.midiNumber;
    to.minRange = from.minRange;
    to.maxRange = from.maxRange;
    to.loopStart = from.loopStart;
    to.loopEnd = from.loopEnd;
    to.crossfade = from.crossfade;
    to.tune = from.tune;
    to.attackTime = from.attackTime;
    to.attackCurve = from.attackCurve;
    to.releaseTime = from.releaseTime;
    to.releaseCurve = from.releaseCurve;
    to.oneshot = from.oneshot;
}

int16_t clampToInt16(float value)
{
    return static_cast<int16_t>(std::clamp(static_cast<int32_t>(value), -32768, 32767));
}
} // namespace

std::shared_ptr<MIDISampleInfo> Soundbank::getSampleForNote(int32_t note)
{
    for (const auto& sample : samples)
    {
        if (sample->minRange > note || note > sample->maxRange)
            continue;
        if (!sample->isPlayable() && !sample->loadFailed.load())
        {
            // Never wait here: this runs on the audio thread when a note meets a sample not read yet.
            std::unique_lock<std::mutex> lock(sampleLoadMutex_, std::try_to_lock);
            if (lock.owns_lock())
                loadSampleLocked(*sample);
        }
        return sample;
    }
    return nullptr;
}

bool Soundbank::ignoreNoteOffEventForNote(uint32_t midiNote)
{
    if (!ZB_ASSERT_AS(midiNote <= MAX_MIDI_NOTE, "midiNote <= MAX_MIDI_NOTE", "Soundbank::ignoreNoteOffEventForNote",
                      "midiNote %u out of valid range ", midiNote))
        return false;
    return ignoreNoteOff[midiNote];
}

void Soundbank::loadAllSamples()
{
    for (const auto& sample : samples)
        if (!sample->isPlayable())
            loadSample(sample);
}

void Soundbank::loadSample(const std::shared_ptr<MIDISampleInfo>& sample)
{
    if (!sample)
        return;
    std::lock_guard<std::mutex> lock(sampleLoadMutex_);
    loadSampleLocked(*sample);
}

void Soundbank::loadSampleLocked(MIDISampleInfo& target)
{
    if (target.isPlayable() || target.loadFailed.load())
        return;

    // Prepared aside and published last (numFrames), so a voice never sees half-prepared data.
    MIDISampleInfo staged;
    MIDISampleInfo* info = &staged;
    copyDescription(target, staged);

    const std::string samplePath = soundbankPath_ + info->fileName + ".wav";
    std::error_code ec;
    ZB_ASSERT_AS(std::filesystem::exists(samplePath, ec), "exists(samplePath)", "Soundbank::loadSample",
                 "Sample not found %s ", info->fileName.c_str());
    try
    {
        readWavFileInt16(samplePath, info->sampleData, info->sampleRate, info->numCh, 0.0f);
    }
    catch (const std::exception&)
    {
        info->sampleData.clear();
        info->sampleRate = 0;
        info->numCh = 0;
    }

    const bool channelsOk = ZB_ASSERT_AS(info->numCh == 1 || info->numCh == 2, "info->numCh == 1 || info->numCh == 2",
                                         "Soundbank::loadSample",
                                         "Wrong number of channels. info->numCh:%d, sample:%s, path:%s ", info->numCh,
                                         info->fileName.c_str(), samplePath.c_str());
    const bool haveData = ZB_ASSERT_AS(!info->sampleData.empty(), "!info->sampleData.empty()", "Soundbank::loadSample",
                                       "sampleData empty, sample:%s, path:%s ", info->fileName.c_str(),
                                       samplePath.c_str());
    if (!channelsOk || !haveData)
    {
        target.loadFailed.store(true);
        return;
    }
    const auto numCh = static_cast<size_t>(info->numCh);
    ZB_ASSERT_AS(info->sampleData.size() % numCh == 0, "info->sampleData.size() % info->numCh == 0",
                 "Soundbank::loadSample",
                 "sampleData size incorrect, not multiple of numChannels. size:%d, numChannels:%d, sample:%s, "
                 "path:%s ",
                 static_cast<int32_t>(info->sampleData.size()), info->numCh, info->fileName.c_str(),
                 samplePath.c_str());
    info->sampleData.resize(info->sampleData.size() - info->sampleData.size() % numCh);

    const bool bankRateValid = sampleRate_ >= MIN_SUPPORTED_SAMPLE_RATE && sampleRate_ <= MAX_SUPPORTED_SAMPLE_RATE;
    if (bankRateValid && info->sampleRate > sampleRate_)
    {
        Resampler resampler;
        resampler.init(info->sampleRate, sampleRate_, kResamplerHalfWidth);
        info->sampleData = resampler.process(info->sampleData, info->numCh);
        info->sampleData.resize(info->sampleData.size() - info->sampleData.size() % numCh);
        info->sampleRate = sampleRate_;
        if (info->sampleData.empty())
        {
            target.loadFailed.store(true);
            return;
        }
    }
    else if (bankRateValid && info->sampleRate < sampleRate_)
    {
        const float r = static_cast<float>(info->sampleRate) / static_cast<float>(sampleRate_);
        info->loopStart = static_cast<int32_t>(std::roundf(static_cast<float>(info->loopStart) * r));
        info->loopEnd = static_cast<int32_t>(std::roundf(static_cast<float>(info->loopEnd) * r));
        info->crossfade = static_cast<int32_t>(std::roundf(static_cast<float>(info->crossfade) * r));
    }

    const int64_t frames = static_cast<int64_t>(info->sampleData.size() / numCh);
    const int64_t window = std::min<int64_t>(frames, static_cast<int64_t>(info->sampleRate * 0.05));
    int32_t peak = 0;
    for (int64_t i = 0; i < window * static_cast<int64_t>(numCh); ++i)
        peak = std::max(peak, std::abs(static_cast<int32_t>(info->sampleData[static_cast<size_t>(i)])));
    const double maxMagdBFS =
        peak != 0 && window != 0 ? 20.0 * std::log10(std::max(0.0, peak / 32767.0) + 2.2250738585072014e-308) : -1000.0;
    ZB_ASSERT_AS(maxMagdBFS >= THRESHOLD_DB || isCreatorsKit, "maxMagdBFS >= THRESHOLD_DB || isCreatorsKit",
                 "Soundbank::loadSample",
                 "Leading silence detected in non Creator Kit soundbank. file:%s, maxMagdBFS:%.1lf, "
                 "THRESHOLD_DB:%.0lf, MAX_LEADING_SILENCE_MSECS:%.0lf\n ",
                 info->fileName.c_str(), maxMagdBFS, THRESHOLD_DB, MAX_LEADING_SILENCE_MSECS);

    const auto numFrames = static_cast<int32_t>(std::min<int64_t>(frames, std::numeric_limits<int32_t>::max()));
    info->numFrames.store(numFrames);

    // Loop points come from outside: the voice must never read beyond the data, so a loop that reaches past
    // it is cut to the data's end, and one that is empty or reversed is dropped.
    if (info->loopEnd == 0)
    {
        info->loopStart = 0;
        info->crossfade = 0;
    }
    else
    {
        if (info->loopEnd > numFrames)
        {
            ZB_ASSERT(info->loopEnd <= numFrames, "Soundbank::loadSample",
                      "Loop end beyond the sample data, cut to its end. loopEnd:%d, numFrames:%d, sample:%s ", info->loopEnd,
                      numFrames, info->fileName.c_str());
            info->loopEnd = numFrames;
        }
        if (!ZB_ASSERT(info->loopStart >= 0 && info->loopStart < info->loopEnd, "Soundbank::loadSample",
                       "Loop dropped, it holds no frames. loopStart:%d, loopEnd:%d, sample:%s ", info->loopStart,
                       info->loopEnd, info->fileName.c_str()))
        {
            info->loopStart = 0;
            info->loopEnd = 0;
            info->crossfade = 0;
        }
        // The crossfade blends in the frames before the loop start; it cannot use more than there are.
        info->crossfade = std::clamp(info->crossfade, 0, info->loopStart);
    }

    trimSample(staged);
    preComputeCrossfade(staged);

    target.sampleData = std::move(staged.sampleData);
    target.sampleRate = staged.sampleRate;
    target.numCh = staged.numCh;
    target.loopStart = staged.loopStart;
    target.loopEnd = staged.loopEnd;
    target.crossfade = staged.crossfade;
    target.numFrames.store(staged.numFrames.load(), std::memory_order_release);
}

void Soundbank::trimSample(MIDISampleInfo& info)
{
    if (info.numCh <= 0)
        return;
    const auto numCh = static_cast<size_t>(info.numCh);
    if (info.loopEnd != 0)
    {
        const auto tailFrames = static_cast<int64_t>(std::trunc(static_cast<float>(info.sampleRate) * -0.02f));
        const int64_t newFrames = static_cast<int64_t>(info.loopEnd) - tailFrames;
        info.sampleData.resize(static_cast<size_t>(newFrames) * numCh);
        info.numFrames.store(static_cast<int32_t>(newFrames));
        return;
    }

    const size_t oldSize = info.sampleData.size();
    size_t n = oldSize;
    while (n > 0 && std::abs(static_cast<int32_t>(info.sampleData[n - 1])) <= TRAILING_SILENCE_THRESHOLD)
        --n;
    auto newSize = static_cast<size_t>(std::ceil(static_cast<float>(n) / static_cast<float>(numCh))) * numCh;
    ZB_ASSERT_AS(newSize <= oldSize, "newSize <= oldSize", "Soundbank::trimSample", "newSize:%d, oldSize:%d ",
                 static_cast<int32_t>(newSize), static_cast<int32_t>(oldSize));
    newSize = std::max(newSize, static_cast<size_t>(MIN_SAMPLE_FRAMES) * numCh);
    if (newSize != oldSize)
    {
        info.sampleData.resize(newSize);
        info.numFrames.store(static_cast<int32_t>(newSize / numCh));
    }
}

void Soundbank::preComputeCrossfade(MIDISampleInfo& info)
{
    if (info.loopEnd == 0 || info.crossfade == 0 || info.numCh <= 0)
        return;
    const int32_t numCh = info.numCh;
    const int64_t loopLength = static_cast<int64_t>(info.loopEnd) - info.loopStart;
    const int64_t fadeStart = static_cast<int64_t>(info.loopEnd) - info.crossfade;
    const float inverseCrossfade = 1.0f / static_cast<float>(info.crossfade);
    auto sampleAt = [&](int64_t frame, int32_t ch) -> int16_t& {
        return info.sampleData[static_cast<size_t>(frame * numCh + ch)];
    };

    // The loop's end fades (cosine) into the frames that lead into the loop start (sine), so the jump from
    // the loop end back to the loop start is seamless.
    for (int64_t k = 0; fadeStart + k < info.loopEnd; ++k)
    {
        const auto theta = static_cast<float>(static_cast<double>(k) * 1.5707963267948966 * static_cast<double>(inverseCrossfade));
        const float s = std::sin(theta);
        const float c = std::cos(theta);
        for (int32_t ch = 0; ch < numCh; ++ch)
        {
            const float blended = s * static_cast<float>(sampleAt(fadeStart + k - loopLength, ch))
                                  + c * static_cast<float>(sampleAt(fadeStart + k, ch));
            sampleAt(fadeStart + k, ch) = clampToInt16(std::roundf(blended));
        }
    }
    // The data after the loop end continues the loop start, for the voice's interpolation.
    const int64_t numFrames = info.numFrames.load();
    for (int64_t frame = info.loopEnd; frame < numFrames; ++frame)
        for (int32_t ch = 0; ch < numCh; ++ch)
            sampleAt(frame, ch) = sampleAt(frame - loopLength, ch);
    info.crossfade = 0;
}
