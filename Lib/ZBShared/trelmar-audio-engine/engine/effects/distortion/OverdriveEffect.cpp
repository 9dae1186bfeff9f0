#include "effects/distortion/OverdriveEffect.h"

#include "core/ErrorReport.h"
#include "effects/distortion/DistortionEffectsRegistration.h"
#include "effects/common/EffectCommon.h"
#include "effects/distortion/Distortion.h"
#include "effects/nodes/BiquadFilterNode.h"
#include "effects/nodes/GainNode.h"

#include <cmath>

OverdriveEffect::OverdriveEffect() = default;
OverdriveEffect::~OverdriveEffect() = default;

void OverdriveEffect::computeCurve (float amount, std::array<float, kCurvePoints>& points)
{
    const float k = amount * 0.1f * 100.0f;
    for (size_t i = 0; i < kCurvePoints; ++i)
    {
        const float x = 2.0f * (float) i / (float) kCurvePoints - 1.0f;
        const float numerator = (k + 3.0f) * x * 20.0f * 0.017453292f;
        const double denominator = (double) k * std::abs ((double) x) + 3.141592653589793;
        points[i] = (float) ((double) numerator / denominator);
    }
    float largest = 0.0f;
    for (float p : points)
        largest = std::max (largest, std::abs (p));
    if (largest > 0.0f)
        for (float& p : points)
            p /= largest;
}

float OverdriveEffect::volumeToDb (float v)
{
    return v >= 5.0f ? 1.2f * v - 6.0f : 3.0f * v - 15.0f;
}

void OverdriveEffect::internalInit (bool)
{
    const auto sr = getSampleRate();
    const int32_t numCh = getNumChannels();

    auto newShaper = WaveShaperNode::create (sr, numCh);
    newShaper->reserveCurve (kCurvePoints);
    shaper = std::move (newShaper);

    auto level = std::make_shared<GainNode>();
    level->init (sr, numCh);
    level->setGain (1.0f);
    levelCompensation = std::move (level);

    auto tone = std::make_shared<BiquadFilterNode>();
    tone->init (sr, numCh, 0);
    toneFilter = std::move (tone);

    auto output = std::make_shared<GainNode>();
    output->init (sr, numCh);
    output->setGain (1.0f);
    outputGain = std::move (output);
}

void OverdriveEffect::setParam (const std::string& slug, const std::string& value)
{
    if (slug == "outputGain")
    {
        outputGain->setGain (fx::dbToLinear (volumeToDb (fx::parseFloat (value))));
    }
    else if (slug == "tone")
    {
        const float tone = fx::parseFloat (value);
        ZB_ASSERT_AS (tone >= 250 && tone <= 20000, "tone >= 250 && tone <= 20000", "OverdriveEffect::setParam", " ");
        toneFilter->setFrequency (tone);
    }
    else if (slug == "amount")
    {
        const float amount = fx::parseFloat (value);
        ZB_ASSERT_AS (amount >= 0 && amount <= 10, "amount >= 0 && amount <= 10", "OverdriveEffect::setParam", " ");
        levelCompensation->setGain ((float) (1.0 - 0.05 * (double) amount));
        computeCurve (amount, curve);
        shaper->setCurve (curve.data(), curve.size());
    }
    else
        ZB_ASSERT (false, "OverdriveEffect::setParam", "OverdriveEffect::setParam unknown paramID: %s ", slug.c_str());
}

void OverdriveEffect::internalProcessBlock (float* buf)
{
    shaper->process (buf, buf, FRAMES_PER_BLOCK);
    levelCompensation->process (buf, buf, FRAMES_PER_BLOCK);
    toneFilter->process (buf, buf, FRAMES_PER_BLOCK);
    outputGain->process (buf, buf, FRAMES_PER_BLOCK);
}

void addDistortionEffects (std::vector<EffectRegistry::Entry>& entries)
{
    entries.emplace_back ("overdrive", [] { return std::make_shared<OverdriveEffect>(); });
}
