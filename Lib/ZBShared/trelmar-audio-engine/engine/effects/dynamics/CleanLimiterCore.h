#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Look-ahead delay of a stereo pair whose delay changes by cross-fading between two read taps.
struct CrossfadeDelay
{
    static constexpr uint32_t kRingLength = 65536;

    int16_t targetDelay = 0;
    int16_t crossfadeLength = 1;
    int16_t delayA = 0;
    int16_t delayB = 0;
    float position = 0.0f; // 0 reads tap A, 1 reads tap B
    float step = 1.0f;
    float increment = 0.0f;
    std::vector<float> ringLeft;
    std::vector<float> ringRight;
    uint16_t writeIndex = 0;

    void allocate();
    void process (float* left, float* right, int32_t numSamples) noexcept;
};

// Eight peak-hold stages in series, each holding for an eighth of the window.
struct PeakHoldCascade
{
    static constexpr int kStages = 8;

    float sampleRate = 44100.0f;
    float windowTime = 0.0f;
    int64_t holdLength = 0;
    std::array<int64_t, kStages> counters {};
    std::array<float, kStages> held {};

    void setWindow (float seconds) noexcept;
    float process (float x) noexcept;
};

// The limiter's gain computer: input gain, peak detector with hold, gliding threshold, four-stage
// attack/release smoother, and the look-ahead delay that the gain is applied after.
struct CleanLimiterCore
{
    static constexpr float kMinTime = 1.0f / 8388608.0f; // 2^-23 s
    static constexpr float kGlideHz = 20.0f;
    static constexpr int kSmootherStages = 4;

    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float attack = 0.0001f;
    float hold = 0.025f;
    float release = 0.005f;
    float thresholdDb = 0.0f;
    float thresholdTarget = 1.0f;
    float inputDb = 0.0f;
    float inputTarget = 1.0f;
    float inputCurrent = 1.0f;
    float thresholdCurrent = 1.0f;
    float glideCoefficient = 0.0f;
    int64_t lookAheadLength = 0;
    CrossfadeDelay delay;
    PeakHoldCascade peakHold;
    float smootherW = 0.0f;
    float attackUsed = 0.0001f;
    float releaseUsed = 0.005f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    std::array<float, kSmootherStages> smootherStates {};

    // Set up for 44100 Hz, attack 0.0001 s, hold 0.025 s, release 0.005 s, threshold and input 0 dB.
    CleanLimiterCore();

    void setSampleRate (float sr) noexcept;
    void setAttack (float seconds) noexcept;
    void setHold (float seconds) noexcept;
    void setRelease (float seconds) noexcept;
    void setThresholdDb (float db) noexcept;
    void setInputDb (float db) noexcept;

    // 32-frame pair of buffers: side levels and audio are scaled by the input gain; the audio comes out
    // delayed and limited in outLeft and outRight.
    void process (float* sideLeft, float* sideRight, float* audioLeft, float* audioRight, float* outLeft,
                  float* outRight, int32_t numSamples) noexcept;
};
