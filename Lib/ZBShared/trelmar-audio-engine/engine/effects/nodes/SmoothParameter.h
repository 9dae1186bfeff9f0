#pragma once

#include <cmath>

// Linear ramp of a value towards a target, one step per call of advance(). With a fixed step every new
// target is approached by that constant increment; otherwise over the ramp length set by setLength().
struct SmoothParameter
{
    float current = 0.0f;
    float target = 0.0f;
    float inverseLength = 1.0f;
    float increment = 0.0f; // 0 while the ramp rests
    float fixedStep = 0.0f;

    bool isRamping() const noexcept { return increment != 0.0f; }

    void advance() noexcept
    {
        if (increment == 0.0f)
            return;
        const float next = current + increment;
        if (next == current || (increment > 0.0f && next > target) || (increment < 0.0f && next <= target))
        {
            current = target;
            increment = 0.0f;
        }
        else
        {
            current = next;
        }
    }

    void setLength (float steps) noexcept
    {
        inverseLength = steps > 0.0f ? 1.0f / steps : 1.0f;
        increment = (target - current) * inverseLength;
        fixedStep = 0.0f;
    }

    void updateRampIncrement (float newTarget) noexcept
    {
        if (fixedStep != 0.0f)
        {
            increment = newTarget > current ? fixedStep : newTarget < current ? -fixedStep : 0.0f;
        }
        else if (std::abs (newTarget - target) > std::abs (increment))
        {
            increment = (newTarget - current) * inverseLength;
        }
        target = newTarget;
    }

    // Current and target become the value at once.
    void jumpTo (float value) noexcept
    {
        current = target = value;
        increment = 0.0f;
    }
};
