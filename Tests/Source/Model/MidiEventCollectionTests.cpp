// The MIDI event collection: filing by pitch, queries by pitch and time, edits with their hints,
// the "mdcl" chunk and the fill from a MIDI sequence.
#include "Model/MidiEventCollection.h"

#include "Model/ClipClock.h"
#include "Model/MediaClip.h"
#include "Model/MidiEventKinds.h"
#include "Source/Time/TimeTestSupport.h"
#include "UlvoBasicStream.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using juce::MidiMessage;
using pryx::EClipChangeHint;
using pryx::MediaClip;
using pryx::MidiEventCollection;
using pryx::MidiNoteList;
using pryx::PryxMidiEvent;
using pryx::PryxMidiNote;
using pz::UlvoPersist::UlvoMemoryStream;

constexpr int64_t Q = 960000000; // one quarter note in micro-ticks

class HintRecorder final : public pz::Utils::Listener<EClipChangeHint>
{
public:
    explicit HintRecorder(MediaClip& clip) { StartListening(&clip); }
    std::vector<EClipChangeHint> hints;
    std::vector<std::any> payloads;

protected:
    void onNotification(const pz::Utils::Notification<EClipChangeHint>& n) override
    {
        hints.push_back(n.hint);
        payloads.push_back(n.data);
    }
};

std::shared_ptr<PryxMidiNote> Note(int pitch, int64_t on, int64_t off, int channel = 1)
{
    return std::make_shared<PryxMidiNote>(juce::Uuid::null(), double(on), double(off), channel, pitch, 0.5f);
}

std::vector<const PryxMidiNote*> Ptrs(const MidiNoteList& notes)
{
    std::vector<const PryxMidiNote*> out;
    for (const auto& n : notes)
        out.push_back(n.get());
    return out;
}

struct MidiEventCollectionTest : ::testing::Test
{
    MediaClip clip;
    std::shared_ptr<MidiEventCollection> collection = std::make_shared<MidiEventCollection>(&clip);

    std::shared_ptr<PryxMidiNote> Add(int pitch, int64_t on, int64_t off)
    {
        auto n = Note(pitch, on, off);
        EXPECT_EQ(collection->addNote(n), pz::Result_Success);
        return n;
    }
};

TEST_F(MidiEventCollectionTest, PlainEventsByTime)
{
    collection->addEvent(PryxMidiEvent(MidiMessage(0xB0, 1, 1, double(2 * Q))));
    collection->addEvent(PryxMidiEvent(MidiMessage(0xB0, 1, 2, double(Q))));
    collection->addEvent(PryxMidiEvent(MidiMessage(0xB0, 1, 3, double(Q))));
    const auto all = collection->getEventsInRange(0, 3 * Q);
    ASSERT_EQ(all.size(), 3u);
    // Equal times end up in reverse order of adding.
    EXPECT_EQ(all[0]->GetMessages()[0].getRawData()[2], 3);
    EXPECT_EQ(all[1]->GetMessages()[0].getRawData()[2], 2);
    EXPECT_EQ(all[2]->GetMessages()[0].getRawData()[2], 1);
    // Both bounds are inclusive.
    EXPECT_EQ(collection->getEventsInRange(Q, 2 * Q).size(), 3u);
    EXPECT_EQ(collection->getEventsInRange(Q + 1, 2 * Q - 1).size(), 0u);
    EXPECT_EQ(collection->getEventCount(), 3);
    EXPECT_EQ(collection->getNoteCount(), 0);
}

TEST_F(MidiEventCollectionTest, NotesFiledByPitchAndStart)
{
    const auto a = Add(60, Q, 2 * Q);
    const auto b = Add(60, Q, 3 * Q); // equal start goes after
    const auto c = Add(60, 0, Q);
    const auto d = Add(64, 0, Q);
    EXPECT_EQ(Ptrs(collection->getNotes()), (std::vector<const PryxMidiNote*> { c.get(), a.get(), b.get(), d.get() }));
    EXPECT_EQ(collection->getLowestPitch(), 60);
    EXPECT_EQ(collection->getHighestPitch(), 64);
    std::set<int> used { 1 };
    collection->getUsedPitches(used);
    EXPECT_EQ(used, (std::set<int> { 1, 60, 64 }));
    EXPECT_EQ(collection->addNote(nullptr), pz::Result_Error);

    // Starts in [from, to): both notes at `from`, not the one at `to`.
    EXPECT_EQ(Ptrs(collection->getNotesStartingIn(Q, 3 * Q)), (std::vector<const PryxMidiNote*> { a.get(), b.get() }));
    EXPECT_EQ(Ptrs(collection->getNotesStartingIn(0, Q)), (std::vector<const PryxMidiNote*> { c.get(), d.get() }));
    EXPECT_EQ(Ptrs(collection->getNotesStartingInPitchRange({ 61, 64 }, { 0, Q })),
              (std::vector<const PryxMidiNote*> { d.get() }));

    EXPECT_EQ(collection->getAllNotesInPitchRange(72, 60).size(), 4u);
    EXPECT_EQ(Ptrs(collection->getAllNotesInPitchRange(64, 60)), Ptrs(collection->getAllNotesInPitchRange(60, 64)));
    EXPECT_TRUE(collection->getAllNotesInPitchRange(-1, 60).empty());
    EXPECT_TRUE(collection->getAllNotesInPitchRange(60, 128).empty());
}

TEST_F(MidiEventCollectionTest, NotesOverlappingARange)
{
    const auto longNote = Add(60, 0, 10 * Q);
    const auto before = Add(60, Q, 2 * Q);       // ends before the range
    const auto inside = Add(60, 5 * Q, 6 * Q);
    const auto atEnd = Add(60, 8 * Q, 9 * Q);    // begins exactly at the range's end
    const auto after = Add(60, 8 * Q + 1, 9 * Q);
    const auto other = Add(62, 5 * Q, 6 * Q);
    const auto found = collection->getNotesInRange({ 60, 61 }, { 4 * Q, 8 * Q });
    EXPECT_EQ(Ptrs(found), (std::vector<const PryxMidiNote*> { longNote.get(), inside.get(), atEnd.get() }));
    EXPECT_EQ(collection->getNotesInRange({ 60, 62 }, { 4 * Q, 8 * Q }).size(), 4u);
    EXPECT_TRUE(collection->getNotesInRange({ 61, 60 }, { 0, 10 * Q }).empty());
    EXPECT_TRUE(collection->getNotesInRange({ -1, 60 }, { 0, 10 * Q }).empty());
    (void)before;
    (void)after;
    (void)other;
}

TEST_F(MidiEventCollectionTest, PointQueries)
{
    const auto first = Add(60, 0, 4 * Q);
    const auto second = Add(60, 2 * Q, 3 * Q);
    const auto alone = Add(62, Q, 2 * Q);

    EXPECT_EQ(collection->getNoteAt(60, 4 * Q), first);  // exactly at the end
    EXPECT_EQ(collection->getNoteAt(60, 2 * Q), second); // latest start wins
    EXPECT_EQ(collection->getNoteAt(60, 4 * Q + 1), nullptr);
    EXPECT_EQ(collection->getNoteAt(128, 0), nullptr);

    // Strictly before: a note starting exactly at t does not count, even as its pitch's only note.
    EXPECT_EQ(Ptrs(collection->getLastNotesBefore(Q)), (std::vector<const PryxMidiNote*> { first.get() }));
    EXPECT_EQ(Ptrs(collection->getLastNotesBefore(Q + 1)),
              (std::vector<const PryxMidiNote*> { first.get(), alone.get() }));

    EXPECT_EQ(Ptrs(collection->getNotesNear(60, 2 * Q + 999999)), (std::vector<const PryxMidiNote*> { second.get() }));
    EXPECT_TRUE(collection->getNotesNear(60, 2 * Q + 1000000).empty());
    EXPECT_TRUE(collection->getNotesNear(200, 0).empty());

    const auto twin = Add(60, 2 * Q, 3 * Q);
    EXPECT_EQ(Ptrs(collection->getNotesWithRange(60, 2 * Q, 3 * Q)),
              (std::vector<const PryxMidiNote*> { second.get(), twin.get() }));
    EXPECT_EQ(collection->getNotesLike(*twin).size(), 2u);
    EXPECT_EQ(collection->findNote(*Note(60, 2 * Q, 3 * Q)), second);
    EXPECT_EQ(collection->findNote(*Note(60, 2 * Q, 3 * Q + 1)), nullptr);
    EXPECT_EQ(collection->getMatchingNotes(second->GetMessages()[0], second->GetMessages()[1]).size(), 2u);
    EXPECT_TRUE(collection->getMatchingNotes(MidiMessage(0x91, 60, 64, double(2 * Q)), second->GetMessages()[1]).empty());
}

TEST_F(MidiEventCollectionTest, FirstStartAndEndTime)
{
    EXPECT_EQ(collection->getFirstNoteStart(), 0.0);
    EXPECT_EQ(collection->getEndTime(), 0.0);
    Add(70, 3 * Q, 4 * Q);
    Add(60, 2 * Q, 9 * Q);
    Add(60, 5 * Q, 6 * Q);
    EXPECT_EQ(collection->getFirstNoteStart(), double(2 * Q));
    // The long note of pitch 60 ends last, though a later note of its pitch ends earlier.
    EXPECT_EQ(collection->getEndTime(), double(9 * Q));
    Add(50, -Q, -1);
    EXPECT_EQ(collection->getFirstNoteStart(), double(-Q));
}

TEST_F(MidiEventCollectionTest, RemovingNotes)
{
    HintRecorder recorder(clip);
    const auto a = Add(60, 0, Q);
    const auto b = Add(64, Q, 2 * Q);

    EXPECT_EQ(collection->removeNotes({ *Note(60, 0, Q + 1) }), pz::Result_NotFound);
    EXPECT_TRUE(recorder.hints.empty());
    EXPECT_EQ(collection->getNoteCount(), 2);

    EXPECT_EQ(collection->removeNotes({}), pz::Result_Incomplete);
    ASSERT_EQ(recorder.hints.size(), 1u);
    EXPECT_EQ(recorder.hints[0], EClipChangeHint::NotesRemoved);

    EXPECT_EQ(collection->removeNotes({ *Note(60, 0, Q) }), pz::Result_Success);
    EXPECT_TRUE(a->IsRemoved());
    EXPECT_FALSE(b->IsRemoved());
    ASSERT_EQ(recorder.hints.size(), 2u);
    const auto& removed = std::any_cast<const std::vector<PryxMidiNote>&>(recorder.payloads[1]);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].start, 0);

    // A note with a pending pitch is still found under the number it is filed with.
    b->QueuePitch(70);
    EXPECT_EQ(collection->removeNote(b), pz::Result_Success);
    EXPECT_TRUE(b->IsRemoved());
    EXPECT_EQ(collection->getNoteCount(), 0);
    EXPECT_EQ(collection->removeNote(b), pz::Result_Error);
}

TEST_F(MidiEventCollectionTest, CreatingAndAddingNotes)
{
    HintRecorder recorder(clip);
    const auto created = collection->createNote(62, double(Q), double(2 * Q), 3, 90);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetMessages()[0].getRawData()[0], 0x92);
    EXPECT_EQ(created->GetNoteNumber(), 62);
    EXPECT_EQ(created->GetVelocity(), 90);
    EXPECT_EQ(created->start, Q);
    EXPECT_EQ(created->end, 2 * Q);
    EXPECT_FALSE(created->IsPending());
    EXPECT_EQ(created->GetClipId(), clip.GetId());
    EXPECT_EQ(collection->getNoteAt(62, Q), created);
    ASSERT_EQ(recorder.hints, (std::vector<EClipChangeHint> { EClipChangeHint::NotesAdded }));

    std::vector<PryxMidiNote> values { *Note(64, 0, Q), *Note(60, 0, Q) };
    values[0].QueuePitch(65);
    const auto added = collection->addNotes(values);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]->GetNoteNumber(), 60); // pitch order
    EXPECT_EQ(added[1]->GetNoteNumber(), 65);
    EXPECT_FALSE(values[0].IsPending()); // the given value took its edits
    EXPECT_EQ(added[1]->GetClipId(), clip.GetId());
    EXPECT_EQ(collection->getNoteAt(65, 0), added[1]);
    EXPECT_EQ(recorder.hints.size(), 2u);

    // A note number beyond 127 refuses the whole batch.
    std::vector<PryxMidiNote> bad { *Note(40, 0, Q), PryxMidiNote(PryxMidiEvent()) };
    bad[1].SetMessages({ MidiMessage(0x90, 60, 1, 0.0), MidiMessage(0x80, 60, 0, 1.0) });
    std::vector<uint8_t> raw { 0x90, 0xC8, 1 };
    bad[1].GetMessages()[0] = MidiMessage(raw.data(), 3, 0.0);
    EXPECT_TRUE(collection->addNotes(bad).empty());
    EXPECT_EQ(collection->getNoteCount(), 3);
    EXPECT_EQ(recorder.hints.size(), 2u);
}

TEST_F(MidiEventCollectionTest, ApplyingQueuedEditsRefilesAndUpdatesTheSourceLength)
{
    HintRecorder recorder(clip);
    const auto a = Add(60, 0, Q);
    const auto b = Add(62, Q, 2 * Q);
    a->QueuePitch(72);
    a->QueueNoteOffTime(double(5 * Q));
    EXPECT_EQ(collection->getNoteAt(60, 0), a); // still filed under its old pitch
    const auto result = collection->applyQueuedChanges({ a, b });
    EXPECT_EQ(result.size(), 2u);
    EXPECT_EQ(collection->getNoteAt(60, 0), nullptr);
    EXPECT_EQ(collection->getNoteAt(72, 0), a);
    EXPECT_EQ(a->end, 5 * Q);
    EXPECT_EQ(clip.GetSourceLength(), pryx::Time::FromUTicks(5 * Q));
    EXPECT_TRUE(clip.GetSourceLength().IsUTicks());
    ASSERT_EQ(recorder.hints, (std::vector<EClipChangeHint> { EClipChangeHint::NotesChanged }));

    // A note that is not in the collection takes its edits but is not added.
    auto stranger = Note(50, 0, Q);
    stranger->QueuePitch(51);
    collection->applyQueuedChanges({ stranger });
    EXPECT_EQ(stranger->GetFiledNoteNumber(), 51);
    EXPECT_EQ(collection->getNoteCount(), 2);
}

TEST_F(MidiEventCollectionTest, TranslateMovesEverythingAndTheSourceLength)
{
    HintRecorder recorder(clip);
    const auto a = Add(60, 0, Q);
    const auto b = Add(64, Q, 2 * Q);
    b->QueuePitch(66); // a pending edit is applied on the way and refiles the note
    collection->addEvent(PryxMidiEvent(MidiMessage(0xB0, 1, 1, 100.0)));
    clip.SetSourceLength(pryx::Time::FromUTicks(2 * Q));

    EXPECT_EQ(collection->translate(Q), pz::Result_Success);
    EXPECT_EQ(a->start, Q);
    EXPECT_EQ(a->end, 2 * Q);
    EXPECT_EQ(a->GetMessages()[1].getTimeStamp(), double(2 * Q));
    EXPECT_EQ(collection->getNoteAt(66, 2 * Q), b);
    EXPECT_EQ(collection->getNoteAt(64, 2 * Q), nullptr);
    EXPECT_EQ(collection->getEventsInRange(0, 2 * Q)[0]->GetTime(), double(Q) + 100.0);
    EXPECT_EQ(clip.GetSourceLength(), pryx::Time::FromUTicks(3 * Q));
    ASSERT_EQ(recorder.hints, (std::vector<EClipChangeHint> { EClipChangeHint::NotesChanged }));
    EXPECT_EQ(std::any_cast<const MidiNoteList&>(recorder.payloads[0]).size(), 2u);
}

TEST_F(MidiEventCollectionTest, NoteSetKeysOrderNegativeStartsLast)
{
    const auto positive = Add(60, Q, 2 * Q);
    const auto negative = Add(61, -Q, 0);
    Add(60, Q, 2 * Q); // same key as `positive`: only the first is kept
    const auto set = collection->getNoteSet();
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set.begin()->second, positive);
    EXPECT_EQ(std::prev(set.end())->second, negative);
    EXPECT_EQ(set.begin()->first, "0000000039387000000000007270e000903c40");

    EXPECT_EQ(pryx::MidiEventKey(PryxMidiEvent()), "");
    EXPECT_EQ(pryx::MidiEventKey(PryxMidiEvent(MidiMessage(0xFA, 2.0))), "0000000000000002000000000000000" "2fa0000");
}

TEST_F(MidiEventCollectionTest, ExportToSequenceScalesToTheResolution)
{
    Add(60, Q, 2 * Q);
    collection->addEvent(PryxMidiEvent(MidiMessage(0xB0, 7, 100, double(Q / 2))));
    juce::MidiMessageSequence sequence;
    EXPECT_EQ(collection->exportToSequence(sequence, 480.0), pz::Result_Error); // no time manager yet
    EXPECT_EQ(sequence.getNumEvents(), 0);

    TimeTest::FixedClock clock;
    pryx::ClipClock::Install(&clock, nullptr);
    const auto result = collection->exportToSequence(sequence, 480.0);
    pryx::ClipClock::Install(nullptr, nullptr);
    ASSERT_EQ(result, pz::Result_Success);
    ASSERT_EQ(sequence.getNumEvents(), 3);
    EXPECT_EQ(sequence.getEventPointer(0)->message.getTimeStamp(), 240.0);
    EXPECT_TRUE(sequence.getEventPointer(1)->message.isNoteOn());
    EXPECT_EQ(sequence.getEventPointer(1)->message.getTimeStamp(), 480.0);
    EXPECT_EQ(sequence.getEventPointer(2)->message.getTimeStamp(), 960.0);
}

TEST_F(MidiEventCollectionTest, FillFromASequence)
{
    juce::MidiMessageSequence s;
    s.addEvent(MidiMessage(0x90, 60, 100, 0.0));
    s.addEvent(MidiMessage(0x80, 60, 0, double(Q)));
    s.addEvent(MidiMessage(0x80, 60, 0, double(Q)));     // unmatched, same stamp: dropped
    s.addEvent(MidiMessage(0x80, 61, 0, double(Q)));     // unmatched, no such note: kept
    s.addEvent(MidiMessage(0x90, 62, 100, double(2 * Q))); // never ends: kept as an event
    s.addEvent(MidiMessage(0xE0, 0, 64, double(Q)));
    s.updateMatchedPairs();

    MidiEventCollection filled(s, &clip);
    ASSERT_EQ(filled.getNoteCount(), 1);
    const auto note = filled.getNotes()[0];
    EXPECT_EQ(note->start, 0);
    EXPECT_EQ(note->end, Q);
    EXPECT_EQ(note->GetClipId(), clip.GetId());
    const auto events = filled.getEventsInRange(0, 3 * Q);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2]->GetEventType(), pryx::MidiEventKind::NoteOn);
}

// ---- The "mdcl" chunk --------------------------------------------------------------------------

std::vector<uint8_t> SaveChunk(MidiEventCollection& c)
{
    UlvoMemoryStream stream;
    EXPECT_EQ(c.SaveObject(&stream, true), pz::Result_Success);
    return stream.GetBuffer();
}

TEST_F(MidiEventCollectionTest, ChunkLayoutAndRoundTrip)
{
    Add(64, Q, 2 * Q);
    Add(60, 0, Q);
    collection->addEvent(PryxMidiEvent(MidiMessage(0xB0, 1, 42, double(Q))));
    const auto bytes = SaveChunk(*collection);

    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "lcdm");
    EXPECT_EQ(bytes[12] | (bytes[13] << 8), 0);
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + 14, 4);
    EXPECT_EQ(count, 3);
    // The records follow: pitch 60, pitch 64, then the controller.
    UlvoMemoryStream body(std::vector<uint8_t>(bytes.begin() + 18, bytes.end()));
    pz::UlvoPersist::UlvoPersistDDX ddx(&body, false, false);
    std::vector<int> firstDataBytes;
    for (int i = 0; i < 3; ++i)
    {
        PryxMidiEvent e;
        ASSERT_EQ(e.Persist(0, ddx), pz::Result_Success);
        firstDataBytes.push_back(e.GetMessages()[0].getRawData()[1]);
    }
    EXPECT_EQ(firstDataBytes, (std::vector<int> { 60, 64, 1 }));

    MediaClip otherClip;
    MidiEventCollection loaded(&otherClip);
    UlvoMemoryStream in(bytes);
    ASSERT_EQ(loaded.Load(&in), pz::Result_Success);
    ASSERT_EQ(loaded.getNoteCount(), 2);
    EXPECT_EQ(loaded.getEventCount(), 1);
    for (const auto& n : loaded.getNotes())
        EXPECT_EQ(n->GetClipId(), otherClip.GetId());
    EXPECT_EQ(loaded.getNoteAt(64, Q)->end, 2 * Q);
    EXPECT_EQ(SaveChunk(loaded), bytes);
}

TEST_F(MidiEventCollectionTest, CorruptChunksFailAndLoadNothing)
{
    Add(60, 0, Q);
    collection->addEvent(PryxMidiEvent(MidiMessage(0xB0, 1, 42, double(Q))));
    const auto good = SaveChunk(*collection);
    auto withInt = [&](size_t offset, int32_t value) {
        auto bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        { "huge element count", withInt(14, 0x7FFFFFFF) },
        { "negative element count", withInt(14, -5) },
        { "one element too many", withInt(14, 3) },
        { "huge message count in a record", withInt(18, 0x40000000) },
        { "message size beyond the chunk", withInt(22, 100000) },
    };
    for (const auto& c : cases)
    {
        MidiEventCollection target(&clip);
        target.addEvent(PryxMidiEvent(MidiMessage(0xC0, 3, 0.0)));
        UlvoMemoryStream in(c.bytes);
        EXPECT_NE(target.Load(&in), pz::Result_Success) << c.name;
        EXPECT_EQ(target.getNoteCount(), 0) << c.name;
        ASSERT_EQ(target.getEventCount(), 1) << c.name;
        EXPECT_EQ(target.getAllEvents()[0]->GetEventType(), pryx::MidiEventKind::ProgramChange) << c.name;
    }
}

TEST_F(MidiEventCollectionTest, SetEventsSortsNotesFromOtherEvents)
{
    pryx::MidiEventList list {
        std::make_shared<PryxMidiEvent>(MidiMessage(0xB0, 1, 1, 0.0)),
        std::make_shared<PryxMidiEvent>(*Note(60, 0, Q)),
        std::make_shared<PryxMidiEvent>(MidiMessage(0xB0, 1, 2, 5.0)),
    };
    MidiEventCollection c(list, &clip);
    EXPECT_EQ(c.getNoteCount(), 1);
    ASSERT_EQ(c.getEventCount(), 2);
    // The same shared events, in their given order.
    EXPECT_EQ(c.getAllEvents()[1], list[0]);
    EXPECT_EQ(c.getAllEvents()[2], list[2]);
}
} // namespace

namespace
{
// Listeners of "notes added" run while the adding thread still holds the write lock; they may
// query the collection on that thread without waiting.
class CountingListener final : public pz::Utils::Listener<EClipChangeHint>
{
public:
    CountingListener(MediaClip& clip, MidiEventCollection& c) : collection(c) { StartListening(&clip); }
    std::vector<int> counts;

protected:
    void onNotification(const pz::Utils::Notification<EClipChangeHint>&) override
    {
        counts.push_back(collection.getNoteCount());
    }

private:
    MidiEventCollection& collection;
};

TEST_F(MidiEventCollectionTest, ListenersOfAddedNotesMayQueryTheCollection)
{
    CountingListener listener(clip, *collection);
    std::vector<PryxMidiNote> values { *Note(60, 0, Q), *Note(61, 0, Q) };
    collection->addNotes(values);
    collection->createNote(62, 0.0, double(Q), 1, 100);
    EXPECT_EQ(listener.counts, (std::vector<int> { 2, 3 }));
}
} // namespace
