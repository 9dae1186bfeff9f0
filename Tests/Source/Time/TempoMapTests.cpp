// Tempo map conversions, edits and the lock-free reading while a writer publishes.
#include "Time/TempoMap.h"

#include "TimeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace tempo_map_tests
{
using namespace TimeTest;
using pryx::TempoMap;
using pryx::TempoSegment;
using pryx::Time;

class TempoMapTest : public ::testing::Test
{
protected:
    FixedClock clock { 44100.0 };
    TempoMap map { clock, 120.0 };
};

TEST_F(TempoMapTest, ConstantTempoConversions)
{
    EXPECT_FALSE(map.HasTempoChanges());
    struct Case
    {
        int64_t uticks;
        int64_t samples;
    };
    const std::vector<Case> cases = {
        { 0, 0 }, { Quarter, 22050 }, { Bar44, 88200 }, { -Quarter, -22050 }, { 1000000, 23 }, { 100 * Bar44, 8820000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uticks);
        EXPECT_EQ(map.TicksToSamples(c.uticks), c.samples);
        EXPECT_EQ(map.TicksToSeconds(c.uticks), static_cast<double>(c.samples) / 44100.0);
        if (c.uticks % Quarter == 0)
        {
            EXPECT_EQ(map.SamplesToTicks(c.samples), c.uticks);
        }
    }
    EXPECT_EQ(map.SecondsToTicks(0.5), Quarter);
}

TEST_F(TempoMapTest, SeveralSegments)
{
    // 120 bpm, 60 bpm from bar 2, 240 bpm from bar 3.
    EXPECT_TRUE(map.SetTempoAt(Bar44, 60.0));
    EXPECT_TRUE(map.SetTempoAt(2 * Bar44, 240.0));
    EXPECT_TRUE(map.HasTempoChanges());
    EXPECT_EQ(map.GetMinTempo(), 60.0);
    EXPECT_EQ(map.GetMaxTempo(), 240.0);

    struct Case
    {
        int64_t uticks;
        int64_t samples;
    };
    const std::vector<Case> cases = {
        { Bar44, 88200 },
        { Bar44 + Quarter, 132300 },
        { 2 * Bar44, 88200 + 176400 },
        { 2 * Bar44 + Quarter, 264600 + 11025 },
        { Bar44 - Quarter, 66150 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uticks);
        EXPECT_EQ(map.TicksToSamples(c.uticks), c.samples);
        EXPECT_EQ(map.SamplesToTicks(c.samples), c.uticks);
        const double seconds = map.TicksToSeconds(c.uticks);
        EXPECT_EQ(seconds * 44100.0, std::round(seconds * 44100.0)); // whole samples
        EXPECT_EQ(map.ToTicks(Time::FromSeconds(seconds)).GetUTicks(), c.uticks);
        EXPECT_EQ(map.ToSamples(Time::FromUTicks(c.uticks)).GetSamples(), c.samples);
    }

    EXPECT_EQ(map.GetSegmentAtTicks(Bar44 - 1).bpm, 120.0);
    EXPECT_EQ(map.GetSegmentAtTicks(Bar44).bpm, 60.0);
    EXPECT_EQ(map.GetSegmentAtWholeTicks(2 * 3840).bpm, 240.0);
    EXPECT_EQ(map.GetSegmentAtSeconds(1.999).bpm, 120.0);
    EXPECT_EQ(map.GetSegmentAtSamples(88200).bpm, 60.0);
    EXPECT_EQ(map.GetSegmentAt(Time::FromSeconds(6.5)).bpm, 240.0);
    EXPECT_EQ(map.GetSegmentAt(Time::FromSamples(int64_t(1) << 60)).bpm, 240.0);
    EXPECT_EQ(map.GetSegmentAt(Time::MakeInvalid()).bpm, 120.0);
    EXPECT_EQ(map.GetSegmentAtTicks(-5).bpm, 120.0);
}

TEST_F(TempoMapTest, TimeConversionsByKind)
{
    map.SetTempoAt(Bar44, 60.0);
    EXPECT_EQ(map.ToTicks(Time::FromSamples(int32_t(132300))).GetUTicks(), Bar44 + Quarter);
    EXPECT_EQ(map.ToSeconds(Time::FromUTicks(Bar44 + Quarter)).GetValue(), 3.0);
    EXPECT_EQ(map.ToSeconds(Time::FromSamples(int32_t(22050))).GetValue(), 0.5);
    EXPECT_EQ(map.ToSamples(Time::FromSeconds(3.0)).GetValue(), 132300.0);

    for (const Time& passThrough : { Time::MakeInvalid() })
    {
        EXPECT_TRUE(map.ToTicks(passThrough).IsInvalid());
        EXPECT_TRUE(map.ToSeconds(passThrough).IsInvalid());
        EXPECT_TRUE(map.ToSamples(passThrough).IsInvalid());
    }
    const Time unknown = Time::FromBits(7, 0);
    EXPECT_EQ(map.ToTicks(unknown).GetValue(), -1.0);
    EXPECT_TRUE(map.ToSeconds(unknown).IsInvalid());
    EXPECT_TRUE(map.ToSamples(unknown).IsInvalid());

    FixedClock silent(0.0);
    TempoMap noRate(silent, 120.0);
    const Time samples = Time::FromSamples(int32_t(100));
    EXPECT_EQ(noRate.ToSeconds(samples).GetBits(), samples.GetBits());
    EXPECT_EQ(noRate.GetSegmentAtSamples(100).bpm, 120.0);
}

TEST_F(TempoMapTest, SetTempoAtEditsInPlace)
{
    EXPECT_TRUE(map.SetTempoAt(0, 90.0));
    EXPECT_EQ(map.GetSegments().size(), 1u);
    EXPECT_FALSE(map.SetTempoAt(0, 90.0));
    EXPECT_TRUE(map.SetTempoAt(Bar44, 100.0));
    EXPECT_FALSE(map.SetTempoAt(Bar44, 100.0));
    EXPECT_TRUE(map.SetTempoAt(Bar44, 110.0));
    const auto segments = map.GetSegments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1].bpm, 110.0);
    EXPECT_DOUBLE_EQ(segments[1].startSeconds, 4 * 60.0 / 90.0);
    EXPECT_EQ(map.GetMinTempo(), 90.0);
    EXPECT_EQ(map.GetMaxTempo(), 120.0); // the range only widens
}

TEST_F(TempoMapTest, RemoveAndReplaceSegments)
{
    map.SetTempoAt(Bar44, 60.0);
    map.SetTempoAt(2 * Bar44, 150.0);
    map.SetTempoAt(3 * Bar44, 90.0);

    map.RemoveTempoChanges(Bar44, 2 * Bar44);
    auto segments = map.GetSegments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1].startTicks, 3 * Bar44);
    EXPECT_DOUBLE_EQ(segments[1].startSeconds, 6.0);
    EXPECT_EQ(map.GetMinTempo(), 90.0);
    EXPECT_EQ(map.GetMaxTempo(), 120.0);

    // A removal from 0 moves the first kept segment to 0.
    map.SetTempoAt(Bar44, 200.0);
    map.RemoveTempoChanges(0, 2 * Bar44);
    segments = map.GetSegments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0], (TempoSegment { 0, 90.0, 0.0 }));
    EXPECT_EQ(map.GetMaxTempo(), 120.0);

    // Removing everything keeps the fallback segment, and the range is its tempo alone.
    map.SetTempoAt(Bar44, 200.0);
    map.RemoveTempoChanges(0, 100 * Bar44);
    segments = map.GetSegments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0], (TempoSegment { 0, 90.0, 0.0 }));
    EXPECT_EQ(map.GetMinTempo(), 90.0);
    EXPECT_EQ(map.GetMaxTempo(), 90.0);

    map.SetSegments({ { 0, 140.0, 0.0 }, { Bar44, 160.0, 0.0 } }, true);
    EXPECT_EQ(map.GetMinTempo(), 120.0);
    EXPECT_EQ(map.GetMaxTempo(), 160.0);
    EXPECT_DOUBLE_EQ(map.GetSegments()[1].startSeconds, 4 * 60.0 / 140.0);

    // An empty list still answers every lookup.
    map.SetSegments({}, true);
    EXPECT_EQ(map.GetSegmentAtTicks(Bar44).bpm, 120.0);
    EXPECT_EQ(map.TicksToSamples(Quarter), 22050);
}

TEST_F(TempoMapTest, TempoValuesAndSampledAutomation)
{
    EXPECT_EQ(TempoMap::TempoFromNormalised(TempoMap::NormalisedFromTempo(133.337)), 133.34);
    EXPECT_EQ(TempoMap::NormalisedFromTempo(133.337), TempoMap::NormalisedFromTempo(133.34));
    EXPECT_EQ(TempoMap::TempoFromNormalised(0.0), 20.0);
    EXPECT_EQ(TempoMap::TempoFromNormalised(1.0), 300.0);
    EXPECT_EQ(TempoMap::RoundTempo(100.005), std::round(100.005 * 100.0) / 100.0);

    const double v120 = TempoMap::NormalisedFromTempo(120.0);
    const double v60 = TempoMap::NormalisedFromTempo(60.0);
    // Samples that round to the same tempo merge; the first segment starts at 0.
    map.BuildSegmentsFromSamples({ { 5, v120 }, { Quarter, v120 + 1e-9 }, { Bar44, v60 }, { 2 * Bar44, v60 } }, true);
    const auto segments = map.GetSegments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].startTicks, 0);
    EXPECT_EQ(segments[1].startTicks, Bar44);
    EXPECT_EQ(map.TicksToSamples(Bar44 + Quarter), 132300);
    EXPECT_EQ(map.GetMinTempo(), 60.0);

    // Nothing to sample keeps the tempo in force at the start.
    map.BuildSegmentsFromSamples({}, true);
    ASSERT_EQ(map.GetSegments().size(), 1u);
    EXPECT_EQ(map.GetSegments()[0].bpm, 120.0);
}

TEST_F(TempoMapTest, ReadersSeeWholeListsWhileAWriterPublishes)
{
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    std::thread reader([&] {
        while (!stop.load())
        {
            // Every published list is either one segment or three consistent ones.
            const auto list = map.GetSegments();
            if (list.size() != 1 && (list.size() != 3 || list[2].startSeconds != 6.0))
                torn.fetch_add(1);
            if (map.TicksToSamples(Bar44) != 88200)
                torn.fetch_add(1);
        }
    });
    for (int i = 0; i < 300; ++i)
    {
        map.SetSegments({ { 0, 120.0, 0.0 }, { Bar44, 60.0, 2.0 }, { 2 * Bar44, 90.0, 6.0 } }, false);
        map.SetSegments({ { 0, 120.0, 0.0 } }, false);
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}
} // namespace tempo_map_tests
