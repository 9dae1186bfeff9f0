#pragma once

// Small buffer helpers shared by pins, chains, meters, clips and the bounce: pan laws, stereo
// gain with ramps, a fixed delay line and planar/interleaved conversion, plus the multichannel
// sample FIFO that re-blocking and delay lines run on.
#include "PryxShared/Utils/Result.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace pryx
{
// A queue of planar float samples, one vector per channel, with 64-bit read and write positions
// counted from the start of the vectors. Storage grows only when a write does not fit and is
// kept afterwards, so a FIFO of steady block sizes stops allocating after its first blocks.
// Every operation takes the FIFO's own mutex.
class SampleFifo
{
public:
    SampleFifo() = default;
    SampleFifo(const SampleFifo&) = delete;
    SampleFifo& operator=(const SampleFifo&) = delete;

    int GetNumChannels() const;
    // Samples per channel held (write position - read position); 0 without channels.
    int64_t GetNumAvailable() const;
    // Samples per channel the storage holds, read or not.
    int64_t GetCapacity() const;

    // Changes the channel count; new channels are empty (all zero up to the write position).
    void SetNumChannels(int channels);
    // Grows the storage so that `samples` fit without another allocation.
    void Reserve(int channels, int64_t samples);

    // Appends `count` samples of every channel of the buffer from `start` (count < 0: the
    // buffer's length); the FIFO first takes the buffer's channel count. A buffer marked clear
    // is written as silence.
    void Write(const juce::AudioBuffer<float>& buffer, int start = 0, int count = -1);
    // Appends silence to every channel.
    void WriteSilence(int64_t count);
    // Copies the oldest `count` samples (count < 0: the buffer's length) into the buffer's
    // channels from `destStart`, consumes them and answers 0; with fewer held, 13 and nothing
    // changes. Channels of the buffer beyond the FIFO's are cleared over that range.
    pz::Result Read(juce::AudioBuffer<float>& buffer, int count = -1, int destStart = 0);
    // Drops up to `count` of the oldest samples.
    void Discard(int64_t count);
    // Drops everything held; storage and channels stay.
    void Clear();

    std::recursive_mutex& GetMutex() const noexcept { return mutex; }

private:
    // Moves the unread samples to the front of every channel.
    void Compact();
    void EnsureRoom(int64_t count);

    std::vector<std::vector<float>> channels;
    mutable std::recursive_mutex mutex;
    int64_t readPosition = 0;
    int64_t writePosition = 0;
};

// Left and right gains for a pan position from 0 (left) over 0.5 (centre) to 1 (right).
// law: 0 (and any value outside 1..5) constant power with 0 dB centre, 1 constant power with
// -3 dB centre, 2 square root with 0 dB centre, 3 square root with -3 dB centre, 4 linear,
// 5 balance.
void PanGains(int law, float pan, float& left, float& right);

// Applies gain and pan to a buffer of exactly two channels (others are left alone). With
// previousGains (two floats) each channel ramps from its previous gain to its new one over
// `samples` samples and the new gains are stored back; a gain of 0 clears the buffer.
void ApplyStereoGain(juce::AudioBuffer<float>& buffer, int samples, float gain, int law, float pan,
                     float* previousGains);

// Delays the buffer by `delay` samples across calls through fifo. Answers false while the
// line is still filling (the block is then silent); true when delayed audio was written, and
// for a delay of 0 or less, where the block is left as it is.
bool DelayBlock(int delay, juce::AudioBuffer<float>& buffer, SampleFifo& fifo);

// destination[k * channels + i] = source channel i, sample k. Channels the source lacks are
// written as zeros.
void Interleave(const juce::AudioBuffer<float>& source, float* destination, int samples, int channels);
// Destination channel i, sample destStart + k = source[k * channels + i]; channels or samples
// the destination lacks are skipped.
void Deinterleave(const float* source, juce::AudioBuffer<float>& destination, int samples, int channels,
                  int destStart);
} // namespace pryx
