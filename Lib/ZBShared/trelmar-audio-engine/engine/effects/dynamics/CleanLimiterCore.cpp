#include "effects/dynamics/CleanLimiterCore.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kOneEighth = 0.125f;
constexpr int kMaxBlock = 32;

// Nearest integer with halves to even (the default rounding mode).
int64_t roundHalfEven (float x) noexcept
{
    return static_cast<int64_t> (std::nearbyint (x));
}
} // namespace

//==============================================================================
void CrossfadeDelay::allocate()
{
    ringLeft.assign (kRingLength, 0.0f);
    ringRight.assign (kRingLength, 0.0f);
}

void CrossfadeDelay::process (float* left, float* right, int32_t numSamples) noexcept
{
    for (int32_t i = 0; i < numSamples; ++i)
    {
        ringLeft[writeIndex] = left[i];
        ringRight[writeIndex] = right[i];
        if (position == 0.0f && targetDelay != delayA)
        {
            delayB = targetDelay;
            increment = step;
        }
        else if (position == 1.0f && targetDelay != delayB)
        {
            delayA = targetDelay;
            increment = -step;
        }
        position = std::clamp (position + increment, 0.0f, 1.0f);
        const auto a = static_cast<uint16_t> (writeIndex - static_cast<uint16_t> (delayA));
        const auto b = static_cast<uint16_t> (writeIndex - static_cast<uint16_t> (delayB));
        left[i] = ringLeft[a] + (ringLeft[b] - ringLeft[a]) * position;
        right[i] = ringRight[a] + (ringRight[b] - ringRight[a]) * position;
        ++writeIndex;
    }
}

//==============================================================================
void PeakHoldCascade::setWindow (float seconds) noexcept
{
    windowTime = seconds;
    holdLength = roundHalfEven (seconds * kOneEighth * sampleRate);
}

float PeakHoldCascade::process (float x) noexcept
{
    for (int s = 0; s < kStages; ++s)
    {
        if (x >= held[s] || counters[s] >= holdLength)
        {
            held[s] = x;
            counters[s] = 0;
        }
        else
        {
            ++counters[s];
        }
        x = held[s];
    }
    return x;
}

//==============================================================================
CleanLimiterCore::CleanLimiterCore()
{
    delay.allocate();
    setSampleRate (44100.0f);
    setHold (0.025f);
    setAttack (0.0001f);
    setRelease (0.005f);
    setThresholdDb (0.0f);
    setInputDb (0.0f);
    inputCurrent = inputTarget;
    thresholdCurrent = thresholdTarget;
}

void CleanLimiterCore::setSampleRate (float sr) noexcept
{
    sampleRate = std::max (sr, 1.0f);
    inverseSampleRate = 1.0f / sampleRate;
    glideCoefficient = std::exp (-kTwoPi * kGlideHz / sampleRate);
    peakHold.sampleRate = sampleRate;
    // The four-stage smoother reaches its -3 dB point at the stage time constant's frequency.
    smootherW = kTwoPi / std::sqrt (std::pow (2.0f, 0.25f) - 1.0f) / sampleRate;
}

void CleanLimiterCore::setAttack (float seconds) noexcept
{
    attack = std::max (seconds, kMinTime);
    const int64_t n = roundHalfEven (attack * kOneEighth * sampleRate) * 8;
    lookAheadLength = n;
    delay.targetDelay = static_cast<int16_t> (n);
    delay.crossfadeLength = static_cast<int16_t> (std::max<int64_t> (n, 1));
    delay.step = 1.0f / static_cast<float> (delay.crossfadeLength);
    attackUsed = std::max (attack, kMinTime);
    attackCoefficient = std::exp (-smootherW / attackUsed);
    peakHold.setWindow (attack + hold);
}

void CleanLimiterCore::setHold (float seconds) noexcept
{
    hold = std::max (seconds, 0.0f);
    peakHold.setWindow (std::max (hold + attack, 0.0f));
}

void CleanLimiterCore::setRelease (float seconds) noexcept
{
    release = std::max (seconds, kMinTime);
    releaseUsed = std::max (release, kMinTime);
    releaseCoefficient = std::exp (-smootherW / releaseUsed);
}

void CleanLimiterCore::setThresholdDb (float db) noexcept
{
    thresholdDb = std::max (db, -120.0f);
    thresholdTarget = std::pow (10.0f, thresholdDb / 20.0f);
}

void CleanLimiterCore::setInputDb (float db) noexcept
{
    inputDb = db;
    inputTarget = std::pow (10.0f, db / 20.0f);
}

void CleanLimiterCore::process (float* sideLeft, float* sideRight, float* audioLeft, float* audioRight,
                                float* outLeft, float* outRight, int32_t numSamples) noexcept
{
    numSamples = std::min (numSamples, kMaxBlock);
    inputCurrent = (inputCurrent - inputTarget) * glideCoefficient + inputTarget;
    float envelope[kMaxBlock];
    for (int32_t i = 0; i < numSamples; ++i)
    {
        sideLeft[i] *= inputCurrent;
        sideRight[i] *= inputCurrent;
        audioLeft[i] *= inputCurrent;
        audioRight[i] *= inputCurrent;

        float e = peakHold.process (std::max (std::fabs (sideLeft[i]), std::fabs (sideRight[i])));
        thresholdCurrent = (thresholdCurrent - thresholdTarget) * glideCoefficient + thresholdTarget;
        e = std::max (thresholdCurrent, e);
        for (auto& s : smootherStates)
        {
            const float c = e > s ? attackCoefficient : releaseCoefficient;
            s = c * s + (1.0f - c) * e;
            e = s;
        }
        envelope[i] = e;
    }
    delay.process (audioLeft, audioRight, numSamples);
    for (int32_t i = 0; i < numSamples; ++i)
    {
        const float gain = thresholdCurrent / envelope[i];
        outLeft[i] = audioLeft[i] * gain;
        outRight[i] = audioRight[i] * gain;
    }
}
