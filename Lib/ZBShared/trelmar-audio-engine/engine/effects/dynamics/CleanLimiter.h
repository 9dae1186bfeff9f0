#pragma once

#include <vector>

namespace zb
{
// A level meter as the embedding host shows it: 0..1 over -60..0 dB, and a clip flag held for 1.5 s.
struct LimiterMeterReading
{
    float level = 0.0f;
    bool clip = false;
};

// What an embedding host may do with the clean limiter: move its input and threshold controls as
// normalised positions and read its four level meters. May be called from a thread other than the audio thread.
class CleanLimiter
{
public:
    virtual ~CleanLimiter() = default;
    virtual void setInputNormalized (float position) = 0;
    virtual float getInputNormalized() = 0;
    virtual std::vector<float> getInputNormalizedValues (const std::vector<float>& values) = 0;
    virtual void setThresholdNormalized (float position) = 0;
    virtual float getThresholdNormalized() = 0;
    virtual std::vector<float> getThresholdNormalizedValues (const std::vector<float>& values) = 0;
    virtual LimiterMeterReading getInputMeterLeft() = 0;
    virtual LimiterMeterReading getInputMeterRight() = 0;
    virtual LimiterMeterReading getOutputMeterLeft() = 0;
    virtual LimiterMeterReading getOutputMeterRight() = 0;
};
} // namespace zb
