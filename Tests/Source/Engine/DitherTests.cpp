#include "Engine/Source/Dither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pryx::test
{
namespace
{
// The noise a ditherer adds to silence, channel 0 then channel 1.
std::vector<double> Noise(Ditherer& ditherer, int bits, int samples = 4096)
{
    juce::AudioBuffer<float> buffer(2, samples);
    buffer.clear();
    ditherer.Process(buffer, bits);
    std::vector<double> noise;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            noise.push_back(buffer.getSample(c, i));
    return noise;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb);
}
} // namespace

TEST(Dither, NoiseStaysWithinItsBoundsAndHasTheExpectedSpread)
{
    struct Case
    {
        int32_t type;
        int bits;
        double amplitude;
        double bound;    // in units of the amplitude
        double variance; // in units of the amplitude squared
    };
    const Case cases[] = {
        { Ditherer::Triangular, 16, 1.0 / 32767.5, 1.0, 1.0 / 6.0 },
        { Ditherer::Rectangular, 16, 1.0 / 32767.5, std::sqrt(0.5), 2.0 / 12.0 },
        { Ditherer::Triangular, 24, 1.0 / 8388607.5, 1.0, 1.0 / 6.0 },
        { Ditherer::Triangular, 8, 1.0 / 127.5, 1.0, 1.0 / 6.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " bits " << c.bits);
        DitherRandom random(1234);
        Ditherer ditherer(c.type, random);
        const auto noise = Noise(ditherer, c.bits);
        EXPECT_EQ(ditherer.GetBits(), c.bits);
        EXPECT_DOUBLE_EQ(ditherer.GetNoiseAmplitude(), c.amplitude);

        double largest = 0.0, sum = 0.0, squares = 0.0;
        for (const double n : noise)
        {
            largest = std::max(largest, std::fabs(n));
            sum += n;
            squares += n * n;
        }
        const double limit = c.bound * c.amplitude;
        EXPECT_LE(largest, limit * (1.0 + 1e-6));
        EXPECT_GT(largest, 0.8 * limit);
        const double mean = sum / double(noise.size());
        const double variance = squares / double(noise.size()) - mean * mean;
        EXPECT_NEAR(mean / c.amplitude, 0.0, 0.02);
        EXPECT_NEAR(variance / (c.amplitude * c.amplitude), c.variance, 0.1 * c.variance);
    }
}

TEST(Dither, FloatDepthsAndTypeNoneLeaveSamplesAlone)
{
    DitherRandom random(7);
    for (const auto& [type, bits] : { std::pair { int32_t(Ditherer::Triangular), 32 },
                                      std::pair { int32_t(Ditherer::Rectangular), 25 },
                                      std::pair { int32_t(Ditherer::None), 16 } })
    {
        Ditherer ditherer(type, random);
        juce::AudioBuffer<float> buffer(2, 64);
        for (int i = 0; i < 64; ++i)
            buffer.setSample(0, i, 0.25f);
        buffer.clear(1, 0, 64);
        ditherer.Process(buffer, bits);
        EXPECT_EQ(buffer.getMagnitude(0, 0, 64), 0.25f) << type << " " << bits;
        EXPECT_EQ(buffer.getMagnitude(1, 0, 64), 0.0f) << type << " " << bits;
    }
}

TEST(Dither, SeedsReproduceAndSharedSourcesDoNotCorrelate)
{
    DitherRandom first(42);
    DitherRandom again(42);
    DitherRandom other(43);
    Ditherer a(Ditherer::Triangular, first);
    Ditherer b(Ditherer::Triangular, again);
    Ditherer c(Ditherer::Triangular, other);
    const auto noiseA = Noise(a, 16);
    EXPECT_EQ(noiseA, Noise(b, 16));
    EXPECT_NE(noiseA, Noise(c, 16));

    // Two targets of one bounce draw from one sequence.
    DitherRandom shared(99);
    Ditherer left(Ditherer::Triangular, shared);
    Ditherer right(Ditherer::Triangular, shared);
    const auto noiseLeft = Noise(left, 16);
    const auto noiseRight = Noise(right, 16);
    EXPECT_LT(std::fabs(Correlation(noiseLeft, noiseRight)), 0.05);
}

TEST(Dither, DrawsAreTwentyFourBitsAndSpreadOverTheRange)
{
    DitherRandom random(2024);
    uint32_t largest = 0;
    int high = 0;
    for (int i = 0; i < 10000; ++i)
    {
        const uint32_t v = random.RandomDraw();
        ASSERT_LT(v, 1u << 24);
        largest = std::max(largest, v);
        high += (v >> 23) & 1u;
    }
    EXPECT_GT(largest, (1u << 24) - (1u << 14));
    EXPECT_NEAR(high, 5000, 300);
}
} // namespace pryx::test
