#include "synth/SampleSynthVoice.h"

#include "core/ErrorReport.h"
#include "core/MusicUtils.h"
#include "synth/MIDISampleSynth.h"
#include "synth/Soundbank.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kInt16ToFloat = 1.0f / 32768.0f;
// Far beyond any note; keeps a wild transposition from overflowing the note arithmetic.
constexpr float kMaxTransposeSemitones = 1000.0f;

bool isPlayable(const std::shared_ptr<MIDISampleInfo>& sample) { return sample && sample->isPlayable(); }
} // namespace

void readInterpolatedStereo(const int16_t* data, double position, float& left, float& right)
{
    const auto i = static_cast<int64_t>(position);
    const auto frac = static_cast<float>(position - static_cast<double>(i));
    left = data[2 * i];
    right = data[2 * i + 1];
    if (frac != 0.0f)
    {
        left += (static_cast<float>(data[2 * i + 2]) - left) * frac;
        right += (static_cast<float>(data[2 * i + 3]) - right) * frac;
    }
    left *= kInt16ToFloat;
    right *= kInt16ToFloat;
}

float readInterpolatedMono(const int16_t* data, double position)
{
    const auto i = static_cast<int64_t>(position);
    const auto frac = static_cast<float>(position - static_cast<double>(i));
    float v = data[i];
    if (frac != 0.0f)
        v += (static_cast<float>(data[i + 1]) - v) * frac;
    return v * kInt16ToFloat;
}

SampleSynthVoice::SampleSynthVoice(MIDISampleSynth* owner) : MIDISynthVoice(owner), synth(owner) {}

SampleSynthVoice::~SampleSynthVoice() = default;

void SampleSynthVoice::stop()
{
    envelope_.fastRelease(0.0f);
}

void SampleSynthVoice::noteOn(const MIDIEvent& event)
{
    MIDISynthVoice::noteOn(event);
    sample.reset();
    if (synth == nullptr)
    {
        stop();
        return;
    }

    const float transpose = synth->getPitchShift();
    const bool transposeUsable = std::isfinite(transpose) && std::fabs(transpose) <= kMaxTransposeSemitones;
    if (bank)
    {
        if (transposeUsable && transpose != 0.0f && !synth->isDrumKit())
        {
            auto transposed = bank->getSampleForNote(static_cast<int32_t>(std::roundf(static_cast<float>(note_) + transpose)));
            if (isPlayable(transposed))
                sample = std::move(transposed);
        }
        if (!sample)
        {
            auto own = bank->getSampleForNote(note_);
            if (isPlayable(own))
                sample = std::move(own);
        }
    }
    if (!sample)
    {
        stop();
        return;
    }

    const double semitones = sample->tune / 100.0 + note_ - sample->midiNumber + (transposeUsable ? transpose : 0.0f);
    const auto ratio = static_cast<float>(zb::MusicUtils::semitonesToRatio(semitones));
    step = static_cast<float>(sample->sampleRate) / static_cast<float>(synth->getSampleRate()) * ratio;
    if (!std::isfinite(step))
    {
        // No usable rate (the synth was never initialised): nothing to play.
        sample.reset();
        stop();
        return;
    }
    position = 0.0;
    ZB_ASSERT_AS(sample->crossfade == 0, "sampleInfo->crossfade == 0", "SampleSynthVoice::noteOn",
                 "Synth now assumes loop crossfades are pre-computed ");

    // Voices made before a change of rate would keep the old envelope timing.
    envelope_.setSampleRate(static_cast<float>(synth->getSampleRate()));
    envelope_.setAttackTimeSec(sample->attackTime);
    envelope_.setAttackCurve(sample->attackCurve);
    if (sample->oneshot)
        envelope_.setReleaseTimeSec(std::numeric_limits<float>::infinity());
    else if (sample->releaseTime < 0.0f)
    {
        envelope_.setReleaseTimeSec(10.0f * bank->release);
        envelope_.setReleaseCurve(1.25f);
    }
    else
    {
        envelope_.setReleaseTimeSec(sample->releaseTime);
        envelope_.setReleaseCurve(sample->releaseCurve);
    }
    bendRatio = static_cast<float>(zb::MusicUtils::semitonesToRatio(synth->getPitchBendSemitones()));
}

void SampleSynthVoice::setPitchBend(float semitones)
{
    bendRatio = static_cast<float>(zb::MusicUtils::semitonesToRatio(semitones));
}

void SampleSynthVoice::render(float* out, int32_t numFrames)
{
    if (!isPlayable(sample) || synth == nullptr)
    {
        stop();
        return;
    }
    const int16_t* data = sample->sampleData.data();
    const int32_t sampleFrames = sample->numFrames.load(std::memory_order_acquire);
    const int32_t sampleChannels = sample->numCh;
    const int32_t synthChannels = synth->getNumChannels() == 2 ? 2 : 1;
    const double loopStart = sample->loopStart;
    const double loopEnd = sample->loopEnd;
    // The loader keeps loops inside the data; anything else plays as a sample without loop.
    double loopLength = sample->oneshot ? 0.0 : loopEnd - loopStart;
    if (loopEnd <= 0.0 || loopLength <= 0.0)
        loopLength = 0.0;
    const auto speed = static_cast<double>(step * bendRatio);
    const float gain = velocityGain_;

    for (int32_t frame = 0; frame < numFrames; ++frame)
    {
        if (!envelope_.isActive())
            return;
        const float level = envelope_.advanceSample();
        if (sampleChannels == 2)
        {
            float left = 0.0f;
            float right = 0.0f;
            readInterpolatedStereo(data, position, left, right);
            if (synthChannels == 2)
            {
                out[0] += gain * left * level;
                out[1] += right * gain * level;
            }
            else
                out[0] += (left + right) * gain * 0.5f * level;
        }
        else
        {
            const float x = level * gain * readInterpolatedMono(data, position);
            out[0] += x;
            if (synthChannels == 2)
                out[1] += x;
        }
        out += synthChannels;

        position += speed;
        if (loopLength != 0.0)
        {
            if (position >= loopEnd)
            {
                position -= loopLength;
                // A step longer than the loop still lands inside it.
                if (position >= loopEnd)
                    position = loopStart + std::fmod(position - loopStart, loopLength);
            }
        }
        else if (position > static_cast<double>(sampleFrames - 1))
            stop();
    }
}
