#include "Engine/Source/MidiFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace pryx
{
namespace
{
juce::MidiMessage Raw(uint8_t status, uint8_t data1, uint8_t data2)
{
    return juce::MidiMessage(status, data1, data2);
}

std::vector<uint8_t> SaveBody(MIDIFilter& filter)
{
    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, false);
    EXPECT_EQ(filter.Persist(0, ddx), pz::Result_Success);
    return stream.GetBuffer();
}
} // namespace

TEST(MIDIFilter, AcceptsByKeyVelocityAndChannel)
{
    struct Case
    {
        const char* name;
        MIDIFilter::Range notes;
        MIDIFilter::Range velocities;
        uint8_t channel;
        juce::MidiMessage message;
        bool accepted;
    };
    const MIDIFilter::Range allNotes { 0, 127 };
    const MIDIFilter::Range allVelocities { 0, 127 };
    const std::vector<Case> cases {
        { "default: note-on", allNotes, allVelocities, 0, Raw(0x93, 0, 127), true },
        { "default: note-off", allNotes, allVelocities, 0, Raw(0x8F, 127, 0), true },
        { "default: sysex", allNotes, allVelocities, 0, juce::MidiMessage::createSysExMessage("ab", 2), true },

        { "below the key range", { 60, 72 }, allVelocities, 0, Raw(0x90, 59, 100), false },
        { "lowest key", { 60, 72 }, allVelocities, 0, Raw(0x90, 60, 100), true },
        { "highest key", { 60, 72 }, allVelocities, 0, Raw(0x90, 72, 100), true },
        { "above the key range", { 60, 72 }, allVelocities, 0, Raw(0x90, 73, 100), false },
        { "note-off outside the key range", { 60, 72 }, allVelocities, 0, Raw(0x80, 73, 0), false },
        { "controller passes the key range", { 60, 72 }, allVelocities, 0, Raw(0xB5, 7, 100), true },
        { "inverted key range drops notes", { 72, 60 }, allVelocities, 0, Raw(0x90, 65, 100), false },

        { "velocity below the range", allNotes, { 64, 100 }, 0, Raw(0x90, 60, 63), false },
        { "velocity above the range", allNotes, { 64, 100 }, 0, Raw(0x90, 60, 101), false },
        { "velocity in range", allNotes, { 64, 100 }, 0, Raw(0x90, 60, 64), true },
        // A note started in this zone must end here whatever its release velocity.
        { "note-off skips the velocity test", allNotes, { 1, 127 }, 0, Raw(0x80, 60, 0), true },
        { "note-on of velocity 0 skips it too", allNotes, { 1, 127 }, 0, Raw(0x90, 60, 0), true },
        { "note-off above the range", allNotes, { 1, 64 }, 0, Raw(0x80, 60, 127), true },
        { "pressure passes the velocity range", allNotes, { 64, 100 }, 0, Raw(0xA0, 60, 10), true },

        { "on the channel", allNotes, allVelocities, 10, Raw(0x99, 36, 100), true },
        { "on another channel", allNotes, allVelocities, 10, Raw(0x90, 36, 100), false },
        { "note-off on another channel", allNotes, allVelocities, 10, Raw(0x80, 36, 0), false },
        { "pitch bend on another channel", allNotes, allVelocities, 10, Raw(0xE0, 0, 64), true },
        { "channel 16", allNotes, allVelocities, 16, Raw(0x9F, 36, 100), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MIDIFilter filter;
        filter.SetNoteRange(c.notes);
        filter.SetVelocityRange(c.velocities);
        filter.SetChannel(c.channel);
        EXPECT_EQ(filter.Accepts(c.message), c.accepted);
    }
}

TEST(MIDIFilter, ChannelIsCappedAndCopiesTakeTheValues)
{
    MIDIFilter filter;
    filter.SetChannel(200);
    EXPECT_EQ(filter.GetChannel(), 16);
    filter.SetNoteRange({ 36, 48 });
    filter.SetVelocityRange({ 1, 100 });

    MIDIFilter copy(filter);
    EXPECT_EQ(copy.GetNoteRange(), (MIDIFilter::Range { 36, 48 }));
    EXPECT_EQ(copy.GetVelocityRange(), (MIDIFilter::Range { 1, 100 }));
    EXPECT_EQ(copy.GetChannel(), 16);

    MIDIFilter assigned;
    assigned = filter;
    EXPECT_EQ(assigned.GetNoteRange(), filter.GetNoteRange());
}

TEST(MIDIFilter, PersistsFiveBytes)
{
    MIDIFilter filter;
    filter.SetNoteRange({ 36, 48 });
    filter.SetVelocityRange({ 1, 100 });
    filter.SetChannel(3);
    const auto bytes = SaveBody(filter);
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 36, 48, 1, 100, 3 }));

    MIDIFilter loaded;
    {
        pz::UlvoPersist::UlvoMemoryStream stream(bytes);
        pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, false);
        ASSERT_EQ(loaded.Persist(0, ddx), pz::Result_Success);
    }
    EXPECT_EQ(SaveBody(loaded), bytes);

    // An unknown version reads nothing.
    {
        pz::UlvoPersist::UlvoMemoryStream stream(bytes);
        pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, false);
        MIDIFilter other;
        EXPECT_EQ(other.Persist(1, ddx), pz::Result_NotImpl);
        uint64_t position = 1;
        stream.Tell(&position);
        EXPECT_EQ(position, 0u);
    }

    // A truncated body fails and leaves the filter as it was; a stored channel above 16 is capped.
    for (const auto& body : { std::vector<uint8_t> { 10, 20, 30 }, std::vector<uint8_t> { 10, 20, 30, 40, 99 } })
    {
        pz::UlvoPersist::UlvoMemoryStream stream(body);
        pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, false);
        MIDIFilter target;
        const auto result = target.Persist(0, ddx);
        if (body.size() < 5)
        {
            EXPECT_NE(result, pz::Result_Success);
            EXPECT_EQ(SaveBody(target), (std::vector<uint8_t> { 0, 127, 0, 127, 0 }));
        }
        else
        {
            EXPECT_EQ(result, pz::Result_Success);
            EXPECT_EQ(target.GetChannel(), 16);
        }
    }
}

TEST(HeldNoteTracker, FollowsNoteOnsAndOffs)
{
    HeldNoteTracker tracker;
    tracker.HandleMessage(juce::MidiMessage::noteOn(1, 60, uint8_t(100)));
    tracker.HandleMessage(juce::MidiMessage::noteOn(1, 60, uint8_t(80)));
    tracker.HandleMessage(juce::MidiMessage::noteOn(2, 40, uint8_t(90)));
    tracker.HandleMessage(juce::MidiMessage::noteOn(1, 72, uint8_t(70)));
    tracker.HandleMessage(juce::MidiMessage::controllerEvent(1, 64, 127));
    tracker.HandleMessage(juce::MidiMessage::noteOff(3, 50)); // not held: nothing changes

    auto held = tracker.GetHeldNoteOns();
    ASSERT_EQ(held.size(), 3u);
    // Ordered by channel, then note; a repeated note-on replaces the one held.
    EXPECT_EQ(held[0].getNoteNumber(), 60);
    EXPECT_EQ(held[0].getVelocity(), 80);
    EXPECT_EQ(held[1].getNoteNumber(), 72);
    EXPECT_EQ(held[2].getChannel(), 2);

    tracker.HandleMessage(Raw(0x90, 60, 0)); // note-on of velocity 0 releases
    tracker.HandleMessage(juce::MidiMessage::noteOff(2, 40, uint8_t(64)));
    EXPECT_FALSE(tracker.IsHeld(1, 60));
    EXPECT_FALSE(tracker.IsHeld(2, 40));
    EXPECT_TRUE(tracker.IsHeld(1, 72));

    tracker.Clear();
    EXPECT_TRUE(tracker.GetHeldNoteOns().empty());
}
} // namespace pryx
