#include "../common/BuiltInEffectsTestSupport.h"

#include "effects/dynamics/CleanLimiterEffect.h"

using namespace builtin_fx_test;

namespace
{
constexpr double kFixedGain = 2.51188643150958; // +8 dB after the core

class CleanLimiterTest : public BuiltInEffectTest
{
protected:
    std::shared_ptr<CleanLimiterEffect> makeLimiter (uint32_t rate = 44100, int channels = 2)
    {
        return makeAs<CleanLimiterEffect> ("cleanLimiter", rate, channels);
    }
};

TEST_F (CleanLimiterTest, LookAheadFollowsTheAttackChoice)
{
    for (const auto& [attack, samples] : { std::pair { "fast", 8 }, std::pair { "slow", 48 } })
    {
        SCOPED_TRACE (attack);
        auto limiter = makeLimiter();
        ASSERT_TRUE (limiter->setEnumParamValue ("attack", attack).ok);
        // A quiet sine passes at unity gain, delayed by the look-ahead, then raised by 8 dB.
        const int frames = 32 * 700;
        auto x = sine (440, 44100, frames, 2, 0.05f);
        auto y = x;
        limiter->process (y.data(), (uint32_t) frames);
        EXPECT_EQ (limiter->getCore().lookAheadLength, samples);
        for (int i = frames - 500; i < frames; ++i)
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR (y[(size_t) i * 2 + (size_t) c], x[(size_t) (i - samples) * 2 + (size_t) c] * kFixedGain, 1e-5)
                    << i;
    }
}

TEST_F (CleanLimiterTest, PeaksAreHeldAtTheCoreThresholdBeforeTheFixedGain)
{
    for (const auto& [threshold, truePeak] : { std::pair { 0.0, false }, std::pair { -6.0, false }, std::pair { -6.0, true } })
    {
        SCOPED_TRACE (std::to_string (threshold) + (truePeak ? " true peak" : ""));
        auto limiter = makeLimiter();
        ASSERT_TRUE (limiter->setFloatParamValue ("threshold", threshold).ok);
        ASSERT_TRUE (limiter->setBoolParamValue ("truePeak", truePeak).ok);
        const int frames = 32 * 1400;
        auto x = sine (997, 44100, frames, 2, 0.95f);
        limiter->process (x.data(), (uint32_t) frames);
        const double ceiling = std::pow (10.0, (threshold - 4.0) / 20.0) * kFixedGain;
        EXPECT_NEAR (limiter->getCore().thresholdDb, threshold - 4.0, 1e-5);
        const double peak = peakOf (x, 2, 0, frames / 2, frames);
        EXPECT_LE (peak, ceiling * 1.01);
        EXPECT_GE (peak, ceiling * 0.9);
    }
}

TEST_F (CleanLimiterTest, TruePeakModeAboveTheMetersRatesLimitsSamplePeaks)
{
    // The true-peak meter refuses rates above 200 kHz; the limiter then measures sample peaks.
    ErrorCount reports;
    auto limiter = makeLimiter (384000, 2);
    ASSERT_TRUE (limiter->setBoolParamValue ("truePeak", true).ok);
    const int frames = 32 * 6000;
    auto x = sine (997, 384000, frames, 2, 0.95f);
    limiter->process (x.data(), (uint32_t) frames);
    EXPECT_EQ (reports.finish(), 0u);
    const double ceiling = std::pow (10.0, -4.0 / 20.0) * kFixedGain;
    const double peak = peakOf (x, 2, 1, frames / 2, frames);
    EXPECT_LE (peak, ceiling * 1.01);
    EXPECT_GE (peak, ceiling * 0.9);
}

TEST_F (CleanLimiterTest, ThresholdIsHeldAboveTheCoresFloor)
{
    auto limiter = makeLimiter();
    callSetParam (*limiter, "threshold", "-6.000000");
    EXPECT_FLOAT_EQ (limiter->getCore().thresholdTarget, (float) std::pow (10.0, -0.5));
    callSetParam (*limiter, "threshold", "-118.000000");
    EXPECT_EQ (limiter->getCore().thresholdDb, -120.0f);
}

TEST_F (CleanLimiterTest, SwitchingTheAttackCrossfadesToTheNewDelay)
{
    auto limiter = makeLimiter();
    auto x = sine (440, 44100, 4096, 2, 0.05f);
    limiter->process (x.data(), 4096);
    ASSERT_TRUE (limiter->setEnumParamValue ("attack", "slow").ok);
    auto y = sine (440, 44100, 4096, 2, 0.05f);
    limiter->process (y.data(), 32);
    const auto& delay = limiter->getCore().delay;
    EXPECT_EQ (delay.targetDelay, 48);
    EXPECT_EQ (delay.crossfadeLength, 48);
    // The start-up fade left tap B at 8 samples; tap A now takes the new delay and the fade runs back to it.
    EXPECT_EQ (delay.delayA, 48);
    EXPECT_EQ (delay.delayB, 8);
    EXPECT_NEAR (delay.position, 1.0 - 32.0 / 48.0, 1e-5);
    limiter->process (y.data() + 64, 32);
    EXPECT_EQ (delay.position, 0.0f);
}

TEST_F (CleanLimiterTest, MonoLimitsItsChannelAsTheLeftOne)
{
    auto limiter = makeLimiter (48000, 1);
    const int frames = 48000;
    auto x = sine (500, 48000, frames, 1, 0.95f);
    limiter->process (x.data(), (uint32_t) frames);
    const double ceiling = std::pow (10.0, -4.0 / 20.0) * kFixedGain;
    const double peak = peakOf (x, 1, 0, frames / 2, frames);
    EXPECT_LE (peak, ceiling * 1.01);
    EXPECT_GE (peak, ceiling * 0.9);
    EXPECT_EQ (limiter->getInputMeterRight().level, 0.0f);
}

TEST_F (CleanLimiterTest, SideChainFilterFollowsTheModeAndIgnoresUnknownOptions)
{
    auto limiter = makeLimiter();
    auto filter = limiter->getSideChainFilter();
    EXPECT_EQ (filter->getType(), "highpass");
    EXPECT_EQ (filter->getFrequency(), 5.0f);
    ErrorCount reports;
    callSetParam (*limiter, "type", "hifreqEmph");
    EXPECT_EQ (filter->getType(), "lowpass");
    EXPECT_EQ (filter->getFrequency(), 1000.0f);
    callSetParam (*limiter, "type", "bright");
    callSetParam (*limiter, "nonsense", "1");
    EXPECT_EQ (filter->getType(), "lowpass");
    EXPECT_EQ (filter->getFrequency(), 1000.0f);
    callSetParam (*limiter, "type", "lowfreqEmph");
    EXPECT_EQ (filter->getType(), "highpass");
    EXPECT_EQ (filter->getFrequency(), 400.0f);
    EXPECT_EQ (reports.finish(), 0u);
}

TEST_F (CleanLimiterTest, MetersReadLevelsAndHoldTheClipFlag)
{
    auto limiter = makeLimiter();
    EXPECT_EQ (limiter->getOutputMeterLeft().level, 0.0f); // silence reads the bottom of the scale
    EXPECT_FALSE (limiter->getOutputMeterLeft().clip);
    auto x = sine (1000, 44100, 4096, 2, 0.95f);
    limiter->process (x.data(), 4096);
    const auto out = limiter->getOutputMeterLeft();
    EXPECT_TRUE (out.clip); // the output meter reads 12 dB hot
    EXPECT_EQ (out.level, 1.0f);
    const auto in = limiter->getInputMeterLeft();
    EXPECT_NEAR (in.level, (20.0 * std::log10 (0.95 / std::sqrt (2.0)) + 60.0) / 60.0, 0.01);
    EXPECT_FALSE (in.clip);
    EXPECT_TRUE (limiter->getOutputMeterLeft().clip); // held for 1.5 s
}

TEST_F (CleanLimiterTest, NormalisedControlsMapOntoTheParameterRanges)
{
    auto limiter = makeLimiter();
    limiter->setInputNormalized (0.75f);
    EXPECT_NEAR (limiter->getFloatParamValue ("input"), 12.0, 1e-6);
    EXPECT_NEAR (limiter->getInputNormalized(), 0.75f, 1e-6);
    limiter->setThresholdNormalized (0.5f);
    EXPECT_NEAR (limiter->getFloatParamValue ("threshold"), -12.0, 1e-6);
    EXPECT_EQ (limiter->getThresholdNormalizedValues ({ -24.0f, 0.0f }), (std::vector<float> { 0.0f, 1.0f }));
    EXPECT_EQ (limiter->getInputNormalizedValues ({ 0.0f }), (std::vector<float> { 0.5f }));
}
} // namespace
