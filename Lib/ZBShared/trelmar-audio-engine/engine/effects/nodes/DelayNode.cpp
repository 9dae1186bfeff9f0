#include "effects/nodes/DelayNode.h"

#include "core/ErrorReport.h"

#include <algorithm>
#include <cmath>

void DelayNode::init (uint32_t sr, int32_t numCh, float maxSecs)
{
    sampleRate = sr;
    numChannels = numCh;
    maxDelaySecs = maxSecs;
    const float length = static_cast<float> (numCh) * maxSecs * static_cast<float> (sr) * 2.0f;
    ring.assign (length > 0.0f ? static_cast<size_t> (length) : 0, 0.0f);
    writePosition = 0;
    delay = 0;
}

void DelayNode::setDelayTime (float delayTimeSecs)
{
    ZB_ASSERT_AS (delayTimeSecs >= 0 && delayTimeSecs <= maxDelaySecs,
                  "delayTimeSecs >= 0 && delayTimeSecs <= maxDelaySecs", "DelayNode::setDelayTime", "%f ",
                  static_cast<double> (delayTimeSecs));
    // A longer delay would read outside the ring, so it is held to the maximum (NaN reads as 0).
    const float secs = std::isnan (delayTimeSecs) ? 0.0f : std::clamp (delayTimeSecs, 0.0f, maxDelaySecs);
    // Whole frames, so that the channels of a frame never trade places.
    const auto frames = static_cast<int64_t> (static_cast<float> (sampleRate) * secs);
    const int64_t channels = std::max (numChannels, 1);
    const int64_t limit = static_cast<int64_t> (ring.size() / 2) / channels * channels;
    delay = static_cast<int32_t> (std::min (frames * channels, limit));
}

void DelayNode::process (const float* source, float* destination, uint32_t numFrames)
{
    int64_t remaining = static_cast<int64_t> (numFrames) * std::max (numChannels, 0);
    const auto n = static_cast<int64_t> (ring.size());
    if (n < 2)
    {
        // No ring: only a delay of 0 is possible.
        if (source != destination)
            std::copy (source, source + remaining, destination);
        return;
    }
    int64_t readPosition = writePosition - delay;
    if (readPosition < 0)
        readPosition += n;
    int64_t write = writePosition;
    const int64_t chunkMax = n / 2;
    while (remaining > 0)
    {
        const int64_t chunk = std::min (remaining, chunkMax);
        // Written before it is read, so a delay of 0 passes the input straight through.
        for (int64_t i = 0; i < chunk; ++i)
        {
            ring[static_cast<size_t> (write)] = source[i];
            if (++write == n)
                write = 0;
        }
        for (int64_t i = 0; i < chunk; ++i)
        {
            destination[i] = ring[static_cast<size_t> (readPosition)];
            if (++readPosition == n)
                readPosition = 0;
        }
        source += chunk;
        destination += chunk;
        remaining -= chunk;
    }
    writePosition = static_cast<int32_t> (write);
}

//==============================================================================
void ResizableModDelayLine::init (float maxDelaySamples, float sr, float modRateHz, float depth)
{
    modRate = modRateHz;
    sampleRate = sr;
    modDepth = depth;
    oscillator.cosine = 1.0f;
    oscillator.sine = 0.0f;
    oscillator.setStep (sr > 0.0f ? 2.0 * M_PI * modRateHz / sr : 0.0);
    const auto base = static_cast<int64_t> (maxDelaySamples);
    const auto swing = static_cast<int64_t> (std::lround (maxDelaySamples * depth));
    ring.assign (static_cast<size_t> (std::max<int64_t> (base + swing + 7, 1)), 0.0f);
    writePosition = 0;
}

float ResizableModDelayLine::read (float delaySamples) const noexcept
{
    const auto length = static_cast<double> (ring.size());
    const double modulated = delaySamples + delaySamples * modDepth * oscillator.value() * 1.1f;
    double position = std::fmod (static_cast<double> (writePosition) - modulated, length);
    if (position < 0.0)
        position += length;
    if (! (position >= 0.0 && position < length))
        position = 0.0; // NaN or rounding up to the length
    const auto index = static_cast<size_t> (position);
    const auto frac = static_cast<float> (position - static_cast<double> (index));
    const float a = ring[index];
    const float b = ring[index + 1 < ring.size() ? index + 1 : 0];
    return a + (b - a) * frac;
}

void ResizableModDelayLine::write (float sample) noexcept
{
    ring[writePosition] = sample;
    if (++writePosition >= ring.size())
        writePosition = 0;
    oscillator.advance();
}
