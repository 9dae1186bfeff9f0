#pragma once

#include "effects/framework/WebEffect.h"

#include <cstdint>

// The stereo image utilities. Built for two channels; with one channel the input counts as both
// channels (L = R) and the left result is written back.

// Mid and side levels: left = m + s, right = m - s with m = (L + R) x mid, s = (L - R) x side.
class MidSideEffect : public WebEffect
{
protected:
    void internalInit (bool) override {}
    void internalProcessBlock (float* block) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    float midFactor = 0.5f;
    float sideFactor = 0.5f;
};

// Swap, mono sum or bypass of the two channels; one channel passes unchanged.
class ChannelUtilityEffect : public WebEffect
{
public:
    enum Mode : int32_t
    {
        swap = 0,
        monoSum = 1,
        bypass = 2
    };
    int32_t getMode() const noexcept { return mode; }

protected:
    void internalInit (bool) override {}
    void internalProcessBlock (float* block) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    int32_t mode = bypass;
};

// Mid-side with a width that moves level between the channels: left = (m + s)(2 - width),
// right = (m - s) width, then the overall gain.
class MSSpreaderEffect : public WebEffect
{
protected:
    void internalInit (bool) override {}
    void internalProcessBlock (float* block) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    float midFactor = 0.5f;
    float sideFactor = 0.5f;
    float width = 0.5f;
    float overallFactor = 1.0f;
};
