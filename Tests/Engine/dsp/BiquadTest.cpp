#include "dsp/Biquad.h"
#include "DspTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
std::vector<float> sine(double frequency, size_t frames, int channels)
{
    std::vector<float> v(frames * (size_t) channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[i * (size_t) channels + (size_t) c] = (float) std::sin(M_PI * frequency * (double) i + c);
    return v;
}

double rms(const float* v, size_t count, size_t stride)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += (double) v[i * stride] * v[i * stride];
    return std::sqrt(sum / (double) count);
}

using dsp_test::uniformNoise;
} // namespace

TEST(Biquad, SteadySineGainMatchesTheAnalyticResponse)
{
    const double g6 = std::pow(10.0, 6.0 / 20.0), g12 = std::pow(10.0, 12.0 / 20.0);
    struct Case
    {
        std::string name;
        std::function<void(Biquad&)> set;
        double frequency;
        double expected;
    };
    // Analytic values of these designs: resonance gain at a lowpass/highpass cutoff, peak gain at the centre,
    // half the shelf gain (in dB) at the shelf frequency, unity for an allpass, zero at a notch.
    const std::vector<Case> cases{
        { "lowpass at cutoff", [](Biquad& b) { b.setLowpass(0.1, 6.0); }, 0.1, g6 },
        { "lowpass passband", [](Biquad& b) { b.setLowpass(0.2, 0.0); }, 0.002, 1.0 },
        { "lowpass stopband", [](Biquad& b) { b.setLowpass(0.05, 0.0); }, 0.5, 0.0 },
        { "highpass at cutoff", [](Biquad& b) { b.setHighpass(0.05, -3.0); }, 0.05, std::pow(10.0, -3.0 / 20.0) },
        { "highpass passband", [](Biquad& b) { b.setHighpass(0.01, 0.0); }, 0.6, 1.0 },
        { "bandpass at centre", [](Biquad& b) { b.setBandpass(0.07, 2.0); }, 0.07, 1.0 },
        { "low shelf at DC", [](Biquad& b) { b.setLowShelf(0.05, 12.0); }, 0.001, g12 },
        { "low shelf midpoint", [](Biquad& b) { b.setLowShelf(0.05, 12.0); }, 0.05, g6 },
        { "high shelf high", [](Biquad& b) { b.setHighShelf(0.05, -12.0); }, 0.9, 1.0 / g12 },
        { "high shelf midpoint", [](Biquad& b) { b.setHighShelf(0.2, 12.0); }, 0.2, g6 },
        { "peaking centre", [](Biquad& b) { b.setPeaking(0.03, 1.0, 12.0); }, 0.03, g12 },
        { "peaking far", [](Biquad& b) { b.setPeaking(0.03, 4.0, 12.0); }, 0.6, 1.0 },
        { "notch centre", [](Biquad& b) { b.setNotch(0.25, 1.0); }, 0.25, 0.0 },
        { "allpass", [](Biquad& b) { b.setAllpass(0.1, 0.7); }, 0.3, 1.0 },
        { "lowpass at 1 passes", [](Biquad& b) { b.setLowpass(1.0, 0.0); }, 0.4, 1.0 },
        { "lowpass below limit is silent", [](Biquad& b) { b.setLowpass(0.0002, 0.0); }, 0.4, 0.0 },
        { "highpass at 1 is silent", [](Biquad& b) { b.setHighpass(1.0, 0.0); }, 0.4, 0.0 },
    };
    const size_t settle = 8000, measure = 16000;
    for (const auto& c : cases)
    {
        for (int channels : { 1, 2 })
        {
            Biquad filter;
            filter.init(channels, 0);
            c.set(filter);
            auto x = sine(c.frequency, settle + measure, channels);
            std::vector<float> y(x.size());
            filter.process(x.data(), y.data(), settle + measure);
            for (int ch = 0; ch < channels; ++ch)
            {
                const size_t start = settle * (size_t) channels + (size_t) ch;
                const double gain = rms(y.data() + start, measure, (size_t) channels) /
                                    rms(x.data() + start, measure, (size_t) channels);
                EXPECT_NEAR(gain, c.expected, 0.01 * std::max(1.0, c.expected) + 0.002) << c.name << " ch " << ch;
            }
            double response = 0;
            filter.magnitudeResponse(1, &c.frequency, &response);
            EXPECT_NEAR(response, c.expected, 0.005 * std::max(1.0, c.expected) + 0.002) << c.name;
        }
    }
}

TEST(Biquad, TwoSampleKernelsAgreeWithTheOneSampleUpdate)
{
    Biquad::Table table;
    // A resonant lowpass: a recursion that rings, so rounding differences would show.
    Biquad design;
    design.setLowpass(0.02, 12.0);
    const auto c = design.getCoefficients();
    Biquad::buildStepTable(c[0], c[1], c[2], c[3], c[4], table);
    for (size_t frames : { 1u, 3u, 5u, 6u, 1001u })
    {
        const auto x = uniformNoise(frames * 2, (uint32_t) frames);
        std::vector<float> whole(x.size()), single(x.size());
        // Mono: whole block (pairs after n mod 4 singles) against one sample per call (single updates only).
        float stA[4] = {}, stB[4] = {};
        Biquad::processMono(x.data(), whole.data(), table.data(), stA, frames);
        for (size_t i = 0; i < frames; ++i)
            Biquad::processMono(x.data() + i, single.data() + i, table.data(), stB, 1);
        for (size_t i = 0; i < frames; ++i)
            ASSERT_NEAR(whole[i], single[i], 1e-4f * (1.0f + std::abs(single[i]))) << frames << " mono " << i;
        // Stereo: whole block against one frame per call.
        float sA[4] = {}, sB[4] = {};
        Biquad::processStereo(x.data(), whole.data(), table.data(), sA, frames);
        for (size_t i = 0; i < frames; ++i)
            Biquad::processStereo(x.data() + 2 * i, single.data() + 2 * i, table.data(), sB, 1);
        for (size_t i = 0; i < 2 * frames; ++i)
            ASSERT_NEAR(whole[i], single[i], 1e-4f * (1.0f + std::abs(single[i]))) << frames << " stereo " << i;
    }
}

TEST(Biquad, ANewFilterPassesItsInputThrough)
{
    for (int channels : { 1, 2 })
    {
        Biquad filter;
        filter.init(channels, 30);
        const auto x = uniformNoise(64 * (size_t) channels, 3);
        std::vector<float> y(x.size());
        filter.process(x.data(), y.data(), 64);
        EXPECT_EQ(x, y);
    }
}

TEST(Biquad, ARampEndsOnItsTargetAfterItsSteps)
{
    Biquad target;
    target.setPeaking(0.1, 2.0, 9.0);
    const auto want = target.getCoefficients();

    struct Case
    {
        uint64_t blockFrames;
        int blocksUntilDone;
    };
    for (const Case c : { Case{ 128, 1 }, Case{ 16, 4 }, Case{ 32, 4 } })
    {
        Biquad filter;
        filter.init(1, 4);
        filter.setLowpass(0.3, 0.0);
        std::vector<float> buf(c.blockFrames, 0.25f);
        filter.process(buf.data(), buf.data(), c.blockFrames); // now active
        filter.setPeaking(0.1, 2.0, 9.0);
        filter.process(buf.data(), buf.data(), 0); // an empty block takes no step
        EXPECT_TRUE(filter.isRamping());
        for (int b = 0; b < c.blocksUntilDone; ++b)
        {
            EXPECT_TRUE(filter.isRamping()) << c.blockFrames << " block " << b;
            filter.process(buf.data(), buf.data(), c.blockFrames);
        }
        EXPECT_FALSE(filter.isRamping()) << c.blockFrames;
        const auto got = filter.getCoefficients();
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-9) << c.blockFrames << " coefficient " << i;
    }
}

TEST(Biquad, ChangesApplyAtOnceWhileInactive)
{
    Biquad filter;
    filter.init(1, 300);
    filter.setHighpass(1.0, 0.0); // silence
    EXPECT_FALSE(filter.isRamping());
    std::vector<float> x(8, 1.0f), y(8, 5.0f);
    filter.process(x.data(), y.data(), 8);
    EXPECT_EQ(y, std::vector<float>(8, 0.0f));

    filter.setLowpass(1.0, 0.0); // active now: ramps
    EXPECT_TRUE(filter.isRamping());
    filter.reset();
    filter.setLowpass(1.0, 0.0); // inactive again: at once
    filter.process(x.data(), y.data(), 8);
    EXPECT_EQ(y, x);
}

TEST(Biquad, FrequencyLimits)
{
    EXPECT_EQ(Biquad::limitFrequency(0.0002), 0.0);
    EXPECT_EQ(Biquad::limitFrequency(0.0003), 0.0005);
    EXPECT_EQ(Biquad::limitFrequency(0.9996), 0.9995);
    EXPECT_EQ(Biquad::limitFrequency(0.9998), 1.0);

    // A bandpass keeps a very low frequency; the other types treat it as 0.
    Biquad bp;
    bp.setBandpass(0.0001, 1.0);
    EXPECT_NE(bp.getCoefficients()[0], 0.0);

    // Poles outside the stability triangle are held inside for processing.
    Biquad::Table table;
    Biquad::buildStepTable(1.0, 0.0, 0.0, -3.0, 1.5, table);
    EXPECT_FLOAT_EQ(table[15], -1.0f);
    EXPECT_FLOAT_EQ(table[14], 1.99999994f);
}

TEST(Biquad, PeakingResponseAtCentreAndEdges)
{
    Biquad filter;
    filter.setPeaking(0.2, 1.0, 12.0);
    const double f[3] = { 0.0, 0.2, 1.0 };
    double m[3] = {};
    filter.magnitudeResponse(3, f, m);
    EXPECT_NEAR(m[0], 1.0, 1e-9);
    EXPECT_NEAR(m[1], std::pow(10.0, 12.0 / 20.0), 1e-9);
    EXPECT_NEAR(m[2], 1.0, 1e-9);
}

TEST(Biquad, RampStepsFallOn32FrameSubBlocks)
{
    // One 128-frame block runs the four steps on frames 0, 32, 64 and 96: the same as four 32-frame blocks.
    const auto x = uniformNoise(256, 11);
    std::vector<float> whole(x.size()), parts(x.size());
    for (bool split : { false, true })
    {
        Biquad filter;
        filter.init(1, 4);
        filter.setLowpass(0.05, 0.0);
        auto& out = split ? parts : whole;
        filter.process(x.data(), out.data(), 128); // active
        filter.setHighpass(0.2, 3.0);
        if (split)
            for (size_t i = 128; i < 256; i += 32)
                filter.process(x.data() + i, out.data() + i, 32);
        else
            filter.process(x.data() + 128, out.data() + 128, 128);
        EXPECT_FALSE(filter.isRamping());
    }
    EXPECT_EQ(whole, parts);
}
