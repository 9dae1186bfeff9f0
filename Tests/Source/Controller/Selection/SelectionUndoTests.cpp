// Selection changes in the undo history: one kind set and put back, whole-selection snapshots,
// and a parent action that restores the selection through its child.
#include "SelectionTestSupport.h"

#include "Controller/Selection/SelectionUndo.h"
#include "Controller/Undo/PryxUndoManager.h"
#include "Model/MidiEventCollection.h"

namespace
{
using namespace pryx;
using namespace pryx::test;

struct SelectionUndo : SelectionFixture
{
    SelectionUndo()
    {
        a = Add(TrackType_Audio);
        b = Add(TrackType_Audio);
        c = Add(TrackType_Audio);
    }
    std::shared_ptr<IPryxTrack> a, b, c;
    PryxUndoManager undo;
};

TEST_F(SelectionUndo, TrackChangeRoundTripLeavesOutRemovedTracks)
{
    selection.SelectTracks({ a->GetId(), b->GetId() }, ESelectionMode_Replace);
    undo.beginNewTransaction("Select");
    ASSERT_TRUE(undo.perform(new UndoableChangeSelection(selection, ESelectionTypes_Tracks, std::set<juce::Uuid> { c->GetId() })));
    EXPECT_EQ(Selected(), std::vector<juce::Uuid> { c->GetId() });

    ASSERT_EQ(f.project->RemoveTrack(b->GetId()), pz::Result_Success);
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Selected(), std::vector<juce::Uuid> { a->GetId() });
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(Selected(), std::vector<juce::Uuid> { c->GetId() });
}

TEST_F(SelectionUndo, UnhandledTypeIsNeverRecorded)
{
    undo.beginNewTransaction("Select");
    EXPECT_FALSE(undo.perform(new UndoableChangeSelection(selection, ESelectionTypes_ArrangerSections, std::set<juce::Uuid> {})));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(SelectionUndo, NoteChangeUndoSelectsTheNotesAddedBack)
{
    auto midiTrack = Add(TrackType_Instrument);
    const auto clipId = AddMidiClip(midiTrack, 0, 4);
    const auto collection = clips.GetClipEventCollection(clipId);
    ASSERT_NE(collection, nullptr);
    const auto note = collection->createNote(60, 0.0, 960.0 * 1000000.0, 1, 100);
    ASSERT_NE(note, nullptr);
    selection.SelectNote(clipId, note, ESelectionMode_Replace);

    undo.beginNewTransaction("Select");
    ASSERT_TRUE(undo.perform(new UndoableChangeSelection(selection, ESelectionTypes_MidiNotes, UndoableChangeSelection::NotesPerClip {})));
    EXPECT_FALSE(selection.HasNoteSelection());

    // The note goes and comes back as a new object.
    std::vector<PryxMidiNote> copies { *note };
    ASSERT_EQ(collection->removeNotes(copies), pz::Result_Success);
    const auto back = collection->addNotes(copies);
    ASSERT_EQ(back.size(), 1u);
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(selection.GetMidiNoteSelection().GetItems(clipId), std::vector<std::shared_ptr<PryxMidiNote>> { back.front() });
}

TEST_F(SelectionUndo, SaveRestoreWithClearRoundTrip)
{
    const auto clip = AddAudioClip(a, 1, 2);
    selection.SelectTracks({ a->GetId() }, ESelectionMode_Replace);
    selection.SelectClip(clip, ESelectionMode_Replace);
    undo.beginNewTransaction("Snapshot");
    ASSERT_TRUE(undo.perform(new UndoableSaveRestoreSelection(&selection, true)));
    EXPECT_TRUE(selection.IsSelectionEmpty());

    SelectionHintRecorder hints(selection, *f.project);
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(hints.Hints(), (std::vector<int> { 1, 3, 4, 5, 7, 8, 6, 9 }));
    EXPECT_EQ(Selected(), std::vector<juce::Uuid> { a->GetId() });
    EXPECT_EQ(selection.GetLastSelectedClip(), clip);

    // A redo takes a fresh snapshot; undo while suspended is silent.
    ASSERT_TRUE(undo.redo());
    hints.entries.clear();
    selection.notificationsSuspended = true;
    ASSERT_TRUE(undo.undo());
    selection.notificationsSuspended = false;
    EXPECT_TRUE(hints.Hints().empty());
    EXPECT_EQ(Selected(), std::vector<juce::Uuid> { a->GetId() });
}

// A parent that snapshots the selection first and then changes it.
class SelectingParent : public PryxUndoable<pz::Result>
{
public:
    SelectingParent(SelectionController& s, juce::Uuid t) : selection(s), track(t) {}
    bool perform() override
    {
        if (PerformSaveRestoreSelection(&selection, true) == nullptr)
            return false;
        selection.SelectTrack(track, ESelectionMode_Replace);
        return true;
    }
    bool undo() override
    {
        UndoChildren(true);
        return true;
    }

private:
    SelectionController& selection;
    juce::Uuid track;
};

TEST_F(SelectionUndo, ParentUndoRestoresTheSelectionThroughItsChild)
{
    selection.SelectTracks({ a->GetId(), b->GetId() }, ESelectionMode_Replace);
    undo.beginNewTransaction("Parent");
    EXPECT_EQ(PerformUndoable<SelectingParent>(undo, pz::Result_Error, selection, c->GetId()), pz::Result_Success);
    EXPECT_EQ(Selected(), std::vector<juce::Uuid> { c->GetId() });
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(Selected(), (std::vector<juce::Uuid> { a->GetId(), b->GetId() }));
}
} // namespace
