#include "effects/eq/FilterEffects.h"

#include "core/ErrorReport.h"
#include "effects/common/DenormalGuard.h"
#include "effects/common/EffectCommon.h"

namespace
{
std::shared_ptr<BiquadFilterNode> makeNode (uint32_t sampleRate, int32_t numChannels, const char* type)
{
    auto node = std::make_shared<BiquadFilterNode>();
    node->init (sampleRate, numChannels, 0); // no ramp: new coefficients apply at once
    if (type != nullptr)
        node->setType (type);
    return node;
}
} // namespace

//==============================================================================
void FilterEffect::internalInit (bool)
{
    node = makeNode (getSampleRate(), getNumChannels(), nullptr);
}

void FilterEffect::internalProcessBlock (float* block)
{
    DenormalGuard guard;
    node->process (block, block, FRAMES_PER_BLOCK);
}

void FilterEffect::reset()
{
    if (node != nullptr)
        node->reset();
}

void FilterEffect::setParam (const std::string& paramSlug, const std::string& value)
{
    if (node == nullptr)
        return;
    if (paramSlug == "frequency")
        node->setFrequency (fx::parseFloat (value));
    else if (paramSlug == "q")
        node->setQ (fx::parseFloat (value));
    else if (paramSlug == "gain")
        node->setGain (fx::parseFloat (value));
    else if (paramSlug == "filterType")
        node->setType (value);
    else
        ZB_ASSERT (false, "FilterEffect::setParam", "Unknown paramID: %s ", paramSlug.c_str());
}

//==============================================================================
namespace
{
constexpr uint32_t kLowGain = fx::slugHash ("lowGain");
constexpr uint32_t kLowFreq = fx::slugHash ("lowFreq");
constexpr uint32_t kMidGain = fx::slugHash ("midGain");
constexpr uint32_t kMidFreq = fx::slugHash ("midFreq");
constexpr uint32_t kMidQ = fx::slugHash ("midQ");
constexpr uint32_t kHighGain = fx::slugHash ("highGain");
constexpr uint32_t kHighFreq = fx::slugHash ("highFreq");

constexpr uint32_t kHpfFreq = fx::slugHash ("hpfFreq");
constexpr uint32_t kPeakFreq = fx::slugHash ("peakFreq");
constexpr uint32_t kPeakGain = fx::slugHash ("peakGain");
constexpr uint32_t kPeakQ = fx::slugHash ("peakQ");
constexpr uint32_t kLpfFreq = fx::slugHash ("lpfFreq");
} // namespace

void ThreeBiquadSeriesEffect::makeNodes (const char* firstType, const char* secondType, const char* thirdType)
{
    nodes = { makeNode (getSampleRate(), getNumChannels(), firstType),
              makeNode (getSampleRate(), getNumChannels(), secondType),
              makeNode (getSampleRate(), getNumChannels(), thirdType) };
}

void ThreeBiquadSeriesEffect::internalProcessBlock (float* block)
{
    DenormalGuard guard;
    for (const auto& node : nodes)
        node->process (block, block, FRAMES_PER_BLOCK);
}

//==============================================================================
void ThreeBandEQEffect::internalInit (bool)
{
    makeNodes ("lowshelf", "peaking", "highshelf");
}

void ThreeBandEQEffect::setParam (const std::string& paramSlug, const std::string& value)
{
    if (nodes[0] == nullptr)
        return;
    auto& [low, mid, high] = nodes;
    switch (fx::slugHash (paramSlug))
    {
        case kLowGain: low->setGain (fx::parseFloat (value)); return;
        case kLowFreq: low->setFrequency (fx::parseFloat (value)); return;
        case kMidGain: mid->setGain (fx::parseFloat (value)); return;
        case kMidFreq: mid->setFrequency (fx::parseFloat (value)); return;
        case kMidQ: mid->setQ (fx::parseFloat (value)); return;
        case kHighGain: high->setGain (fx::parseFloat (value)); return;
        case kHighFreq: high->setFrequency (fx::parseFloat (value)); return;
        default: break;
    }
    ZB_ASSERT (false, "ThreeBandEQEffect::setParam", "ThreeBandEQEffect::setParam unknown paramID %s ",
               paramSlug.c_str());
}

//==============================================================================
void ThreeBandEQEffect2::internalInit (bool)
{
    makeNodes ("highpass", "peaking", "lowpass");
}

void ThreeBandEQEffect2::setParam (const std::string& paramSlug, const std::string& value)
{
    if (nodes[0] == nullptr)
        return;
    auto& [highPass, peak, lowPass] = nodes;
    switch (fx::slugHash (paramSlug))
    {
        case kHpfFreq: highPass->setFrequency (fx::parseFloat (value)); break;
        case kPeakFreq: peak->setFrequency (fx::parseFloat (value)); break;
        case kPeakGain: peak->setGain (fx::parseFloat (value)); break;
        case kPeakQ: peak->setQ (fx::parseFloat (value)); break;
        case kLpfFreq: lowPass->setFrequency (fx::parseFloat (value)); break;
        default: break; // this equaliser ignores other slugs without a report
    }
}
