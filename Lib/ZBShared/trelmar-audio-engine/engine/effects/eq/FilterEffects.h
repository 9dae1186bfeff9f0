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

// Three biquads in series: low shelf, mid peak, high shelf ("threeBandEq").
class ThreeBandEQEffect : public WebEffect
{
public:
    const std::array<std::shared_ptr<BiquadFilterNode>, 3>& getNodes() const { return nodes; }

protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* block) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    std::array<std::shared_ptr<BiquadFilterNode>, 3> nodes;
};

// Three biquads in series: high-pass, peak, low-pass ("threeBandEq2"). Unknown slugs are ignored silently.
class ThreeBandEQEffect2 : public WebEffect
{
public:
    const std::array<std::shared_ptr<BiquadFilterNode>, 3>& getNodes() const { return nodes; }

protected:
    void internalInit (bool initFlag) override;
    void internalProcessBlock (float* block) override;
    void setParam (const std::string& paramSlug, const std::string& value) override;

private:
    std::array<std::shared_ptr<BiquadFilterNode>, 3> nodes;
};
