#include "../BuiltInEffectRig.h"

#include "dsp/CircularInputBuffer.h"
#include "effects/modulation/ModulationEffects.h"
#include "effects/modulation/SimpleDelayLine.h"

using namespace fxrig;

TEST (ModulationEffects, InitialiseCleanlyAndReportMonoOnce)
{
    expectCleanInit ("chorus", 1);
    expectCleanInit ("vocalDoubler", 1);
}

TEST (ModulationEffects, MonoPassesUnchanged)
{
    for (const char* slug : { "chorus", "vocalDoubler" })
    {
        ReportCounter reports;
        auto effect = create (slug, 48000, 1);
        const auto input = noise (512, 1);
        EXPECT_EQ (render (*effect, input), input) << slug;
        EXPECT_EQ (reports.count(), 1u) << slug;
    }
}

TEST (ChorusEffect, DepthZeroAddsTheBaseDelayToTheAttenuatedInput)
{
    struct Case
    {
        uint32_t rate;
        size_t baseDelay;
    };
    for (const auto& c : { Case { 44100, 43 }, Case { 48000, 47 } })
    {
        auto chorus = create ("chorus", c.rate, 2);
        chorus->setFloatParamValue ("depth", 0.0);
        const auto input = noise (1024, 2);
        const auto out = render (*chorus, input);
        for (size_t f = 0; f < 1024; ++f)
            for (size_t ch = 0; ch < 2; ++ch)
            {
                const float earlier = f >= c.baseDelay ? input[2 * (f - c.baseDelay) + ch] : 0.0f;
                ASSERT_NEAR (out[2 * f + ch], 0.6934f * (input[2 * f + ch] + earlier), 1.0e-6f) << f;
            }
    }
}

TEST (ChorusEffect, FeedbackCrossesTheChannels)
{
    auto chorus = create ("chorus", 44100, 2);
    auto leftOnly = impulse (4096, 2, 0);
    EXPECT_EQ (firstAbove (render (*chorus, leftOnly), 2, 1, 0.0f), -1);

    chorus = create ("chorus", 44100, 2);
    ASSERT_TRUE (chorus->setFloatParamValue ("feedback", 0.5).ok);
    EXPECT_GT (firstAbove (render (*chorus, leftOnly), 2, 1, 1.0e-4f), 128);
}

TEST (VocalDoublerEffect, DepthZeroIsAFiftyMillisecondDoubleTrack)
{
    struct Case
    {
        double spread;
        float blend;
    };
    for (const auto& c : { Case { 1.0, 1.0f }, Case { 0.0, 0.5f } })
    {
        auto doubler = create ("vocalDoubler", 44100, 2);
        doubler->setFloatParamValue ("depth", 0.0);
        doubler->setFloatParamValue ("spread", c.spread);
        const auto input = noise (4096, 2, 9);
        const auto out = render (*doubler, input);
        for (size_t f = 0; f < 4096; ++f)
        {
            const float l = input[2 * f], r = input[2 * f + 1];
            const float a = f >= 2205 ? input[2 * (f - 2205)] : 0.0f;
            const float b = f >= 2205 ? -input[2 * (f - 2205) + 1] : 0.0f;
            ASSERT_NEAR (out[2 * f], 0.5f * (l + c.blend * a + (1.0f - c.blend) * b), 1.0e-6f) << f;
            ASSERT_NEAR (out[2 * f + 1], 0.5f * (r + c.blend * b + (1.0f - c.blend) * a), 1.0e-6f) << f;
        }
    }
}

TEST (ModulationEffects, StateRoundTripsWithIdenticalOutput)
{
    for (const char* slug : { "chorus", "vocalDoubler" })
    {
        auto effect = create (slug, 48000, 2);
        effect->setFloatParamValue ("depth", 0.6);
        if (effect->getFloatParam ("rate") != nullptr)
            effect->setFloatParamValue ("rate", 2.5);
        else
            effect->setFloatParamValue ("spread", 0.3);
        auto copy = cloneThroughJson (*effect);
        ASSERT_NE (copy, nullptr);
        const auto input = noise (8192, 2, 13);
        EXPECT_TRUE (bitIdentical (render (*effect, input), render (*copy, input))) << slug;
    }
}

TEST (SimpleDelayLine, ReadsWholeFractionalAndClampedDelays)
{
    SimpleDelayLine line;
    line.setMaxDelay (100);
    for (int i = 1; i <= 300; ++i)
    {
        line.write ((float) i);
        if (i < 300)
            line.advance();
    }
    struct Case
    {
        float delay;
        float expected;
        uint64_t reports;
    };
    for (const auto& c : { Case { 0.0f, 300.0f, 0 }, Case { 0.5f, 299.5f, 0 }, Case { 100.0f, 200.0f, 0 },
                           Case { 37.25f, 262.75f, 0 }, Case { 150.0f, 200.0f, 1 }, Case { -3.0f, 300.0f, 1 },
                           Case { std::nanf (""), 300.0f, 1 } })
    {
        ReportCounter reports;
        testing::internal::CaptureStderr();
        EXPECT_FLOAT_EQ (line.read (c.delay), c.expected) << c.delay;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ (reports.count(), c.reports) << c.delay;
    }
}

TEST (CircularInputBuffer, ReadsWindowsByAbsolutePosition)
{
    CircularInputBuffer ring;
    ring.init (8, 2);
    std::vector<float> frames (2 * 24);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = (float) (i + 1);

    std::vector<float> out (2 * 8);
    ring.writeAdvance (frames.data(), 5);
    ring.readFromPos (out.data(), 3, -1); // one frame before the stream began, then the first two
    EXPECT_EQ (std::vector<float> (out.begin(), out.begin() + 6), (std::vector<float> { 0, 0, 1, 2, 3, 4 }));
    ring.readFromPos (out.data(), 4, -4);
    EXPECT_EQ (std::vector<float> (out.begin(), out.begin() + 8), std::vector<float> (8, 0.0f));

    // Writes that cross the end continue at slot 0; the last 8 frames read back in order.
    ring.writeAdvance (frames.data() + 10, 7);
    ring.writeAdvance (frames.data() + 24, 7);
    ASSERT_EQ (ring.getWritePos(), 19);
    ring.readFromPos (out.data(), 8, ring.getWritePos() - 8);
    // Stream frame f is source frame f.
    const std::vector<float> expected (frames.begin() + 2 * 11, frames.begin() + 2 * 19);
    EXPECT_EQ (out, expected);

    // A window longer than the ring is reported; what the ring no longer holds reads as silence.
    ReportCounter reports;
    testing::internal::CaptureStderr();
    std::vector<float> wide (2 * 10, -1.0f);
    ring.readFromPos (wide.data(), 10, ring.getWritePos() - 10);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ (reports.count(), 1u);
    EXPECT_EQ (std::vector<float> (wide.begin(), wide.begin() + 4), std::vector<float> (4, 0.0f));
    EXPECT_EQ (std::vector<float> (wide.begin() + 4, wide.end()), expected);
}

TEST (ModulationEffects, UnknownSlugIsReported)
{
    expectUnknownSlugReported<ChorusEffect> ("ChorusEffect::setParam unknown paramID: ");
    expectUnknownSlugReported<VocalDoublerEffect> ("VocalDoublerEffect::setParam unknown paramID: ");
}
