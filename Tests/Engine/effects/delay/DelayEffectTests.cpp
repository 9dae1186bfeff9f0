#include "../BuiltInEffectRig.h"

#include "effects/delay/DelayEffect.h"
#include "transport/Transport.h"

using namespace fxrig;

namespace
{
class FixedClock : public ClockSource
{
public:
    explicit FixedClock (int32_t sr) : rate (sr) {}
    int32_t getSampleRate() override { return rate; }
    bool isRealTime() override { return true; }
    bool isPlaying() override { return false; }

private:
    int32_t rate;
};

std::shared_ptr<DelayEffect> makeEcho (const char* slug, uint32_t sr, int32_t channels, double mix, double time,
                                       double feedback)
{
    auto echo = createAs<DelayEffect> (slug, sr, channels);
    EXPECT_NE (echo, nullptr);
    echo->setFloatParamValue ("dryWetMix", mix);
    echo->setFloatParamValue ("delayTime", time);
    echo->setFloatParamValue ("feedback", feedback);
    return echo;
}
} // namespace

TEST (DelayEffect, BothSlugsInitialiseCleanly)
{
    expectCleanInit ("delay");
    expectCleanInit ("beatSyncDelay2");
}

TEST (DelayEffect, RepeatsComeAfterTheEchoTimeThenEveryEchoTimePlus128Frames)
{
    // 0.1 s at 44.1 kHz is 4410 frames; the loop adds 128 frames per recirculation.
    auto echo = makeEcho ("delay", 44100, 1, 1.0, 0.1, 0.5);
    const auto out = render (*echo, impulse (16000, 1));
    EXPECT_EQ (firstAbove (out, 1, 0, 1.0e-3f), 4410);
    EXPECT_EQ (firstAbove (out, 1, 0, 1.0e-3f, 6000), 2 * 4410 + 128);
    EXPECT_EQ (firstAbove (out, 1, 0, 1.0e-4f, 10000), 3 * 4410 + 256);
}

TEST (DelayEffect, MixZeroIsDryAndStereoChannelsStaySeparate)
{
    auto dry = makeEcho ("delay", 48000, 2, 0.0, 0.25, 0.8);
    const auto input = noise (2048, 2);
    EXPECT_EQ (render (*dry, input), input);

    // Whatever the echo time, an impulse on the left never reaches the right.
    for (double time : { 0.0, 0.0123457, 0.1, 0.3333 })
    {
        auto echo = makeEcho ("delay", 48000, 2, 0.5, time, 0.8);
        const auto out = render (*echo, impulse (24000, 2, 0));
        EXPECT_GT (std::abs (out[0]) + std::abs (out[(size_t) (time * 48000) * 2]), 0.0f);
        for (size_t f = 0; f < out.size() / 2; ++f)
            ASSERT_EQ (out[2 * f + 1], 0.0f) << "time " << time << " frame " << f;
    }
}

TEST (DelayEffect, SyncedEchoFollowsTheTempoFromTheNextBlock)
{
    auto clock = std::make_shared<FixedClock> (48000);
    auto transport = std::make_shared<Transport> (clock);
    auto echo = makeEcho ("beatSyncDelay2", 48000, 1, 1.0, 0.2, 0.0);
    echo->setTransport (transport);

    // Default: synced quarter note; 120 bpm gives 0.5 s.
    clock->startBlock (32);
    auto first = render (*echo, impulse (32000, 1));
    EXPECT_FLOAT_EQ (echo->getEchoTimeSecs(), 0.5f);
    EXPECT_EQ (firstAbove (first, 1, 0, 1.0e-3f), 24000);

    ASSERT_TRUE (transport->setTempo (60.0).ok);
    clock->startBlock (32);
    auto second = render (*echo, impulse (64000, 1));
    EXPECT_FLOAT_EQ (echo->getEchoTimeSecs(), 1.0f);
    // The first impulse, now read one second back, passes at 16000; the new one comes a second after it was sent.
    EXPECT_EQ (firstAbove (second, 1, 0, 1.0e-3f, 100), 16000);
    EXPECT_EQ (firstAbove (second, 1, 0, 1.0e-3f, 20000), 48000);

    // Seconds mode ignores the tempo.
    echo->setEnumParamValue ("delayUnitSelection", "delayTime");
    render (*echo, std::vector<float> (32, 0.0f));
    EXPECT_FLOAT_EQ (echo->getEchoTimeSecs(), 0.2f);
}

TEST (DelayEffect, PlainSlugNeverLeavesSeconds)
{
    auto clock = std::make_shared<FixedClock> (44100);
    auto transport = std::make_shared<Transport> (clock);
    auto echo = makeEcho ("delay", 44100, 2, 1.0, 0.3, 0.0);
    echo->setTransport (transport);
    clock->startBlock (32);
    render (*echo, noise (64, 2));
    EXPECT_FLOAT_EQ (echo->getEchoTimeSecs(), 0.3f);
    EXPECT_EQ (echo->getEnumParam ("syncDelay"), nullptr);
}

TEST (DelayEffect, SyncedHalfNoteBelowFortyBpmIsReportedOnceAndHeldAtTheLineLength)
{
    auto clock = std::make_shared<FixedClock> (8000);
    auto transport = std::make_shared<Transport> (clock);
    auto echo = makeEcho ("beatSyncDelay2", 8000, 1, 1.0, 0.2, 0.0);
    echo->setEnumParamValue ("syncDelay", "halfNote");
    echo->setTransport (transport);
    ASSERT_TRUE (transport->setTempo (30.0).ok); // a half note is 4 s, the line holds 3
    clock->startBlock (32);

    // A faint constant keeps the input from counting as silence, which would put the effect to sleep
    // before a three-second echo comes out.
    auto input = impulse (8000 * 4, 1);
    for (auto& s : input)
        s += 1.0e-6f;
    ReportCounter reports;
    const auto out = render (*echo, input);
    EXPECT_FLOAT_EQ (echo->getEchoTimeSecs(), 4.0f);
    EXPECT_EQ (reports.count(), 1u); // once, not at every block
    EXPECT_EQ (firstAbove (out, 1, 0, 1.0e-3f), 3 * 8000);
}

TEST (DelayEffect, StateRoundTripsWithIdenticalOutput)
{
    auto echo = makeEcho ("beatSyncDelay2", 44100, 2, 0.7, 0.05, 0.6);
    echo->setEnumParamValue ("delayUnitSelection", "delayTime");
    echo->setFloatParamValue ("cutoff", 2500.0);
    auto copy = cloneThroughJson (*echo);
    ASSERT_NE (copy, nullptr);
    const auto input = noise (8192, 2, 7);
    EXPECT_TRUE (bitIdentical (render (*echo, input), render (*copy, input)));
}

TEST (DelayEffect, KeepsRingingWhileBypassed)
{
    auto echo = makeEcho ("delay", 44100, 1, 1.0, 0.1, 0.5);
    EXPECT_FALSE (echo->cutsTailOnBypass());
    auto input = impulse (4410 * 3, 1);
    render (*echo, std::vector<float> (input.begin(), input.begin() + 1024));
    echo->setBypass (true);
    const auto tail = render (*echo, std::vector<float> (8000, 0.0f));
    // The first repeat (at 4410 of the whole stream, 3386 here) still sounds.
    EXPECT_GT (std::abs (tail[3386]) + std::abs (tail[3387]), 0.01f);
}

TEST (DelayEffect, UnknownSlugIsReported)
{
    expectUnknownSlugReported<DelayEffect> ("DelayEffect::setParam unknown paramID:");
}
