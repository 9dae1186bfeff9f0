#include "../common/BuiltInEffectsTestSupport.h"

using namespace builtin_fx_test;

namespace
{
class UtilityEffects : public BuiltInEffectTest
{
};

// A stereo block with different, non-trivial left and right channels.
std::vector<float> stereoProbe (int frames)
{
    std::vector<float> x ((size_t) frames * 2);
    for (int i = 0; i < frames; ++i)
    {
        x[(size_t) i * 2] = 0.3f * (float) std::sin (0.05 * i) + 0.01f;
        x[(size_t) i * 2 + 1] = -0.2f * (float) std::cos (0.11 * i) + 0.02f;
    }
    return x;
}

TEST_F (UtilityEffects, GainAppliesDecibelsAndGlidesAfterwards)
{
    for (const auto& [db, factor] : { std::pair { -60.0, 0.001 }, std::pair { 60.0, 1000.0 }, std::pair { -6.0, 0.501187 } })
    {
        auto effect = make ("gain2", 48000, 2);
        ASSERT_TRUE (effect->setFloatParamValue ("gain", db).ok);
        auto x = std::vector<float> (64, 0.0005f);
        effect->process (x.data(), 32);
        for (float v : x)
            EXPECT_NEAR (v, 0.0005 * factor, 0.0005 * factor * 1e-5);
    }

    auto effect = make ("gain", 48000, 1);
    auto x = std::vector<float> (32, 0.5f);
    effect->process (x.data(), 32); // 0 dB: unchanged
    EXPECT_EQ (x, std::vector<float> (32, 0.5f));
    ASSERT_TRUE (effect->setFloatParamValue ("gain", -6.0).ok);
    const int ramp = 960;
    std::vector<float> y ((size_t) ramp + 64, 1.0f);
    effect->process (y.data(), (uint32_t) y.size());
    EXPECT_NEAR (y[ramp / 2], (1.0 + std::pow (10.0, -0.3)) / 2.0, 2e-3);
    EXPECT_NEAR (y.back(), std::pow (10.0, -0.3), 1e-6);
}

TEST_F (UtilityEffects, PolarityFlipsOnlyForTrue)
{
    const auto x = stereoProbe (64);
    for (const auto& [value, flips] : { std::pair { "true", true }, std::pair { "false", false },
                                        std::pair { "TRUE", false }, std::pair { "1", false } })
    {
        auto effect = make ("polarity");
        callSetParam (*effect, "polarity", value);
        auto y = x;
        effect->process (y.data(), 64);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (y[i], flips ? -x[i] : x[i]) << value;
    }
}

TEST_F (UtilityEffects, ChannelUtilitySwapsSumsOrPasses)
{
    const auto x = stereoProbe (64);
    for (const char* choice : { "none", "swap", "mono", "bogus" })
    {
        SCOPED_TRACE (choice);
        auto effect = make ("channelUtil");
        callSetParam (*effect, "choice", choice);
        auto y = x;
        effect->process (y.data(), 64);
        for (size_t f = 0; f < 64; ++f)
        {
            const float l = x[f * 2], r = x[f * 2 + 1];
            const std::string c = choice;
            const float wantL = c == "swap" ? r : c == "mono" ? (l + r) * 0.5f : l;
            const float wantR = c == "swap" ? l : c == "mono" ? (l + r) * 0.5f : r;
            ASSERT_EQ (y[f * 2], wantL);
            ASSERT_EQ (y[f * 2 + 1], wantR);
        }
    }
    // One channel passes unchanged whatever the mode.
    auto mono = make ("channelUtil", 48000, 1);
    ASSERT_TRUE (mono->setEnumParamValue ("choice", "swap").ok);
    auto m = sine (100, 48000, 64, 1);
    auto n = m;
    mono->process (n.data(), 64);
    EXPECT_EQ (m, n);
}

TEST_F (UtilityEffects, MidSideAndSpreaderFormulas)
{
    const auto x = stereoProbe (64);
    {
        auto effect = make ("midSide"); // 0 dB on both: twice the input
        auto y = x;
        effect->process (y.data(), 64);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (y[i], 2.0f * x[i], 1e-6f);
    }
    {
        auto effect = make ("midSide");
        ASSERT_TRUE (effect->setFloatParamValue ("sideGain", -30.0).ok);
        auto y = x;
        effect->process (y.data(), 64);
        for (size_t f = 0; f < 64; ++f)
        {
            EXPECT_NEAR (y[f * 2], x[f * 2] + x[f * 2 + 1], 0.04);
            EXPECT_NEAR (y[f * 2 + 1], x[f * 2] + x[f * 2 + 1], 0.04);
        }
    }
    {
        auto effect = make ("msSpreader");
        ASSERT_TRUE (effect->setFloatParamValue ("width", 0.5).ok);
        auto y = x;
        effect->process (y.data(), 64);
        for (size_t f = 0; f < 64; ++f)
        {
            EXPECT_NEAR (y[f * 2], 3.0f * x[f * 2], 1e-6);
            EXPECT_NEAR (y[f * 2 + 1], x[f * 2 + 1], 1e-6);
        }
    }
    {
        auto effect = make ("msSpreader"); // width 0: right silent, left 2 (m + s)
        ASSERT_TRUE (effect->setFloatParamValue ("overallGain", -6.0).ok);
        auto y = x;
        effect->process (y.data(), 64);
        const float overall = (float) std::pow (10.0, -6.0 / 20.0);
        for (size_t f = 0; f < 64; ++f)
        {
            EXPECT_NEAR (y[f * 2], 4.0f * x[f * 2] * overall, 1e-6);
            EXPECT_EQ (y[f * 2 + 1], 0.0f);
        }
    }
}

TEST_F (UtilityEffects, StereoFormulasTreatOneChannelAsBothSides)
{
    // With L = R the side signal is 0: mid-side gives 2 x mid x L, the spreader (2 - width) x that.
    auto x = sine (200, 48000, 64, 1);
    {
        auto effect = make ("midSide", 48000, 1);
        ASSERT_TRUE (effect->setFloatParamValue ("midGain", -6.0).ok);
        auto y = x;
        effect->process (y.data(), 64);
        const float mid = (float) std::pow (10.0, -6.0 / 20.0);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_FLOAT_EQ (y[i], 2.0f * x[i] * mid);
    }
    {
        auto effect = make ("msSpreader", 48000, 1);
        ASSERT_TRUE (effect->setFloatParamValue ("width", 1.0).ok);
        auto y = x;
        effect->process (y.data(), 64);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_FLOAT_EQ (y[i], 2.0f * x[i]);
    }
}
} // namespace
