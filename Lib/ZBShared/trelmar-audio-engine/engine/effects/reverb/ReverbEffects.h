#pragma once

#include "effects/framework/WebEffect.h"

#include <memory>
#include <string>
#include <vector>

class Convolver;
class Freeverb;
class ImpulseResponseLoader;

// Convolution reverb over a built-in room ("reverb" and "vevaruz" differ only in their rooms). The convolver
// mixes dry and wet itself; while no room is installed (loading, or missing) the input passes dry.
class ReverbEffect : public WebEffect
{
public:
    ReverbEffect();
    ~ReverbEffect() override;

    bool cutsTailOnBypass() const override { return false; }
    // Blocks until the requested room is installed (tests and offline rendering).
    void waitForImpulseResponse();
    const std::shared_ptr<Convolver>& getConvolver() const noexcept { return convolver; }

protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* inOutBuf) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    std::shared_ptr<Convolver> convolver;
    std::unique_ptr<ImpulseResponseLoader> loader;
};

// A short recorded room (or none, "basic") followed by the algorithmic room model.
class ReverbHybridEffect : public WebEffect
{
public:
    ReverbHybridEffect();
    ~ReverbHybridEffect() override;

    bool cutsTailOnBypass() const override { return false; }
    void setIRType (const std::string& irType);
    void waitForImpulseResponse();
    const std::shared_ptr<Freeverb>& getModel() const noexcept { return model; }
    const std::shared_ptr<Convolver>& getConvolver() const noexcept { return convolver; }

protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* inOutBuf) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    std::string irType_;
    float dryGain = 0.0f;
    float wetGain = 0.0f;
    float impulsePathGain = 4.0f;
    float plainPathGain = 0.28183829f; // -5.5 dB
    bool wantsImpulse = false;
    std::vector<float> dryBuffer;
    std::shared_ptr<Convolver> convolver;
    std::shared_ptr<Freeverb> model;
    std::unique_ptr<ImpulseResponseLoader> loader;
};

