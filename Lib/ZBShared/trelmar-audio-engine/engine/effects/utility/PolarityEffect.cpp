#include "effects/utility/PolarityEffect.h"

#include "core/ErrorReport.h"
#include "effects/common/EffectCommon.h"

void PolarityEffect::internalProcessBlock (float* block)
{
    if (factor == 1.0f)
        return;
    const int n = FRAMES_PER_BLOCK * getNumChannels();
    for (int i = 0; i < n; ++i)
        block[i] *= factor;
}

void PolarityEffect::setParam (const std::string& paramSlug, const std::string& value)
{
    if (paramSlug == "polarity")
    {
        factor = fx::parseBoolExact (value) ? -1.0f : 1.0f;
        return;
    }
    ZB_ASSERT (false, "PolarityEffect::setParam", "PolarityEffect::setParam unknown paramID: %s ", paramSlug.c_str());
}
