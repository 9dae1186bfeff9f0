#include "../common/BuiltInEffectsTestSupport.h"

#include "dsp/DynamicsCompressorKernel.h"
#include "effects/dynamics/CompressorEffect.h"

using namespace builtin_fx_test;

namespace
{
class CompressorEffectTest : public BuiltInEffectTest
{
protected:
    std::shared_ptr<CompressorEffect> makeCompressor (float thresholdDb, float ratio, float kneeDb, uint32_t rate = 48000)
    {
        auto c = makeAs<CompressorEffect> ("compressor", rate, 2);
        EXPECT_TRUE (c->setFloatParamValue ("threshold", thresholdDb).ok);
        EXPECT_TRUE (c->setFloatParamValue ("ratio", ratio).ok);
        EXPECT_TRUE (c->setFloatParamValue ("knee", kneeDb).ok);
        EXPECT_TRUE (c->setFloatParamValue ("attack", 0.003).ok);
        EXPECT_TRUE (c->setFloatParamValue ("release", 0.1).ok);
        return c;
    }

    // Output over input of a steady level once the detector and gain have settled.
    static double steadyGain (WebEffect& effect, float level, uint32_t rate = 48000)
    {
        const int frames = 32 * (int) (rate * 1.5 / 32);
        std::vector<float> x ((size_t) frames * 2, level);
        effect.process (x.data(), (uint32_t) frames);
        return x[x.size() - 1] / level;
    }
};

double db (double x)
{
    return 20.0 * std::log10 (x);
}

TEST_F (CompressorEffectTest, StaticCurveBelowAndAboveTheThreshold)
{
    const float threshold = -30.0f, ratio = 4.0f, knee = 1.0f;
    // The kernel's own make-up: the inverse of the curve's gain at full scale, to the power 0.6.
    WebCore::DynamicsCompressorKernel reference (48000.0f, 2);
    const float k = reference.updateCurve (threshold, knee, ratio);
    const double kernelMakeup = std::pow (1.0 / reference.shapeLevel (1.0f, k), 0.6);
    EXPECT_NEAR (db (kernelMakeup), 0.6 * 30.0 * (1.0 - 1.0 / ratio), 0.5);

    for (float makeup : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (makeup);
        auto below = makeCompressor (threshold, ratio, knee);
        ASSERT_TRUE (below->setFloatParamValue ("makeupGain", makeup).ok);
        EXPECT_NEAR (steadyGain (*below, (float) std::pow (10.0, -45.0 / 20.0)), kernelMakeup * makeup,
                     1e-3 * kernelMakeup * makeup);
    }

    auto at20 = makeCompressor (threshold, ratio, knee);
    auto at10 = makeCompressor (threshold, ratio, knee);
    const double out20 = -20.0 + db (steadyGain (*at20, 0.1f));
    const double out10 = -10.0 + db (steadyGain (*at10, (float) std::pow (10.0, -0.5)));
    EXPECT_NEAR (out10 - out20, 10.0 / ratio, 0.25);
}

TEST_F (CompressorEffectTest, OutputLagsTheKernelByOneBlockAndTheFirstBlockIsSilent)
{
    auto effect = makeCompressor (-20.0f, 3.0f, 6.0f);
    WebCore::DynamicsCompressorKernel kernel (48000.0f, 2);
    const int blocks = 40;
    auto x = sine (220, 48000, 32 * blocks, 2, 0.9f);
    auto y = x;
    effect->process (y.data(), (uint32_t) (32 * blocks));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (y[(size_t) i], 0.0f) << i;

    std::vector<float> left (32), right (32);
    for (int b = 0; b + 1 < blocks; ++b)
    {
        for (int i = 0; i < 32; ++i)
        {
            left[(size_t) i] = x[(size_t) (b * 32 + i) * 2];
            right[(size_t) i] = x[(size_t) (b * 32 + i) * 2 + 1];
        }
        const float* in[2] = { left.data(), right.data() };
        float* out[2] = { left.data(), right.data() };
        kernel.process (in, out, 2, 32, -20.0f, 6.0f, 3.0f, 0.003f, 0.1f, 0.0f, 0.0f, 1.0f, 0.09f, 0.16f, 0.42f, 0.98f);
        for (int i = 0; i < 32; ++i)
        {
            ASSERT_EQ (y[(size_t) ((b + 1) * 32 + i) * 2], left[(size_t) i]) << b;
            ASSERT_EQ (y[(size_t) ((b + 1) * 32 + i) * 2 + 1], right[(size_t) i]) << b;
        }
    }
}

TEST_F (CompressorEffectTest, MakeupJumpsBeforeTheFirstBlockAndGlidesAfterIt)
{
    auto plain = makeCompressor (-20.0f, 4.0f, 6.0f);
    auto doubled = makeCompressor (-20.0f, 4.0f, 6.0f);
    ASSERT_TRUE (doubled->setFloatParamValue ("makeupGain", 2.0).ok);
    auto a = sine (330, 48000, 3200, 2, 0.7f);
    auto b = a;
    plain->process (a.data(), 3200);
    doubled->process (b.data(), 3200);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (b[i], 2.0f * a[i]) << i;

    // Later, a change glides linearly over 20 ms (960 frames at 48 kHz).
    auto later = makeCompressor (-20.0f, 4.0f, 6.0f);
    auto reference = makeCompressor (-20.0f, 4.0f, 6.0f);
    auto c = sine (330, 48000, 3200, 2, 0.7f);
    auto d = c;
    later->process (c.data(), 3200);
    reference->process (d.data(), 3200);
    ASSERT_TRUE (later->setFloatParamValue ("makeupGain", 2.0).ok);
    std::vector<float> e ((size_t) 1920 * 2, 0.3f);
    auto f = e;
    later->process (e.data(), 1920);
    reference->process (f.data(), 1920);
    auto gainAt = [&] (int frame) { return e[(size_t) frame * 2] / f[(size_t) frame * 2]; };
    EXPECT_NEAR (gainAt (480), 1.5, 0.01);
    EXPECT_NEAR (gainAt (1900), 2.0, 1e-5);
}

TEST_F (CompressorEffectTest, OutOfRangeValuesAreReportedAndUsed)
{
    auto effect = makeAs<CompressorEffect> ("compressor");
    ErrorCount reports;
    callSetParam (*effect, "ratio", "25.000000");
    EXPECT_EQ (reports.finish(), 1u);
    EXPECT_NE (reports.reportText().find ("ratio >= 1 && ratio <= 20"), std::string::npos);
    EXPECT_EQ (effect->getCompressorNode()->ratio, 25.0f);

    ErrorCount timeReports;
    callSetParam (*effect, "attack", "0.000000");
    callSetParam (*effect, "knee", "-1.000000");
    EXPECT_EQ (timeReports.finish(), 2u);
    EXPECT_NE (timeReports.reportText().find ("attack time must be a positive number"), std::string::npos);
    EXPECT_EQ (effect->getCompressorNode()->knee, -1.0f);
}

TEST_F (CompressorEffectTest, ReinitialisingMakesFreshNodesWithTheSettingsKept)
{
    auto effect = makeCompressor (-33.0f, 5.0f, 2.0f);
    auto x = sine (100, 48000, 64, 2);
    effect->process (x.data(), 64);
    const auto node = effect->getCompressorNode();
    effect->init (96000, 2, true);
    EXPECT_NE (effect->getCompressorNode(), node);
    EXPECT_EQ (effect->getCompressorNode()->threshold, -33.0f);
    EXPECT_EQ (effect->getCompressorNode()->ratio, 5.0f);
}
} // namespace
