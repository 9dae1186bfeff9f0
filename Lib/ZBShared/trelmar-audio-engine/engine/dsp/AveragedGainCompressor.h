#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Stereo gain computer on blocks of 32 interleaved frames: an attack/release envelope of the detector's power
// drives a threshold-and-ratio gain, and each sample gets the mean of the last 128 gains of its channel.
class AveragedGainCompressor
{
public:
    static constexpr int32_t kBlockFrames = 32;
    static constexpr int32_t kRingLength = 128;

    void init(float sampleRate_, int32_t numChannels);
    void updateCoefficients();
    void setThreshold(float db);
    void setRatio(float r);
    void setAttack(float ms);
    void setRelease(float ms);
    void setAttackCoefficient(float ms);
    void setReleaseCoefficient(float ms);
    void prepare(float sampleRate_, float attackMs_, float releaseMs_, int32_t numChannels);
    void resetRings();

    // 32 interleaved stereo frames, in place.
    void process(float* buffer);
    // Gain from the detector's 32 stereo frames, applied to buffer in place.
    void processSideChain(float* buffer, const float* detector);

    float sampleRate = 0;
    float attackCoef = 0;
    float releaseCoef = 0;
    std::vector<float> envelope;
    float thresholdDb = 0;
    float ratio = 0;
    float attackMs = 0;
    float releaseMs = 0;
    float threshold = 0;
    float invThreshold = 0;
    float invRatio = 0;
    float gainExponent = 0;
    std::array<std::array<float, kRingLength>, 2> gainRing{};
    std::array<int32_t, 2> ringPos{};
    std::array<float, 2> ringSum{};
    int32_t ringLen = 0;
    float invRingLen = 0;

private:
    float coefficientFor(float ms) const;
    void run(float* buffer, const float* detector);
};
