#include "effects/nodes/EnvelopeDetector.h"

#include "core/ErrorReport.h"

#include <algorithm>
#include <cmath>

namespace
{
// ln(0.368): the envelope reaches 1 - 1/e of a step within the time constant.
constexpr double kTimeConstant = -0.99967235;

float coefficientFor (float timeMs, float sampleRate)
{
    return static_cast<float> (std::exp (kTimeConstant / (static_cast<double> (timeMs) * sampleRate * 0.001)));
}
} // namespace

EnvelopeDetector::EnvelopeDetector (float sr, int32_t m, int32_t rmsBufferSize)
    : sampleRate (sr), mode (m), rmsWindowLength (rmsBufferSize)
{
    ZB_ASSERT_AS (rmsBufferSize > 1 && (rmsBufferSize & (rmsBufferSize - 1)) == 0,
                  "rmsBufferSize > 1 && (rmsBufferSize & (rmsBufferSize - 1)) == 0",
                  "EnvelopeDetector::EnvelopeDetector", "buffer size must be a power of 2 number ");
    rmsWindow.assign (static_cast<size_t> (std::max (rmsBufferSize, 1)), 0.0f);
    windowMask = std::max (rmsBufferSize, 1) - 1;
    setAttackTime (1.0f);
    setReleaseTime (1.0f);
}

void EnvelopeDetector::setAttackTime (float attackTimeMs_)
{
    if (! ZB_ASSERT_AS (attackTimeMs_ > 0, "attackTimeMs_ > 0", "EnvelopeDetector::setAttackTime", "attackTimeMs_:%f ",
                        static_cast<double> (attackTimeMs_)))
        return;
    if (attackTimeMs_ == attackTimeMs)
        return;
    attackTimeMs = attackTimeMs_;
    attackCoefficient = coefficientFor (attackTimeMs, sampleRate);
}

void EnvelopeDetector::setReleaseTime (float releaseTimeMs_)
{
    if (! ZB_ASSERT_AS (releaseTimeMs_ > 0, "releaseTimeMs_ > 0", "EnvelopeDetector::setReleaseTime",
                        "releaseTimeMs_:%f ", static_cast<double> (releaseTimeMs_)))
        return;
    if (releaseTimeMs_ == releaseTimeMs)
        return;
    releaseTimeMs = releaseTimeMs_;
    releaseCoefficient = coefficientFor (releaseTimeMs, sampleRate);
}

float EnvelopeDetector::detect (float x) noexcept
{
    x = std::fabs (x);
    if (mode == meanSquare || mode == rms)
        x = x * x;
    const float coefficient = x > envelope ? attackCoefficient : releaseCoefficient;
    envelope = std::clamp ((envelope - x) * coefficient + x, 0.0f, 1.0f);
    float out = mode == rms ? std::sqrt (envelope) : envelope;
    if (dbOutput)
        out = out > 0.0f ? 20.0f * std::log10 (out) : -96.0f;
    return out;
}

float EnvelopeDetector::detectRms (const float* samples, int32_t count) noexcept
{
    if (rmsWindow.empty())
        return detect (0.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        rmsWindow[static_cast<size_t> (windowPosition)] = samples[i] * samples[i];
        windowPosition = (windowPosition + 1) & windowMask;
    }
    double sum = 0.0;
    for (float v : rmsWindow)
        sum += v;
    return detect (static_cast<float> (std::sqrt (sum / static_cast<double> (rmsWindow.size()))));
}
