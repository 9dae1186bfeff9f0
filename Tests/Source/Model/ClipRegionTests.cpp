// Regions as values: the timeline-to-source mapping with loops and offsets, loop iterations,
// fixed-tempo conversions, and the "regn" chunk with its damaged forms.
#include "ClipTestSupport.h"
#include "Model/ClipRegion.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace pryx;
using namespace pryx::test;

Region LoopedTicks(int64_t renderStart, int64_t renderEnd, int64_t dataLength, int64_t dataStart, int64_t position, bool loop)
{
    Region region(Ticks(renderStart), Ticks(renderEnd), Ticks(dataLength), Ticks(dataStart), Ticks(position), Ticks(0), Ticks(0));
    region.SetLoop(loop);
    return region;
}

TEST(ClipRegion, DefaultsAndSevenValueConstruction)
{
    const Region region;
    EXPECT_TRUE(region.GetRenderStart().IsInvalid());
    EXPECT_TRUE(region.GetRenderEnd().IsInvalid());
    EXPECT_TRUE(region.GetPosition().IsInvalid());
    EXPECT_TRUE(region.GetDataStart().IsSeconds() && region.GetDataStart().IsZero());
    EXPECT_TRUE(region.GetDataLength().IsSeconds() && region.GetDataLength().IsZero());
    EXPECT_TRUE(region.GetFadeInLength().IsSeconds() && region.GetFadeOutLength().IsSeconds());

    const Region anchored(Ticks(1920), Ticks(3840), Ticks(960), Ticks(0), Time::MakeInvalid(), Ticks(0), Ticks(0));
    EXPECT_EQ(anchored.GetPosition().GetUTicks(), 1920 * Tick);
    EXPECT_FALSE(anchored.IsLoop());
}

TEST(ClipRegion, TimelineToDataMapsLoopsAndOffsets)
{
    InstalledClock clock;
    struct Case
    {
        const char* name;
        Region region;
        int64_t timeline;
        int64_t data;
    };
    const std::vector<Case> cases = {
        { "loop at 0: second iteration start", LoopedTicks(0, 2880, 960, 0, 0, true), 960, 0 },
        { "loop at 0: third iteration start", LoopedTicks(0, 2880, 960, 0, 0, true), 1920, 0 },
        { "loop at 0: inside second iteration", LoopedTicks(0, 2880, 960, 0, 0, true), 1440, 480 },
        { "loop with data offset: window start", LoopedTicks(0, 2880, 960, 500, 0, true), 0, 500 },
        { "loop with data offset: inside", LoopedTicks(0, 2880, 960, 500, 0, true), 480, 980 },
        { "loop with data offset: wraps", LoopedTicks(0, 2880, 960, 500, 0, true), 960, 500 },
        { "anchored loop: exact boundary", LoopedTicks(1920, 4800, 960, 0, 1920, true), 3840, 0 },
        { "anchored loop: before the anchor", LoopedTicks(0, 4800, 960, 0, 1920, true), 1440, 480 },
        { "plain region", LoopedTicks(0, 1920, 1920, 0, 0, false), 480, 480 },
        { "plain region with offset: start", LoopedTicks(1920, 3840, 1920, 500, 1920, false), 1920, 500 },
        { "plain region with offset: inside", LoopedTicks(1920, 3840, 1920, 500, 1920, false), 2400, 980 },
        { "zero loop length", LoopedTicks(0, 2880, 0, 300, 0, true), 1700, 300 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LoopSpec spec = MakeLoopSpecFromRegion(c.region, MediaClip::ClipType_Midi, Time::MakeInvalid(), -1.0);
        const Time data = spec.TimelineToDataTime(Ticks(c.timeline), false);
        EXPECT_TRUE(data.IsUTicks());
        EXPECT_EQ(data.GetUTicks(), c.data * Tick);
        EXPECT_EQ(TimelineToClipLocalUTicks(spec, c.timeline * Tick), c.data * Tick);
    }

    const LoopSpec spec = MakeLoopSpecFromRegion(LoopedTicks(0, 2880, 960, 500, 0, true), 2, Time::MakeInvalid(), -1.0);
    for (int64_t t = 0; t < 2880; t += 7)
    {
        const int64_t data = spec.TimelineToDataTime(Ticks(t), false).GetUTicks();
        ASSERT_GE(data, 500 * Tick) << t;
        ASSERT_LT(data, 1460 * Tick) << t;
    }
}

TEST(ClipRegion, TinyLoopsFarAlongTheTimelineMapWithoutStepping)
{
    InstalledClock clock;
    // One tick of loop, a billion ticks along: stepping loop by loop would take seconds.
    const Region region = LoopedTicks(0, 2000000000, 1, 7, 0, true);
    const LoopSpec spec = MakeLoopSpecFromRegion(region, 2, Time::MakeInvalid(), -1.0);
    const Time t = Time::FromUTicks(1000000000 * Tick + 250000);
    const int64_t data = spec.TimelineToDataTime(t, false).GetUTicks();
    EXPECT_GE(data, 7 * Tick);
    EXPECT_LT(data, 8 * Tick);
    EXPECT_EQ(TimelineToClipLocalUTicks(spec, t.GetUTicks()), 7 * Tick + 250000);
}

TEST(ClipRegion, LoopSpecCarriesTheRegion)
{
    Region region = LoopedTicks(5000, 8000, 1500, 300, 5000, true);
    const LoopSpec spec = MakeLoopSpecFromRegion(region, 2, Ticks(9000), 96.0);
    EXPECT_EQ(spec.tPosition.GetUTicks(), 5000 * Tick);
    EXPECT_EQ(spec.tDataStart.GetUTicks(), 300 * Tick);
    EXPECT_EQ(spec.tDataLengthStretched.GetUTicks(), 1500 * Tick);
    EXPECT_EQ(spec.tTotalDataTime.GetUTicks(), 9000 * Tick);
    EXPECT_TRUE(spec.IsLoop);
    EXPECT_FALSE(spec.usesDefaultSyncPoints);
    EXPECT_EQ(spec.originalTempo, 96.0);

    RegionSyncPoint last;
    last.targetTime = Secs(3.0);
    region.SetDefaultSyncPoints({ RegionSyncPoint {}, last });
    EXPECT_EQ(MakeLoopSpecFromRegion(region, 1, Secs(10), -1.0).tDataLengthStretched.GetValue(), 3.0);
    region.SetDefaultSyncPoints({});
    region.SetFollowTempoSyncPoints({ last });
    const LoopSpec follow = MakeLoopSpecFromRegion(region, 1, Secs(10), -1.0);
    EXPECT_TRUE(follow.usesFollowTempoSyncPoints);
    EXPECT_EQ(follow.tDataLengthStretched.GetValue(), 3.0);
}

TEST(ClipRegion, AudioDataMapsAcrossKindsAndStretch)
{
    InstalledClock clock;
    // Timeline in micro-ticks, source in seconds: one loop of 1 s is two quarters at 120 bpm.
    Region looped(Ticks(0), Ticks(3840), Secs(1.0), Secs(1.0), Ticks(0), Ticks(0), Ticks(0));
    looped.SetLoop(true);
    const LoopSpec loopSpec = MakeLoopSpecFromRegion(looped, 1, Secs(10), -1.0);
    EXPECT_NEAR(loopSpec.TimelineToDataTime(Ticks(1440), false).GetValue(), 1.75, 1e-6);
    EXPECT_NEAR(loopSpec.TimelineToDataTime(Ticks(1920), false).GetValue(), 1.0, 1e-6);
    EXPECT_NEAR(loopSpec.TimelineToDataTime(Ticks(3360), false).GetValue(), 1.75, 1e-6);

    // Two seconds of source stretched to four: the timeline runs at half speed through the data.
    Region stretched(Secs(0), Secs(4), Secs(2), Secs(1), Secs(0), Secs(0), Secs(0));
    RegionSyncPoint end;
    end.sourceTime = Secs(2);
    end.targetTime = Secs(4);
    stretched.SetDefaultSyncPoints({ end });
    const LoopSpec stretchSpec = MakeLoopSpecFromRegion(stretched, 1, Secs(10), -1.0);
    EXPECT_NEAR(stretchSpec.TimelineToDataTime(Secs(2), false).GetValue(), 2.0, 1e-9);
    EXPECT_NEAR(stretchSpec.TimelineToDataTime(Secs(2), true).GetValue(), 3.0, 1e-9);
}

TEST(ClipRegion, DataFraction)
{
    InstalledClock clock;
    const LoopSpec spec = MakeLoopSpecFromRegion(LoopedTicks(480, 2880, 960, 0, 0, true), 2, Time::MakeInvalid(), -1.0);
    EXPECT_EQ(spec.DataFraction(Ticks(100)), 0.0);
    EXPECT_EQ(spec.DataFraction(Ticks(3000)), 1.0);
    EXPECT_DOUBLE_EQ(spec.DataFraction(Ticks(480)), 0.5);
    EXPECT_DOUBLE_EQ(spec.DataFraction(Ticks(1200)), 0.25);
}

TEST(ClipRegion, LoopIterations)
{
    InstalledClock clock;
    struct Case
    {
        const char* name;
        Region region;
        bool clip;
        std::vector<std::pair<int64_t, int64_t>> expected;
    };
    const std::vector<Case> cases = {
        { "whole loops", LoopedTicks(0, 2880, 960, 0, 0, true), false, { { 0, 960 }, { 960, 1920 }, { 1920, 2880 } } },
        { "unclipped partial window", LoopedTicks(480, 2500, 960, 0, 0, true), false, { { 0, 960 }, { 960, 1920 }, { 1920, 2880 } } },
        { "clipped partial window", LoopedTicks(480, 2500, 960, 0, 0, true), true, { { 480, 960 }, { 960, 1920 }, { 1920, 2500 } } },
        { "anchor after the start", LoopedTicks(0, 1920, 960, 0, 2880, true), false, { { 0, 960 }, { 960, 1920 } } },
        { "zero loop length", LoopedTicks(0, 1920, 0, 0, 0, true), true, { { 0, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto iterations = c.region.GetLoopIterations(-1.0, c.clip);
        ASSERT_EQ(iterations.size(), c.expected.size());
        for (size_t i = 0; i < iterations.size(); ++i)
        {
            EXPECT_EQ(iterations[i].start.GetUTicks(), c.expected[i].first * Tick) << i;
            EXPECT_EQ(iterations[i].end.GetUTicks(), c.expected[i].second * Tick) << i;
        }
    }
}

TEST(ClipRegion, FixedTempoConversions)
{
    InstalledClock clock;
    EXPECT_EQ(TicksAtTempo(Secs(1.0), 120.0).GetUTicks(), 1920 * Tick);
    EXPECT_EQ(TicksAtTempo(Secs(1.0), 60.0).GetUTicks(), 960 * Tick);
    EXPECT_DOUBLE_EQ(SecondsAtTempo(Ticks(1920), 120.0).GetValue(), 1.0);
    EXPECT_TRUE(SecondsAtTempo(Ticks(960), 90.0).IsSeconds());
    // A source without a tempo gives no length rather than a division by zero.
    EXPECT_TRUE(TicksAtTempo(Secs(1.0), -1.0).IsZero());
    EXPECT_TRUE(SecondsAtTempo(Ticks(960), 0.0).IsZero());
}

Region RegionWithSyncPoints()
{
    Region region(Secs(1), Secs(5), Secs(2), Secs(0.5), Secs(3), Secs(0.1), Secs(0.2));
    region.SetFadeInPre(true);
    for (int i = 1; i <= 3; ++i)
    {
        RegionSyncPoint point;
        point.sourceTime = Secs(i * 0.5);
        point.targetTime = Secs(i * 0.75);
        point.syncFlag1 = i == 2;
        point.syncValue = 0x0102030405060708ull * static_cast<uint64_t>(i);
        point.syncFlag2 = i != 2;
        region.defaultSyncPoints.push_back(point);
    }
    region.followTempoSyncPoints.push_back(RegionSyncPoint {});
    return region;
}

TEST(ClipRegion, RoundTripKeepsFieldsAndDropsFollowTempoPoints)
{
    for (const bool loop : { false, true })
    {
        SCOPED_TRACE(loop ? "looped" : "plain");
        Region region = RegionWithSyncPoints();
        region.SetLoop(loop);
        Region loaded;
        ASSERT_EQ(LoadChunk(loaded, SaveChunk(region)), pz::Result_Success);
        EXPECT_EQ(loaded.GetRenderStart().GetValue(), 1.0);
        EXPECT_EQ(loaded.GetRenderEnd().GetValue(), 5.0);
        EXPECT_EQ(loaded.GetDataStart().GetValue(), 0.5);
        EXPECT_EQ(loaded.GetDataLength().GetValue(), 2.0);
        EXPECT_EQ(loaded.GetFadeInLength().GetValue(), 0.1);
        EXPECT_EQ(loaded.GetFadeOutLength().GetValue(), 0.2);
        EXPECT_TRUE(loaded.IsFadeInPre());
        EXPECT_FALSE(loaded.IsFadeOutPost());
        EXPECT_EQ(loaded.IsLoop(), loop);
        // Only a loop has an anchor of its own.
        EXPECT_EQ(loaded.GetPosition().GetValue(), loop ? 3.0 : 1.0);
        ASSERT_EQ(loaded.GetDefaultSyncPoints().size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            const auto& a = region.defaultSyncPoints[i];
            const auto& b = loaded.GetDefaultSyncPoints()[i];
            EXPECT_EQ(b.sourceTime.GetValue(), a.sourceTime.GetValue());
            EXPECT_EQ(b.targetTime.GetValue(), a.targetTime.GetValue());
            EXPECT_EQ(b.syncFlag1, a.syncFlag1);
            EXPECT_EQ(b.syncValue, a.syncValue);
            EXPECT_EQ(b.syncFlag2, a.syncFlag2);
        }
        EXPECT_TRUE(loaded.GetFollowTempoSyncPoints().empty());
    }
}

TEST(ClipRegion, RefusesOtherVersionsAndDamagedChunks)
{
    const Region original = RegionWithSyncPoints();
    Region source = original;
    const auto bytes = SaveChunk(source);

    // Header: u64 size, u32 id, u16 version.
    auto newer = bytes;
    newer[12] = 1;
    Region untouched(Secs(7), Secs(8), Secs(1), Secs(0), Secs(7), Secs(0), Secs(0));
    EXPECT_NE(LoadChunk(untouched, newer), pz::Result_Success);
    EXPECT_EQ(untouched.GetRenderStart().GetValue(), 7.0);
    {
        pz::UlvoPersist::UlvoMemoryStream stream(bytes);
        pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, false);
        EXPECT_EQ(untouched.Persist(1, ddx), pz::Result_Error);
    }

    // The sync-point count follows ten fields: seven time chunks of 23 bytes and three flags.
    const size_t countOffset = 14 + 7 * 23 + 3;
    for (const int32_t count : { int32_t(0x7fffffff), int32_t(-1), int32_t(4) })
    {
        SCOPED_TRACE(count);
        auto damaged = bytes;
        std::memcpy(damaged.data() + countOffset, &count, sizeof(count));
        Region loaded;
        EXPECT_NE(LoadChunk(loaded, damaged), pz::Result_Success);
    }
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        Region loaded;
        EXPECT_NE(LoadChunk(loaded, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length))), pz::Result_Success) << length;
    }
}
} // namespace
