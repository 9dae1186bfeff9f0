#include "dsp/AveragedGainCompressor.h"
#include "dsp/DynamicsCompressorKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Settings
{
    float thresholdDb = -24, kneeDb = 0, ratio = 4, attack = 0.003f, release = 0.25f, preDelay = 0, postGainDb = 0,
          blend = 1;
};

// Runs a constant level through a fresh kernel long enough to settle; returns the last output sample.
float settledOutput(float level, const Settings& s, int channels = 2)
{
    WebCore::DynamicsCompressorKernel kernel(48000, channels);
    std::vector<std::vector<float>> in((size_t) channels, std::vector<float>(4800, level));
    std::vector<std::vector<float>> out((size_t) channels, std::vector<float>(4800, 0.0f));
    std::vector<const float*> src;
    std::vector<float*> dst;
    for (int c = 0; c < channels; ++c)
    {
        src.push_back(in[(size_t) c].data());
        dst.push_back(out[(size_t) c].data());
    }
    for (int block = 0; block < 20; ++block)
        kernel.process(src.data(), dst.data(), channels, 4800, s.thresholdDb, s.kneeDb, s.ratio, s.attack, s.release,
                       s.preDelay, s.postGainDb, s.blend, 0.09f, 0.16f, 0.42f, 0.98f);
    return out[0].back();
}

double db(double v)
{
    return 20.0 * std::log10(v);
}
} // namespace

TEST(DynamicsCompressorKernel, SettledGainFollowsTheHardKneeCurve)
{
    // With no knee the static curve is exact: out = in below the threshold, thr + (in - thr) / ratio above,
    // and the make-up gain is the inverse of the full-scale gain raised to 0.6.
    struct Row
    {
        float thresholdDb, ratio, inDb;
    };
    const std::vector<Row> table{
        { -24, 4, -40 }, { -24, 4, -24 }, { -24, 4, -12 }, { -24, 4, -6 },   { -24, 4, 0 },
        { -12, 2, -20 }, { -12, 2, -6 },  { -12, 2, 0 },   { -30, 12, -10 }, { -30, 12, 0 },
    };
    for (const auto& r : table)
    {
        Settings s;
        s.thresholdDb = r.thresholdDb;
        s.ratio = r.ratio;
        const double curveDb = r.inDb < r.thresholdDb ? r.inDb : r.thresholdDb + (r.inDb - r.thresholdDb) / r.ratio;
        const double fullScaleDb = r.thresholdDb + (0 - r.thresholdDb) / r.ratio;
        const double makeupDb = -fullScaleDb * 0.6;
        const float in = (float) std::pow(10.0, r.inDb / 20.0);
        const float out = settledOutput(in, s);
        EXPECT_NEAR(db(out), curveDb + makeupDb, 0.1)
            << "thr " << r.thresholdDb << " ratio " << r.ratio << " in " << r.inDb;
    }
}

TEST(DynamicsCompressorKernel, SoftKneeCurveIsMonotoneAndMeetsItsSlope)
{
    WebCore::DynamicsCompressorKernel kernel(48000, 1);
    const float k = kernel.updateCurve(-24, 30, 12);
    EXPECT_EQ(kernel.updateCurve(-24, 30, 12), k); // cached
    float last = 0;
    for (float inDb = -60; inDb <= 0; inDb += 1)
    {
        const float x = std::pow(10.0f, inDb / 20.0f);
        const float y = kernel.shapeLevel(x, k);
        EXPECT_LE(y, x * 1.0001f) << inDb;
        EXPECT_GT(y, last) << inDb;
        last = y;
        if (inDb < -24)
        {
            EXPECT_FLOAT_EQ(y, x) << inDb;
        }
    }
    // Above the knee (threshold + knee = +6 dB) the curve has slope 1 / ratio.
    const float a = kernel.shapeLevel(std::pow(10.0f, 10.0f / 20.0f), k);
    const float b = kernel.shapeLevel(std::pow(10.0f, 22.0f / 20.0f), k);
    EXPECT_NEAR(db(b) - db(a), 1.0, 0.01);
    EXPECT_NE(kernel.updateCurve(-24, 20, 12), k);
}

TEST(DynamicsCompressorKernel, WholeDivisionsOnlyAndPreDelay)
{
    WebCore::DynamicsCompressorKernel kernel(48000, 1);
    std::vector<float> in(2048), out(2048, 7.0f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(0.01f * (float) i) * 0.5f;
    const float* src[1] = { in.data() };
    float* dst[1] = { out.data() };
    // Blend 0: the pre-delayed input, unchanged.
    kernel.process(src, dst, 1, 31, -24, 0, 4, 0.003f, 0.25f, 0.01f, 0, 0, 0.09f, 0.16f, 0.42f, 0.98f);
    EXPECT_EQ(out[0], 7.0f); // fewer than 32 frames: nothing
    kernel.process(src, dst, 1, 2047, -24, 0, 4, 0.003f, 0.25f, 0.01f, 0, 0, 0.09f, 0.16f, 0.42f, 0.98f);
    EXPECT_EQ(out[2046], 7.0f); // past the last whole division
    for (size_t i = 0; i < 2016; ++i)
        ASSERT_EQ(out[i], i < 480 ? 0.0f : in[i - 480]) << i;

    // Longer than the line: 1023 frames.
    WebCore::DynamicsCompressorKernel longDelay(48000, 1);
    longDelay.process(src, dst, 1, 2048, -24, 0, 4, 0.003f, 0.25f, 1.0f, 0, 0, 0.09f, 0.16f, 0.42f, 0.98f);
    EXPECT_EQ(out[1022], 0.0f);
    EXPECT_EQ(out[1023], in[0]);
    EXPECT_EQ(out[2047], in[1024]);
}

TEST(AveragedGainCompressor, HoldsLoudSignalsAndPassesQuietOnes)
{
    AveragedGainCompressor comp;
    comp.setThreshold(0);
    comp.setRatio(2);
    comp.attackMs = 50;
    comp.releaseMs = 50;
    comp.init(48000, 2);

    // Below the threshold: unchanged, every ring sum stays 128.
    std::vector<float> quiet(64, 0.5f);
    for (int b = 0; b < 10; ++b)
    {
        std::vector<float> buf(quiet);
        comp.process(buf.data());
        EXPECT_EQ(buf, quiet);
    }
    EXPECT_EQ(comp.ringSum[0], 128.0f);

    // Amplitude 2: power 4, gain 4^-0.5 = 0.5 once the envelope and the moving average have caught up.
    std::vector<float> buf(64);
    for (int b = 0; b < 1000; ++b)
    {
        std::fill(buf.begin(), buf.end(), 2.0f);
        comp.process(buf.data());
    }
    EXPECT_NEAR(buf[0], 1.0f, 0.01f);
    EXPECT_NEAR(buf[63], 1.0f, 0.01f);

    // Side-chain form: a detector silent since init leaves the buffer unchanged.
    AveragedGainCompressor side;
    side.setThreshold(0);
    side.setRatio(2);
    side.init(48000, 2);
    std::vector<float> loud(64, 5.0f), silent(64, 0.0f);
    side.processSideChain(loud.data(), silent.data());
    EXPECT_EQ(loud, std::vector<float>(64, 5.0f));

    // Zero times: the envelope follows the power exactly.
    AveragedGainCompressor instant;
    instant.init(48000, 2);
    EXPECT_EQ(instant.attackCoef, 0.0f);
    EXPECT_EQ(instant.releaseCoef, 0.0f);
    std::vector<float> one(64, 3.0f);
    instant.process(one.data());
    EXPECT_FLOAT_EQ(instant.envelope[0], 9.0f);
}
