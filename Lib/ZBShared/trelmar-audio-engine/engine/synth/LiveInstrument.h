#pragma once

#include <string>
#include <vector>

namespace zb
{
// What the host shows and changes of a playable instrument: its sound name and its macro parameters
// (normalised 0..1). Instruments without macro parameters keep the empty defaults of the synth base.
class LiveInstrument
{
public:
    virtual ~LiveInstrument() = default;
    virtual std::string getSoundName() = 0;
    virtual std::vector<std::string> getParamSlugs() = 0;
    virtual float setFloatParamNormValue(const std::string& slug, float value) = 0;
    virtual float getFloatParamNormValue(const std::string& slug) = 0;
    virtual float resetParamToDefault(const std::string& slug) = 0;
    virtual std::string getParamDisplayName(const std::string& slug) = 0;
    virtual std::string getParamDisplayValue(const std::string& slug) = 0;
    virtual std::string getTypeName() = 0;
};
} // namespace zb
