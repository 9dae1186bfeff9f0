#include "effects/modulation/ModulationEffects.h"

#include "core/ErrorReport.h"
#include "effects/modulation/ModulationEffectsRegistration.h"
#include "effects/common/EffectCommon.h"

#include <algorithm>
#include <cmath>

namespace
{
std::shared_ptr<SimpleDelayLine> makeLine (uint32_t maxDelay)
{
    auto line = std::make_shared<SimpleDelayLine>();
    line->setMaxDelay (maxDelay);
    return line;
}

void setStepAndPhase (QuadratureOscillator& osc, float omega, float theta)
{
    osc.stepCosine = std::cos (omega);
    osc.stepSine = std::sin (omega);
    osc.cosine = std::cos (theta);
    osc.sine = std::sin (theta);
}
} // namespace

void ChorusEffect::setParam (const std::string& slug, const std::string& value)
{
    if (slug == "rate")
    {
        rate = fx::parseFloat (value);
        const auto omega = (float) ((double) rate * 6.283185307179586 / (double) getSampleRate());
        oscillator.stepCosine = std::cos (omega);
        oscillator.stepSine = std::sin (omega);
    }
    else if (slug == "depth")
        depth = fx::parseFloat (value);
    else if (slug == "delay")
        delay = fx::parseFloat (value);
    else if (slug == "feedback")
        feedback = fx::parseFloat (value);
    else
        ZB_ASSERT (false, "ChorusEffect::setParam", "ChorusEffect::setParam unknown paramID: %s ", slug.c_str());
}

void ChorusEffect::internalInit (bool)
{
    const int32_t numCh = getNumChannels();
    ZB_ASSERT_AS (numCh == 2, "numCh == 2", "ChorusEffect::internalInit", "Chorus effect assumes stereo input/output ");
    const auto maxDelay = (uint32_t) (std::floor ((float) getSampleRate() * 0.04f) + (float) kFeedbackOffset);
    leftLine = makeLine (maxDelay);
    rightLine = makeLine (maxDelay);
    // Starting at -pi/2 the modulation begins at 0 and rises.
    oscillator.cosine = std::cos (-1.5707964f);
    oscillator.sine = std::sin (-1.5707964f);
}

void ChorusEffect::internalProcessBlock (float* buf)
{
    if (getNumChannels() != 2)
        return;
    // A tenth of delay x rate: the default 0.0098 s gives 43 samples at 44.1 kHz.
    const float product = (float) getSampleRate() * delay;
    const auto base = (float) (int64_t) ((double) product / 10.0);
    SimpleDelayLine& left = *leftLine;
    SimpleDelayLine& right = *rightLine;
    for (int f = 0; f < FRAMES_PER_BLOCK; ++f)
    {
        const float l = buf[2 * f];
        const float r = buf[2 * f + 1];
        const float m = std::clamp (oscillator.value(), -1.0f, 1.0f) * depth;
        const float dL = (1.0f + m) * base;
        const float dR = (1.0f - m) * base;
        const float fL = left.read (dL + (float) kFeedbackOffset);
        const float fR = right.read (dR + (float) kFeedbackOffset);
        left.write (fR * feedback + kDryGain * l);
        right.write (fL * feedback + kDryGain * r);
        buf[2 * f] = left.read (dL) + kDryGain * l;
        buf[2 * f + 1] = right.read (dR) + kDryGain * r;
        right.advance();
        left.advance();
        oscillator.advance();
    }
}

void VocalDoublerEffect::setParam (const std::string& slug, const std::string& value)
{
    if (slug == "spread")
        blend = fx::parseFloat (value) * 0.5f + 0.5f;
    else if (slug == "depth")
        depth = fx::parseFloat (value);
    else
        ZB_ASSERT (false, "VocalDoublerEffect::setParam", "VocalDoublerEffect::setParam unknown paramID: %s ",
                   slug.c_str());
}

void VocalDoublerEffect::internalInit (bool)
{
    const int32_t numCh = getNumChannels();
    ZB_ASSERT_AS (numCh == 2, "numCh == 2", "VocalDoublerEffect::internalInit",
                  "VocalDoublerEffect assumes stereo input/output ");
    const auto maxDelay = (uint32_t) std::floor ((float) getSampleRate() * 0.1f);
    lines[0] = makeLine (maxDelay);
    lines[1] = makeLine (maxDelay);
    constexpr float rates[2] = { 0.37f, 0.51f };
    constexpr float pi = 3.1415927f;
    for (int i = 0; i < 2; ++i)
        setStepAndPhase (oscillators[i], rates[i] * 2.0f * pi / (float) getSampleRate(), (float) (i + 1) * 0.5f * pi);
}

void VocalDoublerEffect::internalProcessBlock (float* buf)
{
    if (getNumChannels() != 2)
        return;
    const float base = std::floor ((float) getSampleRate() * 0.05f);
    SimpleDelayLine& left = *lines[0];
    SimpleDelayLine& right = *lines[1];
    for (int f = 0; f < FRAMES_PER_BLOCK; ++f)
    {
        const float l = buf[2 * f];
        const float r = buf[2 * f + 1];
        const float s = std::clamp (oscillators[0].value(), -1.0f, 1.0f) + std::clamp (oscillators[1].value(), -1.0f, 1.0f);
        left.write (l);
        right.write (-r);
        const float m = depth * 0.225f * s;
        const float a = left.read ((1.0f + m) * base);
        const float b = right.read ((1.0f - m) * base);
        buf[2 * f] = 0.5f * (l + blend * a + (1.0f - blend) * b);
        buf[2 * f + 1] = 0.5f * (r + blend * b + (1.0f - blend) * a);
        left.advance();
        right.advance();
        oscillators[0].advance();
        oscillators[1].advance();
    }
}

void addModulationEffects (std::vector<EffectRegistry::Entry>& entries)
{
    entries.emplace_back ("chorus", [] { return std::make_shared<ChorusEffect>(); });
    entries.emplace_back ("vocalDoubler", [] { return std::make_shared<VocalDoublerEffect>(); });
}
