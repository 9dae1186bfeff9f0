#include "PryxShared/Platform/ProcessInfo.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
TEST(ProcessInfo, NativeBuildIsNotEmulated)
{
    EXPECT_EQ(pz::Platform::ProcessInfo::GetBuildArchitecture(), pz::Platform::ProcessInfo::GetMachineArchitecture());
    EXPECT_FALSE(pz::Platform::ProcessInfo::IsEmulated());
}

TEST(ProcessInfo, AFileWrittenNowIsStampedNoEarlierThanTheStartLessOneClockTick)
{
    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("process-start", ".txt");
    ASSERT_TRUE(file.replaceWithText("now"));
    std::error_code error;
    const auto written = std::filesystem::last_write_time(file.getFullPathName().toStdString(), error);
    file.deleteFile();
    ASSERT_FALSE(error);
    const auto start = std::chrono::sys_time<std::chrono::milliseconds>(
        std::chrono::milliseconds(pz::Platform::ProcessInfo::GetStartTimeMilliseconds()));
    // The kernel stamps files from its coarse clock, which trails the precise one by up to a tick
    // (10 ms at the slowest timer rate): a file written in the first milliseconds of the process
    // may read as written just before it started.
    EXPECT_GE(std::chrono::file_clock::to_sys(written), start - std::chrono::milliseconds(100));
    EXPECT_LE(start.time_since_epoch().count(), juce::Time::currentTimeMillis());
}

TEST(ProcessInfo, TheStartMovesBackAsFarAsTheWallClockWasSetBack)
{
    using pz::Platform::ProcessInfo::StartOnTheClockNow;
    constexpr int64_t start = 1'800'000'000'000;
    constexpr int64_t hour = 3'600'000;
    struct Case
    {
        const char* what;
        int64_t ran;
        int64_t now;
        int64_t expected;
    };
    const Case cases[] = {
        { "clock kept", 5000, start + 5000, start },
        { "set back an hour", 5000, start + 5000 - hour, start - hour },
        { "set back before the start", 5000, start - 2 * hour, start - 2 * hour - 5000 },
        { "set forward", 5000, start + 5000 + hour, start },
        { "suspended (the steady clock stood still)", 5000, start + 5000 + 8 * hour, start },
        { "just started", 0, start, start },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartOnTheClockNow(start, c.ran, c.now), c.expected) << c.what;
}
} // namespace
