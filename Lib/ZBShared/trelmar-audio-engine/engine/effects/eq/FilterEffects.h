#pragma once

#include "effects/framework/WebEffect.h"
#include "effects/nodes/BiquadFilterNode.h"

#include <array>
#include <memory>

// One biquad of selectable type ("filter").
class FilterEffect : public WebEffect
{
public:
    std::shared_ptr<BiquadFilterNode> getNode() const { return node; }
    void reset() override;

protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* block) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    std::shared_ptr<BiquadFilterNode> node;
};

// Three biquads in series; each equaliser names their types and maps its parameters onto them.
class ThreeBiquadSeriesEffect : public WebEffect
{
public:
    const std::array<std::shared_ptr<BiquadFilterNode>, 3>& getNodes() const { return nodes; }

protected:
    void makeNodes (const char* firstType, const char* secondType, const char* thirdType);
    void internalProcessBlock (float* block) override;

    std::array<std::shared_ptr<BiquadFilterNode>, 3> nodes;
};

// Low shelf, mid peak, high shelf ("threeBandEq").
class ThreeBandEQEffect : public ThreeBiquadSeriesEffect
{
protected:
    void internalInit (bool initFlag) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;
};

// High-pass, peak, low-pass ("threeBandEq2"). Unknown slugs are ignored silently.
class ThreeBandEQEffect2 : public ThreeBiquadSeriesEffect
{
protected:
    void internalInit (bool initFlag) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;
};
