#include "synth/ParameterCurveConverter.h"

#include <cmath>

ParameterCurveConverter::ParameterCurveConverter(float xMin, float xMax, float yMin, float yMax, float k)
    : xMin_(xMin), yMin_(yMin), k_(std::fabs(k) < 0.000001f ? 0.000001f : k)
{
    inverseK_ = 1.0f / k_;
    scale_ = (yMax - yMin) / (std::exp((xMax - xMin) * k_) - 1.0f);
    inverseScale_ = 1.0f / scale_;
}

float ParameterCurveConverter::map(float x) const { return (std::exp((x - xMin_) * k_) - 1.0f) * scale_ + yMin_; }

float ParameterCurveConverter::inverseMap(float y) const
{
    return std::log((y - yMin_) * inverseScale_ + 1.0f) * inverseK_ + xMin_;
}
