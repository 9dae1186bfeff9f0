#pragma once

#include <string>
#include <vector>

namespace zb
{

// One point of a curve: automation uses seconds and plain values, the chain's
// wet/dry curve uses transport ticks.
struct CurvePoint
{
    double position = 0.0;
    double value = 0.0;

    bool operator== (const CurvePoint&) const = default;
};

struct FloatParamData
{
    std::string slug;
    double value = 0.0;
    std::vector<CurvePoint> automation;

    bool operator== (const FloatParamData&) const = default;
};

struct EnumParamData
{
    std::string slug;
    std::string value;  // slug of the chosen choice

    bool operator== (const EnumParamData&) const = default;
};

struct BoolParamData
{
    std::string slug;
    bool value = false;

    bool operator== (const BoolParamData&) const = default;
};

// One effect of a chain as plain data; a chain's state is a list of these in
// processing order.
struct EffectData
{
    std::string slug;
    bool bypass = false;
    std::vector<FloatParamData> floatParams;
    std::vector<EnumParamData> enumParams;
    std::vector<BoolParamData> boolParams;
    std::string uniqueId;

    bool operator== (const EffectData&) const = default;
};

} // namespace zb
