#include "effects/utility/GainEffect.h"

#include "core/ErrorReport.h"
#include "effects/common/EffectCommon.h"

void GainEffect::internalInit (bool)
{
    auto node = std::make_shared<GainNode>();
    node->init (getSampleRate(), getNumChannels());
    gainNode = std::move (node);
}

void GainEffect::internalProcessBlock (float* block)
{
    gainNode->process (block, block, FRAMES_PER_BLOCK);
}

void GainEffect::setParam (const std::string& paramSlug, const std::string& value)
{
    if (paramSlug == "gain")
    {
        gainDb = fx::parseFloat (value);
        if (gainNode != nullptr)
            gainNode->setGain (fx::dbToLinear (gainDb));
        return;
    }
    ZB_ASSERT (false, "GainEffect::setParam", "GainEffect::setParam unknown paramID: %s ", paramSlug.c_str());
}
