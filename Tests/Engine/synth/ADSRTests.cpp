#include "synth/ADSR.h"
#include "synth/ParameterCurveConverter.h"

#include "Engine/core/ReportCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
ADSR makeEnvelope(float rate, float attack, float decay, float sustain, float release, float attackCurve = 0.0f,
                  float decayCurve = 0.0f, float releaseCurve = 0.0f)
{
    ADSR env;
    env.setSampleRate(rate);
    env.setAttackTimeSec(attack);
    env.setDecayTimeSec(decay);
    env.setSustainLevel(sustain);
    env.setReleaseTimeSec(release);
    env.setAttackCurve(attackCurve);
    env.setDecayCurve(decayCurve);
    env.setReleaseCurve(releaseCurve);
    return env;
}

// Samples until the envelope leaves the given state (process() one sample at a time), or -1.
int countWhile(ADSR& env, ADSR::State state, int limit = 10000000)
{
    float value = 0.0f;
    for (int n = 0; n < limit; ++n)
    {
        if (env.getState() != state)
            return n;
        env.process(&value, 1);
    }
    return -1;
}

struct StageCase
{
    float rate;
    float attack, decay, sustain, release;
    // Expected lengths in samples of attack, decay (1 to sustain) and release (sustain to 0).
    int attackSamples, decaySamples, releaseSamples;
};

class ADSRStages : public testing::TestWithParam<StageCase>
{
};

TEST_P(ADSRStages, LinearSegmentsLastTheirTimesAtTheRate)
{
    const StageCase c = GetParam();
    ADSR env = makeEnvelope(c.rate, c.attack, c.decay, c.sustain, c.release);
    env.gate(true);
    EXPECT_NEAR(countWhile(env, ADSR::Attack), c.attackSamples, 1);
    EXPECT_NEAR(countWhile(env, ADSR::Decay), c.decaySamples, 1);
    EXPECT_EQ(env.getState(), ADSR::Sustain);
    EXPECT_DOUBLE_EQ(env.getLevel(), c.sustain);

    env.gate(false);
    if (c.releaseSamples == 0)
    {
        EXPECT_EQ(env.getState(), ADSR::Idle) << "a release of 0 s stops at once";
        EXPECT_EQ(env.getLevel(), 0.0);
        return;
    }
    EXPECT_NEAR(countWhile(env, ADSR::Release), c.releaseSamples, 1);
    EXPECT_EQ(env.getLevel(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Table, ADSRStages,
                         testing::Values(
                             // the decay covers (1 - sustain) of its time; the release falls from the sustain level
                             StageCase { 44100, 0.01f, 0.1f, 0.5f, 0.2f, 441, 2205, 4410 },
                             StageCase { 48000, 0.01f, 0.1f, 0.5f, 0.2f, 480, 2400, 4800 },
                             StageCase { 48000, 0.0f, 0.0f, 0.25f, 0.0f, 1, 1, 0 },
                             StageCase { 44100, 0.05f, 1.0f, 0.5f, 2.0f, 2205, 22050, 44100 },
                             StageCase { 48000, 0.2f, 3.0f, 1.0f, 0.5f, 9600, 1, 24000 },
                             StageCase { 44100, 0.0f, 1.0f, 0.75f, 1.0f, 1, 11025, 33075 }));

TEST(ADSR, FirstSamplesOfAnInstantAttack)
{
    ADSR env = makeEnvelope(44100, 0.0f, 0.0f, 0.3f, 0.1f);
    env.gate(true);
    float out[3] = {};
    env.process(out, 3);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.3f);
    EXPECT_FLOAT_EQ(out[2], 0.3f);
}

TEST(ADSR, LinearAttackRisesByOneOverItsLength)
{
    ADSR env = makeEnvelope(48000, 0.01f, 0.0f, 1.0f, 0.0f);
    env.gate(true);
    std::vector<float> out(10);
    env.process(out.data(), 10);
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(out[static_cast<size_t>(k)], (k + 1) / 480.0, 1e-6);
}

struct CurveCase
{
    float curve;
    bool aboveLine; // at mid-segment the curve lies above (slowing) or below (accelerating) the straight line
};

class ADSRCurves : public testing::TestWithParam<CurveCase>
{
};

TEST_P(ADSRCurves, CurvedSegmentsKeepTheirLength)
{
    const CurveCase c = GetParam();
    for (const float rate : { 44100.0f, 48000.0f })
    {
        ADSR env = makeEnvelope(rate, 0.1f, 0.0f, 1.0f, 0.1f, c.curve, 0.0f, c.curve);
        const int n = static_cast<int>(std::lround(0.1 * rate));
        env.gate(true);
        std::vector<float> attack(static_cast<size_t>(n));
        env.process(attack.data(), n);
        EXPECT_NEAR(countWhile(env, ADSR::Attack), 0, 1) << "attack ends after its time, rate " << rate;
        EXPECT_EQ(attack[static_cast<size_t>(n / 2)] > 0.5f, c.aboveLine);

        env.gate(false);
        std::vector<float> release(static_cast<size_t>(n / 2));
        env.process(release.data(), n / 2);
        EXPECT_EQ(release.back() > 0.5f, !c.aboveLine) << "a slowing release falls fast first";
        EXPECT_NEAR(countWhile(env, ADSR::Release), n - n / 2, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ADSRCurves,
                         testing::Values(CurveCase { 1.0f, true }, CurveCase { 0.3f, true }, CurveCase { -1.0f, false },
                                         CurveCase { -0.3f, false }));

TEST(ADSR, TinyCurveIsLinear)
{
    EXPECT_EQ(ADSR::curveToRatio(0.0000001f), 0.0);
    EXPECT_EQ(ADSR::curveToRatio(0.0f), 0.0);
    EXPECT_GT(ADSR::curveToRatio(0.01f), 10.0);
    EXPECT_NEAR(ADSR::curveToRatio(1.0f), 1.0 / (std::pow(1.5, 16.0) - 1.0), 1e-7) << "about 0.0015";
    EXPECT_NEAR(ADSR::curveToRatio(-1.0f), -ADSR::curveToRatio(1.0f), 1e-12);
}

TEST(ADSR, ReleaseFromALowerLevelTakesItsShare)
{
    ADSR env = makeEnvelope(44100, 0.0f, 0.0f, 0.25f, 2.0f);
    env.gate(true);
    float scratch[2];
    env.process(scratch, 2);
    env.gate(false);
    EXPECT_NEAR(countWhile(env, ADSR::Release), 22050, 1);
}

TEST(ADSR, SustainChangeIsRampedAt0002PerSample)
{
    ADSR env = makeEnvelope(44100, 0.0f, 0.0f, 0.8f, 1.0f);
    env.gate(true);
    float scratch[4];
    env.process(scratch, 4);
    env.setSustainLevel(0.2f);
    std::vector<float> out(3100);
    env.process(out.data(), 3100);
    EXPECT_NEAR(out[0], 0.8 - 0.0002, 1e-6);
    EXPECT_NEAR(out[1499], 0.8 - 1500 * 0.0002, 1e-5);
    EXPECT_GT(out[2990], 0.2f);
    EXPECT_FLOAT_EQ(out[3010], 0.2f);
}

TEST(ADSR, FastReleaseLimitsTheFade)
{
    // A 2 s release from 0.8 would be far longer than 0.01 s: straight fade to 0 in 441 samples.
    ADSR env = makeEnvelope(44100, 0.0f, 0.0f, 0.8f, 2.0f);
    env.gate(true);
    float scratch[4];
    env.process(scratch, 4);
    env.fastRelease(0.01f);
    EXPECT_EQ(env.getState(), ADSR::FastRelease);
    EXPECT_NEAR(countWhile(env, ADSR::FastRelease), 441, 1);

    // A release shorter than the limit is used as it is.
    ADSR shortRelease = makeEnvelope(44100, 0.0f, 0.0f, 1.0f, 0.05f);
    shortRelease.gate(true);
    shortRelease.process(scratch, 2);
    shortRelease.fastRelease(0.15f);
    EXPECT_EQ(shortRelease.getState(), ADSR::Release);
    EXPECT_NEAR(countWhile(shortRelease, ADSR::Release), 2205, 1);
}

TEST(ADSR, TheFasterOfTwoFastReleasesWins)
{
    for (const bool fastFirst : { false, true })
    {
        ADSR env = makeEnvelope(44100, 0.0f, 0.0f, 1.0f, 5.0f);
        env.gate(true);
        float scratch[2];
        env.process(scratch, 2);
        env.fastRelease(fastFirst ? 0.01f : 0.15f);
        env.fastRelease(fastFirst ? 0.15f : 0.01f);
        EXPECT_NEAR(countWhile(env, ADSR::FastRelease), 441, 1) << "fast first: " << fastFirst;
    }
}

TEST(ADSR, ZeroFastReleaseAndGateRules)
{
    ADSR env = makeEnvelope(44100, 0.1f, 0.0f, 1.0f, 1.0f);
    env.gate(true);
    float scratch[100];
    env.process(scratch, 100);
    const double level = env.getLevel();
    env.gate(true);
    EXPECT_EQ(env.getLevel(), level) << "a running envelope is not restarted";
    env.fastRelease(0.0f);
    EXPECT_EQ(env.getState(), ADSR::Idle);
    EXPECT_EQ(env.getLevel(), 0.0);
    env.gate(false);
    EXPECT_EQ(env.getState(), ADSR::Idle);
}

TEST(ADSR, AdvanceSampleFollowsProcess)
{
    ADSR a = makeEnvelope(44100, 0.003f, 0.01f, 0.4f, 0.02f, 0.5f, -0.5f, 0.7f);
    ADSR b = a;
    a.gate(true);
    b.gate(true);
    for (int k = 0; k < 2000; ++k)
    {
        if (k == 1000)
        {
            a.gate(false);
            b.gate(false);
        }
        float fromProcess = 0.0f;
        a.process(&fromProcess, 1);
        const float stepped = b.advanceSample();
        ASSERT_EQ(a.getState(), b.getState()) << k;
        // process() writes a segment's last value before clamping it; advanceSample returns it clamped
        if (std::fabs(fromProcess - stepped) > 1e-6f)
        {
            EXPECT_TRUE(stepped == 1.0f || stepped == 0.4f || stepped == 0.0f) << k << ": " << fromProcess << " " << stepped;
        }
    }
    EXPECT_EQ(b.getState(), ADSR::Idle);
}

TEST(ADSR, NegativeTimesAreReportedAndCountAsZero)
{
    ADSR env = makeEnvelope(44100, 0.0f, 0.0f, 1.0f, 0.0f);
    zbtest::ReportCounter reports;
    env.setAttackTimeSec(-1.0f);
    env.setReleaseTimeSec(std::nanf(""));
    env.setDecayTimeSec(-0.5f);
    EXPECT_EQ(reports.finish(), 3u);
    EXPECT_NE(reports.reportText().find("Release time must be a positive number or 0"), std::string::npos);
    env.gate(true);
    float out[2];
    env.process(out, 2);
    EXPECT_EQ(out[0], 1.0f);
    env.gate(false);
    EXPECT_EQ(env.getState(), ADSR::Idle) << "the envelope can never grow without end";
}

TEST(ParameterCurveConverter, MapsEndsAndCurve)
{
    const ParameterCurveConverter cutoff(0.0f, 1.0f, 10.0f, 21000.0f, 7.0f);
    EXPECT_NEAR(cutoff.map(0.0f), 10.0f, 1e-3);
    EXPECT_NEAR(cutoff.map(1.0f), 21000.0f, 0.05);
    EXPECT_NEAR(cutoff.map(0.5f), 10.0 + 20990.0 * (std::exp(3.5) - 1.0) / (std::exp(7.0) - 1.0), 0.05);
    for (const float x : { 0.0f, 0.25f, 0.5f, 0.9f })
        EXPECT_NEAR(cutoff.inverseMap(cutoff.map(x)), x, 1e-4);

    const ParameterCurveConverter flat(0.0f, 1.0f, 0.0f, 3.0f, 0.0f);
    EXPECT_NEAR(flat.map(0.5f), 1.5f, 1e-3) << "k 0 behaves as a nearly straight line";
}
} // namespace
