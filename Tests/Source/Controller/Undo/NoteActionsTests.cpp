// Note edits of one MIDI clip through the undo manager: every round trip ends with exactly the
// notes it started from, edits of one clip coalesce where they should, and the clip-wide edits
// (stretch, replace) put back the very collection object and region they replaced.
#include "ClipActionTestSupport.h"

#include "Controller/Undo/NoteActions.h"

#include <functional>
#include <string>

namespace
{
using namespace pryx;
using namespace pryx::test;

constexpr int64_t Quarter = Time::UTicksPerQuarter;

struct NoteActions : ClipActionFixture
{
    NoteActions()
    {
        midi = Add(TrackType_Instrument);
        clipId = AddMidi(midi, 0.0, 8.0);
        collection = clips.GetClipEventCollection(clipId);
        collection->createNote(60, 0.0, double(Quarter), 1, 100);
        collection->createNote(64, double(Quarter), double(2 * Quarter), 2, 90);
        collection->createNote(67, double(2 * Quarter), double(3 * Quarter), 3, 80);
    }

    // Every note as "pitch@start-end/channel/velocity", in pitch and time order.
    std::vector<std::string> Notes() const
    {
        std::vector<std::string> result;
        for (const auto& note : clips.GetClipEventCollection(clipId)->getNotes())
        {
            const auto& on = note->GetMessages()[0];
            result.push_back(std::to_string(note->GetNoteNumber()) + "@" + std::to_string(note->start / (Quarter / 4)) + "-"
                             + std::to_string(note->end / (Quarter / 4)) + "/" + std::to_string(on.getChannel()) + "/"
                             + std::to_string(note->GetVelocity()));
        }
        std::sort(result.begin(), result.end());
        return result;
    }
    MidiNotePtr NoteAt(int pitch) const
    {
        for (const auto& note : clips.GetClipEventCollection(clipId)->getNotes())
            if (note->GetNoteNumber() == pitch)
                return note;
        return nullptr;
    }

    std::shared_ptr<IPryxTrack> midi;
    juce::Uuid clipId;
    std::shared_ptr<MidiEventCollection> collection;
};

TEST_F(NoteActions, AddingOneNoteOrAListRoundTrips)
{
    const auto before = Notes();
    undo.beginNewTransaction("Add Note");
    const auto added = PerformUndoable<UndoableAddNote>(undo, MidiNoteVector {}, clips, clipId, 72, Quarter, 2 * Quarter, 5, uint8_t(64));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.front()->GetNoteNumber(), 72);
    const auto withOne = Notes();
    EXPECT_EQ(withOne.size(), before.size() + 1);

    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Notes(), before);
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(Notes(), withOne);

    std::vector<PryxMidiNote> list { PryxMidiNote(clipId, 0.0, double(Quarter), 1, 40, 0.5f),
                                     PryxMidiNote(clipId, double(Quarter), double(3 * Quarter), 2, 41, 1.0f) };
    undo.beginNewTransaction("Paste Notes");
    const auto pasted = PerformUndoable<UndoableAddNote>(undo, MidiNoteVector {}, clips, clipId, list);
    ASSERT_EQ(pasted.size(), 2u);
    const auto withList = Notes();
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Notes(), withOne);
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(Notes(), withList);
    ASSERT_TRUE(undo.undo());
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Notes(), before);
}

TEST_F(NoteActions, AddingToAClipThatIsNotMidiIsRefused)
{
    const auto audioTrack = Add(TrackType_Audio);
    const auto audioClip = AddAudio(audioTrack, 0.0, 1.0);
    undo.beginNewTransaction("Add Note");
    EXPECT_TRUE(PerformUndoable<UndoableAddNote>(undo, MidiNoteVector {}, clips, audioClip, 60, 0, Quarter, 1, uint8_t(100)).empty());
    EXPECT_TRUE(PerformUndoable<UndoableAddNote>(undo, MidiNoteVector {}, clips, clipId, 128, 0, Quarter, 1, uint8_t(100)).empty());
    EXPECT_FALSE(undo.canUndo());
}

// An editor queues a change on the live note, then builds the action, which applies it.
TEST_F(NoteActions, EditsRoundTripWithEveryOtherFieldKept)
{
    struct Row
    {
        const char* name;
        std::function<void(PryxMidiNote&)> queue;
        std::string edited;
    };
    const std::vector<Row> rows {
        { "velocity", [](PryxMidiNote& n) { n.QueueVelocity(30); }, "64@4-8/2/30" },
        { "pitch", [](PryxMidiNote& n) { n.QueuePitch(65); }, "65@4-8/2/90" },
        { "times", [](PryxMidiNote& n) { n.QueueNoteOnTime(double(2 * Quarter)); n.QueueNoteOffTime(double(4 * Quarter)); }, "64@8-16/2/90" },
        { "channel", [](PryxMidiNote& n) { n.QueueChannel(9); }, "64@4-8/9/90" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto before = Notes();
        auto note = NoteAt(64);
        ASSERT_NE(note, nullptr);
        row.queue(*note);
        undo.beginNewTransaction("Change Note Velocity");
        ASSERT_TRUE(undo.perform(new UndoableEditNote(clips, clipId, MidiNoteVector { note })));
        const auto after = Notes();
        EXPECT_NE(std::find(after.begin(), after.end(), row.edited), after.end());
        EXPECT_EQ(after.size(), before.size());

        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(Notes(), before);
        ASSERT_TRUE(undo.redo());
        EXPECT_EQ(Notes(), after);
        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(Notes(), before);
    }
}

TEST_F(NoteActions, EditsOfOneClipCoalesceAndUnwindInOrder)
{
    const auto before = Notes();
    undo.beginNewTransaction("Change Notes Velocity");
    auto note = NoteAt(64);
    note->QueueVelocity(50);
    ASSERT_TRUE(undo.perform(new UndoableEditNote(clips, clipId, MidiNoteVector { note })));
    note = NoteAt(64);
    note->QueueVelocity(20);
    ASSERT_TRUE(undo.perform(new UndoableEditNote(clips, clipId, MidiNoteVector { note })));
    EXPECT_EQ(ActionsInTransaction(), 1);
    ASSERT_NE(LastAction<UndoableEditNote>(), nullptr);
    EXPECT_EQ(LastAction<UndoableEditNote>()->GetRecords().size(), 2u);
    EXPECT_EQ(NoteAt(64)->GetVelocity(), 20);

    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Notes(), before);
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(NoteAt(64)->GetVelocity(), 20);
    EXPECT_EQ(Notes().size(), before.size());
}

// An editor that queued its change on a copy of the note: the live note takes the copy's edit.
TEST_F(NoteActions, AnEditQueuedOnACopyReachesTheLiveNote)
{
    const auto before = Notes();
    PryxMidiNote copy(*NoteAt(67));
    copy.QueueVelocity(10);
    copy.QueuePitch(69);
    undo.beginNewTransaction("Change Note Velocity");
    ASSERT_TRUE(undo.perform(new UndoableEditNote(clips, clipId, std::vector<PryxMidiNote> { copy })));
    ASSERT_NE(NoteAt(69), nullptr);
    EXPECT_EQ(NoteAt(69)->GetVelocity(), 10);
    EXPECT_EQ(NoteAt(67), nullptr);
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Notes(), before);
}

TEST_F(NoteActions, AnEditWithoutQueuedChangesRecordsNothingAndIsRefused)
{
    undo.beginNewTransaction("Change Note Velocity");
    EXPECT_FALSE(undo.perform(new UndoableEditNote(clips, clipId, MidiNoteVector { NoteAt(60) })));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(NoteActions, RemovedNotesComeBackAndRedoRemovesExactlyThem)
{
    const auto before = Notes();
    undo.beginNewTransaction("Delete Notes");
    ASSERT_TRUE(undo.perform(new UndoableRemoveNote(clips, clipId, MidiNoteVector { NoteAt(60), NoteAt(67) })));
    EXPECT_EQ(Notes(), std::vector<std::string> { "64@4-8/2/90" });
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Notes(), before);
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(Notes(), std::vector<std::string> { "64@4-8/2/90" });
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Notes(), before);
}

TEST_F(NoteActions, RemovalsOfOneClipCoalesce)
{
    const auto before = Notes();
    undo.beginNewTransaction("Delete Notes");
    ASSERT_TRUE(undo.perform(new UndoableRemoveNote(clips, clipId, NoteAt(60))));
    ASSERT_TRUE(undo.perform(new UndoableRemoveNote(clips, clipId, *NoteAt(64))));
    EXPECT_EQ(ActionsInTransaction(), 1);
    EXPECT_EQ(Notes().size(), 1u);
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Notes(), before);
}

TEST_F(NoteActions, RemovingANoteThatIsNotThereIsRefused)
{
    PryxMidiNote stranger(clipId, 0.0, double(Quarter), 1, 100, 1.0f);
    undo.beginNewTransaction("Delete Note");
    EXPECT_FALSE(undo.perform(new UndoableRemoveNote(clips, clipId, stranger)));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(NoteActions, TranslationsCoalesceIntoTheirSum)
{
    const auto before = Notes();
    undo.beginNewTransaction("Move Notes");
    ASSERT_TRUE(undo.perform(new UndoableTranslateNotes(clips, clipId, Quarter)));
    ASSERT_TRUE(undo.perform(new UndoableTranslateNotes(clips, clipId, Quarter / 2)));
    EXPECT_EQ(ActionsInTransaction(), 1);
    ASSERT_NE(LastAction<UndoableTranslateNotes>(), nullptr);
    EXPECT_EQ(LastAction<UndoableTranslateNotes>()->GetDelta(), Quarter + Quarter / 2);
    EXPECT_EQ(NoteAt(60)->start, Quarter + Quarter / 2);
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Notes(), before);
}

TEST_F(NoteActions, AddsAndStretchesNeverCoalesce)
{
    undo.beginNewTransaction("Paint Notes");
    ASSERT_TRUE(undo.perform(new UndoableAddNote(clips, clipId, 70, 0, Quarter, 1, 100)));
    ASSERT_TRUE(undo.perform(new UndoableAddNote(clips, clipId, 71, 0, Quarter, 1, 100)));
    ASSERT_TRUE(undo.perform(new UndoableStretchMidiEvents(clips, clipId, 2.0, 0.0)));
    ASSERT_TRUE(undo.perform(new UndoableStretchMidiEvents(clips, clipId, 0.5, 0.0)));
    EXPECT_EQ(ActionsInTransaction(), 4);
}

TEST_F(NoteActions, StretchByZeroIsNotRecordedAndUndoPutsBackTheCollection)
{
    undo.beginNewTransaction("Stretch");
    EXPECT_FALSE(undo.perform(new UndoableStretchMidiEvents(clips, clipId, 0.0, 0.0)));
    EXPECT_FALSE(undo.canUndo());

    const auto before = Notes();
    const auto object = clips.GetClipEventCollection(clipId);
    ASSERT_TRUE(undo.perform(new UndoableStretchMidiEvents(clips, clipId, 2.0, 0.0)));
    EXPECT_NE(clips.GetClipEventCollection(clipId), object);
    EXPECT_EQ(NoteAt(64)->start, 2 * Quarter);
    EXPECT_EQ(NoteAt(64)->end, 4 * Quarter);
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(clips.GetClipEventCollection(clipId), object);
    EXPECT_EQ(Notes(), before);
}

TEST_F(NoteActions, ReplacingTheCollectionFitsTheRegionAndUndoRestoresBoth)
{
    Region before;
    ASSERT_EQ(clips.GetClipRegion(clipId, before), pz::Result_Success);
    const auto object = clips.GetClipEventCollection(clipId);
    const auto notesBefore = Notes();

    auto replacement = std::make_shared<MidiEventCollection>(clips.GetClip(clipId).get());
    replacement->createNote(50, double(Quarter), double(3 * Quarter), 1, 100);
    replacement->createNote(52, double(4 * Quarter), double(5 * Quarter), 1, 100);
    undo.beginNewTransaction("Set Events");
    ASSERT_TRUE(undo.perform(new UndoableSetMidiEventCollection(clips, clipId, replacement)));
    Region fitted;
    ASSERT_EQ(clips.GetClipRegion(clipId, fitted), pz::Result_Success);
    EXPECT_EQ(ClipClock::ConvertTo(fitted.GetDataStart(), Time::UTicks).GetUTicks(), Quarter);
    EXPECT_EQ(ClipClock::ConvertTo(fitted.GetDataLength(), Time::UTicks).GetUTicks(), 4 * Quarter);
    EXPECT_EQ(clips.GetClipEventCollection(clipId), replacement);

    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(clips.GetClipEventCollection(clipId), object);
    EXPECT_EQ(Notes(), notesBefore);
    Region restored;
    ASSERT_EQ(clips.GetClipRegion(clipId, restored), pz::Result_Success);
    EXPECT_DOUBLE_EQ(Seconds(restored.GetRenderStart()), Seconds(before.GetRenderStart()));
    EXPECT_DOUBLE_EQ(Seconds(restored.GetRenderEnd()), Seconds(before.GetRenderEnd()));
    EXPECT_DOUBLE_EQ(Seconds(restored.GetDataStart()), Seconds(before.GetDataStart()));
}
} // namespace
