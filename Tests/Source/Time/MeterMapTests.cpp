// Meter map edits keep bar starts consistent, and positions convert to bar/beat/tick and back.
#include "Time/MeterMap.h"

#include "TimeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace meter_map_tests
{
using namespace TimeTest;
using pryx::MeterMap;
using pryx::MeterMapEntry;
using pryx::TimeSignature;

struct Bbt
{
    int32_t bar, beat, tick;
    int64_t subTick;
    bool operator==(const Bbt&) const = default;
};

Bbt ToBbt(const MeterMap& map, int64_t p)
{
    Bbt r {};
    map.ToBarBeatTick(p, r.bar, r.beat, r.tick, r.subTick);
    return r;
}

std::vector<std::pair<uint32_t, int64_t>> BarsAndStarts(const MeterMap& map)
{
    std::vector<std::pair<uint32_t, int64_t>> out;
    for (const auto& e : map.GetEntries())
        out.emplace_back(e.bar, e.start);
    return out;
}

class MeterMapTest : public ::testing::Test
{
protected:
    FixedClock clock;
    MeterMap map { &clock };
};

TEST_F(MeterMapTest, EditsRecomputeStarts)
{
    EXPECT_TRUE(map.SetEntry(5, TimeSignature(3, 7)));
    EXPECT_FALSE(map.SetEntry(5, TimeSignature(3, 7)));
    EXPECT_FALSE(map.SetEntry(0, TimeSignature(2, 7)));
    EXPECT_EQ(map.GetEntryAtBar(5).start, 15360000000);
    EXPECT_EQ(map.FromBarBeatTick(6, 1, 0, 0), 15360000000 + 3 * Quarter);
    EXPECT_TRUE(map.SetEntry(9, TimeSignature(2, 7)));
    EXPECT_EQ(map.GetEntryAtBar(9).start, 28 * Quarter);

    // A new first signature moves every later bar.
    EXPECT_TRUE(map.SetEntry(1, TimeSignature(6, 8)));
    EXPECT_EQ(BarsAndStarts(map), (std::vector<std::pair<uint32_t, int64_t>> { { 1, 0 }, { 5, 4 * 3 * Quarter }, { 9, 12 * Quarter + 12 * Quarter } }));

    EXPECT_FALSE(map.RemoveEntryAtBar(1));
    EXPECT_FALSE(map.RemoveEntryAtBar(4));
    EXPECT_TRUE(map.RemoveEntryAtBar(5));
    EXPECT_EQ(BarsAndStarts(map), (std::vector<std::pair<uint32_t, int64_t>> { { 1, 0 }, { 9, 8 * 3 * Quarter } }));
    EXPECT_FALSE(map.RemoveEntryAtPosition(8 * 3 * Quarter + 1));
    EXPECT_TRUE(map.RemoveEntryAtPosition(8 * 3 * Quarter));
    EXPECT_EQ(map.GetEntries().size(), 1u);
}

TEST_F(MeterMapTest, RangeRemovalsKeepAFirstEntry)
{
    map.SetEntry(3, TimeSignature(3, 7));
    map.SetEntry(5, TimeSignature(5, 8));

    MeterMap whole(&clock);
    whole.SetEntries(map.GetEntries());
    whole.RemoveEntriesInRange(0, 100 * Bar44);
    ASSERT_EQ(whole.GetEntries().size(), 1u);
    EXPECT_EQ(whole.GetEntries()[0].signature, TimeSignature(4, 7));
    EXPECT_EQ(whole.GetEntries()[0].start, 0);

    // Removing bars 1..3 promotes the entry after them to bar 1.
    MeterMap head(&clock);
    head.SetEntries(map.GetEntries());
    head.RemoveEntriesInBars(1, 3);
    ASSERT_EQ(head.GetEntries().size(), 1u);
    EXPECT_EQ(head.GetEntries()[0].bar, 1u);
    EXPECT_EQ(head.GetEntries()[0].signature, TimeSignature(5, 8));

    MeterMap middle(&clock);
    middle.SetEntries(map.GetEntries());
    middle.RemoveEntriesInBars(3, 4);
    EXPECT_EQ(BarsAndStarts(middle), (std::vector<std::pair<uint32_t, int64_t>> { { 1, 0 }, { 5, 4 * Bar44 } }));
}

TEST_F(MeterMapTest, BarBeatTickRoundTrips)
{
    map.SetEntry(5, TimeSignature(3, 7));
    map.SetEntry(9, TimeSignature(7, 8));
    struct Case
    {
        int64_t position;
        Bbt bbt;
    };
    const std::vector<Case> cases = {
        { 0, { 1, 1, 0, 0 } },
        { Bar44, { 2, 1, 0, 0 } },
        { Bar44 + Quarter + 480 * 1000000 + 17, { 2, 2, 480, 17 } },
        { 16 * Quarter + 2 * Quarter, { 5, 3, 0, 0 } },
        { 16 * Quarter + 3 * Quarter, { 6, 1, 0, 0 } },
        { 28 * Quarter + Quarter / 2 * 6 + 1000000, { 9, 7, 1, 0 } },
        { 28 * Quarter + 7 * Quarter / 2 * 3, { 12, 1, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(ToBbt(map, c.position), c.bbt);
        EXPECT_EQ(map.FromBarBeatTick(c.bbt.bar, c.bbt.beat, c.bbt.tick, c.bbt.subTick), c.position);
    }
    // Beats run on past the bar; negative positions keep the remainder's sign.
    EXPECT_EQ(map.FromBarBeatTick(1, 5, 0, 0), map.FromBarBeatTick(2, 1, 0, 0));
    EXPECT_EQ(ToBbt(map, -1), (Bbt { 1, 1, 0, -1 }));
}

TEST_F(MeterMapTest, LookupsByKind)
{
    map.SetEntry(3, TimeSignature(3, 7));
    EXPECT_EQ(map.GetEntryAt(pryx::Time::FromUTicks(2 * Bar44)).bar, 3u);
    EXPECT_EQ(map.GetEntryAtTicks(2 * 3840).bar, 3u);
    EXPECT_EQ(map.GetEntryAtUTicks(2 * Bar44 - 1).bar, 1u);
    EXPECT_EQ(map.GetEntryAtBar(0).bar, 1u);
    EXPECT_EQ(map.GetEntryAtBar(100).bar, 3u);
    // Seconds and samples are not resolved by the meter map.
    EXPECT_EQ(map.GetEntryAt(pryx::Time::FromSeconds(1000.0)).bar, 1u);
    EXPECT_EQ(map.GetEntryAt(pryx::Time::MakeInvalid()).bar, 1u);
}

TEST_F(MeterMapTest, EmptyListStillAnswersLookups)
{
    map.SetEntries({});
    EXPECT_EQ(map.GetEntryAtUTicks(5 * Bar44).bar, 1u);
    EXPECT_EQ(ToBbt(map, Bar44), (Bbt { 2, 1, 0, 0 }));
    EXPECT_TRUE(map.SetEntry(2, TimeSignature(3, 7)));
    EXPECT_EQ(BarsAndStarts(map), (std::vector<std::pair<uint32_t, int64_t>> { { 1, 0 }, { 2, Bar44 } }));
}
} // namespace meter_map_tests

#include "Time/BarBeatTickPosition.h"

namespace meter_map_tests
{
using pryx::BarBeatTickPosition;

TEST(BarBeatTickPosition, EditsClampAndDisplay)
{
    FixedClock clock;
    clock.meterMap.SetEntry(5, TimeSignature(3, 7));

    BarBeatTickPosition position(clock);
    EXPECT_EQ(position.GetValue(), Bar44); // start of bar 2
    position.SetTick(5000);
    EXPECT_EQ(position.GetTick(), 959);
    position.SetSubTick(-3);
    EXPECT_EQ(position.GetParts().subTick, 0);
    position.SetBeat(9);
    EXPECT_EQ(position.GetBeat(), 4); // the numerator at position 0
    position.SetBar(0);
    EXPECT_EQ(position.GetBar(), 1);
    position.Set(4, 4, 0, 0);
    position.AddBeats(2); // runs past bar 4 into the 3/4 bar 5
    EXPECT_EQ(position.GetBar(), 5);
    EXPECT_EQ(position.GetBeat(), 2);
    position.AdvanceBar();
    EXPECT_EQ(position.GetBar(), 6);
    EXPECT_EQ(position.GetBeat(), 2);
    EXPECT_DOUBLE_EQ(position.GetQuarterNotes(), 16.0 + 3.0 + 1.0);

    BarBeatTickPosition display(clock, 3, 2, 480, 0);
    const auto parts = display.GetDisplayParts();
    EXPECT_EQ(parts.bar, 3);
    EXPECT_EQ(parts.beat, 2);
    EXPECT_EQ(parts.divisionIndex, 3);
    EXPECT_EQ(parts.ticks, 480);
    EXPECT_EQ(display.GetDisplayParts(8).divisionIndex, 2); // eighths
}
} // namespace meter_map_tests
