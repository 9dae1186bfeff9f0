#pragma once

// Dither for bounces written at 24 bits or less: a small noise scaled to the least significant
// bit of the target depth, added before the samples are quantised.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace pryx
{
// The r250 shift-register generator (250 words; each new word is the XOR of the word it
// replaces and the word 103 positions on). One per bounce, shared by that bounce's ditherers;
// not thread-safe, like the bounce that owns it.
class DitherRandom
{
public:
    // The same seed gives the same sequence.
    explicit DitherRandom(uint32_t seed);
    // Seeded from the current time in seconds.
    static DitherRandom FromTime();

    void Seed(uint32_t seed);
    // A value below 2^24.
    uint32_t RandomDraw() noexcept;

    static constexpr int WordCount = 250;
    static constexpr int PartnerOffset = 103;

private:
    std::array<uint32_t, WordCount> words {};
    std::array<int32_t, WordCount> successor {};
    int32_t writeIndex = 0;
    int32_t partnerIndex = PartnerOffset;
};

class Ditherer
{
public:
    enum Type : int32_t
    {
        None = 0,
        Rectangular = 1,
        Triangular = 2,
    };

    // The random source must outlive the ditherer.
    Ditherer(int32_t type, DitherRandom& random);

    // Adds the noise for a target depth of `bits` to every sample of the buffer; nothing for
    // type None or a depth above 24 (float).
    void Process(juce::AudioBuffer<float>& buffer, int32_t bits);

    int32_t GetType() const noexcept { return type; }
    int32_t GetBits() const noexcept { return bits; }
    // 1 / (2^(bits - 1) - 0.5): the noise's full amplitude in sample units.
    double GetNoiseAmplitude() const noexcept { return noiseAmplitude; }
    double GetFullScale() const noexcept { return fullScale; }
    double GetPositiveLimit() const noexcept { return positiveLimit; }
    double GetNegativeLimit() const noexcept { return negativeLimit; }

private:
    void SetUp();

    DitherRandom& random;
    int32_t type = None;
    int32_t bits = 24;
    double scaleDown = 1.0;
    double scaleUp = 1.0;
    double fullScale = 1.0;
    double positiveLimit = 1.0;
    double negativeLimit = 1.0;
    double noiseAmplitude = 0.0;
};
} // namespace pryx
