#pragma once

#include "effects/framework/WebEffect.h"

#include <memory>
#include <vector>

class DelayNode;
class BiquadFilterNode;

// Echo with a low-pass filter in its feedback loop ("delay", and "beatSyncDelay2" whose echo time can
// follow the tempo as a note value). The loop is block based: what is fed back is the filtered output of
// 128 frames earlier, so repeats after the first come every echo time + 128 frames.
class DelayEffect : public WebEffect
{
public:
    static constexpr float MAX_DELAY_SECS = 3.0f;
    static constexpr float MAX_FEEDBACK = 0.95f;
    static constexpr int kLoopFrames = 128;

    DelayEffect();
    ~DelayEffect() override;

    bool cutsTailOnBypass() const override { return false; }

    // The echo time that the next block uses, in seconds.
    float getEchoTimeSecs() const;

protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* inOutBuf) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    float mix = 0.0f;
    float delayTime = 0.0f;
    float feedback = 0.0f;
    float cutoff = 0.0f;
    int32_t unitMode = 0;
    int32_t syncDelay = 8;
    float dryGain = 0.0f;
    float wetGain = 0.0f;
    std::vector<float> dryCopy;
    std::vector<float> feedbackHistory;
    std::shared_ptr<DelayNode> delayLine;
    std::shared_ptr<BiquadFilterNode> lowpass;
    int32_t framesLeft = 0;
    int32_t stepFrames = 0;
    bool reportedTooLong = false;
};

