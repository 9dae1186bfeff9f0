// Recording on armed tracks through the playback controller: a known signal from the engine's
// input ends up in a take file, the stop turns it into one undo step "Recording" whose clip reads
// that file and cuts what lay under it, and the armed-track walks of the track controller.
#include "PlaybackTestSupport.h"

#include "Config/IAppConfig.h"
#include "Engine/Source/IMixerSource.h"
#include "Model/AudioClip.h"
#include "Controller/Undo/ClipActions.h"
#include "Model/MidiTrack.h"

namespace pryx::test
{
namespace
{
struct Recording : PlaybackFixture
{
    Recording()
    {
        auto* config = GetAppConfig();
        config->SetPunchRecordEnabled(false);
        config->SetLoopRecordingAsGroup(true);
        config->SetTransportResumeAtLastStart(true);
        config->SetRecordingFormatExtension(".wav");
        folder = juce::File(juce::SystemStats::getEnvironmentVariable("PRYX_TEST_ROOT", juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName()))
                     .getChildFile("recording-" + juce::Uuid().toString());
        folder.createDirectory();
        project->SetAudioFolder(folder.getFullPathName());
    }
    ~Recording() override { folder.deleteRecursively(); }

    std::shared_ptr<AudioTrack> ArmedTrack(const juce::String& name, const juce::Uuid& parent = juce::Uuid::null())
    {
        auto track = AddAudioTrack(name, parent);
        track->GetRecorder()->SetArmed(true);
        // The render delivers the arm to the recorder, as it does long before anyone records.
        Render(1);
        return track;
    }
    // Record for the given blocks, stop the transport from the audio thread and let the posted
    // finishing step run.
    void RecordBlocks(int blocks)
    {
        ASSERT_EQ(playback.Record(), 0);
        Render(blocks);
        ASSERT_TRUE(playback.StopPlayback(false));
        RenderUntilStopped(true);
        ASSERT_FALSE(playback.IsRecording(false));
        for (int attempt = 0; attempt < 50 && undo.getUndoDescription() != "Recording"; ++attempt)
            Pump(10);
        Render(2);
    }
    std::vector<std::shared_ptr<AudioClip>> ClipsOf(const std::shared_ptr<AudioTrack>& track)
    {
        return clips.GetTrackAudioClips(track->GetId());
    }

    juce::File folder;
};

TEST_F(Recording, AKnownSignalBecomesOneUndoStepWhoseClipReadsTheTake)
{
    auto track = ArmedTrack("Vocals");
    ASSERT_GT(track->GetRecorder()->GetInputRouting()->GetDestinationIndex(), 0) << "a new track listens to an input";
    constexpr int blocks = 20;
    const int64_t first = engine.fed;
    RecordBlocks(blocks);

    EXPECT_EQ(undo.getUndoDescription(), "Recording");
    EXPECT_TRUE(services.changed);
    auto list = ClipsOf(track);
    ASSERT_EQ(list.size(), 1u);
    const auto clip = list.front();
    const juce::Uuid clipId = clip->GetId();

    // The take file sits in the project's audio folder, named after the track.
    const juce::File take = track->GetRecorderSource()->GetRecordingFile();
    EXPECT_EQ(take.getParentDirectory(), folder);
    EXPECT_TRUE(take.getFileName().startsWith("Vocals"));
    EXPECT_EQ(juce::File(clip->GetFilePath(true)), take);

    // The clip's region starts where the recording started and the file holds the input signal.
    EXPECT_EQ(engine.timeManager.ToTicks(clip->GetRegionPosition(0)).GetUTicks(), 0);
    auto reader = clip->GetAudioSource();
    ASSERT_NE(reader, nullptr);
    ASSERT_GE(reader->lengthInSamples, (blocks - 1) * PlaybackBlock);
    juce::AudioBuffer<float> data(1, static_cast<int>(reader->lengthInSamples));
    reader->read(&data, 0, data.getNumSamples(), 0, true, false);
    for (int i = 0; i < data.getNumSamples(); i += 13)
        ASSERT_NEAR(data.getSample(0, i), InputSignal(0, first + i), 1.0e-4f) << i;

    // Undo takes the clip away; redo brings back the very same clip.
    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(ClipsOf(track).empty());
    ASSERT_TRUE(undo.redo());
    list = ClipsOf(track);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front()->GetId(), clipId);
}

TEST_F(Recording, TheTakeCutsWhatLayUnderItOnItsTrack)
{
    auto track = ArmedTrack("Drums");
    // A clip of two seconds of silence from the start, made as an import makes it.
    const juce::File media = folder.getChildFile("loop.wav");
    {
        juce::AudioBuffer<float> silence(1, 2 * PlaybackRate);
        silence.clear();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(media.createOutputStream().release(), PlaybackRate, 1, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(silence, 0, silence.getNumSamples());
    }
    const juce::Uuid oldId = PerformUndoable<UndoableAddTrackClip>(undo, juce::Uuid::null(), clips, track->GetId(), media.getFullPathName(),
                                                                    false, Time::FromSeconds(0.0));
    ASSERT_FALSE(oldId.isNull());
    undo.clearUndoHistory();

    RecordBlocks(30);
    ASSERT_EQ(undo.getUndoDescription(), "Recording");
    const juce::File take = track->GetRecorderSource()->GetRecordingFile();
    std::shared_ptr<AudioClip> recorded;
    for (const auto& clip : ClipsOf(track))
        if (juce::File(clip->GetFilePath(true)) == take)
            recorded = clip;
    ASSERT_NE(recorded, nullptr);
    const Time takeEnd = engine.timeManager.ToTicks(recorded->GetRegionRenderEnd(0));
    for (const auto& clip : ClipsOf(track))
    {
        if (clip == recorded)
            continue;
        for (int r = 0; r < clip->GetRegionCount(); ++r)
            EXPECT_GE(engine.timeManager.ToTicks(clip->GetRegionRenderStart(r)).GetUTicks(), takeEnd.GetUTicks())
                << "nothing else plays under the take";
    }

    // Undo puts the old clip back whole.
    ASSERT_TRUE(undo.undo());
    const auto restored = ClipsOf(track);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored.front()->GetId(), oldId);
    EXPECT_EQ(engine.timeManager.ToTicks(restored.front()->GetRegionRenderStart(0)).GetUTicks(), 0);
}

TEST_F(Recording, QuittingWhileRecordingStillTurnsTheTakeIntoClips)
{
    auto track = ArmedTrack("Bass");
    ASSERT_EQ(playback.Record(), 0);
    Render(10);
    // No message loop turn: the quit path finishes at once.
    playback.FinishRecordingNow();
    EXPECT_FALSE(playback.IsRecording(false));
    EXPECT_EQ(undo.getUndoDescription(), "Recording");
    EXPECT_EQ(ClipsOf(track).size(), 1u);
    Pump();
    EXPECT_EQ(ClipsOf(track).size(), 1u) << "the posted step finds nothing left to do";
}

TEST_F(Recording, NothingRecordedMakesNoStepAndAStopBeforeTheStartReturnsThere)
{
    auto unarmed = AddAudioTrack("Idle");
    ASSERT_EQ(playback.SetNowTime(Time::FromSeconds(4.0), 1, false), 0);
    ASSERT_EQ(playback.Record(), 0);
    // A stop during a count-in leaves the position before the record start.
    engine.transport.Locate(Time::FromSeconds(1.0), 1, false, true, false);
    playback.FinishRecordingNow();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(services.changed);
    EXPECT_EQ(Now(), engine.timeManager.ToTicks(Time::FromSeconds(4.0)));
    EXPECT_TRUE(ClipsOf(unarmed).empty());
}

TEST_F(Recording, InAFolderBesideNumberedTakesThePassGetsANewNumberedTrackAtTheTop)
{
    auto folderTrack = project->insertTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
    auto earlier = AddAudioTrack("Bass [1]", folderTrack->GetId());
    auto track = ArmedTrack("Bass", folderTrack->GetId());
    GetAppConfig()->SetMutePreviousTakes(true);

    RecordBlocks(10);
    ASSERT_EQ(undo.getUndoDescription(), "Recording");
    const auto children = tracks.GetChildTrackIds(folderTrack->GetId(), false);
    ASSERT_EQ(children.size(), 3u);
    const juce::Uuid newId = children.front();
    EXPECT_EQ(tracks.GetTrackName(newId), "Bass [2]");
    EXPECT_TRUE(tracks.IsTrackMuted(newId));
    EXPECT_EQ(tracks.GetTrackHeight(newId), 64);
    EXPECT_EQ(clips.GetTrackAudioClips(newId).size(), 1u);
    EXPECT_TRUE(ClipsOf(track).empty()) << "the take went to its own track";
    EXPECT_EQ(selection.GetTrackSelection().GetUnkeyedItems(), (std::vector<juce::Uuid> { track->GetId() }));

    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(tracks.GetChildTrackIds(folderTrack->GetId(), false),
              (std::vector<juce::Uuid> { earlier->GetId(), track->GetId() }));
}

TEST_F(Recording, WithPunchOnOnlyTheLoopRangeIsTaken)
{
    auto track = ArmedTrack("Choir");
    GetAppConfig()->SetPunchRecordEnabled(true);
    engine.transport.SetLoopStart(Time::FromSeconds(0.1));
    engine.transport.SetLoopEnd(Time::FromSeconds(0.2));

    // The clock's tick punches in and out on the audio thread through the playback controller.
    RecordBlocks(30);
    GetAppConfig()->SetPunchRecordEnabled(false);
    ASSERT_EQ(undo.getUndoDescription(), "Recording");
    const auto list = ClipsOf(track);
    ASSERT_EQ(list.size(), 1u);
    const double start = engine.timeManager.ToSeconds(list.front()->GetRegionRenderStart(0)).GetValue();
    const double end = engine.timeManager.ToSeconds(list.front()->GetRegionRenderEnd(0)).GetValue();
    const double block = static_cast<double>(PlaybackBlock) / PlaybackRate;
    EXPECT_NEAR(start, 0.1, block);
    EXPECT_NEAR(end, 0.2, block);
}

// ---- the track controller's armed-track walks ------------------------------------------------

TEST_F(Recording, ArmedTrackSourcesAreCollectedWithoutGrowingTheSet)
{
    auto folderTrack = project->insertTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
    EXPECT_EQ(tracks.CountArmedTracks(), 0);
    auto midiTop = project->insertTrack(TrackType_Instrument, juce::Uuid::null(), juce::Uuid::null());
    auto midiNested = project->insertTrack(TrackType_Instrument, folderTrack->GetId(), juce::Uuid::null());
    auto midiUnarmed = project->insertTrack(TrackType_Instrument, juce::Uuid::null(), juce::Uuid::null());
    auto audio = ArmedTrack("Keys");
    midiTop->GetRecorder()->SetArmed(true);
    midiNested->GetRecorder()->SetArmed(true);

    EXPECT_EQ(tracks.CountArmedTracks(), 3) << "folders never count";

    TrackController::ArmedTrackSources sources;
    sources.reserve(1);
    EXPECT_EQ(tracks.CollectArmedTrackSources(sources), 2) << "the audio track's source is fed by its recorder";
    EXPECT_EQ(sources.size(), 1u) << "the walk never grows the set";

    sources.reserve(8);
    EXPECT_EQ(tracks.CollectArmedTrackSources(sources), 2);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_LT(sources[0].get(), sources[1].get());
    for (const auto& expected : { midiTop, midiNested })
        EXPECT_NE(std::find(sources.begin(), sources.end(), expected->GetMixerSource()), sources.end());
    // Asked again, the set keeps each source once.
    EXPECT_EQ(tracks.CollectArmedTrackSources(sources), 2);
    EXPECT_EQ(sources.size(), 2u);
    (void)midiUnarmed;
    (void)audio;
}

TEST_F(Recording, ArmedRecordersPunchInAndOutAndASecondStopChangesNothing)
{
    EXPECT_NO_FATAL_FAILURE(tracks.StopArmedRecorders()) << "no armed track: nothing to do";
    auto a = ArmedTrack("A");
    auto b = AddAudioTrack("B");
    auto* recorder = a->GetRecorder().get();
    ASSERT_EQ(recorder->StartRecording(a->GetId()), 0);
    ASSERT_EQ(recorder->GetTakes().size(), 1u);
    const Time out = Time::FromUTicks(Time::UTicksPerQuarter * 2);
    tracks.StopArmedRecordersAt(out);
    const auto closed = recorder->GetTakes();
    ASSERT_EQ(closed.size(), 1u);
    ASSERT_EQ(closed.front().size(), 1u);
    EXPECT_EQ(engine.timeManager.ToTicks(closed.front().front().GetRenderEnd()), out);
    tracks.StopArmedRecordersAt(Time::FromUTicks(Time::UTicksPerQuarter * 4));
    EXPECT_EQ(engine.timeManager.ToTicks(recorder->GetTakes().front().front().GetRenderEnd()), out);

    // A punch in opens a second region; the unarmed track's recorder is not touched.
    tracks.StartArmedRecordersAt(Time::FromUTicks(Time::UTicksPerQuarter * 8));
    EXPECT_EQ(recorder->GetTakes().front().size(), 2u);
    EXPECT_TRUE(b->GetRecorder()->GetTakes().empty());
    recorder->StopRecording(a->GetId());
}
} // namespace
} // namespace pryx::test
