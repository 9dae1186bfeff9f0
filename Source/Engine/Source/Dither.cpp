#include "Engine/Source/Dither.h"

#include <cmath>
#include <ctime>

namespace pryx
{
namespace
{
// The small linear-congruential generator that fills the r250 table from a seed; 15 bits a
// call, of which the low 8 are used.
class SeedGenerator
{
public:
    explicit SeedGenerator(uint32_t seed) : state(seed) {}
    uint32_t Next() noexcept
    {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFFu;
    }

private:
    uint32_t state;
};

double PowerOfTwo(int32_t exponent) noexcept
{
    return static_cast<double>(uint64_t(1) << (static_cast<uint32_t>(exponent) & 63u));
}
} // namespace

DitherRandom::DitherRandom(uint32_t seed) { Seed(seed); }

DitherRandom DitherRandom::FromTime() { return DitherRandom(static_cast<uint32_t>(std::time(nullptr))); }

void DitherRandom::Seed(uint32_t seed)
{
    SeedGenerator generator(seed);
    for (int i = 0; i < WordCount; ++i)
        successor[static_cast<size_t>(i)] = i + 1 < WordCount ? i + 1 : 0;
    writeIndex = 0;
    partnerIndex = PartnerOffset;

    for (int i = WordCount - 1; i >= 0; --i)
    {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | (generator.Next() & 0xFFu);
        words[static_cast<size_t>(i)] = word;
    }
    // Makes 32 words linearly independent so the generator cannot fall into a short cycle.
    for (uint32_t j = 0; j < 32; ++j)
    {
        const uint32_t mask = 0xFFFFFFFFu >> j;
        const uint32_t topBit = 0x80000000u >> j;
        auto& word = words[3 + 7 * j];
        word = (word & mask) | topBit;
    }
}

uint32_t DitherRandom::RandomDraw() noexcept
{
    writeIndex = successor[static_cast<size_t>(writeIndex)];
    partnerIndex = successor[static_cast<size_t>(partnerIndex)];
    const uint32_t value = words[static_cast<size_t>(partnerIndex)] ^ words[static_cast<size_t>(writeIndex)];
    words[static_cast<size_t>(writeIndex)] = value;
    return value & 0xFFFFFFu;
}

Ditherer::Ditherer(int32_t ditherType, DitherRandom& source) : random(source), type(ditherType)
{
    SetUp();
}

void Ditherer::SetUp()
{
    scaleDown = PowerOfTwo(24 - bits);
    scaleUp = 1.0 / scaleDown;
    fullScale = PowerOfTwo(bits - 1);
    positiveLimit = fullScale - 1.0;
    negativeLimit = -fullScale;
    noiseAmplitude = 1.0 / (fullScale - 0.5);
}

void Ditherer::Process(juce::AudioBuffer<float>& buffer, int32_t depth)
{
    if (type == None || depth > 24)
        return;
    if (depth != bits)
    {
        bits = depth;
        SetUp();
    }

    constexpr double drawScale = 1.0 / 16777215.0; // 2^24 - 1
    const double rectangularScale = juce::MathConstants<double>::sqrt2 * noiseAmplitude;
    const int samples = buffer.getNumSamples();
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* data = buffer.getWritePointer(c);
        for (int i = 0; i < samples; ++i)
        {
            const double u = random.RandomDraw() * drawScale - 0.5;
            if (type == Rectangular)
            {
                data[i] = static_cast<float>(data[i] + u * rectangularScale);
            }
            else
            {
                const double v = random.RandomDraw() * drawScale - 0.5;
                data[i] = static_cast<float>(data[i] + (u + v) * noiseAmplitude);
            }
        }
    }
    buffer.setNotClear();
}
} // namespace pryx
