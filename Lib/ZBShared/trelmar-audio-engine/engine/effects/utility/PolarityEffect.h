#pragma once

#include "effects/framework/WebEffect.h"

// Inverts the signal while "polarity" is "true"; immediate, without a ramp.
class PolarityEffect : public WebEffect
{
public:
    float getFactor() const noexcept { return factor; }

protected:
    void internalInit (bool) override {}
    void internalProcessBlock (float* block) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    float factor = 1.0f;
};
