#pragma once

#include <cstdint>
#include <vector>

namespace WebCore
{
// Feed-forward compressor with a soft knee, look-ahead pre-delay, program-dependent release, make-up gain and a
// dry/wet blend, on blocks of planar channels in divisions of 32 frames (frames past the last whole division
// are left alone). The attack or release rate is chosen once per division from a smoothed detector.
class DynamicsCompressorKernel
{
public:
    static constexpr int32_t kDivisionFrames = 32;
    static constexpr int32_t kMaxPreDelayFrames = 1023;

    DynamicsCompressorKernel(float sampleRate, int32_t numberOfChannels);

    void setNumberOfChannels(int32_t n);

    // sources and destinations: numberOfChannels channel pointers each (a destination may be its source).
    void process(const float* const* sources, float* const* destinations, int32_t numberOfChannels, int32_t numFrames,
                 float thresholdDb, float kneeDb, float ratio, float attackSeconds, float releaseSeconds,
                 float preDelaySeconds, float postGainDb, float blend, float releaseShape1, float releaseShape2,
                 float releaseShape3, float releaseShape4);

    // Static curve: recomputes the knee for new settings and returns its sharpness k.
    float updateCurve(float thresholdDb, float kneeDb, float ratio);
    // Output level of the static curve for an input level x >= 0 (after updateCurve).
    float shapeLevel(float x, float k) const;
    float kneeCurve(float x, float k) const;

    float getMeterDb() const noexcept { return m_meterDb; }
    float getEnvelopeGain() const noexcept { return m_envelopeGain; }
    float getDetectorLevel() const noexcept { return m_detectorLevel; }

private:
    float curveSlopeAt(float x, float k) const;

    float m_sampleRate;
    float m_detectorLevel = 0.0f;
    float m_envelopeGain = 1.0f;
    float m_meterReleaseCoeff = 0.0f;
    float m_meterDb = 1.0f;
    int32_t m_currentPreDelayFrames = 256;
    std::vector<std::vector<float>> m_preDelayBuffers;
    int32_t m_delayReadIndex = 0;
    int32_t m_delayWriteIndex = 256;
    float m_peakAttackDiffDb = -1.0f;
    float m_curveRatio = -1.0f;
    float m_curveSlope = -1.0f;
    float m_thresholdLinear = -1.0f;
    float m_thresholdDb = -1.0f;
    float m_kneeDb = -1.0f;
    float m_kneeEndLinear = -1.0f;
    float m_kneeEndDb = -1.0f;
    float m_kneeEndOutLinear = -1.0f;
    float m_kneeEndOutDb = -1.0f;
    float m_kneeK = -1.0f;
};
} // namespace WebCore

float linearToDecibels(float linear);
float decibelsToLinear(float db);
