#include "TimeTestSupport.h"
#include "Time/MeterMap.h"
#include "Time/TimeManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace grid_snap_tests
{
using pryx::GridMode;
using pryx::Time;
using pryx::TimeManager;
using pryx::TimeSignature;

using TimeTest::Quarter;
using TimeTest::Bar44;
const GridMode QuarterNote(GridMode::Note, 7, GridMode::Normal);

TEST(GridSnap, GridLengthsComeFromTheMeterAtZero)
{
    struct Case
    {
        int32_t numerator, beatCode, mode, division, modifier;
        int64_t length;
    };
    const std::vector<Case> cases = {
        { 4, 7, GridMode::Note, 7, 0, 960000000 },
        { 4, 7, GridMode::Note, 7, 1, 1440000000 },
        { 4, 7, GridMode::Note, 7, 2, 640000019 }, // the single-precision 2/3
        { 4, 7, GridMode::Bar, 4, 0, 3840000000 },
        { 4, 7, GridMode::Bar, 7, 0, 960000000 },
        { 4, 7, GridMode::Beat, 4, 0, 960000000 },
        { 4, 7, GridMode::Off, 7, 0, 1 },
        { 4, 7, GridMode::Adaptive, 7, 0, 1 },
        { 4, 7, 5, 7, 0, 1000000 },
        { 6, 8, GridMode::Bar, 4, 0, 2880000000 },
        { 6, 8, GridMode::Beat, 4, 0, 480000000 },
        { 3, 7, GridMode::Bar, 3, 0, 5760000000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.beatCode << " mode " << c.mode << " div " << c.division << " mod " << c.modifier);
        TimeManager tm;
        tm.GetMeterMapForEdit().SetEntry(1, TimeSignature(c.numerator, c.beatCode));
        EXPECT_EQ(tm.GetGridLength(GridMode(c.mode, c.division, c.modifier)), c.length);
    }
}

TEST(GridSnap, LaterSignaturesAndQuartersView)
{
    TimeManager tm;
    tm.GetMeterMapForEdit().SetEntry(3, TimeSignature(3, 7));
    EXPECT_EQ(tm.GetGridLength(GridMode(GridMode::Bar, 4, 0)), 3840000000);
    EXPECT_EQ(tm.GetGridLengthInQuarters(QuarterNote), 1.0);
    EXPECT_EQ(tm.GetGridLengthInQuarters(GridMode(GridMode::Bar, 4, 0)), 4.0);
    EXPECT_EQ(tm.GetGridLengthInQuarters(GridMode()), 1.0 / 960.0);
}

TEST(GridSnap, SnapsToTheGridWithStepsAndRounding)
{
    struct Case
    {
        int64_t position;
        int32_t steps, rounding;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        { -1, 0, TimeManager::RoundDown, 0 }, // the remainder follows the sign
        { -Quarter - 5, 0, TimeManager::RoundDown, -Quarter },
        { Quarter / 2, 0, TimeManager::RoundNearest, Quarter }, // half rounds up
        { Quarter / 2 - 1, 0, TimeManager::RoundNearest, 0 },
        { Quarter / 2 - 1, 0, 7, 0 },                           // unknown codes round to nearest
        { 1, 0, TimeManager::RoundUp, Quarter },
        { Quarter, 0, TimeManager::RoundUp, Quarter },
        { Quarter + 5, 1, TimeManager::RoundDown, 2 * Quarter },
        { Quarter + 5, -3, TimeManager::RoundDown, -Quarter }, // -2 quarters + 5 rounds toward zero
    };
    TimeManager tm;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position << " steps " << c.steps << " rounding " << c.rounding);
        Time t = Time::FromUTicks(c.position);
        tm.SnapToGrid(t, QuarterNote, c.steps, c.rounding);
        EXPECT_TRUE(t.IsUTicks());
        EXPECT_EQ(t.GetUTicks(), c.expected);
    }
    // Other kinds are converted first; Off and Adaptive leave the time alone.
    Time samples = Time::FromSamples(int32_t(22060));
    tm.SnapToGrid(samples, QuarterNote, 0, TimeManager::RoundDown);
    EXPECT_TRUE(samples.IsUTicks());
    EXPECT_EQ(samples.GetUTicks(), Quarter);
    Time untouched = Time::FromSamples(int32_t(22060));
    tm.SnapToGrid(untouched, GridMode(GridMode::Adaptive, 7, 0), 0, TimeManager::RoundDown);
    EXPECT_TRUE(untouched.IsSamples());
}

TEST(GridSnap, ViewSnappingRunsOnAGridFromTheOrigin)
{
    TimeManager tm;
    tm.SetViewGridOrigin(1, 500);
    EXPECT_EQ(tm.GetViewGridOrigin(1), 500);
    Time t = Time::FromUTicks(960000100);
    EXPECT_EQ(tm.SnapForView(1, QuarterNote, t, 0, TimeManager::RoundDown), 500);
    EXPECT_EQ(t.GetUTicks(), 500);
    t = Time::FromUTicks(960000600);
    EXPECT_EQ(tm.SnapForView(1, QuarterNote, t, 0, TimeManager::RoundDown), 960000500);
    EXPECT_EQ(t.GetUTicks(), 960000500);

    // Without an origin the grid line index comes back; Off reports its mode and keeps the time.
    tm.SetViewGridOrigin(1, 0);
    EXPECT_EQ(tm.GetViewGridOrigin(1), 0);
    t = Time::FromUTicks(2 * Quarter + Quarter / 2 + 1);
    EXPECT_EQ(tm.SnapForView(1, QuarterNote, t, 0, TimeManager::RoundDown), 2);
    EXPECT_EQ(t.GetUTicks(), 2 * Quarter);
    Time off = Time::FromUTicks(123);
    EXPECT_EQ(tm.SnapForView(1, GridMode(), off, 0, TimeManager::RoundDown), 0);
    EXPECT_EQ(off.GetUTicks(), 123);
}

TEST(GridSnap, ViewGridsFollowTheProjectSettingAndThePublishedGrid)
{
    TimeManager tm;
    const GridMode projectOn(GridMode::Adaptive, 7, 0);
    const GridMode projectOff;
    EXPECT_EQ(tm.GetViewGridMode(4), GridMode(GridMode::Off, 7, 0));
    Time t = Time::FromUTicks(Quarter + 10);
    tm.SnapToViewGrid(4, projectOn, t, 0, TimeManager::RoundDown);
    EXPECT_EQ(t.GetUTicks(), Quarter + 10); // nothing published yet

    const GridMode beat(GridMode::Beat, 4, 0);
    tm.SetViewGridMode(4, beat);
    tm.SnapToViewGrid(4, projectOn, t, 0, TimeManager::RoundDown);
    EXPECT_EQ(t.GetUTicks(), Quarter);
    Time kept = Time::FromUTicks(Quarter + 10);
    tm.SnapToViewGrid(4, projectOff, kept, 0, TimeManager::RoundDown);
    EXPECT_EQ(kept.GetUTicks(), Quarter + 10);

    EXPECT_EQ(tm.GetViewGridLength(4, projectOn, false), Quarter);
    EXPECT_EQ(tm.GetViewGridLength(4, projectOff, false), 1);
    EXPECT_EQ(tm.GetViewGridLength(4, projectOff, true), Quarter);

    EXPECT_EQ(tm.ResolveGridMode(4, projectOn), beat);
    EXPECT_EQ(tm.ResolveGridMode(5, projectOn), GridMode(GridMode::Off, 7, 0));
    EXPECT_EQ(tm.ResolveGridMode(5, QuarterNote), QuarterNote);
}

TEST(GridSnap, AdaptiveGridPicksTheClosestBarOrBeatGrid)
{
    struct Case
    {
        int32_t numerator;
        int64_t wanted;
        int32_t modifier;
        GridMode expected;
    };
    const std::vector<Case> cases = {
        { 4, Quarter, 0, GridMode(GridMode::Bar, 7, 0) },      // a quarter of a bar comes before one beat
        { 3, Quarter, 0, GridMode(GridMode::Beat, 4, 0) },     // odd metre: no fractions of a bar
        { 3, 100 * Bar44, 0, GridMode(GridMode::Bar, 1, 0) },
        { 4, 1, 0, GridMode(GridMode::Beat, 13, 0) },
        { 4, Quarter, 2, GridMode(GridMode::Bar, 7, 2) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.numerator << "/4 wanted " << c.wanted);
        TimeManager tm;
        tm.GetMeterMapForEdit().SetEntry(1, TimeSignature(c.numerator, 7));
        EXPECT_EQ(tm.FindAdaptiveGridMode(c.wanted, c.modifier), c.expected);
    }
    // Three-quarter bars: bar grids never go below a whole bar, beats never above half a note.
    TimeManager tm;
    tm.GetMeterMapForEdit().SetEntry(1, TimeSignature(3, 7));
    const GridMode near = tm.FindAdaptiveGridMode(3 * Quarter / 2, 0);
    EXPECT_NE(near.mode, GridMode::Note);
    EXPECT_FALSE(near.mode == GridMode::Bar && near.division > 5);
    EXPECT_FALSE(near.mode == GridMode::Beat && near.division < 3);
}

TEST(GridSnap, SnapsToBarsAndBeatsOfTheMeter)
{
    TimeManager tm;
    tm.GetMeterMapForEdit().SetEntry(3, TimeSignature(3, 7)); // bar 3 starts at 2 bars of 4/4
    struct Case
    {
        const char* what;
        int64_t position;
        int64_t barStart, nearestBar, beatDown, beatNearest, beatUp;
    };
    const std::vector<Case> cases = {
        { "inside bar 2", Bar44 + Quarter + 7, Bar44, Bar44, Bar44 + Quarter, Bar44 + Quarter, Bar44 + 2 * Quarter },
        { "half bar", Bar44 + 2 * Quarter, Bar44, 2 * Bar44, Bar44 + 2 * Quarter, Bar44 + 2 * Quarter, Bar44 + 3 * Quarter },
        { "before half", Bar44 + 2 * Quarter - 1000, Bar44, Bar44, Bar44 + Quarter, Bar44 + 2 * Quarter, Bar44 + 2 * Quarter },
        { "half beat", Quarter + Quarter / 2, 0, 0, Quarter, Quarter, 2 * Quarter },
        { "past half beat", Quarter + Quarter / 2 + 1, 0, 0, Quarter, 2 * Quarter, 2 * Quarter },
        { "3/4 bar", 2 * Bar44 + 2 * Quarter, 2 * Bar44, 2 * Bar44 + 3 * Quarter, 2 * Bar44 + 2 * Quarter, 2 * Bar44 + 2 * Quarter,
          2 * Bar44 + 3 * Quarter },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Time t = Time::FromUTicks(c.position);
        EXPECT_EQ(tm.SnapToBarStart(t), c.barStart);
        EXPECT_EQ(t.GetUTicks(), c.barStart);
        t = Time::FromUTicks(c.position);
        EXPECT_EQ(tm.SnapToNearestBar(t), c.nearestBar);
        t = Time::FromUTicks(c.position);
        EXPECT_EQ(tm.SnapToBeat(t, TimeManager::RoundDown), c.beatDown);
        t = Time::FromUTicks(c.position);
        EXPECT_EQ(tm.SnapToBeat(t, TimeManager::RoundNearest), c.beatNearest);
        t = Time::FromUTicks(c.position);
        EXPECT_EQ(tm.SnapToBeat(t, TimeManager::RoundUp), c.beatUp);
        EXPECT_TRUE(t.IsUTicks());
    }
}
} // namespace grid_snap_tests
