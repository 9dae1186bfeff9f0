#include "dsp/ClickSmoother.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<float> constantBlock (int frames, int channels, float value)
{
    return std::vector<float> ((size_t) (frames * channels), value);
}
} // namespace

TEST (ClickSmoother, FadeLengthIsRoundedUpInSinglePrecision)
{
    struct Case { int sr; int expected; };
    for (const auto& c : { Case { 8000, 8 }, Case { 44100, 45 }, Case { 48000, 49 }, Case { 96000, 97 } })
    {
        Deglitcher d;
        d.init (c.sr, 2, 0.001f);
        EXPECT_EQ (d.getFadeLength(), c.expected) << c.sr;
    }
}

TEST (ClickSmoother, JumpIsSmoothedAcrossBlocksAndContinuesFromLastFrame)
{
    Deglitcher d;
    d.init (48000, 2, 0.001f);

    auto first = constantBlock (32, 2, 0.0f);
    d.process (first.data(), 32);

    d.trigger();
    auto second = constantBlock (32, 2, 1.0f);
    d.process (second.data(), 32);
    auto third = constantBlock (32, 2, 1.0f);
    d.process (third.data(), 32);

    // Frame 0 repeats the previous block's last value, then rises linearly over 49 frames.
    EXPECT_FLOAT_EQ (second[0], 0.0f);
    EXPECT_FLOAT_EQ (second[1], 0.0f);
    for (int k = 1; k < 32; ++k)
        EXPECT_NEAR (second[(size_t) k * 2], (float) k / 49.0f, 1e-5f) << k;
    for (int k = 0; k < 17; ++k)
        EXPECT_NEAR (third[(size_t) k * 2 + 1], (float) (32 + k) / 49.0f, 1e-5f) << k;
    for (int k = 17; k < 32; ++k)
        EXPECT_FLOAT_EQ (third[(size_t) k * 2], 1.0f) << k;
}

TEST (ClickSmoother, UntriggeredAndJumpFreeBlocksPassUnchanged)
{
    Deglitcher d;
    d.init (44100, 1, 0.001f);
    auto a = constantBlock (32, 1, 0.25f);
    d.process (a.data(), 32);
    auto b = constantBlock (32, 1, 0.75f);
    d.process (b.data(), 32); // not triggered: the jump stays
    EXPECT_EQ (b, constantBlock (32, 1, 0.75f));

    d.trigger();
    auto c = constantBlock (32, 1, 0.75f); // continues exactly: no ramp
    d.process (c.data(), 32);
    EXPECT_EQ (c, constantBlock (32, 1, 0.75f));
}

TEST (ClickSmoother, EmptyBlockKeepsTriggerPending)
{
    Deglitcher d;
    d.init (44100, 1, 0.001f);
    auto a = constantBlock (32, 1, 0.0f);
    d.process (a.data(), 32);
    d.trigger();
    float dummy = 0.0f;
    d.process (&dummy, 0);
    auto b = constantBlock (32, 1, 1.0f);
    d.process (b.data(), 32);
    EXPECT_FLOAT_EQ (b[0], 0.0f);
}

TEST (ClickSmoother, ResetThenTriggerStartsFromSilence)
{
    Deglitcher d;
    d.init (8000, 1, 0.001f); // 8 frames
    auto a = constantBlock (32, 1, 0.5f);
    d.process (a.data(), 32);
    d.reset();
    d.trigger();
    auto b = constantBlock (32, 1, 0.5f);
    d.process (b.data(), 32);
    EXPECT_FLOAT_EQ (b[0], 0.0f);
    EXPECT_NEAR (b[4], 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ (b[8], 0.5f);
}

TEST (ClickSmoother, ProcessBeforeInitReportsAndLeavesBlock)
{
    Deglitcher d;
    auto a = constantBlock (32, 2, 0.3f);
    testing::internal::CaptureStderr();
    d.process (a.data(), 32);
    const auto err = testing::internal::GetCapturedStderr();
    EXPECT_NE (err.find ("Deglitcher not initialized?"), std::string::npos);
    EXPECT_EQ (a, constantBlock (32, 2, 0.3f));
}
