#pragma once

#include <cstdint>
#include <vector>

// One-pole attack/release envelope follower with peak, mean-square and RMS modes and an optional dB output.
class EnvelopeDetector
{
public:
    enum Mode : int32_t
    {
        peak = 0,
        meanSquare = 1,
        rms = 2
    };

    EnvelopeDetector() = default;
    // rmsWindowLength should be a power of two above 1 (other lengths are reported and still used, masked).
    EnvelopeDetector (float sampleRate, int32_t mode, int32_t rmsWindowLength);

    void setAttackTime (float attackTimeMs_);
    void setReleaseTime (float releaseTimeMs_);
    void setDbOutput (bool on) noexcept { dbOutput = on; }

    float detect (float x) noexcept;
    // Puts the squares of the samples into the window and detects the square root of the window's mean.
    float detectRms (const float* samples, int32_t count) noexcept;

    float getAttackCoefficient() const noexcept { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    float getEnvelope() const noexcept { return envelope; }

private:
    float sampleRate = 0.0f;
    int32_t mode = peak;
    int32_t rmsWindowLength = 0;
    float attackTimeMs = 0.0f;
    float releaseTimeMs = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float envelope = 0.0f;
    bool dbOutput = false;
    std::vector<float> rmsWindow;
    int32_t windowPosition = 0;
    int32_t windowMask = 0;
};
