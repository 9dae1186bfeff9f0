#include "effects/reverb/ReverbEffects.h"

#include "core/ErrorReport.h"
#include "effects/reverb/ReverbEffectsRegistration.h"
#include "dsp/Convolver.h"
#include "dsp/DspHelpers.h"
#include "effects/common/EffectCommon.h"
#include "effects/reverb/Freeverb.h"
#include "effects/reverb/ImpulseResponseLoader.h"

#include <cmath>

ReverbEffect::ReverbEffect() = default;

ReverbEffect::~ReverbEffect()
{
    loader.reset(); // joins the worker before the convolver it fills goes
    convolver.reset();
}

void ReverbEffect::internalInit (bool initFlag)
{
    loader.reset();
    auto fresh = std::make_shared<Convolver>();
    fresh->init (getSampleRate(), (uint32_t) getNumChannels(), initFlag);
    convolver = std::move (fresh);
    loader = std::make_unique<ImpulseResponseLoader> (convolver, initFlag);
}

void ReverbEffect::setParam (const std::string& slug, const std::string& value)
{
    if (slug == "dryWetMix")
        convolver->setReverbLevel (fx::parseFloat (value));
    else if (slug == "irType")
        loader->request (value);
    else
        ZB_ASSERT (false, "ReverbEffect::setParam", "ReverbEffect::setParam unknown paramID: %s ", slug.c_str());
}

void ReverbEffect::waitForImpulseResponse()
{
    if (loader != nullptr)
        loader->waitUntilIdle();
}

void ReverbEffect::internalProcessBlock (float* buf)
{
    if (! convolver->isReady())
        return; // no room yet: dry
    convolver->process (buf, buf, FRAMES_PER_BLOCK);
}

ReverbHybridEffect::ReverbHybridEffect() = default;

ReverbHybridEffect::~ReverbHybridEffect()
{
    model.reset();
    loader.reset();
    convolver.reset();
    dryBuffer.clear();
    irType_.clear();
}

void ReverbHybridEffect::internalInit (bool initFlag)
{
    loader.reset();
    auto fresh = std::make_shared<Convolver>();
    fresh->init (getSampleRate(), (uint32_t) getNumChannels(), initFlag);
    fresh->wetGain = 1.0f;
    fresh->dryGain = 0.0f;
    convolver = std::move (fresh);
    loader = std::make_unique<ImpulseResponseLoader> (convolver, initFlag);
    wantsImpulse = false;

    auto room = std::make_shared<Freeverb>();
    room->init (getSampleRate(), (uint32_t) getNumChannels());
    room->setWetDry (1.0f, 0.0f);
    model = std::move (room);

    dryBuffer.assign ((size_t) getNumChannels() * FRAMES_PER_BLOCK, 0.0f);
    irType_.reserve (ImpulseResponseLoader::kMaxNameLength);
}

void ReverbHybridEffect::setParam (const std::string& slug, const std::string& value)
{
    if (slug == "dryWetMix")
    {
        const float angle = 0.7f * fx::parseFloat (value) * 1.5707964f;
        dryGain = std::cos (angle);
        wetGain = std::sin (angle);
    }
    else if (slug == "spread")
        model->setSpread (fx::parseFloat (value) * Freeverb::FREEVERB_MAX_SPREAD / 10.0);
    else if (slug == "roomSize")
        model->setRoomSize (fx::parseFloat (value) * 0.45f / 10.0f + 0.5f);
    else if (slug == "dampening")
        model->setDampening (fx::parseFloat (value));
    else if (slug == "irType")
        setIRType (value);
    else
        ZB_ASSERT (false, "ReverbHybridEffect::setParam", "ReverbHybridEffect::setParam unknown paramID: %s ",
                   slug.c_str());
}

void ReverbHybridEffect::setIRType (const std::string& irType)
{
    irType_.assign (irType); // the slugs fit the capacity reserved at init
    ZB_ASSERT_AS (!irType_.empty(), "!irType_.empty()", "ReverbHybridEffect::setIRType", "irType is empty! ");
    if (irType == "basic")
    {
        // The plain path from the next block on; the response itself is dropped off the audio thread.
        wantsImpulse = false;
        loader->requestClear();
    }
    else
    {
        wantsImpulse = true;
        loader->request (irType);
    }
}

void ReverbHybridEffect::waitForImpulseResponse()
{
    if (loader != nullptr)
        loader->waitUntilIdle();
}

void ReverbHybridEffect::internalProcessBlock (float* buf)
{
    const size_t n = (size_t) getNumChannels() * FRAMES_PER_BLOCK;
    DSP_vsmul (buf, 1, &dryGain, dryBuffer.data(), 1, n);

    if (wantsImpulse && convolver->isReady())
    {
        const float gain = impulsePathGain * wetGain;
        DSP_vsmul (buf, 1, &gain, buf, 1, n);
        convolver->process (buf, buf, FRAMES_PER_BLOCK);
    }
    else
    {
        const float gain = plainPathGain * wetGain;
        DSP_vsmul (buf, 1, &gain, buf, 1, n);
    }

    model->process (buf, buf);
    for (size_t i = 0; i < n; ++i)
        buf[i] += dryBuffer[i];
}

void addReverbEffects (std::vector<EffectRegistry::Entry>& entries)
{
    const EffectRegistry::Creator convolution = [] { return std::make_shared<ReverbEffect>(); };
    entries.emplace_back ("reverb", convolution);
    entries.emplace_back ("vevaruz", convolution);
    entries.emplace_back ("reverbHybrid", [] { return std::make_shared<ReverbHybridEffect>(); });
}
