#include "Engine/Source/AudioBufferHelpers.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pryx
{
// ---------------------------------------------------------------------------------------------
// SampleFifo

int SampleFifo::GetNumChannels() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return static_cast<int>(channels.size());
}

int64_t SampleFifo::GetNumAvailable() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return channels.empty() ? 0 : writePosition - readPosition;
}

int64_t SampleFifo::GetCapacity() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return channels.empty() ? 0 : static_cast<int64_t>(channels.front().size());
}

void SampleFifo::SetNumChannels(int count)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    count = std::max(0, count);
    if (count == static_cast<int>(channels.size()))
        return;
    const size_t size = channels.empty() ? 0 : channels.front().size();
    channels.resize(static_cast<size_t>(count));
    for (auto& channel : channels)
        channel.resize(size, 0.0f);
    if (channels.empty())
        readPosition = writePosition = 0;
}

void SampleFifo::Reserve(int count, int64_t samples)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    SetNumChannels(count);
    EnsureRoom(std::max<int64_t>(0, samples - (writePosition - readPosition)));
}

void SampleFifo::Compact()
{
    if (readPosition == 0)
        return;
    const int64_t held = writePosition - readPosition;
    if (held > 0)
        for (auto& channel : channels)
            std::memmove(channel.data(), channel.data() + readPosition, static_cast<size_t>(held) * sizeof(float));
    readPosition = 0;
    writePosition = std::max<int64_t>(0, held);
}

void SampleFifo::EnsureRoom(int64_t count)
{
    if (channels.empty())
        return;
    const int64_t size = static_cast<int64_t>(channels.front().size());
    if (size - writePosition >= count)
        return;
    Compact();
    if (size - writePosition >= count)
        return;
    for (auto& channel : channels)
        channel.resize(static_cast<size_t>(writePosition + count), 0.0f);
}

void SampleFifo::Write(const juce::AudioBuffer<float>& buffer, int start, int count)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    start = juce::jlimit(0, buffer.getNumSamples(), start);
    if (count < 0 || count > buffer.getNumSamples() - start)
        count = buffer.getNumSamples() - start;
    SetNumChannels(buffer.getNumChannels());
    if (channels.empty() || count <= 0)
        return;
    EnsureRoom(count);
    const bool silent = buffer.hasBeenCleared();
    for (size_t i = 0; i < channels.size(); ++i)
    {
        float* dest = channels[i].data() + writePosition;
        if (silent)
            std::fill(dest, dest + count, 0.0f);
        else
            std::memcpy(dest, buffer.getReadPointer(static_cast<int>(i), start), static_cast<size_t>(count) * sizeof(float));
    }
    writePosition += count;
}

void SampleFifo::WriteSilence(int64_t count)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (channels.empty() || count <= 0)
        return;
    EnsureRoom(count);
    for (auto& channel : channels)
        std::fill(channel.begin() + writePosition, channel.begin() + writePosition + count, 0.0f);
    writePosition += count;
}

pz::Result SampleFifo::Read(juce::AudioBuffer<float>& buffer, int count, int destStart)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    destStart = juce::jlimit(0, buffer.getNumSamples(), destStart);
    if (count < 0)
        count = buffer.getNumSamples() - destStart;
    if (count > buffer.getNumSamples() - destStart)
        return pz::Result_Param;
    if (count > writePosition - readPosition || (channels.empty() && count > 0))
        return pz::Result_OutOfRange;
    if (count == 0)
        return pz::Result_Success;

    const int held = static_cast<int>(channels.size());
    for (int i = 0; i < buffer.getNumChannels(); ++i)
    {
        if (i < held)
            buffer.copyFrom(i, destStart, channels[static_cast<size_t>(i)].data() + readPosition, count);
        else
            juce::FloatVectorOperations::clear(buffer.getWritePointer(i, destStart), count);
    }
    buffer.setNotClear();
    readPosition += count;
    Compact();
    return pz::Result_Success;
}

void SampleFifo::Discard(int64_t count)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (count <= 0)
        return;
    readPosition += std::min(count, writePosition - readPosition);
    Compact();
}

void SampleFifo::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    readPosition = writePosition = 0;
}

// ---------------------------------------------------------------------------------------------
// Pan laws

void PanGains(int law, float pan, float& left, float& right)
{
    if (law == 4)
    {
        left = 1.0f - pan;
        right = pan;
        return;
    }
    if (law == 5)
    {
        if (pan <= 0.5f)
        {
            left = 1.0f;
            right = 2.0f * pan;
        }
        else
        {
            left = 2.0f * (1.0f - pan);
            right = 1.0f;
        }
        return;
    }

    const bool squareRoot = law == 2 || law == 3;
    const double scale = (law == 1 || law == 3) ? 1.0 : juce::MathConstants<double>::sqrt2;

    // The limits snap the centre and the sides to exact values.
    if (pan >= 0.4999f && pan <= 0.5001f)
    {
        left = right = static_cast<float>(scale / juce::MathConstants<double>::sqrt2);
        return;
    }
    if (pan >= 0.9999f)
    {
        left = 0.0f;
        right = static_cast<float>(scale);
        return;
    }
    if (pan <= 0.0001f)
    {
        left = static_cast<float>(scale);
        right = 0.0f;
        return;
    }

    if (squareRoot)
    {
        left = static_cast<float>(scale * static_cast<double>(std::sqrt(1.0f - pan)));
        right = static_cast<float>(scale * static_cast<double>(std::sqrt(pan)));
        return;
    }

    const double t = static_cast<double>(pan) * juce::MathConstants<double>::halfPi;
    left = static_cast<float>(scale * juce::dsp::FastMathApproximations::cos(t));
    right = static_cast<float>(scale * juce::dsp::FastMathApproximations::sin(t));
}

void ApplyStereoGain(juce::AudioBuffer<float>& buffer, int samples, float gain, int law, float pan,
                     float* previousGains)
{
    if (buffer.getNumChannels() != 2)
        return;
    samples = juce::jlimit(0, buffer.getNumSamples(), samples);

    if (gain == 0.0f)
    {
        buffer.clear();
        if (previousGains != nullptr)
            previousGains[0] = previousGains[1] = 0.0f;
        return;
    }

    float left = 0.0f;
    float right = 0.0f;
    PanGains(law, pan, left, right);
    left *= gain;
    right *= gain;

    if (previousGains != nullptr)
    {
        buffer.applyGainRamp(0, 0, samples, previousGains[0], left);
        buffer.applyGainRamp(1, 0, samples, previousGains[1], right);
        previousGains[0] = left;
        previousGains[1] = right;
    }
    else
    {
        buffer.applyGain(0, 0, samples, left);
        buffer.applyGain(1, 0, samples, right);
    }
}

// ---------------------------------------------------------------------------------------------
// Fixed delay

bool DelayBlock(int delay, juce::AudioBuffer<float>& buffer, SampleFifo& fifo)
{
    if (delay <= 0)
        return true;

    std::lock_guard<std::recursive_mutex> lock(fifo.GetMutex());
    const int block = buffer.getNumSamples();
    fifo.Write(buffer);
    buffer.clear();

    const int64_t held = fifo.GetNumAvailable();
    const int64_t keep = static_cast<int64_t>(delay) + block;
    if (held > keep)
        fifo.Discard(held - keep);

    const int64_t ready = std::min(held, keep) - delay;
    if (ready <= 0)
        return false;

    // ready never exceeds the block: at most delay + block samples are held.
    const int n = static_cast<int>(ready);
    return fifo.Read(buffer, n, block - n) == pz::Result_Success;
}

// ---------------------------------------------------------------------------------------------
// Interleaving

void Interleave(const juce::AudioBuffer<float>& source, float* destination, int samples, int channels)
{
    if (destination == nullptr || samples <= 0 || channels <= 0)
        return;
    const int available = std::min(samples, source.getNumSamples());
    const bool silent = source.hasBeenCleared();

    for (int i = 0; i < channels; ++i)
    {
        float* dest = destination + i;
        if (i >= source.getNumChannels() || silent)
        {
            for (int k = 0; k < samples; ++k)
                dest[static_cast<size_t>(k) * static_cast<size_t>(channels)] = 0.0f;
            continue;
        }
        const float* src = source.getReadPointer(i);
        const auto stride = static_cast<size_t>(channels);
        if (channels > 1 && dest == src)
        {
            // In place: later samples move further, so walk backwards to read before writing.
            for (int k = available - 1; k >= 0; --k)
                dest[static_cast<size_t>(k) * stride] = src[k];
        }
        else
        {
            int k = 0;
            for (; k + 4 <= available; k += 4)
            {
                dest[static_cast<size_t>(k) * stride] = src[k];
                dest[static_cast<size_t>(k + 1) * stride] = src[k + 1];
                dest[static_cast<size_t>(k + 2) * stride] = src[k + 2];
                dest[static_cast<size_t>(k + 3) * stride] = src[k + 3];
            }
            for (; k < available; ++k)
                dest[static_cast<size_t>(k) * stride] = src[k];
        }
        for (int k = available; k < samples; ++k)
            dest[static_cast<size_t>(k) * stride] = 0.0f;
    }
}

void Deinterleave(const float* source, juce::AudioBuffer<float>& destination, int samples, int channels,
                  int destStart)
{
    if (source == nullptr || channels <= 0 || destStart < 0)
        return;
    samples = std::min(samples, destination.getNumSamples() - destStart);
    if (samples <= 0)
        return;
    const int count = std::min(channels, destination.getNumChannels());
    const auto stride = static_cast<size_t>(channels);
    for (int i = 0; i < count; ++i)
    {
        float* dest = destination.getWritePointer(i, destStart);
        const float* src = source + i;
        int k = 0;
        for (; k + 4 <= samples; k += 4)
        {
            dest[k] = src[static_cast<size_t>(k) * stride];
            dest[k + 1] = src[static_cast<size_t>(k + 1) * stride];
            dest[k + 2] = src[static_cast<size_t>(k + 2) * stride];
            dest[k + 3] = src[static_cast<size_t>(k + 3) * stride];
        }
        for (; k < samples; ++k)
            dest[k] = src[static_cast<size_t>(k) * stride];
    }
    destination.setNotClear();
}
} // namespace pryx
