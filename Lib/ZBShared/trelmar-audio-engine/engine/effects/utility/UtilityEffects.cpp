#include "effects/utility/UtilityEffects.h"

#include "core/ErrorReport.h"
#include "effects/common/EffectCommon.h"

namespace
{
constexpr uint32_t kMidGain = fx::slugHash ("midGain");
constexpr uint32_t kSideGain = fx::slugHash ("sideGain");
constexpr uint32_t kOverallGain = fx::slugHash ("overallGain");
constexpr uint32_t kWidth = fx::slugHash ("width");
constexpr uint32_t kChoice = fx::slugHash ("choice");

static_assert (kMidGain == 0xE1D2A4FEu && kSideGain == 0x2CB61651u);

// Left and right of frame i; a mono block supplies its one sample as both.
inline void readFrame (const float* block, int numCh, int i, float& left, float& right)
{
    if (numCh == 2)
    {
        left = block[2 * i];
        right = block[2 * i + 1];
    }
    else
    {
        left = right = block[i];
    }
}

inline void writeFrame (float* block, int numCh, int i, float left, float right)
{
    if (numCh == 2)
    {
        block[2 * i] = left;
        block[2 * i + 1] = right;
    }
    else
    {
        block[i] = left;
    }
}
} // namespace

//==============================================================================
void MidSideEffect::internalProcessBlock (float* block)
{
    const int numCh = getNumChannels();
    for (int i = 0; i < FRAMES_PER_BLOCK; ++i)
    {
        float left, right;
        readFrame (block, numCh, i, left, right);
        const float m = (left + right) * midFactor;
        const float s = (left - right) * sideFactor;
        writeFrame (block, numCh, i, m + s, m - s);
    }
}

void MidSideEffect::setParam (const std::string& paramSlug, const std::string& value)
{
    switch (fx::slugHash (paramSlug))
    {
        case kMidGain: midFactor = fx::dbToLinear (fx::parseFloat (value)); return;
        case kSideGain: sideFactor = fx::dbToLinear (fx::parseFloat (value)); return;
        default: break;
    }
    ZB_ASSERT (false, "MidSideEffect::setParam", "MidSideEffect::setParam unknown paramID: %s ", paramSlug.c_str());
}

//==============================================================================
void ChannelUtilityEffect::internalProcessBlock (float* block)
{
    if (mode == bypass || getNumChannels() != 2)
        return;
    for (int i = 0; i < FRAMES_PER_BLOCK; ++i)
    {
        const float left = block[2 * i];
        const float right = block[2 * i + 1];
        if (mode == monoSum)
        {
            const float mono = (left + right) * 0.5f;
            block[2 * i] = mono;
            block[2 * i + 1] = mono;
        }
        else
        {
            block[2 * i] = right;
            block[2 * i + 1] = left;
        }
    }
}

void ChannelUtilityEffect::setParam (const std::string& paramSlug, const std::string& value)
{
    if (fx::slugHash (paramSlug) == kChoice)
    {
        mode = value == "swap" ? swap : value == "mono" ? monoSum : bypass;
        return;
    }
    ZB_ASSERT (false, "ChannelUtilityEffect::setParam", "ChannelUtilityEffect::setParam unknown paramID: %s ",
               paramSlug.c_str());
}

//==============================================================================
void MSSpreaderEffect::internalProcessBlock (float* block)
{
    const int numCh = getNumChannels();
    for (int i = 0; i < FRAMES_PER_BLOCK; ++i)
    {
        float left, right;
        readFrame (block, numCh, i, left, right);
        const float m = (left + right) * midFactor;
        const float s = (left - right) * sideFactor;
        writeFrame (block, numCh, i, (m + s) * (2.0f - width) * overallFactor, (m - s) * width * overallFactor);
    }
}

void MSSpreaderEffect::setParam (const std::string& paramSlug, const std::string& value)
{
    switch (fx::slugHash (paramSlug))
    {
        case kMidGain: midFactor = fx::dbToLinear (fx::parseFloat (value)); return;
        case kSideGain: sideFactor = fx::dbToLinear (fx::parseFloat (value)); return;
        case kOverallGain: overallFactor = fx::dbToLinear (fx::parseFloat (value)); return;
        case kWidth: width = fx::parseFloat (value); return;
        default: break;
    }
    ZB_ASSERT (false, "MSSpreaderEffect::setParam", "MSSpreaderEffect::setParam unknown paramID: %s ", paramSlug.c_str());
}
