// The clip model's view of the clock: conversions, lengths measured at a position, comparisons,
// and what still works before an engine installs its time manager.
#include "ClipTestSupport.h"
#include "Model/ClipClock.h"

#include <gtest/gtest.h>

namespace
{
using namespace pryx;
using namespace pryx::test;

TEST(ClipClock, ConvertsAndMeasuresThroughTheTempoMap)
{
    InstalledClock clock;
    ASSERT_TRUE(clock.tempo.SetTempoAt(1920 * Tick, 60.0)); // 120 bpm for the first second, then 60
    EXPECT_DOUBLE_EQ(ClipClock::ConvertTo(Ticks(1920), Time::Seconds).GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(ClipClock::ConvertTo(Ticks(2880), Time::Seconds).GetValue(), 2.0);
    EXPECT_EQ(ClipClock::ConvertTo(Secs(2.0), Time::UTicks).GetUTicks(), 2880 * Tick);
    EXPECT_TRUE(ClipClock::ConvertTo(Time::MakeInvalid(), Time::Seconds).IsInvalid());

    // One second lasts 1920 ticks at the start and 960 after the tempo change.
    EXPECT_EQ(ClipClock::LengthAt(Ticks(0), Secs(1), Time::UTicks).GetUTicks(), 1920 * Tick);
    EXPECT_EQ(ClipClock::LengthAt(Ticks(1920), Secs(1), Time::UTicks).GetUTicks(), 960 * Tick);
    EXPECT_EQ(ClipClock::EndOf(Ticks(1920), Secs(-1)).GetUTicks(), 0);
    EXPECT_NEAR(ClipClock::SampleTolerance(Secs(3), Secs(4)).GetValue(), 1.0 / 44100.0, 1e-12);

    // Later and Earlier keep each time's own kind; a tie gives the second argument.
    EXPECT_TRUE(ClipClock::Later(Secs(1.5), Ticks(1920)).IsSeconds());
    EXPECT_TRUE(ClipClock::Earlier(Secs(1.5), Ticks(1920)).IsUTicks());
    EXPECT_TRUE(ClipClock::Later(Secs(1.0), Ticks(1920)).IsUTicks());
    EXPECT_TRUE(ClipClock::IsBefore(Secs(1.0), Secs(1.0 + 2.0 / 44100.0)));
    EXPECT_FALSE(ClipClock::IsBefore(Secs(1.0), Secs(1.0 + 0.5 / 44100.0)));
}

TEST(ClipClock, WithoutATimeManagerOnlySamplesAndSecondsConvert)
{
    ClipClock::Install(nullptr, nullptr);
    EXPECT_EQ(ClipClock::GetSampleRate(), 44100.0);
    EXPECT_DOUBLE_EQ(ClipClock::ConvertTo(Time::FromSamples(int32_t(44100)), Time::Seconds).GetValue(), 1.0);
    EXPECT_TRUE(ClipClock::ConvertTo(Secs(1), Time::UTicks).IsInvalid());
    EXPECT_TRUE(ClipClock::LengthAt(Secs(0), Secs(1), Time::UTicks).IsInvalid());
    EXPECT_TRUE(ClipClock::Earlier(Time::FromSamples(int32_t(0)), Secs(1)).IsSamples());
    EXPECT_FALSE(ClipClock::IsBefore(Ticks(0), Secs(1)));
}
} // namespace
