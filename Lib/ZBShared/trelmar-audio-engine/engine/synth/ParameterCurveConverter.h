#pragma once

// Exponential map between a parameter value in [xMin, xMax] and an engine value in [yMin, yMax];
// k > 0 makes the curve steeper towards xMax.
class ParameterCurveConverter
{
public:
    ParameterCurveConverter(float xMin, float xMax, float yMin, float yMax, float k);

    float map(float x) const;
    // The parameter value that maps to y.
    float inverseMap(float y) const;

private:
    float xMin_;
    float yMin_;
    float k_;
    float inverseK_;
    float scale_;
    float inverseScale_;
};
