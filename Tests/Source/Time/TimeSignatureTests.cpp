// Note values, grid divisions, grid lengths and the time signature's cached lengths.
#include "Time/TimeSignature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace time_signature_tests
{
using pryx::GridMode;
using pryx::TimeSignature;

TEST(GridMode, DivisionForScale)
{
    struct Case
    {
        double x;
        int32_t code;
    };
    const std::vector<Case> cases = {
        { -1.0, 1 }, { 0.125, 1 }, { 0.1875, 2 }, { 0.25, 2 }, { 0.5, 3 }, { 1.0, 5 }, { 1.4999, 5 },
        { 2.0, 6 },  { 4.0, 7 },   { 8.0, 8 },    { 16.0, 9 }, { 32.0, 10 }, { 64.0, 11 }, { 128.0, 12 },
        { 192.0, 13 }, { 256.0, 13 }, { std::numeric_limits<double>::quiet_NaN(), 13 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(GridMode::DivisionForScale(c.x), c.code);
    }
}

TEST(GridMode, NoteValueTicksTable)
{
    const auto& table = pryx::NoteValueTicks();
    EXPECT_EQ(table.size(), 25u);
    struct Case
    {
        int64_t ticks;
        int32_t code;
        int32_t modifier;
    };
    for (const auto& c : std::vector<Case> { { 960, 7, 0 }, { 3840, 5, 0 }, { 15, 13, 0 }, { 320, 8, 2 },
                                             { 45, 12, 1 }, { 5760, 5, 1 }, { 20, 12, 2 } })
    {
        SCOPED_TRACE(c.ticks);
        auto it = table.find(c.ticks);
        ASSERT_NE(it, table.end());
        EXPECT_EQ(it->second.first, c.code);
        EXPECT_EQ(it->second.second, c.modifier);
    }
    EXPECT_EQ(table.count(10), 0u);
    EXPECT_EQ(table.count(22), 0u);
}

TEST(GridMode, GridLengths)
{
    struct Case
    {
        const char* name;
        TimeSignature meter;
        GridMode mode;
        int64_t length;
    };
    const std::vector<Case> cases = {
        { "quarter", {}, { GridMode::Note, 7, GridMode::Normal }, 960000000 },
        { "dotted quarter", {}, { GridMode::Note, 7, GridMode::Dotted }, 1440000000 },
        { "triplet quarter", {}, { GridMode::Note, 7, GridMode::Triplet }, 640000019 },
        { "one bar of 4/4", {}, { GridMode::Bar, 4, GridMode::Normal }, 3840000000 },
        { "two bars of 3/4", { 3, 7 }, { GridMode::Bar, 3, GridMode::Normal }, 5760000000 },
        { "beat of 6/8", { 6, 8 }, { GridMode::Beat, 4, GridMode::Normal }, 480000000 },
        { "off", {}, { GridMode::Off, 7, GridMode::Normal }, 1 },
        { "adaptive", {}, { GridMode::Adaptive, 7, GridMode::Normal }, 1 },
        { "unknown mode", {}, { 9, 7, GridMode::Normal }, 1000000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mode.GetGridLength(c.meter), c.length);
    }
}

TEST(TimeSignature, CachedAndComputedLengths)
{
    TimeSignature sig(3, 8);
    EXPECT_EQ(sig.GetBeatLength(960), 480000000);
    EXPECT_EQ(sig.GetBarLength(960), 1440000000);
    EXPECT_EQ(sig.GetNoteLength(960, 0), 480000000);
    EXPECT_EQ(sig.GetNoteLength(960, 7), 960000000);
    EXPECT_EQ(sig.GetBarLength(480), 720000000); // another resolution is computed, not cached
    sig.SetNumerator(5);
    EXPECT_EQ(sig.GetBarLength(960), 2400000000);
    sig.SetBeatCode(7);
    EXPECT_EQ(sig.GetBarLength(960), 4800000000);
    EXPECT_EQ(TimeSignature(5, 7), sig);
    EXPECT_NE(TimeSignature(), sig);
    EXPECT_EQ(TimeSignature(4, 99).GetBeatLength(960), 3840000000); // unknown codes count as a whole note
}
} // namespace time_signature_tests

#include "UlvoBasicStream.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace time_signature_tests
{
TEST(GridMode, NamesAndMenu)
{
    EXPECT_EQ(GridMode(GridMode::Note, 9, GridMode::Dotted).GetDisplayName(), "1/16 Note Dotted");
    EXPECT_EQ(GridMode(GridMode::Bar, 4, GridMode::Normal).GetDisplayName(), "1 Bar");
    EXPECT_EQ(GridMode(GridMode::Off, 9, GridMode::Dotted).GetDisplayName(), "Off");
    EXPECT_EQ(GridMode(GridMode::Adaptive, 9, GridMode::Normal).GetDisplayName(), "Adaptive");
    EXPECT_STREQ(GridMode::GetDivisionName(14), "None");
    EXPECT_STREQ(GridMode::GetModeName(5), "");
    EXPECT_STREQ(GridMode::GetModifierName(7), "Normal");

    struct Step
    {
        int32_t item;
        GridMode after;
    };
    GridMode grid(GridMode::Off, 7, GridMode::Normal);
    const std::vector<Step> steps = {
        { 3, { GridMode::Bar, 3, GridMode::Normal } },     { 8, { GridMode::Note, 8, GridMode::Normal } },
        { 101, { GridMode::Note, 8, GridMode::Dotted } },  { 101, { GridMode::Note, 8, GridMode::Normal } },
        { 101, { GridMode::Note, 8, GridMode::Dotted } },  { 102, { GridMode::Note, 8, GridMode::Triplet } },
        { 55, { GridMode::Note, 8, GridMode::Triplet } },  { 100, { GridMode::Adaptive, 0, GridMode::Normal } },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.item);
        grid.ApplyMenuResult(s.item);
        EXPECT_EQ(grid, s.after);
    }

    const auto menu = GridMode(GridMode::Note, 8, GridMode::Triplet).BuildMenu();
    std::map<int, std::pair<bool, bool>> items; // id -> enabled, ticked
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            items[it.getItem().itemID] = { it.getItem().isEnabled, it.getItem().isTicked };
    EXPECT_EQ(items.size(), 16u);
    EXPECT_EQ(items[8], std::make_pair(true, true));
    EXPECT_EQ(items[7], std::make_pair(true, false));
    EXPECT_EQ(items[102], std::make_pair(true, true));
    EXPECT_EQ(items[100], std::make_pair(true, false));
    const auto offMenu = GridMode(GridMode::Off, 8, GridMode::Normal).BuildMenu();
    for (juce::PopupMenu::MenuItemIterator it(offMenu); it.next();)
    {
        if (it.getItem().itemID == 101)
        {
            EXPECT_FALSE(it.getItem().isEnabled);
        }
    }
}

TEST(GridMode, FromLength)
{
    struct Case
    {
        int64_t ticks;
        TimeSignature meter;
        GridMode expected;
    };
    const std::vector<Case> cases = {
        { 320, {}, { GridMode::Note, 8, GridMode::Triplet } },
        { 1440, {}, { GridMode::Note, 7, GridMode::Dotted } },
        { 7680, {}, { GridMode::Bar, 3, GridMode::Normal } },
        { 30720, {}, { GridMode::Bar, 1, GridMode::Normal } },
        { 5760 * 2, {}, { GridMode::Bar, 3, GridMode::Dotted } },
        { 1000, {}, { GridMode::Adaptive, 4, GridMode::Normal } },
        { 5760, { 3, 7 }, { GridMode::Note, 5, GridMode::Dotted } }, // a note length wins over bars
        { 2880 * 4, { 3, 7 }, { GridMode::Bar, 2, GridMode::Normal } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(GridMode::FromLength(c.ticks * 1000000, c.meter, 960), c.expected);
    }
}

TEST(GridMode, SnapChunk)
{
    using pz::UlvoPersist::UlvoMemoryStream;
    GridMode saved(GridMode::Note, 9, GridMode::Triplet);
    UlvoMemoryStream stream;
    ASSERT_EQ(saved.SaveObject(&stream, true), pz::Result_Success);
    const auto bytes = stream.GetBuffer();
    const std::vector<uint8_t> expected = {
        0x3A, 0, 0, 0, 0, 0, 0, 0, 0x70, 0x61, 0x6E, 0x73, 1, 0,                  // "snap" version 1
        0x1A, 0, 0, 0, 0, 0, 0, 0, 0x70, 0x61, 0x6E, 0x73, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0,
        0x12, 0, 0, 0, 0, 0, 0, 0, 0x70, 0x61, 0x6E, 0x73, 1, 0, 0, 0, 0, 0,
    };
    EXPECT_EQ(bytes, expected);

    GridMode loaded(GridMode::Off, 7, GridMode::Normal);
    UlvoMemoryStream in(bytes);
    ASSERT_EQ(loaded.Load(&in), pz::Result_Success);
    EXPECT_EQ(loaded, saved);

    UlvoMemoryStream truncated(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 30));
    GridMode untouched(GridMode::Bar, 2, GridMode::Normal);
    EXPECT_NE(untouched.Load(&truncated), pz::Result_Success);
}
} // namespace time_signature_tests
