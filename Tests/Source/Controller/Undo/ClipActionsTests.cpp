// Whole-clip edits through the undo manager: adding and removing hand the very same clip object
// back and forth, moves and range edits of one clip coalesce, and every undo restores exactly
// what the edit replaced.
#include "ClipActionTestSupport.h"

#include "Controller/Undo/ClipActions.h"

namespace
{
using namespace pryx;
using namespace pryx::test;

struct ClipActions : ClipActionFixture
{
    ClipActions()
    {
        audio = Add(TrackType_Audio);
        midi = Add(TrackType_Instrument);
    }
    std::shared_ptr<IPryxTrack> audio, midi;
};

TEST_F(ClipActions, AddingAnExistingClipUndoesAndRedoesTheSameObject)
{
    auto clip = std::make_shared<MidiClip>(juce::MidiMessageSequence {});
    SelectionFixture::Place(*clip, 2.0, 4.0);
    undo.beginNewTransaction("Add MIDI Clip");
    const auto id = PerformUndoable<UndoableAddTrackClip>(undo, juce::Uuid::null(), clips, midi->GetId(),
                                                          std::shared_ptr<MediaClip>(clip), Secs(6.0));
    ASSERT_EQ(id, clip->GetId());
    EXPECT_EQ(clips.GetClipTrackId(id), midi->GetId());
    EXPECT_DOUBLE_EQ(StartOf(id), 6.0);

    ASSERT_TRUE(undo.undo());
    EXPECT_FALSE(clips.ClipExists(id));
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(clips.GetClip(id).get(), clip.get());
    EXPECT_DOUBLE_EQ(StartOf(id), 6.0);
}

TEST_F(ClipActions, ACreatedMidiClipKeepsItsIdAcrossUndoAndRedo)
{
    juce::MidiMessageSequence events;
    events.addEvent(juce::MidiMessage::noteOn(1, 60, uint8_t(100)), 0.0);
    events.addEvent(juce::MidiMessage::noteOff(1, 60), 960.0 * 1000000.0);
    undo.beginNewTransaction("Create MIDI Clip");
    const auto id = PerformUndoable<UndoableAddTrackClip>(undo, juce::Uuid::null(), clips, midi->GetId(), events,
                                                          Region(Secs(1.0), Secs(3.0), Secs(2.0), Secs(0), Secs(1.0), Secs(0), Secs(0)));
    ASSERT_FALSE(id.isNull());
    const auto object = clips.GetClip(id);
    ASSERT_TRUE(undo.undo());
    EXPECT_FALSE(clips.ClipExists(id));
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(clips.GetClip(id), object);
    EXPECT_EQ(clips.GetClipEventCollection(id)->getNoteCount(), 1);
}

TEST_F(ClipActions, AddingToAMissingTrackIsRefusedAndRecordsNothing)
{
    auto clip = std::make_shared<MidiClip>(juce::MidiMessageSequence {});
    SelectionFixture::Place(*clip, 0.0, 1.0);
    undo.beginNewTransaction("Add MIDI Clip");
    EXPECT_TRUE(PerformUndoable<UndoableAddTrackClip>(undo, juce::Uuid::null(), clips, juce::Uuid(),
                                                      std::shared_ptr<MediaClip>(clip), Time::MakeInvalid())
                    .isNull());
    EXPECT_FALSE(undo.canUndo());
    // An audio clip on a MIDI track is refused as well.
    const auto audioClip = std::make_shared<AudioClip>();
    SelectionFixture::Place(*audioClip, 0.0, 1.0);
    EXPECT_FALSE(undo.perform(new UndoableAddTrackClip(clips, midi->GetId(), audioClip, Time::MakeInvalid())));
    EXPECT_FALSE(undo.canUndo());
}

// Which region saves a removal makes depends on which neighbours touch (a gap under 2 samples).
TEST_F(ClipActions, RemovingSavesTheRegionsOfTouchingNeighboursOnly)
{
    struct Row
    {
        double gapBefore, gapAfter; // in samples
        size_t saved;
    };
    for (const Row& row : { Row { 1, 5, 2 }, Row { 2, 2, 0 }, Row { 5, 1, 2 }, Row { 0, 0, 3 }, Row { -10, 50, 2 } })
    {
        SCOPED_TRACE(testing::Message() << row.gapBefore << " / " << row.gapAfter);
        const auto track = Add(TrackType_Audio);
        const double start = 2.0 + row.gapBefore * OneSample;
        const double end = 3.0;
        AddAudio(track, 1.0, 2.0);
        const auto id = AddAudio(track, start, end);
        AddAudio(track, end + row.gapAfter * OneSample, 4.0);
        const auto object = clips.GetClip(id);
        const auto before = Layout(track);

        undo.beginNewTransaction("Delete Clip");
        ASSERT_TRUE(undo.perform(new UndoableRemoveClip(clips, id)));
        auto* action = LastAction<UndoableRemoveClip>();
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetResult(), pz::Result_Success);
        EXPECT_EQ(action->GetChildCount(), row.saved);
        EXPECT_FALSE(clips.ClipExists(id));

        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(clips.GetClip(id), object);
        EXPECT_EQ(Layout(track), before);
        ASSERT_TRUE(undo.redo());
        EXPECT_FALSE(clips.ClipExists(id));
        EXPECT_EQ(Layout(track).size(), 2u);
    }
}

TEST_F(ClipActions, RemovingAMissingClipIsRefused)
{
    undo.beginNewTransaction("Delete Clip");
    EXPECT_EQ(PerformUndoable<UndoableRemoveClip>(undo, pz::Result(pz::Result_Error), clips, juce::Uuid()), pz::Result_Error);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(ClipActions, MovesThatFollowOnCoalesceAndOthersDoNot)
{
    const auto id = AddAudio(audio, 1.0, 2.0);

    undo.beginNewTransaction("Move Clip");
    ASSERT_TRUE(undo.perform(new UndoableMoveClip(clips, id, Secs(3.0))));
    ASSERT_TRUE(undo.perform(new UndoableMoveClip(clips, id, Secs(5.0))));
    EXPECT_EQ(ActionsInTransaction(), 1);
    EXPECT_DOUBLE_EQ(StartOf(id), 5.0);
    EXPECT_DOUBLE_EQ(EndOf(id), 6.0);

    // Starts where the clip is not: a separate step.
    ASSERT_TRUE(undo.perform(new UndoableMoveClip(clips, id, Secs(7.0), Secs(4.0))));
    EXPECT_EQ(ActionsInTransaction(), 2);

    ASSERT_TRUE(undo.undo());
    EXPECT_DOUBLE_EQ(StartOf(id), 1.0);
    EXPECT_DOUBLE_EQ(EndOf(id), 2.0);
    ASSERT_TRUE(undo.redo());
    EXPECT_DOUBLE_EQ(StartOf(id), 7.0);
}

TEST_F(ClipActions, MovesOfDifferentClipsDoNotCoalesce)
{
    const auto a = AddAudio(audio, 1.0, 2.0);
    const auto b = AddAudio(audio, 3.0, 4.0);
    undo.beginNewTransaction("Move Clips");
    ASSERT_TRUE(undo.perform(new UndoableMoveClip(clips, a, Secs(5.0))));
    ASSERT_TRUE(undo.perform(new UndoableMoveClip(clips, b, Secs(5.0), Secs(3.0))));
    EXPECT_EQ(ActionsInTransaction(), 2);
}

TEST_F(ClipActions, RangeEditsCoalesceAndUndoToTheRegionBeforeTheFirst)
{
    const auto id = AddMidi(midi, 1.0, 5.0);
    Region original;
    ASSERT_EQ(clips.GetClipRegion(id, original), pz::Result_Success);

    undo.beginNewTransaction("Edit Clip Range");
    ASSERT_TRUE(undo.perform(new UndoableEditClipRange(clips, id, Secs(2.0), Secs(4.0), false)));
    ASSERT_TRUE(undo.perform(new UndoableEditClipRange(clips, id, Secs(2.5), Time::MakeInvalid(), false)));
    EXPECT_EQ(ActionsInTransaction(), 1);
    EXPECT_DOUBLE_EQ(StartOf(id), 2.5);
    EXPECT_DOUBLE_EQ(EndOf(id), 4.0);

    ASSERT_TRUE(undo.undo());
    EXPECT_DOUBLE_EQ(StartOf(id), 1.0);
    EXPECT_DOUBLE_EQ(EndOf(id), 5.0);
    EXPECT_DOUBLE_EQ(Seconds(clips.GetClip(id)->GetRegionDataStart(0)), Seconds(original.GetDataStart()));
    ASSERT_TRUE(undo.redo());
    EXPECT_DOUBLE_EQ(StartOf(id), 2.5);
    EXPECT_DOUBLE_EQ(EndOf(id), 4.0);
}

TEST_F(ClipActions, RangeEditByRegionsRestoresBothWays)
{
    const auto id = AddAudio(audio, 1.0, 5.0);
    Region before, after;
    ASSERT_EQ(clips.GetClipRegion(id, before), pz::Result_Success);
    after = before;
    after.SetRenderStart(Secs(2.0));
    after.SetPosition(Secs(2.0));
    after.SetDataStart(Secs(1.0));

    undo.beginNewTransaction("Edit Clip Range");
    ASSERT_TRUE(undo.perform(new UndoableEditClipRange(clips, id, before, after)));
    EXPECT_DOUBLE_EQ(StartOf(id), 2.0);
    ASSERT_TRUE(undo.undo());
    EXPECT_DOUBLE_EQ(StartOf(id), 1.0);
    ASSERT_TRUE(undo.redo());
    EXPECT_DOUBLE_EQ(StartOf(id), 2.0);
}

TEST_F(ClipActions, UndoingALoopChangeRestoresTheRegionAndTimeBase)
{
    const auto id = AddAudio(audio, 1.0, 3.0);
    ASSERT_TRUE(clips.IsClipAbsoluteTime(id));
    Region before;
    ASSERT_EQ(clips.GetClipRegion(id, before), pz::Result_Success);

    undo.beginNewTransaction("Set Clips Loop Status");
    ASSERT_TRUE(undo.perform(new UndoableSetClipLoopStatus(clips, id, true)));
    EXPECT_TRUE(clips.IsClipLooped(id));

    ASSERT_TRUE(undo.undo());
    EXPECT_FALSE(clips.IsClipLooped(id));
    EXPECT_TRUE(clips.IsClipAbsoluteTime(id));
    EXPECT_DOUBLE_EQ(StartOf(id), 1.0);
    EXPECT_DOUBLE_EQ(EndOf(id), 3.0);
    ASSERT_TRUE(undo.redo());
    EXPECT_TRUE(clips.IsClipLooped(id));
}

TEST_F(ClipActions, SavedRegionIsRestoredOnUndoAndTheLaterOneOnRedo)
{
    const auto id = AddAudio(audio, 1.0, 3.0);
    undo.beginNewTransaction("Edit");
    ASSERT_TRUE(undo.perform(new UndoableSaveRestoreClipRegion(clips, id)));
    clips.MoveClip(id, Secs(8.0));

    ASSERT_TRUE(undo.undo());
    EXPECT_DOUBLE_EQ(StartOf(id), 1.0);
    ASSERT_TRUE(undo.redo());
    EXPECT_DOUBLE_EQ(StartOf(id), 8.0);
    ASSERT_TRUE(undo.undo());
    EXPECT_DOUBLE_EQ(StartOf(id), 1.0);

    EXPECT_FALSE(undo.perform(new UndoableSaveRestoreClipRegion(clips, juce::Uuid::null())));
}

// Audio clips have no time-stretcher yet, so they cannot take the flag: the edit is refused rather
// than recorded as a change that did not happen.
TEST_F(ClipActions, FollowTempoIsRecordedOnlyWhenTheClipTakesIt)
{
    const auto id = AddAudio(audio, 1.0, 3.0);
    const auto midiClip = AddMidi(midi, 1.0, 3.0);
    undo.beginNewTransaction("Follow Tempo");
    EXPECT_FALSE(undo.perform(new UndoableClipEnableFollowTempoStretch(clips, id, true)));
    EXPECT_FALSE(undo.perform(new UndoableClipEnableFollowTempoStretch(clips, midiClip, false)));
    EXPECT_FALSE(undo.canUndo());
    ASSERT_TRUE(undo.perform(new UndoableClipEnableFollowTempoStretch(clips, id, false)));
    EXPECT_TRUE(undo.undo());
    EXPECT_FALSE(clips.IsClipFollowingTempo(id));
}

TEST_F(ClipActions, OnlyMovesAndRangeEditsCoalesceAmongClipActions)
{
    const auto id = AddAudio(audio, 1.0, 3.0);
    undo.beginNewTransaction("Edit");
    ASSERT_TRUE(undo.perform(new UndoableSaveRestoreClipRegion(clips, id)));
    ASSERT_TRUE(undo.perform(new UndoableSaveRestoreClipRegion(clips, id)));
    ASSERT_TRUE(undo.perform(new UndoableSetClipLoopStatus(clips, id, true)));
    ASSERT_TRUE(undo.perform(new UndoableSetClipLoopStatus(clips, id, false)));
    EXPECT_EQ(ActionsInTransaction(), 4);
}
} // namespace
