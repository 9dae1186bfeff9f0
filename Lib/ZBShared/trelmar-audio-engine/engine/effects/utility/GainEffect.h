#pragma once

#include "effects/framework/WebEffect.h"
#include "effects/nodes/GainNode.h"

#include <memory>

// Level change in dB ("gain" and "gain2": one class, two metadata ranges).
class GainEffect : public WebEffect
{
public:
    float getGainDb() const noexcept { return gainDb; }

protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* block) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    std::shared_ptr<GainNode> gainNode;
    float gainDb = 0.0f;
};
