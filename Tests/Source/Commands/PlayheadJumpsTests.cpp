// Where Go to Start, Jump Back and Jump Forward land, as (positions, previous press, time since it)
// -> target tables.
#include "Commands/PlayheadJumps.h"

#include <gtest/gtest.h>

#include <vector>

namespace pryx::test::playhead_jumps
{
using namespace pryx::Commands;

// Loop 1000..4000 on, project end 9000, play start 2000.
TransportPositions At(int64_t playhead, bool loopOn = true)
{
    return TransportPositions { playhead, loopOn, 1000, 4000, 9000, 2000, 2000 };
}

struct Press
{
    int64_t atMs;
    int64_t playhead;
    int64_t expected;
};

struct Sequence
{
    const char* what;
    bool loopOn;
    std::vector<Press> presses;
};

TEST(GoToStart, QuickPressesAlternateAndSlowOnesStartOver)
{
    const Sequence cases[] = {
        { "after the loop start goes to it", true, { { 0, 5000, 1000 } } },
        { "before the loop start goes to zero", true, { { 0, 500, 0 } } },
        { "at zero goes to the loop start", true, { { 0, 0, 1000 } } },
        { "loop off always zero", false, { { 0, 5000, 0 }, { 100, 0, 0 } } },
        { "quick presses alternate", true, { { 0, 5000, 1000 }, { 100, 1000, 0 }, { 200, 0, 1000 }, { 300, 1000, 0 } } },
        { "499 ms is quick", true, { { 0, 5000, 1000 }, { 499, 1000, 0 } } },
        { "500 ms is slow", true, { { 0, 5000, 1000 }, { 500, 1000, 0 }, { 1000, 0, 1000 } } },
        { "slow press after the loop start", true, { { 0, 5000, 1000 }, { 600, 1200, 1000 } } },
    };
    for (const auto& sequence : cases)
    {
        SCOPED_TRACE(sequence.what);
        PlayheadJumpMemory memory;
        for (const auto& press : sequence.presses)
            EXPECT_EQ(GoToStartTarget(memory, 50000 + press.atMs, At(press.playhead, sequence.loopOn)), press.expected)
                << "at " << press.atMs;
    }
}

TEST(JumpBack, QuickSecondPressPassesTheLandmarkJustUsed)
{
    // Landmarks with the loop on: 0, 1000, 2000 (play start), 4000, 9000.
    const Sequence cases[] = {
        { "first landmark below", true, { { 0, 5000, 4000 } } },
        { "quick press while playing passes it", true, { { 0, 5000, 4000 }, { 300, 4100, 2000 }, { 600, 2050, 1000 } } },
        { "slow press returns to it", true, { { 0, 5000, 4000 }, { 750, 4100, 4000 } } },
        { "zero is never passed", true, { { 0, 500, 0 }, { 100, 10, 0 } } },
        { "nothing below stays", true, { { 0, 0, 0 } } },
        { "loop off skips its ends", false, { { 0, 5000, 2000 } } },
    };
    for (const auto& sequence : cases)
    {
        SCOPED_TRACE(sequence.what);
        PlayheadJumpMemory memory;
        for (const auto& press : sequence.presses)
            EXPECT_EQ(JumpBackTarget(memory, 50000 + press.atMs, At(press.playhead, sequence.loopOn), false), press.expected)
                << "at " << press.atMs;
    }
}

TEST(JumpBack, FirstQuickPressComparesWithTheLastSetPosition)
{
    PlayheadJumpMemory memory;
    auto positions = At(3000);
    positions.lastSetPosition = 2000;
    // No earlier press: not quick, so the last set position is not passed.
    EXPECT_EQ(JumpBackTarget(memory, 0, positions, false), 2000);
    EXPECT_EQ(JumpBackTarget(memory, 10, At(5000), true), 0);
}

TEST(JumpForward, NextLandmarkAboveOrStays)
{
    struct Case
    {
        int64_t playhead;
        bool loopOn;
        bool shift;
        int64_t expected;
    };
    const Case cases[] = {
        { 0, true, false, 1000 }, { 1000, true, false, 2000 }, { 2500, true, false, 4000 }, { 2500, false, false, 9000 },
        { 9000, true, false, 9000 }, { 12000, true, false, 12000 }, { 100, true, true, 9000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(JumpForwardTarget(At(c.playhead, c.loopOn), c.shift), c.expected) << c.playhead << " " << c.loopOn << " " << c.shift;
}
} // namespace pryx::test::playhead_jumps
