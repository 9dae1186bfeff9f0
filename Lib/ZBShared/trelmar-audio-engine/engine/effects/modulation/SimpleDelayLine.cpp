#include "effects/modulation/SimpleDelayLine.h"

#include "core/ErrorReport.h"

#include <cmath>

void SimpleDelayLine::setMaxDelay (uint32_t maxDelaySamples)
{
    maxDelay = (float) maxDelaySamples;
    samples.assign ((size_t) maxDelaySamples + 1, 0.0f);
    writePos = 0;
}

float SimpleDelayLine::read (float delay) const
{
    if (! ZB_ASSERT_AS (delay >= 0 && delay <= maxDelay, "delay >= 0 && delay <= maxDelay", "SimpleDelayLine::read",
                        "delay is out of range "))
        delay = delay > maxDelay ? maxDelay : 0.0f; // a NaN delay reads the newest sample

    const auto size = (float) samples.size();
    float position = (float) writePos - delay;
    if (position < 0.0f)
    {
        position += size;
        if (position >= size)
            position = 0.0f;
    }
    const auto i = (size_t) position;
    const float t = position - (float) i;
    if (t == 0.0f)
        return samples[i];
    const float next = i + 1 < samples.size() ? samples[i + 1] : samples[0];
    return samples[i] + (next - samples[i]) * t;
}
