// The names of the MIDI event kinds by number.
#include "Model/MidiEventKinds.h"

#include <gtest/gtest.h>

namespace
{
using pryx::GetMidiEventKindName;
using pryx::MidiEventKindNames;

TEST(MidiEventKinds, NamesByNumber)
{
    struct Case
    {
        int32_t kind;
        std::string_view name;
    };
    const Case cases[] = {
        { 0, "" },
        { 1, "MidiEvent" },
        { 2, "MidiNote" },
        { 5, "Sysex" },
        { 16, "Controller" },
        { 23, "TrackNameEvent" },
        { 28, "MidiChannelMetaEvent" },
        { 37, "MachineControlMessage" },
        { 39, "SequenceTrackNameMetaEvent" },
        { 44, "OtherTextMetaEvent" },
        { 45, "Num Of Types" },
        { 46, "" },
        { -1, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMidiEventKindName(c.kind), c.name) << "kind " << c.kind;
    EXPECT_EQ(pryx::MidiEventKind::Count, 44);
    EXPECT_EQ(GetMidiEventKindName(pryx::MidiEventKind::QuarterFrame), "QuarterFrame");
}

TEST(MidiEventKinds, OnlyTheCountEntryHasBlanks)
{
    for (size_t i = 0; i + 1 < MidiEventKindNames.size(); ++i)
        EXPECT_EQ(MidiEventKindNames[i].find(' '), std::string_view::npos) << MidiEventKindNames[i];
    EXPECT_EQ(MidiEventKindNames.back(), "Num Of Types");
}
} // namespace
