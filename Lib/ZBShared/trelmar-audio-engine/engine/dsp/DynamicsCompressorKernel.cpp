#include "dsp/DynamicsCompressorKernel.h"

#include "core/ErrorReport.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kDelayLineLength = 1024;
constexpr int32_t kDelayMask = kDelayLineLength - 1;
constexpr double kHalfPi = 1.5707963267948966;
constexpr float kSmallestNormal = 1.1754944e-38f;

float flushDenormal(float v)
{
    return std::abs(v) < kSmallestNormal ? 0.0f : v;
}
} // namespace

float linearToDecibels(float linear)
{
    ZB_ASSERT_AS(linear > 0, "linear > 0", "linearToDecibels", " ");
    if (linear == 0.0f)
        return -1000.0f;
    return 20.0f * log10f(linear);
}

float decibelsToLinear(float db)
{
    return powf(10.0f, db * 0.05f);
}

namespace WebCore
{
DynamicsCompressorKernel::DynamicsCompressorKernel(float sampleRate, int32_t numberOfChannels)
    : m_sampleRate(sampleRate)
{
    setNumberOfChannels(numberOfChannels);
    m_meterReleaseCoeff = (float) (1.0 - std::exp(-1.0 / ((double) m_sampleRate * (double) 0.325f)));
}

void DynamicsCompressorKernel::setNumberOfChannels(int32_t n)
{
    if (n < 0 || m_preDelayBuffers.size() == (size_t) n)
        return;
    m_preDelayBuffers.resize((size_t) n);
    for (auto& line : m_preDelayBuffers)
        line.resize(kDelayLineLength, 0.0f);
}

float DynamicsCompressorKernel::kneeCurve(float x, float k) const
{
    if (x < m_thresholdLinear)
        return x;
    return m_thresholdLinear + (1.0f - expf(-k * (x - m_thresholdLinear))) / k;
}

float DynamicsCompressorKernel::curveSlopeAt(float x, float k) const
{
    static const float kDivisor = 20.0f * log10f(1.001f);
    if (x < m_thresholdLinear)
        return 1.0f;
    return linearToDecibels(kneeCurve(1.001f * x, k) / kneeCurve(x, k)) / kDivisor;
}

float DynamicsCompressorKernel::updateCurve(float thresholdDb, float kneeDb, float ratio)
{
    if (thresholdDb == m_thresholdDb && kneeDb == m_kneeDb && ratio == m_curveRatio)
        return m_kneeK;
    m_thresholdDb = thresholdDb;
    m_thresholdLinear = powf(10.0f, thresholdDb * 0.05f);
    m_kneeDb = kneeDb;
    m_curveSlope = 1.0f / ratio;
    m_curveRatio = ratio;
    const float x = powf(10.0f, (thresholdDb + kneeDb) * 0.05f);
    const float target = 1.0f / ratio;
    float minK = 0.1f, maxK = 10000.0f, k = 5.0f;
    for (int i = 0; i < 15; ++i)
    {
        const float slope = curveSlopeAt(x, k);
        if (target > slope)
            maxK = k;
        else
            minK = k;
        k = sqrtf(minK * maxK);
    }
    m_kneeEndDb = thresholdDb + kneeDb;
    m_kneeEndLinear = x;
    m_kneeEndOutLinear = kneeCurve(x, k);
    m_kneeEndOutDb = linearToDecibels(m_kneeEndOutLinear);
    m_kneeK = k;
    return k;
}

float DynamicsCompressorKernel::shapeLevel(float x, float k) const
{
    if (x < m_kneeEndLinear)
        return kneeCurve(x, k);
    return m_kneeEndOutLinear * powf(x / m_kneeEndLinear, m_curveSlope);
}

void DynamicsCompressorKernel::process(const float* const* sources, float* const* destinations,
                                       int32_t numberOfChannels, int32_t numFrames, float thresholdDb, float kneeDb,
                                       float ratio, float attackSeconds, float releaseSeconds, float preDelaySeconds,
                                       float postGainDb, float blend, float releaseShape1, float releaseShape2,
                                       float releaseShape3, float releaseShape4)
{
    if (!ZB_ASSERT_AS(m_preDelayBuffers.size() == size_t(numberOfChannels),
                      "m_preDelayBuffers.size() == size_t(numberOfChannels)",
                      "WebCore::DynamicsCompressorKernel::process", " "))
    {
        // No delay lines for these channels (allocating here is not allowed): pass the audio through.
        for (int32_t c = 0; c < numberOfChannels; ++c)
            if (sources[c] != destinations[c])
                std::copy(sources[c], sources[c] + std::max(numFrames, 0), destinations[c]);
        return;
    }
    const float dry = 1.0f - blend;
    const float k = updateCurve(thresholdDb, kneeDb, ratio);
    const float fullRangeGain = shapeLevel(1.0f, k);
    const float makeup = powf(1.0f / fullRangeGain, 0.6f);
    const float master = makeup * powf(10.0f, postGainDb * 0.05f);
    const float wet = master * blend;

    const float attackFrames = (attackSeconds > 0.001f ? attackSeconds : 0.001f) * m_sampleRate;
    const float releaseFrames = m_sampleRate * releaseSeconds;
    const float detectorReleaseFrames = m_sampleRate * 0.0025f;

    const float y1 = releaseFrames * releaseShape1, y2 = releaseFrames * releaseShape2;
    const float y3 = releaseFrames * releaseShape3, y4 = releaseFrames * releaseShape4;
    const float kA = 1.0f * y1 + 1.8432219e-16f * y2 + -1.9373394e-16f * y3 + 8.824516e-18f * y4;
    const float kB = -1.578832f * y1 + 2.3305838f * y2 + -0.9141194f * y3 + 0.16236775f * y4;
    const float kC = 0.5334143f * y1 + -1.2727368f * y2 + 0.9258856f * y3 + -0.1865631f * y4;
    const float kD = 0.087834634f * y1 + -0.1694163f * y2 + 0.08588058f * y3 + -0.004298914f * y4;
    const float kE = -0.04241688f * y1 + 0.11156938f * y2 + -0.097646765f * y3 + 0.028494263f * y4;

    const int32_t preDelayFrames = std::clamp((int32_t) (preDelaySeconds * m_sampleRate), 0, kMaxPreDelayFrames);
    if (preDelayFrames != m_currentPreDelayFrames)
    {
        m_currentPreDelayFrames = preDelayFrames;
        for (auto& line : m_preDelayBuffers)
            std::fill(line.begin(), line.end(), 0.0f);
        m_delayReadIndex = 0;
        m_delayWriteIndex = preDelayFrames;
    }

    const int32_t divisions = numFrames / kDivisionFrames;
    int32_t readIndex = m_delayReadIndex, writeIndex = m_delayWriteIndex;
    for (int32_t div = 0; div < divisions; ++div)
    {
        const float desired = (float) ((double) asinf(m_detectorLevel) / kHalfPi);
        float diffDb = linearToDecibels(m_envelopeGain / desired);
        float rate;
        if (desired > m_envelopeGain)
        {
            // Release: faster the further the gain is from where the detector wants it.
            m_peakAttackDiffDb = -1.0f;
            if (!std::isfinite(diffDb))
                diffDb = -1.0f;
            const float x = 0.25f * (std::min(std::max(diffDb, -12.0f), 0.0f) + 12.0f);
            const float x2 = x * x, x3 = x2 * x, x4 = x2 * x2;
            const float frames = kB * x + kA + kC * x2 + kD * x3 + kE * x4;
            rate = powf(10.0f, (5.0f / frames) * 0.05f);
        }
        else
        {
            if (!std::isfinite(diffDb))
                diffDb = 1.0f;
            if (m_peakAttackDiffDb == -1.0f || m_peakAttackDiffDb < diffDb)
                m_peakAttackDiffDb = diffDb;
            rate = 1.0f - powf(0.25f / std::max(m_peakAttackDiffDb, 0.5f), 1.0f / attackFrames);
        }

        float d = m_detectorLevel, g = m_envelopeGain;
        const int32_t base = div * kDivisionFrames;
        for (int32_t i = 0; i < kDivisionFrames; ++i)
        {
            const int32_t f = base + i;
            float level = 0.0f;
            for (int32_t c = 0; c < numberOfChannels; ++c)
            {
                const float s = sources[c][f];
                m_preDelayBuffers[(size_t) c][(size_t) writeIndex] = s;
                level = std::max(level, std::abs(s));
            }
            const float attenuation = level <= 0.0001f ? 1.0f : shapeLevel(level, k) / level;
            float detectorRate = 1.0f;
            if (attenuation > d)
                detectorRate =
                    attenuation > 0.7943282f ? 0.002090695f : powf(attenuation, -1.0f / detectorReleaseFrames) - 1.0f;
            d = std::min(d + (attenuation - d) * detectorRate, 1.0f);
            if (rate < 1.0f)
                g = g + (desired - g) * rate;
            else
                g = std::min(g * rate, 1.0f);
            const float warped = sinf((float) ((double) g * kHalfPi));
            const float total = wet * warped + dry;
            const float m = 20.0f * log10f(warped);
            if (m_meterDb > m)
                m_meterDb = m;
            else
                m_meterDb = m_meterDb + (m - m_meterDb) * m_meterReleaseCoeff;
            for (int32_t c = 0; c < numberOfChannels; ++c)
                destinations[c][f] = total * m_preDelayBuffers[(size_t) c][(size_t) readIndex];
            readIndex = (readIndex + 1) & kDelayMask;
            writeIndex = (writeIndex + 1) & kDelayMask;
        }
        m_delayReadIndex = readIndex;
        m_delayWriteIndex = writeIndex;
        m_detectorLevel = flushDenormal(d);
        m_envelopeGain = flushDenormal(g);
    }
}
} // namespace WebCore
