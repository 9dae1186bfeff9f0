#include "effects/dynamics/CompressorEffect.h"

#include "core/ErrorReport.h"
#include "effects/common/DenormalGuard.h"
#include "effects/common/EffectCommon.h"

void CompressorEffect::internalInit (bool)
{
    auto node = std::make_shared<DynamicsCompressorNode>();
    node->init (getSampleRate(), getNumChannels());
    compressorNode = std::move (node);
    auto gain = std::make_shared<GainNode>();
    gain->init (getSampleRate(), getNumChannels());
    outputGainNode = std::move (gain);
}

void CompressorEffect::internalProcessBlock (float* block)
{
    DenormalGuard guard;
    compressorNode->processInterleaved (block, block, FRAMES_PER_BLOCK);
    outputGainNode->process (block, block, FRAMES_PER_BLOCK);
}

void CompressorEffect::setParam (const std::string& paramSlug, const std::string& value)
{
    if (compressorNode == nullptr || outputGainNode == nullptr)
        return;
    // Out-of-range values are reported and still used as they are.
    if (paramSlug == "threshold")
    {
        threshold = fx::parseFloat (value);
        compressorNode->setThreshold (threshold);
    }
    else if (paramSlug == "knee")
    {
        knee = fx::parseFloat (value);
        ZB_ASSERT_AS (knee >= 0 && knee <= 20, "knee >= 0 && knee <= 20", "CompressorEffect::setParam", " ");
        compressorNode->setKnee (knee);
    }
    else if (paramSlug == "ratio")
    {
        ratio = fx::parseFloat (value);
        ZB_ASSERT_AS (ratio >= 1 && ratio <= 20, "ratio >= 1 && ratio <= 20", "CompressorEffect::setParam", " ");
        compressorNode->setRatio (ratio);
    }
    else if (paramSlug == "attack")
    {
        attack = fx::parseFloat (value);
        ZB_ASSERT_AS (attack > 0, "attack > 0", "CompressorEffect::setParam", "attack time must be a positive number ");
        compressorNode->setAttack (attack);
    }
    else if (paramSlug == "release")
    {
        release = fx::parseFloat (value);
        ZB_ASSERT_AS (release > 0, "release > 0", "CompressorEffect::setParam",
                      "release time must be a positive number ");
        compressorNode->setRelease (release);
    }
    else if (paramSlug == "makeupGain")
    {
        makeupGain = fx::parseFloat (value);
        outputGainNode->setGain (makeupGain); // a plain factor, not dB
    }
    else
    {
        ZB_ASSERT (false, "CompressorEffect::setParam", "CompressorEffect::setParam Unknow paramID:%s ",
                   paramSlug.c_str());
    }
}
