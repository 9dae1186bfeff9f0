#pragma once

// The time scale of a timeline view: which time sits at pixel 0 and how many samples one pixel
// spans. Times of other kinds are converted through the model's clock before they are placed.
#include "Model/ClipClock.h"
#include "Time/Time.h"

#include <cmath>
#include <cstdint>

namespace pryx::View
{
class ViewTimeline
{
public:
    ViewTimeline() = default;
    // A scale that is not positive is taken as one sample per pixel.
    ViewTimeline(const Time& originTime, double samplesPerPixelScale) noexcept
        : origin(originTime), samplesPerPixel(samplesPerPixelScale > 0.0 ? samplesPerPixelScale : 1.0)
    {
    }

    int64_t TimeToX(const Time& time) const noexcept
    {
        const double t = ClipClock::ConvertTo(time, Time::Samples).GetValue();
        const double o = ClipClock::ConvertTo(origin, Time::Samples).GetValue();
        return static_cast<int64_t>(std::llround((t - o) / samplesPerPixel));
    }

    Time GetOrigin() const noexcept { return origin; }
    double GetSamplesPerPixel() const noexcept { return samplesPerPixel; }

private:
    Time origin = Time::FromSamples(int64_t(0));
    double samplesPerPixel = 1.0;
};
} // namespace pryx::View
