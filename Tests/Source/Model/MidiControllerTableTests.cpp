// The automatable MIDI controllers: positions, names, ranges, defaults, switches and lookups.
#include "Model/MidiControllerTable.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST(MidiControllerTable, EntriesByPosition)
{
    const auto& entries = MidiControllerTable::GetEntries();
    ASSERT_EQ(entries.size(), 121u);

    struct Case
    {
        size_t position;
        int32_t number;
        const char* name;
        double minimum;
        double maximum;
        double defaultValue;
        uint8_t onOff;
    };
    const Case cases[] = {
        { 0, -2, "Pitch Bend", -8192, 8191, 0, 0 },
        { 1, -1, "Channel Pressure", 0, 127, 0, 0 },
        { 2, 1, "Modulation", 0, 127, 0, 0 },
        { 4, 3, "(Controller)", 0, 127, 0, 0 },
        { 8, 7, "Volume", 0, 127, 100, 0 },
        { 11, 10, "Pan", 0, 127, 64, 0 },
        { 39, 38, "Data Entry Fine", 0, 127, 0, 0 },
        { 65, 64, "Sustain Pedal", 0, 127, 0, 1 },
        { 66, 65, "Portamento On/Off", 0, 127, 0, 1 },
        { 67, 66, "Sustenuto Pedal", 0, 127, 0, 1 },
        { 70, 69, "Hold Pedal 2", 0, 127, 0, 1 },
        { 71, 70, "(Controller)", 0, 127, 0, 0 },
        { 81, 80, "(Controller)", 0, 127, 0, 1 },
        { 84, 83, "(Controller)", 0, 127, 0, 1 },
        { 85, 84, "(Controller)", 0, 127, 0, 0 },
        { 97, 96, "Data Entry Increment", 0, 127, 0, 0 },
        { 102, 101, "RPN MSB", 0, 127, 0, 0 },
        { 120, 119, "(Controller)", 0, 127, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        const auto& e = entries[c.position];
        EXPECT_EQ(e.identifier.kind, 4);
        EXPECT_EQ(e.identifier.type, 7);
        EXPECT_EQ(e.identifier.index1, 0);
        EXPECT_EQ(e.identifier.index2, c.number);
        EXPECT_TRUE(e.identifier.key.isEmpty());
        EXPECT_EQ(e.description.name, juce::String(c.name));
        EXPECT_EQ(e.description.minimum, c.minimum);
        EXPECT_EQ(e.description.maximum, c.maximum);
        EXPECT_EQ(e.description.defaultValue, c.defaultValue);
        EXPECT_EQ(e.description.step, 1.0);
        EXPECT_TRUE(e.description.unit.isEmpty());
        EXPECT_EQ(e.description.scale, juce::String("lin"));
        EXPECT_EQ(e.description.isOnOff, c.onOff);
        EXPECT_EQ(e.description.isFinal, 1);
    }
}

TEST(MidiControllerTable, SwitchesAndDefaultsAcrossTheWholeTable)
{
    for (const auto& e : MidiControllerTable::GetEntries())
    {
        const int n = e.identifier.index2;
        const bool isSwitch = (n >= 64 && n <= 69) || (n >= 80 && n <= 83);
        EXPECT_EQ(e.description.isOnOff != 0, isSwitch) << n;
        const double expectedDefault = n == 7 ? 100.0 : n == 10 ? 64.0 : 0.0;
        EXPECT_EQ(e.description.defaultValue, expectedDefault) << n;
    }
}

TEST(MidiControllerTable, DisplayTextsAreDistinctLowerCaseUuidsStableDuringTheRun)
{
    std::set<juce::String> seen;
    for (const auto& e : MidiControllerTable::GetEntries())
    {
        const auto& text = e.identifier.displayText;
        ASSERT_EQ(text.length(), 36) << text;
        EXPECT_TRUE(text.containsOnly("0123456789abcdef-")) << text;
        for (int dash : { 8, 13, 18, 23 })
            EXPECT_EQ(text[dash], '-') << text;
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
    EXPECT_EQ(MidiControllerTable::GetEntries()[5].identifier.displayText,
              MidiControllerTable::GetEntries()[5].identifier.displayText);
}

TEST(MidiControllerTable, EntryForAnIdentifier)
{
    const auto& entries = MidiControllerTable::GetEntries();
    struct Case
    {
        pryx::UPID id;
        size_t position;
    };
    const Case cases[] = {
        { pryx::UPID(4, 7, 0, 1), 2 },
        { pryx::UPID(4, 7, 0, 119), 120 },
        { pryx::UPID(4, 7, 0, -2), 0 },
        { pryx::UPID(4, 7, 0, -1), 1 },
        { pryx::UPID(3, 7, 0, 10), 0 },   // not a MIDI controller
        { pryx::UPID(4, 7, 0, 0), 0 },    // bank select has no entry
        { pryx::UPID(4, 7, 0, 120), 0 },  // channel mode messages have none either
        { pryx::UPID(4, 7, 0, -3), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(&MidiControllerTable::EntryFor(c.id), &entries[c.position]) << c.id.kind << "/" << c.id.index2;
}

TEST(MidiControllerTable, MatchingIgnoresOnlyTheDisplayText)
{
    const auto& entries = MidiControllerTable::GetEntries();
    EXPECT_EQ(MidiControllerTable::FindMatching(pryx::UPID(4, 7, 0, 64, {}, "something else")), &entries[65]);
    EXPECT_EQ(MidiControllerTable::FindMatching(pryx::UPID(4, 7, 0, 64, "key")), nullptr);
    EXPECT_EQ(MidiControllerTable::FindMatching(pryx::UPID(4, 6, 0, 64)), nullptr);
    EXPECT_EQ(MidiControllerTable::FindMatching(pryx::UPID(4, 7, 1, 64)), nullptr);
    EXPECT_EQ(MidiControllerTable::FindMatching(pryx::UPID(4, 7, 0, 0)), nullptr);
}
} // namespace
