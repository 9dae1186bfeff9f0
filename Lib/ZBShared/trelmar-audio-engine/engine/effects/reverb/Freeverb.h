#pragma once

#include "effects/nodes/ZBAudioBuffer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class BiquadFilterNode;
class DelayNode;

// Both loop filters below close their feedback through a ring of the last 128 frames, so each runs its
// delay nodes once per chunk instead of sample by sample. A loop of D seconds is a delay node of
// D - 128 frames plus the ring; a second node of exactly 128 frames sits on the output path.
inline constexpr int kReverbLoopFrames = 128;

// Schroeder all-pass y = (z^-D - g) / (1 - g z^-D) x, for one or two interleaved channels.
class AllPassFilter
{
public:
    AllPassFilter (uint32_t sampleRate, int32_t numChannels);
    ~AllPassFilter();

    void setDelay (double seconds);
    // Any frame count; input may equal output.
    void process (const float* input, float* output, uint32_t numFrames);
    // The whole loop in frames (main delay + 128).
    int32_t getLoopFrames() const;

    float g = 0.618034f;

private:
    uint32_t sampleRate;
    int32_t numChannels;
    std::unique_ptr<DelayNode> mainDelay;
    std::unique_ptr<DelayNode> quantumDelay;
    std::vector<float> ring;
    std::vector<float> scratch;
};

// Comb filter with a low-pass in its loop: y = z^-D / (1 - R LP(z) z^-D) x.
class LowPassCombFilter
{
public:
    LowPassCombFilter (uint32_t sampleRate, int32_t numChannels);
    ~LowPassCombFilter();

    void setDelay (double seconds);
    double getDelaySecs() const noexcept { return delaySecs; }
    int32_t getLoopFrames() const;
    void setDampingFrequency (float hz);
    // One block of 32 frames; input and output must differ.
    void process (const float* input, float* output);

    float feedback = 0.0f;

private:
    uint32_t sampleRate;
    int32_t numChannels;
    double delaySecs = 0.0;
    std::unique_ptr<BiquadFilterNode> damping;
    std::unique_ptr<DelayNode> mainDelay;
    std::unique_ptr<DelayNode> quantumDelay;
    std::vector<float> ring;
    std::vector<float> scratch;
};

// The algorithmic room: per channel eight low-pass combs in parallel, then four all-passes in series.
// Tunings are fixed times, so the loops scale with the sample rate; channel 1 runs slightly longer combs.
class Freeverb
{
public:
    static constexpr double FREEVERB_MAX_SPREAD = 0.00035;
    static constexpr std::array<int, 8> kCombTunings { 1557, 1617, 1491, 1422, 1277, 1356, 1188, 1116 };
    static constexpr std::array<int, 4> kAllPassTunings { 225, 556, 441, 341 };
    static constexpr int kStereoOffset = 23;
    static constexpr double kTuningRate = 44100.0;

    // Builds the filters; call once, on a new object.
    void init (uint32_t sampleRate, uint32_t numChannels);
    void setRoomSize (float roomSize);
    void setDampening (float hz);
    void setSpread (double seconds);
    void setWetDry (float wet, float dry);
    // One block of 32 interleaved frames; input may equal output.
    void process (const float* input, float* output);

    const std::vector<std::shared_ptr<LowPassCombFilter>>& getCombs (uint32_t channel) const { return combs[channel]; }
    const std::vector<std::shared_ptr<AllPassFilter>>& getAllPasses (uint32_t channel) const { return allPasses[channel]; }

private:
    void sizeBuffers();

    std::vector<std::vector<std::shared_ptr<LowPassCombFilter>>> combs;
    std::vector<std::vector<std::shared_ptr<AllPassFilter>>> allPasses;
    ZBAudioBuffer inputBuffer;
    ZBAudioBuffer outputBuffer;
    std::vector<float> dryScratch;
    std::vector<float> combScratch;
    uint32_t numChannels = 1;
    float wetGain = 0.8f;
    float dryGain = 0.2f;
};
