#include "dsp/AveragedGainCompressor.h"

#include <algorithm>
#include <cmath>

float AveragedGainCompressor::coefficientFor(float ms) const
{
    return (float) std::exp(-1.0 / ((double) ms * (double) sampleRate / 1000.0));
}

void AveragedGainCompressor::init(float sampleRate_, int32_t numChannels)
{
    sampleRate = sampleRate_;
    envelope.assign((size_t) std::max(numChannels, 2), 0.0f); // the loops always run two channels
    setThreshold(thresholdDb);
    setRatio(ratio);
    resetRings();
    updateCoefficients();
}

void AveragedGainCompressor::updateCoefficients()
{
    attackCoef = coefficientFor(attackMs);
    releaseCoef = coefficientFor(releaseMs);
}

void AveragedGainCompressor::setThreshold(float db)
{
    thresholdDb = db;
    threshold = (float) std::pow(10.0, (double) db / 20.0);
    invThreshold = 1.0f / threshold;
}

void AveragedGainCompressor::setRatio(float r)
{
    ratio = r;
    invRatio = 1.0f / r;
    gainExponent = invRatio - 1.0f;
}

void AveragedGainCompressor::setAttack(float ms)
{
    attackMs = ms;
    attackCoef = coefficientFor(ms);
}

void AveragedGainCompressor::setRelease(float ms)
{
    releaseMs = ms;
    releaseCoef = coefficientFor(ms);
}

void AveragedGainCompressor::setAttackCoefficient(float ms)
{
    attackCoef = coefficientFor(ms);
}

void AveragedGainCompressor::setReleaseCoefficient(float ms)
{
    releaseCoef = coefficientFor(ms);
}

void AveragedGainCompressor::prepare(float sampleRate_, float attackMs_, float releaseMs_, int32_t numChannels)
{
    sampleRate = sampleRate_;
    attackCoef = coefficientFor(attackMs_);
    releaseCoef = coefficientFor(releaseMs_);
    envelope.assign((size_t) std::max(numChannels, 2), 0.0f);
}

void AveragedGainCompressor::resetRings()
{
    for (auto& ring : gainRing)
        ring.fill(1.0f);
    ringPos = { 0, 0 };
    ringSum = { 128.0f, 128.0f };
    ringLen = kRingLength;
    invRingLen = 1.0f / 128.0f;
}

void AveragedGainCompressor::process(float* buffer)
{
    run(buffer, buffer);
}

void AveragedGainCompressor::processSideChain(float* buffer, const float* detector)
{
    run(buffer, detector);
}

void AveragedGainCompressor::run(float* buffer, const float* detector)
{
    if (envelope.size() < 2 || ringLen <= 0)
        return; // not initialised
    for (int32_t f = 0; f < kBlockFrames; ++f)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            const int32_t i = 2 * f + c;
            const float x = detector[i];
            const float d = x * x;
            float& env = envelope[(size_t) c];
            const float k = d > env ? attackCoef : releaseCoef;
            env = (1.0f - k) * d + k * env;
            const float g = env < threshold ? 1.0f : powf(env * invThreshold, gainExponent);
            auto& ring = gainRing[(size_t) c];
            int32_t& pos = ringPos[(size_t) c];
            ringSum[(size_t) c] -= ring[(size_t) pos];
            ring[(size_t) pos] = g;
            pos = pos + 1 == ringLen ? 0 : pos + 1;
            ringSum[(size_t) c] += g;
            buffer[i] = ringSum[(size_t) c] * invRingLen * buffer[i];
        }
    }
}
