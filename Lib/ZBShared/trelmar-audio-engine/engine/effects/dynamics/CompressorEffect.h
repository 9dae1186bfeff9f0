#pragma once

#include "effects/framework/WebEffect.h"
#include "effects/nodes/DynamicsCompressorNode.h"
#include "effects/nodes/GainNode.h"

#include <memory>

// Single-band compressor ("compressor"): the Web Audio compressor node followed by a linear make-up gain.
// Its output lags its input by 32 frames.
class CompressorEffect : public WebEffect
{
public:
    std::shared_ptr<DynamicsCompressorNode> getCompressorNode() const { return compressorNode; }
    std::shared_ptr<GainNode> getOutputGainNode() const { return outputGainNode; }

protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* block) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    float makeupGain = 0.0f;
    float threshold = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    float ratio = 0.0f;
    float knee = 0.0f;
    std::shared_ptr<DynamicsCompressorNode> compressorNode;
    std::shared_ptr<GainNode> outputGainNode;
};
