// The clip information panel's time text: units per kind, "0" for any zero, and the conversion
// between seconds and the musical position at the project's default tempo (120 BPM, 4/4).
#include "Time/TimeManager.h"
#include "View/Debug/DebugClipInfoPanel.h"

#include <gtest/gtest.h>

namespace pryx::test::debug_clip_info
{
using pryx::Time;
using pryx::View::DebugClipInfoPanel;

TEST(DebugClipInfoPanel, FormatsEachKindOfTimeWithItsUnitAndOptionalConversion)
{
    pryx::TimeManager timeManager;
    const int64_t quarter = Time::UTicksPerQuarter;
    const struct
    {
        Time time;
        bool convert;
        const char* text;
    } cases[] = {
        { Time::FromSamples(0), true, "0" },
        { Time::FromSeconds(0.0), true, "0" },
        { Time::FromUTicks(0), true, "0" },
        { Time::FromSamples(44100), true, "44100 smp" },
        { Time::FromSeconds(1.5), false, "1.500 s" },
        { Time::FromBits(Time::Invalid, 1), false, "Unknown" },
        { Time::FromBits(9, 1), false, " " },
        // 1.5 s at 120 BPM is three quarters: the fourth beat of the first bar.
        { Time::FromSeconds(1.5), true, "1.500 s  ->  1:4:0:0" },
        { Time::FromUTicks(quarter * 4 + quarter / 2), false, "2:1:480:0 MBT" },
        { Time::FromUTicks(quarter * 4 + quarter / 2), true, "2:1:480:0 MBT  ->  2.250s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DebugClipInfoPanel::FormatTimeText(c.time, c.convert, timeManager), c.text) << c.text;
}
} // namespace pryx::test::debug_clip_info
