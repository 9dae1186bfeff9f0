#pragma once

#include "effects/framework/WebEffect.h"
#include "effects/modulation/SimpleDelayLine.h"
#include "effects/nodes/QuadratureOscillator.h"

#include <memory>
#include <vector>

// Stereo chorus: a short delay per channel, swung in opposite directions by one slow sine, with the
// feedback crossing between the channels, added to the attenuated dry signal. Stereo only: other
// widths are reported at init and pass unchanged.
class ChorusEffect : public WebEffect
{
public:
    static constexpr float kDryGain = 0.6934f;
    static constexpr int kFeedbackOffset = 128;

protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* inOutBuf) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    float rate = 0.0f;
    float depth = 0.0f;
    float delay = 0.0f;
    float feedback = 0.0f;
    std::shared_ptr<SimpleDelayLine> leftLine;
    std::shared_ptr<SimpleDelayLine> rightLine;
    QuadratureOscillator oscillator;
};

// Double-tracking: a 50 ms delay per channel wobbled by two slow sines of unrelated rates and blended
// across the channels. Stereo only, like the chorus.
class VocalDoublerEffect : public WebEffect
{
protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* inOutBuf) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    float depth = 1.0f;
    float blend = 1.0f;
    std::shared_ptr<SimpleDelayLine> lines[2];
    QuadratureOscillator oscillators[2];
};

