#pragma once

#include <cmath>
#include <cstdint>

// Low-frequency sine oscillator of the modulation effects: a unit phasor rotated by a fixed step per frame.
// The owner sets the step (radians per frame) and reads value() and offsetValue() for a frame before
// calling advance(). The phasor is renormalised every 1024 frames so that its length stays 1.
struct QuadratureOscillator
{
    static constexpr int32_t kRenormalisePeriod = 1024;

    float cosine = 1.0f;
    float sine = 0.0f;
    float stepCosine = 1.0f;
    float stepSine = 0.0f;
    float offsetCosine = 1.0f;
    float offsetSine = 0.0f;
    int32_t countdown = kRenormalisePeriod;

    float value() const noexcept { return cosine; }
    // cos(theta + phi) for the fixed offset angle phi.
    float offsetValue() const noexcept { return cosine * offsetCosine - sine * offsetSine; }

    void setStep (double radiansPerFrame) noexcept
    {
        stepCosine = static_cast<float> (std::cos (radiansPerFrame));
        stepSine = static_cast<float> (std::sin (radiansPerFrame));
    }
    void setOffset (double radians) noexcept
    {
        offsetCosine = static_cast<float> (std::cos (radians));
        offsetSine = static_cast<float> (std::sin (radians));
    }
    void setPhase (double radians) noexcept
    {
        cosine = static_cast<float> (std::cos (radians));
        sine = static_cast<float> (std::sin (radians));
    }

    void advance() noexcept
    {
        const float c = stepCosine * cosine - stepSine * sine;
        const float s = stepCosine * sine + stepSine * cosine;
        cosine = c;
        sine = s;
        if (--countdown <= 0)
        {
            countdown = kRenormalisePeriod;
            const float theta = std::atan2 (s, c);
            cosine = std::cos (theta);
            sine = std::sin (theta);
        }
    }
};
