// MIDI events and notes: classification, note construction, queued edits, copies and the record
// an event or note is saved as.
#include "Model/MidiEventKinds.h"
#include "Model/PryxMidiEvent.h"

#include "UlvoBasicStream.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using juce::MidiMessage;
using pryx::PryxMidiEvent;
using pryx::PryxMidiNote;
using pz::UlvoPersist::UlvoMemoryStream;
using pz::UlvoPersist::UlvoPersistDDX;

MidiMessage Bytes(std::initializer_list<uint8_t> bytes, double stamp = 0.0)
{
    const std::vector<uint8_t> v(bytes);
    return MidiMessage(v.data(), static_cast<int>(v.size()), stamp);
}

std::vector<uint8_t> RawOf(const MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

PryxMidiEvent EventOf(std::vector<MidiMessage> messages)
{
    PryxMidiEvent e;
    e.SetMessages(std::move(messages));
    return e;
}

TEST(PryxMidiEvent, Classification)
{
    namespace K = pryx::MidiEventKind;
    struct Case
    {
        const char* name;
        std::vector<MidiMessage> messages;
        int32_t kind;
    };
    const std::vector<Case> cases = {
        { "no message", {}, K::None },
        { "three messages", { Bytes({ 0x90, 60, 1 }), Bytes({ 0x80, 60, 0 }), Bytes({ 0xB0, 1, 1 }) }, K::None },
        { "note pair", { Bytes({ 0x90, 60, 100 }), Bytes({ 0x80, 60, 0 }) }, K::MidiNote },
        { "note pair ended by velocity 0", { Bytes({ 0x91, 60, 100 }), Bytes({ 0x91, 60, 0 }) }, K::MidiNote },
        { "note-on then controller", { Bytes({ 0x90, 60, 100 }), Bytes({ 0xB0, 7, 0 }) }, K::None },
        { "note-on velocity 0 alone", { Bytes({ 0x90, 60, 0 }) }, K::NoteOn },
        { "note-off", { Bytes({ 0x8F, 60, 0 }) }, K::NoteOff },
        { "sysex", { Bytes({ 0xF0, 0x7E, 0xF7 }) }, K::Sysex },
        { "sustain on", { Bytes({ 0xB2, 64, 64 }) }, K::SustainPedalOn },
        { "sustain off", { Bytes({ 0xB2, 64, 63 }) }, K::SustainPedalOff },
        { "sostenuto on", { Bytes({ 0xB0, 66, 127 }) }, K::SostenutoPedalOn },
        { "soft off", { Bytes({ 0xB0, 67, 0 }) }, K::SoftPedalOff },
        { "program change", { Bytes({ 0xC0, 5 }) }, K::ProgramChange },
        { "pitch wheel", { Bytes({ 0xE0, 0, 64 }) }, K::PitchWheel },
        { "aftertouch", { Bytes({ 0xA0, 60, 10 }) }, K::Aftertouch },
        { "channel pressure", { Bytes({ 0xD0, 10 }) }, K::ChannelPressure },
        { "all notes off is a controller", { Bytes({ 0xB0, 123, 0 }) }, K::Controller },
        { "modulation", { Bytes({ 0xB0, 1, 10 }) }, K::Controller },
        { "sequence number meta", { Bytes({ 0xFF, 0x00, 0x02, 0, 1 }) }, K::TrackMetaEvent },
        { "end of track", { Bytes({ 0xFF, 0x2F, 0x00 }) }, K::EndOfTrackMetaEvent },
        { "track name", { Bytes({ 0xFF, 0x03, 0x01, 'a' }) }, K::TrackNameEvent },
        { "text", { Bytes({ 0xFF, 0x01, 0x01, 'a' }) }, K::TextMetaEvent },
        { "copyright", { Bytes({ 0xFF, 0x02, 0x01, 'a' }) }, K::CopyrightNoticeMetaEvent },
        { "lyric", { Bytes({ 0xFF, 0x05, 0x01, 'a' }) }, K::LyricMetaEvent },
        { "cue point", { Bytes({ 0xFF, 0x07, 0x01, 'a' }) }, K::CuePointMetaEvent },
        { "other text", { Bytes({ 0xFF, 0x0C, 0x01, 'a' }) }, K::OtherTextMetaEvent },
        { "tempo", { Bytes({ 0xFF, 0x51, 0x03, 7, 0xA1, 0x20 }) }, K::TempoMetaEvent },
        { "time signature", { Bytes({ 0xFF, 0x58, 0x04, 4, 2, 24, 8 }) }, K::TimeSignatureMetaEvent },
        { "key signature", { Bytes({ 0xFF, 0x59, 0x02, 0, 0 }) }, K::KeySignatureMetaEvent },
        { "channel prefix", { Bytes({ 0xFF, 0x20, 0x01, 0x03 }) }, K::MidiChannelMetaEvent },
        { "other meta", { Bytes({ 0xFF, 0x7F, 0x00 }) }, K::MetaEvent },
        { "active sense", { Bytes({ 0xFE }) }, K::ActiveSense },
        { "start", { Bytes({ 0xFA }) }, K::MidiStart },
        { "continue", { Bytes({ 0xFB }) }, K::MidiContinue },
        { "stop", { Bytes({ 0xFC }) }, K::MidiStop },
        { "clock", { Bytes({ 0xF8 }) }, K::MidiClock },
        { "song position", { Bytes({ 0xF2, 0, 0 }) }, K::SongPositionPointer },
        { "quarter frame", { Bytes({ 0xF1, 0 }) }, K::QuarterFrame },
        { "tune request", { Bytes({ 0xF6 }) }, K::MidiEvent },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventOf(c.messages).GetEventType(), c.kind) << c.name;
}

TEST(PryxMidiEvent, TimeAndDuration)
{
    EXPECT_EQ(PryxMidiEvent().GetTime(), -1.0);
    const PryxMidiEvent e(Bytes({ 0xB0, 1, 2 }, 480.5));
    EXPECT_EQ(e.GetTime(), 480.5);
    EXPECT_EQ(e.GetDuration(), 0.0);
    EXPECT_EQ(e.GetEventTag(), 1);

    PryxMidiNote empty(PryxMidiEvent {});
    EXPECT_EQ(empty.GetTime(), -1.0);
    EXPECT_EQ(empty.GetTimeValue(), 0.0);
    EXPECT_EQ(empty.GetNoteOffTime(), 0.0);
    EXPECT_EQ(empty.GetNoteNumber(), 0);
    EXPECT_EQ(empty.GetVelocity(), 0);
    EXPECT_EQ(empty.GetDuration(), 0.0);
    EXPECT_EQ(empty.GetEventType(), 2);
}

TEST(PryxMidiNote, DefaultNote)
{
    const PryxMidiNote n;
    EXPECT_EQ(n.GetNoteNumber(), 0);
    EXPECT_EQ(n.GetVelocity(), 1);
    EXPECT_EQ(n.GetTimeValue(), 0.0);
    EXPECT_EQ(n.GetNoteOffTime(), 0.0);
    EXPECT_EQ(n.GetDuration(), 0.0);
    EXPECT_EQ(RawOf(n.GetMessages()[0]), (std::vector<uint8_t> { 0x90, 0, 1 }));
    EXPECT_EQ(RawOf(n.GetMessages()[1]), (std::vector<uint8_t> { 0x80, 0, 0 }));
    EXPECT_TRUE(n.GetClipId().isNull());
    EXPECT_FALSE(n.IsPending());
    EXPECT_FALSE(n.IsRemoved());
}

TEST(PryxMidiNote, BuiltFromValues)
{
    struct Case
    {
        int32_t channel;
        int32_t note;
        float velocity;
        uint8_t status;
        uint8_t velocityByte;
    };
    const Case cases[] = {
        { 1, 60, 1.0f, 0x90, 127 },
        { 2, 60, 0.5f, 0x91, 64 }, // 63.5 goes to the even neighbour
        { 16, 60, 1.5f, 0x9F, 127 },
        { 0, 60, 0.0f, 0x90, 0 },
        { -5, 60, -1.0f, 0x90, 0 },
        { 17, 60, 0.25f, 0x9F, 32 },
        { 3, 200, 0.25f, 0x92, 32 }, // the note number keeps 7 bits
    };
    const juce::Uuid clip;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channel);
        const PryxMidiNote n(clip, 960.0, 1920.7, c.channel, c.note, c.velocity);
        EXPECT_EQ(RawOf(n.GetMessages()[0]),
                  (std::vector<uint8_t> { c.status, uint8_t(c.note & 0x7F), c.velocityByte }));
        EXPECT_EQ(RawOf(n.GetMessages()[1]),
                  (std::vector<uint8_t> { uint8_t(c.status - 0x10), uint8_t(c.note & 0x7F), 0 }));
        EXPECT_EQ(n.start, 960);
        EXPECT_EQ(n.end, 1920);
        EXPECT_EQ(n.GetClipId(), clip);
        EXPECT_DOUBLE_EQ(n.GetDuration(), 960.7);
    }
}

TEST(PryxMidiNote, BuiltFromMessagesNamesTheNoteOnNumberTwice)
{
    const juce::Uuid clip;
    const PryxMidiNote n(Bytes({ 0x90, 60, 90 }, 10.0), Bytes({ 0x80, 61, 5 }, 20.0), clip);
    EXPECT_EQ(RawOf(n.GetMessages()[1]), (std::vector<uint8_t> { 0x80, 60, 5 }));
    EXPECT_EQ(n.GetMessages()[1].getTimeStamp(), 20.0);
    EXPECT_EQ(n.start, 10);
    EXPECT_EQ(n.end, 20);

    // The range comes from a plain event only when it has exactly two messages.
    const PryxMidiNote pair(EventOf({ Bytes({ 0x90, 60, 90 }, -1.9), Bytes({ 0x80, 60, 0 }, 30.9) }));
    EXPECT_EQ(pair.start, -1);
    EXPECT_EQ(pair.end, 30);
    const PryxMidiNote single(EventOf({ Bytes({ 0x90, 60, 90 }, 50.0) }));
    EXPECT_EQ(single.start, 0);
    EXPECT_EQ(single.end, 0);
}

TEST(PryxMidiNote, QueuedEditsAreSeenAtOnceAndAppliedTogether)
{
    PryxMidiNote n(juce::Uuid(), 0.0, 960.0, 1, 60, 100.0f / 127.0f);
    n.QueuePitch(64);
    n.QueueVelocity(50);
    n.QueueChannel(10);
    n.QueueNoteOnTime(1920000000.7);
    n.QueueNoteOffTime(2880000000.0);
    EXPECT_TRUE(n.IsPending());
    EXPECT_EQ(n.GetNoteNumber(), 64);
    EXPECT_EQ(n.GetVelocity(), 50);
    EXPECT_EQ(n.GetTimeValue(), 1920000000.7);
    EXPECT_EQ(n.GetNoteOffTime(), 2880000000.0);
    // The messages are untouched until the edits are applied.
    EXPECT_EQ(RawOf(n.GetMessages()[0]), (std::vector<uint8_t> { 0x90, 60, 100 }));
    EXPECT_EQ(n.start, 0);

    EXPECT_EQ(n.ApplyQueuedChanges(), pz::Result_Success);
    EXPECT_FALSE(n.IsPending());
    EXPECT_EQ(n.GetQueuedPitch(), -1);
    EXPECT_EQ(n.GetQueuedNoteOnTime(), -1.0);
    EXPECT_EQ(RawOf(n.GetMessages()[0]), (std::vector<uint8_t> { 0x99, 64, 50 }));
    EXPECT_EQ(RawOf(n.GetMessages()[1]), (std::vector<uint8_t> { 0x89, 64, 0 }));
    EXPECT_EQ(n.GetMessages()[0].getTimeStamp(), 1920000000.7);
    EXPECT_EQ(n.start, 1920000000);
    EXPECT_EQ(n.end, 2880000000);
}

TEST(PryxMidiNote, QueuedValuesOutOfRangeStayInsideTheirBytes)
{
    PryxMidiNote n(juce::Uuid(), 0.0, 960.0, 3, 60, 0.5f);
    n.QueueVelocity(300);
    n.QueueChannel(40);
    n.QueuePitch(130);
    n.ApplyQueuedChanges();
    EXPECT_EQ(RawOf(n.GetMessages()[0]), (std::vector<uint8_t> { 0x9F, 2, 127 }));
    EXPECT_EQ(RawOf(n.GetMessages()[1]), (std::vector<uint8_t> { 0x8F, 2, 0 }));
}

TEST(PryxMidiNote, CancelDropsEveryQueuedValue)
{
    PryxMidiNote n;
    n.QueuePitch(64);
    n.QueueNoteOffTime(5.0);
    n.SetPitchQueued(true);
    n.CancelQueuedChanges();
    EXPECT_FALSE(n.IsPending());
    EXPECT_FALSE(n.IsPitchQueued());
    EXPECT_EQ(n.GetNoteNumber(), 0);
    EXPECT_EQ(n.GetNoteOffTime(), 0.0);
    n.ApplyQueuedChanges();
    EXPECT_EQ(RawOf(n.GetMessages()[0]), (std::vector<uint8_t> { 0x90, 0, 1 }));
}

TEST(PryxMidiNote, CopyAndAssignment)
{
    const juce::Uuid clipA, clipB;
    PryxMidiNote a(clipA, 10.0, 20.0, 1, 60, 1.0f);
    a.QueueVelocity(5);
    a.SetRemoved();

    const PryxMidiNote copy(a);
    EXPECT_FALSE(copy.IsRemoved());
    EXPECT_EQ(copy.GetClipId(), clipA);
    EXPECT_EQ(copy.GetQueuedVelocity(), 5);
    EXPECT_TRUE(copy.IsPending());

    PryxMidiNote b(clipB, 100.0, 200.0, 2, 70, 0.5f);
    b.QueuePitch(72);
    b = a;
    EXPECT_EQ(RawOf(b.GetMessages()[0]), RawOf(a.GetMessages()[0]));
    EXPECT_EQ(b.start, 10);
    EXPECT_EQ(b.end, 20);
    EXPECT_EQ(b.GetClipId(), clipB);
    EXPECT_EQ(b.GetQueuedPitch(), 72);
    EXPECT_EQ(b.GetQueuedVelocity(), -1);
    EXPECT_FALSE(b.IsRemoved());
}

// ---- The saved record -----------------------------------------------------------------------

std::vector<uint8_t> SaveRecord(PryxMidiEvent& e)
{
    UlvoMemoryStream stream;
    UlvoPersistDDX ddx(&stream, true, false);
    EXPECT_EQ(e.Persist(0, ddx), pz::Result_Success);
    return stream.GetBuffer();
}

pz::Result LoadRecord(PryxMidiEvent& e, std::vector<uint8_t> bytes, uint16_t version = 0)
{
    UlvoMemoryStream stream(std::move(bytes));
    UlvoPersistDDX ddx(&stream, false, false);
    return e.Persist(version, ddx);
}

void Append(std::vector<uint8_t>& out, const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}

TEST(PryxMidiEventRecord, BytesOfANote)
{
    PryxMidiNote n(juce::Uuid(), 960.0, 1920.0, 1, 60, 1.0f);
    n.QueuePitch(70); // queued values are not saved
    std::vector<uint8_t> expected;
    const int32_t count = 2, size = 3;
    const double on = 960.0, off = 1920.0;
    Append(expected, &count, 4);
    Append(expected, &size, 4);
    Append(expected, &on, 8);
    expected.insert(expected.end(), { 0x90, 60, 127 });
    Append(expected, &size, 4);
    Append(expected, &off, 8);
    expected.insert(expected.end(), { 0x80, 60, 0 });
    EXPECT_EQ(SaveRecord(n), expected);
}

TEST(PryxMidiEventRecord, RoundTripsNotesAndEventsAsMessages)
{
    PryxMidiNote n(juce::Uuid(), 960.25, 1920.0, 5, 61, 0.75f);
    PryxMidiEvent loadedNote;
    ASSERT_EQ(LoadRecord(loadedNote, SaveRecord(n)), pz::Result_Success);
    ASSERT_EQ(loadedNote.GetMessages().size(), 2u);
    EXPECT_EQ(loadedNote.GetEventType(), 2);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(RawOf(loadedNote.GetMessages()[i]), RawOf(n.GetMessages()[i]));
        EXPECT_EQ(loadedNote.GetMessages()[i].getTimeStamp(), n.GetMessages()[i].getTimeStamp());
    }

    PryxMidiEvent sysex(Bytes({ 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7 }, -3.5));
    PryxMidiEvent loaded;
    ASSERT_EQ(LoadRecord(loaded, SaveRecord(sysex)), pz::Result_Success);
    ASSERT_EQ(loaded.GetMessages().size(), 1u);
    EXPECT_EQ(RawOf(loaded.GetMessages()[0]), RawOf(sysex.GetMessages()[0]));
    EXPECT_EQ(loaded.GetTime(), -3.5);

    PryxMidiEvent empty;
    PryxMidiEvent loadedEmpty(Bytes({ 0xB0, 1, 1 }));
    ASSERT_EQ(LoadRecord(loadedEmpty, SaveRecord(empty)), pz::Result_Success);
    EXPECT_TRUE(loadedEmpty.GetMessages().empty());
}

TEST(PryxMidiEventRecord, OtherVersionsChangeNothing)
{
    PryxMidiEvent e(Bytes({ 0xB0, 1, 1 }, 5.0));
    PryxMidiEvent other(Bytes({ 0xC0, 2 }, 7.0));
    EXPECT_EQ(LoadRecord(e, SaveRecord(other), 1), pz::Result_Success);
    EXPECT_EQ(RawOf(e.GetMessages()[0]), (std::vector<uint8_t> { 0xB0, 1, 1 }));
}

TEST(PryxMidiEventRecord, CorruptRecordsFailAndLeaveTheEventAsItWas)
{
    PryxMidiNote n(juce::Uuid(), 960.0, 1920.0, 1, 60, 1.0f);
    const auto good = SaveRecord(n);
    auto withInt = [&](size_t offset, int32_t value) {
        auto bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    auto withDouble = [&](size_t offset, double value) {
        auto bytes = good;
        std::memcpy(bytes.data() + offset, &value, 8);
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        { "nothing at all", {} },
        { "negative count", withInt(0, -1) },
        { "count far beyond the bytes", withInt(0, 0x7FFFFFFF) },
        { "count one too many", withInt(0, 3) },
        { "zero-byte message", withInt(4, 0) },
        { "negative message size", withInt(4, -2) },
        { "message longer than the record", withInt(4, 1 << 30) },
        { "stamp not a number", withDouble(8, std::numeric_limits<double>::quiet_NaN()) },
        { "stamp infinite", withDouble(23, std::numeric_limits<double>::infinity()) },
        { "cut inside the second message", std::vector<uint8_t>(good.begin(), good.end() - 2) },
        { "cut inside a stamp", std::vector<uint8_t>(good.begin(), good.begin() + 10) },
    };
    for (const auto& c : cases)
    {
        PryxMidiEvent e(Bytes({ 0xB0, 7, 99 }, 1.0));
        EXPECT_NE(LoadRecord(e, c.bytes), pz::Result_Success) << c.name;
        ASSERT_EQ(e.GetMessages().size(), 1u) << c.name;
        EXPECT_EQ(RawOf(e.GetMessages()[0]), (std::vector<uint8_t> { 0xB0, 7, 99 })) << c.name;
    }
}
} // namespace
