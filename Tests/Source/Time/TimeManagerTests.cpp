#include "TimeTestSupport.h"
#include "Model/ClipClock.h"
#include "Time/MeterMap.h"
#include "Time/TempoMap.h"
#include "Time/TimeManager.h"
#include "Time/TimeSignature.h"
#include "Time/Transport.h"

#include <gtest/gtest.h>

#include <vector>

namespace time_manager_tests
{
using pryx::Time;
using pryx::TimeManager;

using TimeTest::Quarter;
using TimeTest::Bar44;

// 120 bpm for the first bar, 60 bpm for the second, 240 bpm from the third on.
void AddTempoChanges(TimeManager& tm)
{
    ASSERT_TRUE(tm.GetTempoMap().SetTempoAt(Bar44, 60.0));
    ASSERT_TRUE(tm.GetTempoMap().SetTempoAt(2 * Bar44, 240.0));
}

// 4/4 for bars 1 and 2, 3/4 for bars 3 and 4 (from 8 quarters), 6/8 from bar 5 (14 quarters).
void AddMeterChanges(TimeManager& tm)
{
    ASSERT_TRUE(tm.GetMeterMapForEdit().SetEntry(3, pryx::TimeSignature(3, 7)));
    ASSERT_TRUE(tm.GetMeterMapForEdit().SetEntry(5, pryx::TimeSignature(6, 8)));
}

struct InForce
{
    double bpm;
    int32_t numerator;
    int32_t beatCode;
};

TEST(TimeManager, TempoAndSignatureInForceAtTimesOfEveryKind)
{
    struct Case
    {
        const char* what;
        Time time;
        InForce expected;
    };
    // In seconds, at 120, 60 and 240 bpm: bar 2 starts at 2 s, bar 3 at 6 s, bar 5 at 7.5 s.
    const std::vector<Case> cases = {
        { "the start", Time::FromUTicks(0), { 120.0, 4, 7 } },
        { "before the start", Time::FromUTicks(-Quarter), { 120.0, 4, 7 } },
        { "a micro-tick before bar 2", Time::FromUTicks(Bar44 - 1), { 120.0, 4, 7 } },
        { "bar 2 in micro-ticks", Time::FromUTicks(Bar44), { 60.0, 4, 7 } },
        { "bar 2 in seconds", Time::FromSeconds(2.0), { 60.0, 4, 7 } },
        { "a sample before bar 3", Time::FromSamples(int32_t(6 * 44100 - 1)), { 60.0, 4, 7 } },
        { "bar 3 in samples", Time::FromSamples(int32_t(6 * 44100)), { 240.0, 3, 7 } },
        { "bar 3 in seconds", Time::FromSeconds(6.0), { 240.0, 3, 7 } },
        { "a micro-tick before bar 5", Time::FromUTicks(14 * Quarter - 1), { 240.0, 3, 7 } },
        { "bar 5 in seconds", Time::FromSeconds(7.5), { 240.0, 6, 8 } },
        { "long after, in samples", Time::FromSamples(int32_t(60 * 44100)), { 240.0, 6, 8 } },
        { "an invalid time answers for the start", Time::MakeInvalid(), { 120.0, 4, 7 } },
    };
    TimeManager tm;
    AddTempoChanges(tm);
    AddMeterChanges(tm);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tm.GetTempoAt(c.time), c.expected.bpm);
        const pryx::TimeSignature& signature = tm.GetTimeSignatureAt(c.time);
        EXPECT_EQ(signature.GetNumerator(), c.expected.numerator);
        EXPECT_EQ(signature.GetBeatCode(), c.expected.beatCode);
    }
    EXPECT_EQ(tm.GetFirstTimeSignature(), pryx::TimeSignature(4, 7));
}

TEST(TimeManager, TempoAndSignatureAtNowFollowTheLocates)
{
    TimeManager tm;
    AddTempoChanges(tm);
    AddMeterChanges(tm);
    tm.OnEngineStarted();
    pryx::Transport transport(tm);
    EXPECT_EQ(tm.GetTempoAtNow(), 120.0);
    EXPECT_EQ(tm.GetTimeSignatureAtNow().GetNumerator(), 4);

    struct Case
    {
        const char* what;
        Time target;
        InForce expected;
    };
    const std::vector<Case> cases = {
        { "into bar 2 in micro-ticks", Time::FromUTicks(Bar44 + Quarter), { 60.0, 4, 7 } },
        { "into bar 4 in seconds", Time::FromSeconds(7.0), { 240.0, 3, 7 } },
        { "into bar 5 in samples", Time::FromSamples(int32_t(8 * 44100)), { 240.0, 6, 8 } },
        { "back to the start", Time::FromUTicks(0), { 120.0, 4, 7 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(transport.Locate(c.target, 1, false, false, false), 0);
        EXPECT_EQ(tm.GetTempoAtNow(), c.expected.bpm);
        const pryx::TimeSignature& signature = tm.GetTimeSignatureAtNow();
        EXPECT_EQ(signature.GetNumerator(), c.expected.numerator);
        EXPECT_EQ(signature.GetBeatCode(), c.expected.beatCode);
    }

    // While the engine is stopped a locate waits for the next start, and so do the answers.
    tm.OnEngineStopped();
    ASSERT_EQ(transport.Locate(Time::FromSeconds(7.0), 1, false, false, false), 0);
    EXPECT_EQ(tm.GetTempoAtNow(), 120.0);
    EXPECT_EQ(tm.GetTimeSignatureAtNow().GetNumerator(), 4);
    tm.OnEngineStarted();
    EXPECT_EQ(tm.GetTempoAtNow(), 240.0);
    EXPECT_EQ(tm.GetTimeSignatureAtNow().GetNumerator(), 3);
}

TEST(TimeManager, SampleRateFallsBackTo44100WithoutADevice)
{
    TimeManager tm;
    EXPECT_EQ(tm.GetSampleRate(), 44100.0);
    EXPECT_EQ(tm.GetTicksPerQuarter(), 960);
    tm.SetSampleRate(48000.0);
    EXPECT_EQ(tm.GetSampleRate(), 48000.0);
    tm.SetSampleRate(0.0);
    EXPECT_EQ(tm.GetSampleRate(), 44100.0);
    EXPECT_EQ(tm.SamplesForTicksAtTempo(Quarter, 120.0), 22050);
    EXPECT_EQ(tm.TicksForSamplesAtTempo(22050, 120.0), Quarter);
}

TEST(TimeManager, ConvertsThroughTheTempoMapAtBothRates)
{
    struct Case
    {
        int64_t uticks;
        double seconds;
    };
    // Seconds at 120 / 60 / 240 bpm per bar: each position lands on a whole sample at both rates.
    const std::vector<Case> cases = {
        { 0, 0.0 },
        { Quarter, 0.5 },
        { Bar44, 2.0 },
        { Bar44 + 2 * Quarter, 4.0 },
        { 2 * Bar44, 6.0 },
        { 2 * Bar44 + Quarter, 6.25 },
        { 3 * Bar44, 7.0 },
    };
    for (const double rate : { 44100.0, 48000.0 })
    {
        TimeManager tm;
        tm.SetSampleRate(rate);
        AddTempoChanges(tm);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "rate " << rate << " uticks " << c.uticks);
            const int64_t samples = static_cast<int64_t>(c.seconds * rate);
            const Time ticks = Time::FromUTicks(c.uticks);
            EXPECT_EQ(tm.ToSamples(ticks).GetSamples(), samples);
            EXPECT_EQ(tm.ToSeconds(ticks).GetValue(), c.seconds);
            EXPECT_EQ(tm.ToTicks(Time::FromSamples(samples)).GetUTicks(), c.uticks);
            EXPECT_EQ(tm.ToTicks(Time::FromSeconds(c.seconds)).GetUTicks(), c.uticks);
            EXPECT_EQ(tm.ConvertTo(ticks, Time::UTicks).GetBits(), ticks.GetBits());
        }
        EXPECT_TRUE(tm.ToTicks(Time::MakeInvalid()).IsInvalid());
    }
}

TEST(TimeManager, LengthsAreMeasuredAtTheirPosition)
{
    TimeManager tm;
    AddTempoChanges(tm);
    const Time quarter = Time::FromUTicks(Quarter);
    // One quarter lasts 22050 samples at 120 bpm and 44100 at 60 bpm.
    EXPECT_EQ(tm.LengthAt(Time::FromUTicks(0), quarter, Time::Samples).GetSamples(), 22050);
    EXPECT_EQ(tm.LengthAt(Time::FromUTicks(Bar44), quarter, Time::Samples).GetSamples(), 44100);
    // One second from 1.5 s spans half a second of each tempo: 1.5 quarters.
    const Time start = Time::FromSeconds(1.5);
    EXPECT_EQ(tm.LengthAt(start, Time::FromSeconds(1.0), Time::UTicks).GetUTicks(), Quarter + Quarter / 2);
    const Time end = tm.EndOf(start, Time::FromUTicks(Quarter + Quarter / 2));
    EXPECT_TRUE(end.IsSeconds());
    EXPECT_EQ(end.GetValue(), 2.5);
    // a - b in the kind of a.
    const Time d = tm.Difference(Time::FromSeconds(4.0), Time::FromUTicks(Bar44));
    EXPECT_TRUE(d.IsSeconds());
    EXPECT_EQ(d.GetValue(), 1.0);
}

TEST(TimeManager, SecondsAndSamplesConvertAtTheDeviceRate)
{
    TimeManager tm;
    EXPECT_EQ(tm.SecondsToSamplesTime(Time::FromSeconds(0.003)).GetSamples(), 132); // 132.3 rounded
    tm.SetSampleRate(48000.0);
    EXPECT_EQ(tm.SecondsToSamplesTime(Time::FromSeconds(0.003)).GetSamples(), 144);
    EXPECT_EQ(tm.SecondsToSamplesTime(Time::FromSeconds(1e300)).GetSamples(), Time::MaxSamples);
    EXPECT_EQ(tm.SamplesToSecondsTime(Time::FromSamples(int32_t(24000))).GetValue(), 0.5);
}

TEST(TimeManager, EarlierAndLaterCompareInTicksAndKeepTheWinnersKind)
{
    TimeManager tm;
    const Time samples = Time::FromSamples(int32_t(22049));
    const Time quarter = Time::FromUTicks(Quarter);
    EXPECT_TRUE(tm.Earlier(samples, quarter).IsSamples());
    EXPECT_TRUE(tm.Later(samples, quarter).IsUTicks());
    EXPECT_TRUE(tm.Earlier(quarter, samples).IsSamples());
    // A tie gives the second argument.
    const Time same = Time::FromSamples(int32_t(22050));
    EXPECT_TRUE(tm.Earlier(same, quarter).IsUTicks());
    EXPECT_TRUE(tm.Later(quarter, same).IsSamples());
}

TEST(TimeManager, ToleranceIsOneSampleAndTheShorterOneAcrossATempoChange)
{
    TimeManager tm;
    AddTempoChanges(tm);
    const Time s100 = Time::FromSamples(int32_t(100));
    EXPECT_TRUE(tm.IsNear(s100, Time::FromSamples(int32_t(101))));
    EXPECT_FALSE(tm.IsNear(s100, Time::FromSamples(int32_t(102))));
    EXPECT_TRUE(tm.IsClearlyAfter(Time::FromSamples(int32_t(102)), s100));
    EXPECT_FALSE(tm.IsClearlyAfter(Time::FromSamples(int32_t(101)), s100));
    EXPECT_TRUE(tm.IsClearlyBefore(s100, Time::FromSamples(int32_t(102))));
    EXPECT_FALSE(tm.IsClearlyBefore(s100, Time::FromSamples(int32_t(101))));

    // One sample is about 43537 micro-ticks at 120 bpm and half that at 60 bpm.
    const Time q = Time::FromUTicks(Quarter);
    EXPECT_EQ(tm.GetSampleTolerance(q, q).GetUTicks(), 43537);
    EXPECT_TRUE(tm.IsNear(q, Time::FromUTicks(Quarter + 30000)));
    EXPECT_TRUE(tm.IsNear(q, Time::FromSamples(int32_t(22051)))); // b is converted to a's kind
    EXPECT_TRUE(tm.IsClearlyBefore(q, Time::FromUTicks(Quarter + 50000)));
    const Time before = Time::FromUTicks(Bar44 - 15000);
    const Time after = Time::FromUTicks(Bar44 + 15000);
    EXPECT_FALSE(tm.IsNear(before, after));
    EXPECT_TRUE(tm.IsClearlyAfter(after, before));

    const Time invalid = Time::MakeInvalid();
    EXPECT_FALSE(tm.IsNear(invalid, invalid));
    EXPECT_FALSE(tm.IsClearlyBefore(invalid, s100));
    EXPECT_FALSE(tm.IsClearlyAfter(invalid, s100));
}

TEST(TimeManager, PositionSetWhileTheEngineIsStoppedAppliesAtStart)
{
    TimeManager tm;
    tm.SetNowTime(Time::FromSamples(int32_t(44100)));
    EXPECT_EQ(tm.GetNowTime().GetUTicks(), 0);
    tm.OnEngineStarted();
    EXPECT_EQ(tm.GetNowTime().GetUTicks(), 2 * Quarter);
    EXPECT_EQ(tm.GetResumePosition().GetUTicks(), 0);
    tm.SetNowTime(Time::FromSeconds(2.0));
    EXPECT_TRUE(tm.GetNowTime().IsUTicks());
    EXPECT_EQ(tm.GetNowTime().GetUTicks(), Bar44);
    tm.OnEngineStopped();
    EXPECT_EQ(tm.GetResumePosition().GetUTicks(), Bar44);
    tm.OnEngineStarted();
    EXPECT_EQ(tm.GetNowTime().GetUTicks(), Bar44);
}

TEST(TimeManager, GuardedTimeKeepsItsKindAndAdds)
{
    pryx::GuardedTime samples(Time::Invalid);
    EXPECT_EQ(samples.GetKind(), Time::Samples);
    samples.Set(Time::FromSamples(int32_t(10)));
    EXPECT_EQ(samples.Add(Time::FromSamples(int32_t(5))).GetSamples(), 15);
    pryx::GuardedTime ticks(Time::UTicks);
    EXPECT_EQ(ticks.Add(Time::FromUTicks(-7)).GetUTicks(), -7);
    EXPECT_TRUE(ticks.Get().IsUTicks());
}

TEST(TimeManager, InstallsItselfAsTheClipClockUntilDestroyed)
{
    {
        TimeManager tm;
        tm.SetSampleRate(48000.0);
        tm.InstallClipClock();
        EXPECT_EQ(pryx::ClipClock::GetTimeManager(), &tm);
        EXPECT_EQ(pryx::ClipClock::ConvertTo(Time::FromUTicks(Quarter), Time::Samples).GetSamples(), 24000);
    }
    EXPECT_EQ(pryx::ClipClock::GetTimeManager(), nullptr);
}
} // namespace time_manager_tests

namespace time_manager_tests
{
TEST(TimeManager, CountInPlaysTheLengthPlusThePartOfTheBarOrBeatBeforeTheRecordPosition)
{
    struct Case
    {
        const char* what;
        bool bars;
        int32_t count;
        int64_t recordAt;
        int64_t start;
        int64_t samples;
    };
    const std::vector<Case> cases = {
        // One bar from inside bar 3: back to the start of bar 2, 2.5 s of count-in.
        { "bars", true, 1, 2 * Bar44 + Quarter, Bar44, 110250 },
        { "bars on a bar line", true, 2, 2 * Bar44, 0, 176400 },
        // Two beats from a little after beat 2: back to before zero.
        { "beats", false, 2, Quarter + Quarter / 2, -Quarter, 55125 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TimeManager tm;
        tm.OnEngineStarted();
        tm.SetNowTime(Time::FromUTicks(c.recordAt));
        const Time length = c.bars ? tm.SetCountInBars(c.count) : tm.SetCountInBeats(c.count);
        EXPECT_EQ(length.GetUTicks(), c.count * (c.bars ? Bar44 : Quarter));
        EXPECT_EQ(tm.GetCountInMode(), c.bars ? 2 : 1);
        EXPECT_EQ(tm.GetCountInElapsedSamples(), 0); // no count-in started yet
        tm.StartCountIn();
        EXPECT_EQ(tm.GetRecordStartPosition().GetUTicks(), c.recordAt);
        EXPECT_EQ(tm.GetNowTime().GetUTicks(), c.start);
        EXPECT_EQ(tm.GetCountInSamples(), c.samples);
        EXPECT_EQ(tm.GetCountInElapsedSamples(), 0);
        tm.SetNowTime(Time::FromUTicks(c.start + Quarter));
        EXPECT_EQ(tm.GetCountInElapsedSamples(), 22050);
        EXPECT_EQ(tm.GetCountInRemainingSamples(), c.samples - 22050);
    }
}
} // namespace time_manager_tests
