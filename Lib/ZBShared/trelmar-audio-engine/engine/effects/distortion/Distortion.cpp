#include "effects/distortion/Distortion.h"

#include "core/ErrorReport.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<WaveShaperNode> WaveShaperNode::create (uint32_t sr, int32_t numCh)
{
    auto node = std::make_shared<WaveShaperNode>();
    node->sampleRate = sr;
    node->numChannels = numCh;
    return node;
}

void WaveShaperNode::setCurve (const float* points, size_t numPoints)
{
    curve.assign (points, points + numPoints);
    curveLength = (int32_t) curve.size();
    lastInput = -1.0f;
    lastOutput = curve.empty() ? 0.0f : curve.front();
}

float WaveShaperNode::shape (float x)
{
    if (curve.empty())
        return x;
    if (x == lastInput)
        return lastOutput;
    const float n = (float) curveLength;
    const float f = (x + 1.0f) * 0.5f * n;
    float y;
    if (std::isnan (f))
        y = 0.0f; // never an index; a NaN sample comes out silent
    else if (f <= 0.0f)
        y = curve.front();
    else if (f >= n - 1.0f)
        y = curve.back();
    else
    {
        const auto i = (size_t) f;
        const float t = f - (float) i;
        y = curve[i] + (curve[i + 1] - curve[i]) * t;
    }
    lastInput = x;
    lastOutput = y;
    return y;
}

void WaveShaperNode::process (const float* src, float* dst, uint32_t numFrames)
{
    const size_t count = (size_t) numFrames * (size_t) std::max (numChannels, 0);
    if (curve.empty())
    {
        if (src != dst)
            std::copy (src, src + count, dst);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        dst[i] = shape (src[i]);
}

void Distortion::create (uint32_t sr, int32_t numCh)
{
    shaper = WaveShaperNode::create (sr, numCh);
}

void Distortion::calcCircuitDerivedCurve (float d, float Q, std::vector<float>& table)
{
    ZB_ASSERT_AS (d > 0, "d > 0", "Distortion::calcCircuitDerivedCurve", "drive must be a positive ");
    ZB_ASSERT_AS (Q < 0, "Q < 0", "Distortion::calcCircuitDerivedCurve", "q must be a negative ");
    constexpr int n = 100000;
    table.resize (n);
    const float bias = Q / (1.0f - std::exp (d * Q));
    for (int i = 0; i < n; ++i)
    {
        const float x = 2.0f * (float) i / (float) n - 1.0f;
        const float v = 2000.0f * x - Q;
        table[(size_t) i] = (v / (1.0f - std::exp (-d * v)) + bias) * 0.05f;
    }
}

void Distortion::setCurveType (const std::string& type)
{
    std::vector<float> table;
    auto fill = [&table] (int n, auto&& formula) {
        table.resize ((size_t) n);
        for (int i = 0; i < n; ++i)
            table[(size_t) i] = formula (2.0f * (float) i / (float) n - 1.0f);
    };

    if (type == "standard")
    {
        constexpr float k = 20.0f;
        constexpr float pi = 3.14159265f;
        fill (10000, [=] (float x) { return (3.0f + k) * x * 20.0f * 0.017453292f / (pi + k * std::abs (x)); });
        float largest = 0.0f;
        for (float v : table)
            largest = std::max (largest, std::abs (v));
        if (largest > 0.0f)
            for (float& v : table)
                v /= largest;
    }
    else if (type == "basicNonLinear")
        fill (10000, [] (float x) { return 1.5f * x * (1.0f - x * x / 3.0f); });
    else if (type == "doidic")
        fill (10000, [] (float x) { return (2.0f * std::abs (x) - x * x) * (x > 0.0f ? 1.0f : -1.0f); });
    else if (type == "circuitDerived")
        calcCircuitDerivedCurve (1.0f, -0.5f, table);
    else
        ZB_ASSERT (false, "Distortion::setCurveType", "Distortion::setCurveType unknown curve type: %s ", type.c_str());

    if (shaper == nullptr)
        shaper = WaveShaperNode::create (0, 1);
    shaper->setCurve (table.data(), table.size());
    const auto& curve = shaper->getCurve();
    ZB_ASSERT_AS (curve.empty() || curve[curve.size()/2] == 0, "curve.empty() || curve[curve.size()/2] == 0",
                  "Distortion::setCurveType", "Non-zero curve mid-point ");
}

void Distortion::process (const float* src, float* dst, uint32_t numFrames)
{
    if (shaper != nullptr)
        shaper->process (src, dst, numFrames);
}
