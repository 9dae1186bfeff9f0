// Held notes of a recorded sequence get their note-offs.
#include "Model/CloseHeldNotes.h"

#include <gtest/gtest.h>

namespace
{
using juce::MidiMessage;
using juce::MidiMessageSequence;

TEST(CloseHeldNotes, EmptyAndFullyClosedSequencesGainNothing)
{
    MidiMessageSequence empty;
    EXPECT_EQ(pryx::CloseHeldNotes(empty, 100.0), 0);
    EXPECT_EQ(empty.getNumEvents(), 0);

    MidiMessageSequence closed;
    closed.addEvent(MidiMessage::noteOn(1, 60, uint8_t(100)).withTimeStamp(0));
    closed.addEvent(MidiMessage::noteOff(1, 60).withTimeStamp(10));
    closed.addEvent(MidiMessage(0x90, 62, 0, 20.0)); // velocity 0 is a note-off, never closed
    closed.updateMatchedPairs();
    EXPECT_EQ(pryx::CloseHeldNotes(closed, 100.0), 0);
    EXPECT_EQ(closed.getNumEvents(), 3);
}

TEST(CloseHeldNotes, HeldNoteGetsANoteOffWithItsChannelNoteAndVelocity)
{
    MidiMessageSequence s;
    s.addEvent(MidiMessage(0x93, 60, 100, 0.0));
    s.addEvent(MidiMessage(0xB0, 7, 90, 500.0));
    s.updateMatchedPairs();
    ASSERT_EQ(pryx::CloseHeldNotes(s, 700.0), 1);
    ASSERT_EQ(s.getNumEvents(), 3);
    const auto& off = s.getEventPointer(2)->message;
    ASSERT_EQ(off.getRawDataSize(), 3);
    EXPECT_EQ(off.getRawData()[0], 0x83);
    EXPECT_EQ(off.getRawData()[1], 60);
    EXPECT_EQ(off.getRawData()[2], 100);
    EXPECT_EQ(off.getTimeStamp(), 700.0);
    EXPECT_EQ(s.getEventPointer(0)->noteOffObject, s.getEventPointer(2));
}

TEST(CloseHeldNotes, NegativeTimeClosesOneAfterTheLastEventInOrder)
{
    MidiMessageSequence s;
    s.addEvent(MidiMessage(0x90, 60, 100, 0.0));
    s.addEvent(MidiMessage(0x91, 64, 80, 100.0));
    s.addEvent(MidiMessage(0x90, 67, 70, 200.0));
    s.addEvent(MidiMessage(0x80, 67, 0, 960.0));
    s.updateMatchedPairs();
    ASSERT_EQ(pryx::CloseHeldNotes(s, -1.0), 2);
    ASSERT_EQ(s.getNumEvents(), 6);
    EXPECT_EQ(s.getEventPointer(4)->message.getTimeStamp(), 961.0);
    EXPECT_EQ(s.getEventPointer(4)->message.getRawData()[1], 60);
    EXPECT_EQ(s.getEventPointer(5)->message.getRawData()[0], 0x81);
    EXPECT_EQ(s.getEventPointer(5)->message.getRawData()[1], 64);
    EXPECT_NE(s.getEventPointer(0)->noteOffObject, nullptr);
    EXPECT_NE(s.getEventPointer(1)->noteOffObject, nullptr);
}
} // namespace
