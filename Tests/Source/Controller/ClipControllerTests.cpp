// The clip controller over a project the test builds: importing media files as clips, adding and
// removing clips with the project's item map, lookups, neighbours and the stored file names.
#include "ClipControllerTestSupport.h"

#include "Controller/Undo/ClipActions.h"
#include "Model/AudioClip.h"
#include "Model/MidiClip.h"

#include <algorithm>

namespace
{
using namespace pryx;
using namespace pryx::test;

using ClipImport = ClipControllerFixture;
using ClipLookup = ClipControllerFixture;

TEST_F(ClipImport, AWavBecomesAClipThatPlaysTheCopiedFileAtThePosition)
{
    const auto track = Add(TrackType_Audio);
    const juce::File source = WriteWav("tone.wav", ClipRate);
    const juce::Uuid id = clips.ImportMediaFileAt(track->GetId(), source.getFullPathName(), 0, Secs(2.0));
    ASSERT_FALSE(id.isNull());

    EXPECT_EQ(clips.GetClipKind(id), 1);
    EXPECT_EQ(clips.GetClipTrackId(id), track->GetId());
    EXPECT_TRUE(clips.IsClipRegistered(id));
    EXPECT_EQ(clips.GetClipName(id), "tone");
    EXPECT_DOUBLE_EQ(StartOf(id), 2.0);
    EXPECT_NEAR(EndOf(id), 3.0, 1e-9);
    EXPECT_EQ(SelectedClips(), std::vector<juce::Uuid> { id });

    // The clip reads a copy inside the project's media folder, not the outside file.
    const juce::File copy = audioFolder.getChildFile("tone.wav");
    EXPECT_EQ(clips.GetClipFilePath(id), copy.getFullPathName());
    ASSERT_TRUE(copy.existsAsFile());
    EXPECT_TRUE(copy.hasIdenticalContentTo(source));
    ASSERT_TRUE(source.deleteFile());
    EXPECT_FALSE(clips.IsAudioSourceMissing(id));

    // A block 0.1 s into the clip holds the file's samples from 0.1 s on.
    auto audio = clips.GetAudioClip(id);
    ASSERT_NE(audio, nullptr);
    juce::AudioBuffer<float> out(2, 441);
    out.clear();
    int64_t first = -2;
    ASSERT_EQ(audio->RenderRegion(0, Secs(2.1), 441, out, first, ClipRate), pz::Result_Success);
    EXPECT_EQ(first, 0);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 441; i += 20)
            ASSERT_FLOAT_EQ(out.getSample(c, i), WavValue(c, ClipRate / 10 + i)) << "channel " << c << " frame " << i;
}

TEST_F(ClipImport, AnUndoableImportIsOneStepThatRedoesTheSameClip)
{
    const auto track = Add(TrackType_Audio);
    const juce::File source = WriteWav("take.wav", ClipRate / 2);
    undo.beginNewTransaction("Import Audio");
    const juce::Uuid id = PerformUndoable<UndoableAddTrackClip>(undo, juce::Uuid::null(), clips, track->GetId(),
                                                                source.getFullPathName(), false, Secs(1.5));
    ASSERT_FALSE(id.isNull());
    const auto clip = clips.GetClip(id);
    EXPECT_DOUBLE_EQ(StartOf(id), 1.5);

    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(clips.GetClip(id), nullptr);
    EXPECT_FALSE(clips.IsClipRegistered(id));
    EXPECT_TRUE(audioFolder.getChildFile("take.wav").existsAsFile()) << "undo keeps the media for redo";
    EXPECT_FALSE(undo.canUndo());

    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(clips.GetClip(id), clip);
    EXPECT_DOUBLE_EQ(StartOf(id), 1.5);
    EXPECT_EQ(SelectedClips(), std::vector<juce::Uuid> { id });
}

TEST_F(ClipImport, WithoutAPositionTheClipFollowsTheTracksLastClip)
{
    const auto track = Add(TrackType_Audio);
    const juce::Uuid first = Import(track, 1.0);
    const juce::Uuid second = clips.ImportMediaFileAt(track->GetId(), incoming.getChildFile("tone.wav").getFullPathName(), 0,
                                                      Time::MakeInvalid());
    ASSERT_FALSE(second.isNull());
    EXPECT_NEAR(StartOf(second), EndOf(first), 1e-9);
    // The same file again is used from the media folder, not copied a second time.
    EXPECT_EQ(clips.GetClipFilePath(second), clips.GetClipFilePath(first));
    EXPECT_EQ(audioFolder.findChildFiles(juce::File::findFiles, false).size(), 1);
}

TEST_F(ClipImport, AnotherFileOfTheSameNameGetsANameOfItsOwn)
{
    const auto track = Add(TrackType_Audio);
    const juce::Uuid first = Import(track, 0.0);
    const juce::File elsewhere = root.getChildFile("Elsewhere");
    ASSERT_TRUE(elsewhere.createDirectory());
    const juce::File other = WriteWav("tone.wav", ClipRate / 2, elsewhere, 777);
    const juce::Uuid second = clips.ImportMediaFileAt(track->GetId(), other.getFullPathName(), 0, Secs(5.0));
    ASSERT_FALSE(second.isNull());

    const juce::File firstFile(clips.GetClipFilePath(first));
    const juce::File secondFile(clips.GetClipFilePath(second));
    EXPECT_NE(firstFile, secondFile);
    EXPECT_EQ(secondFile.getParentDirectory(), audioFolder);
    EXPECT_TRUE(secondFile.hasIdenticalContentTo(other));
    EXPECT_FALSE(firstFile.hasIdenticalContentTo(other)) << "the earlier clip's file is left alone";
}

TEST_F(ClipImport, WithoutATrackTheFileKindMakesANamedTrack)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0.0);
    sequence.addEvent(juce::MidiMessage::noteOff(1, 60), 480.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(480);
    midi.addTrack(sequence);
    const juce::File song = incoming.getChildFile("Song.MID");
    {
        juce::FileOutputStream out(song);
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(midi.writeTo(out));
    }
    const juce::File drums = WriteWav("Drums.WAV", ClipRate / 4);

    struct Case
    {
        juce::File file;
        int trackKind;
        juce::String trackName;
    };
    for (const Case& c : { Case { drums, 1, "Drums" }, Case { song, 2, "Song" } })
    {
        SCOPED_TRACE(c.trackName.toStdString());
        const int before = tracks.GetTrackCount();
        const juce::Uuid id = clips.ImportMediaFileAt(juce::Uuid::null(), c.file.getFullPathName(), 0, Secs(0.0));
        ASSERT_FALSE(id.isNull());
        EXPECT_EQ(tracks.GetTrackCount(), before + 1);
        const juce::Uuid trackId = clips.GetClipTrackId(id);
        EXPECT_EQ(tracks.GetTrackType(trackId), c.trackKind);
        EXPECT_EQ(tracks.GetTrackName(trackId), c.trackName);
        EXPECT_EQ(clips.GetClipKind(id), c.trackKind);
    }
}

TEST_F(ClipImport, RefusedImportsMakeNothingAndLeaveNoFileBehind)
{
    const auto track = Add(TrackType_Audio);
    const juce::File notAudio = incoming.getChildFile("broken.wav");
    ASSERT_TRUE(notAudio.replaceWithText("RIFF but not really"));
    const juce::File text = incoming.getChildFile("notes.txt");
    ASSERT_TRUE(text.replaceWithText("hello"));
    const juce::File wav = WriteWav("fine.wav", 100);

    struct Case
    {
        const char* what;
        juce::Uuid trackId;
        juce::String path;
    };
    const std::vector<Case> cases {
        { "missing file", track->GetId(), incoming.getChildFile("gone.wav").getFullPathName() },
        { "not audio", track->GetId(), notAudio.getFullPathName() },
        { "relative path", track->GetId(), "fine.wav" },
        { "unknown track", juce::Uuid(), wav.getFullPathName() },
        { "no track and not a media file", juce::Uuid::null(), text.getFullPathName() },
    };
    const int trackCount = tracks.GetTrackCount();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(clips.ImportMediaFileAt(c.trackId, c.path, 0, Secs(0.0)).isNull());
    }
    EXPECT_EQ(tracks.GetTrackCount(), trackCount);
    EXPECT_TRUE(audioFolder.findChildFiles(juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_TRUE(f.project->GetItemOwners().empty());

    f.project->SetAudioFolder("");
    EXPECT_TRUE(clips.ImportMediaFileAt(track->GetId(), wav.getFullPathName(), 0, Secs(0.0)).isNull()) << "no media folder";
}

TEST_F(ClipLookup, AStoredFileNameStaysInsideTheMediaFolder)
{
    const auto track = Add(TrackType_Audio);
    struct Case
    {
        juce::String stored;
        juce::String expected; // empty: no file at all
    };
    const std::vector<Case> cases {
        { "take.wav", "take.wav" },
        { "/etc/passwd", "passwd" },
        { "../../escape.wav", "escape.wav" },
        { "sub\\..\\win.wav", "win.wav" },
        { "..", "" },
        { "a/..", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.toStdString());
        auto clip = std::make_shared<AudioClip>();
        clip->SetMediaFolder(audioFolder.getFullPathName());
        clip->SetFilePath(c.stored);
        Place(*clip, 0, 1);
        const juce::Uuid id = clips.AddClipToTrack(track->GetId(), clip, Time::MakeInvalid());
        ASSERT_FALSE(id.isNull());
        const juce::String path = clips.GetClipFilePath(id);
        const juce::String expected = c.expected.isEmpty() ? juce::String() : audioFolder.getChildFile(c.expected).getFullPathName();
        EXPECT_EQ(path, expected);
        EXPECT_EQ(clips.GetClipDebugProperties(id)["filename"], path);
    }
}

TEST_F(ClipLookup, AddAndRemoveKeepTheItemMapAndTheSameObject)
{
    const auto audio = Add(TrackType_Audio);
    const auto midi = Add(TrackType_Instrument);
    auto clip = std::make_shared<AudioClip>();
    Place(*clip, 1, 2);
    const juce::Uuid id = clips.AddClipToTrack(audio->GetId(), clip, Secs(4.0));
    ASSERT_EQ(id, clip->GetId());
    EXPECT_DOUBLE_EQ(StartOf(id), 4.0);
    EXPECT_TRUE(clip->IsInitialized());
    EXPECT_EQ(clips.GetClip(id), clip);
    EXPECT_EQ(clips.RegisterClip(clip, audio->GetId()), pz::Result_Duplicate);
    EXPECT_TRUE(clips.AddClipToTrack(audio->GetId(), clip, Time::MakeInvalid()).isNull()) << "an id lives once";

    EXPECT_EQ(clips.RemoveClip(id), clip);
    EXPECT_FALSE(clips.IsClipRegistered(id));
    EXPECT_FALSE(clip->IsInitialized());
    EXPECT_TRUE(SelectedClips().empty());
    EXPECT_EQ(clips.GetClip(id), nullptr);
    EXPECT_EQ(clips.RemoveClip(id), nullptr);
    EXPECT_EQ(clips.UnregisterClip(clip), pz::Result_NotFound);

    // Re-adding the very object keeps its id; a clip of the wrong kind is refused.
    EXPECT_EQ(clips.AddClipToTrack(audio->GetId(), clip, Time::MakeInvalid()), id);
    auto notes = std::make_shared<MidiClip>(juce::MidiMessageSequence {});
    Place(*notes, 0, 1);
    EXPECT_TRUE(clips.AddClipToTrack(audio->GetId(), notes, Time::MakeInvalid()).isNull());
    EXPECT_FALSE(clips.AddClipToTrack(midi->GetId(), notes, Time::MakeInvalid()).isNull());
    EXPECT_TRUE(clips.AddClipToTrack(juce::Uuid(), std::make_shared<AudioClip>(), Secs(0)).isNull());
}

TEST_F(ClipLookup, AClipWhoseTrackWasRemovedIsNotFound)
{
    const auto track = Add(TrackType_Audio);
    const juce::Uuid id = AddAudioClip(track, 0, 1);
    ASSERT_NE(clips.GetClip(id), nullptr);
    ASSERT_EQ(f.project->RemoveTrack(track->GetId()), pz::Result_Success);
    EXPECT_EQ(clips.GetClip(id), nullptr);
    EXPECT_EQ(clips.GetClipKind(id), 0);
    EXPECT_EQ(clips.SetClipLoop(id, true), pz::Result_NotFound);
    EXPECT_EQ(clips.SetClipSourceOffset(id, Secs(1)), pz::Result_Error);
    EXPECT_TRUE(clips.GetClipTimeRange(id).start.IsInvalid());
    EXPECT_DOUBLE_EQ(clips.GetClipSourceTempo(id), -1.0);
    EXPECT_TRUE(clips.GetClipDebugProperties(id).empty());
}

TEST_F(ClipLookup, NeighboursTouchWhenLessThanTwoSamplesApart)
{
    const auto track = Add(TrackType_Audio);
    const double sample = 1.0 / ClipRate;
    // Listed out of position order: neighbours follow the position.
    const juce::Uuid c = AddAudioClip(track, 2.0 + 2.5 * sample, 3.0);
    const juce::Uuid a = AddAudioClip(track, 0.0, 1.0);
    const juce::Uuid b = AddAudioClip(track, 1.0 + 1.5 * sample, 2.0);

    const auto nb = clips.GetClipNeighbours(b);
    EXPECT_EQ(nb.previous, a);
    EXPECT_TRUE(nb.previousTouches) << "1 sample apart";
    EXPECT_EQ(nb.following, c);
    EXPECT_FALSE(nb.followingTouches) << "2 samples apart";
    EXPECT_TRUE(clips.GetPreviousClipId(a).isNull());
    EXPECT_TRUE(clips.GetFollowingClipId(c).isNull());
    EXPECT_EQ(clips.GetFollowingClip(a), clips.GetClip(b));

    const auto missing = clips.GetClipNeighbours(juce::Uuid());
    EXPECT_FALSE(missing.previous.isNull());
    EXPECT_FALSE(missing.previousTouches || missing.followingTouches);
    const auto folder = Add(TrackType_Folder);
    EXPECT_TRUE(clips.GetTrackAudioClips(folder->GetId()).empty());
}

TEST_F(ClipLookup, SourceOffsetStopsAtSourceLengthMinusLength)
{
    const auto track = Add(TrackType_Audio);
    const juce::Uuid id = Import(track, 0.0);
    const Region region = RegionOf(id);
    ASSERT_TRUE(clips.SetClipBounds(id, Time::MakeInvalid(), Secs(0.5), 0) == pz::Result_Success);
    const double limit = clips.GetClipSourceLength(id).GetValue() - clips.GetClipLength(id).GetValue();
    ASSERT_EQ(clips.SetClipSourceOffset(id, Secs(30.0)), pz::Result_Success);
    EXPECT_NEAR(clips.GetClipSourceOffset(id).GetValue(), limit, 1e-9);
    EXPECT_EQ(region.GetDataStart().GetValue(), 0.0);
}
} // namespace

namespace
{
using namespace pryx;
using namespace pryx::test;

using ClipMidi = ClipControllerFixture;

TEST_F(ClipMidi, NewMidiClipsFollowTheTrackAndRemovalDropsTheirNoteSelection)
{
    const auto track = Add(TrackType_Instrument);
    juce::MidiMessageSequence events;
    events.addEvent(juce::MidiMessage::noteOn(1, 64, 0.5f), 0.0);
    events.addEvent(juce::MidiMessage::noteOff(1, 64), 960.0 * Tick);

    const juce::Uuid first = clips.CreateMidiClip(track->GetId(), events, Ticks(960 * 4));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(RegionOf(first).GetRenderStart(), Ticks(960 * 4));
    EXPECT_TRUE(RegionOf(first).GetRenderEnd() > RegionOf(first).GetRenderStart()) << "as long as its events";
    const juce::Uuid second = clips.CreateMidiClip(track->GetId(), events, Time::MakeInvalid());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(ClipClock::ConvertTo(RegionOf(second).GetRenderStart(), Time::UTicks), RegionOf(first).GetRenderEnd());
    EXPECT_EQ(SelectedClips(), std::vector<juce::Uuid> { second });

    const Region region(Ticks(100), Ticks(200), Ticks(100), Ticks(0), Ticks(100), Ticks(0), Ticks(0));
    const juce::Uuid third = clips.CreateMidiClipFromRegion(track->GetId(), events, region);
    ASSERT_FALSE(third.isNull());
    EXPECT_EQ(RegionOf(third).GetRenderEnd(), Ticks(200));
    EXPECT_TRUE(clips.CreateMidiClip(juce::Uuid(), events, Ticks(0)).isNull());

    selection.SelectAllNotesOfClip(first);
    ASSERT_FALSE(selection.GetMidiNoteSelection().IsEmpty(first));
    std::set<int> pitches;
    ASSERT_EQ(clips.CollectUsedPitches(first, pitches), pz::Result_Success);
    EXPECT_EQ(pitches, std::set<int> { 64 });
    SelectionHintRecorder hints(selection, *f.project);
    ASSERT_NE(clips.RemoveClip(first), nullptr);
    EXPECT_TRUE(selection.GetMidiNoteSelection().IsEmpty(first));
    const auto sent = hints.Hints();
    EXPECT_NE(std::find(sent.begin(), sent.end(), static_cast<int>(ESelectionHint_Notes)), sent.end());
    EXPECT_EQ(clips.GetTrackMidiClips(track->GetId()).size(), 2u);
}
} // namespace
