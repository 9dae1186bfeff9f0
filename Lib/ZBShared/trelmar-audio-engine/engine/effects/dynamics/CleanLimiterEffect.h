#pragma once

#include "dsp/TruePeakMeter.h"
#include "effects/dynamics/CleanLimiter.h"
#include "effects/dynamics/CleanLimiterCore.h"
#include "effects/framework/WebEffect.h"
#include "effects/nodes/BiquadFilterNode.h"
#include "effects/nodes/GainNode.h"

#include <array>
#include <atomic>
#include <memory>

// Stereo look-ahead peak limiter ("cleanLimiter"). A filtered copy of the signal drives the gain computer
// (sample peaks, or per-block true peaks); the gain is applied after a look-ahead delay of the attack time,
// and a fixed +8 dB follows. The limiter works 4 dB below the threshold that is set.
// With one channel the input is the left channel and the right one stays silent.
class CleanLimiterEffect : public WebEffect, public zb::CleanLimiter
{
public:
    static constexpr int kMeterRingLength = 2048;
    static constexpr double kClipHoldSecs = 1.5;

    CleanLimiterEffect();

    // zb::CleanLimiter
    void setInputNormalized (float position) override;
    float getInputNormalized() override;
    std::vector<float> getInputNormalizedValues (const std::vector<float>& values) override;
    void setThresholdNormalized (float position) override;
    float getThresholdNormalized() override;
    std::vector<float> getThresholdNormalizedValues (const std::vector<float>& values) override;
    zb::LimiterMeterReading getInputMeterLeft() override { return readMeter (0); }
    zb::LimiterMeterReading getInputMeterRight() override { return readMeter (1); }
    zb::LimiterMeterReading getOutputMeterLeft() override { return readMeter (2); }
    zb::LimiterMeterReading getOutputMeterRight() override { return readMeter (3); }

    const CleanLimiterCore& getCore() const noexcept { return core; }
    std::shared_ptr<BiquadFilterNode> getSideChainFilter() const { return sideChainFilter; }
    bool isTruePeak() const noexcept { return truePeak; }

protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* block) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    using Buffer = std::array<float, FRAMES_PER_BLOCK>;

    zb::LimiterMeterReading readMeter (int meter);

    float sampleRateF = 44100.0f;
    float attackTime = 0.0001f;
    float holdTime = 0.025f;
    float releaseTime = 0.005f;
    float inputGain = 0.0f;
    float threshold = 0.0f;
    CleanLimiterCore core;
    Buffer inputLeft {}, inputRight {};
    Buffer audioLeft {}, audioRight {};
    Buffer sideLeft {}, sideRight {};
    Buffer outputLeft {}, outputRight {};
    std::shared_ptr<BiquadFilterNode> sideChainFilter;
    float sideChainFrequency = 20.0f;
    ITUTruePeakMeter truePeakMeter;
    bool truePeakMeterReady = false;
    std::array<float, MAX_NUM_CHANS> truePeakValues {};
    bool truePeak = false;
    // Input left, input right, output left, output right; written by the audio thread, read by meter calls.
    std::array<std::array<std::atomic<float>, kMeterRingLength>, 4> meterRings;
    int32_t ringPosition = 0;
    std::array<std::atomic<float>, 4> meterLevelsDb {};
    std::array<std::atomic<bool>, 4> clipFlags {};
    std::array<std::atomic<double>, 4> clipTimes {};
    std::shared_ptr<GainNode> outputGain;
};
