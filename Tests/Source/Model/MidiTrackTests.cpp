#include "Config/IAppConfig.h"
#include "Model/MidiTrack.h"
#include "TrackKindTestSupport.h"

#include <gtest/gtest.h>

namespace pryx::test
{
namespace
{
using MidiTrackFixture = ServicedTrackKindFixture<MidiTrack>;

// Writes "mdtk" as a build that knows only version 0 would, from a real track's parts.
class VersionZeroMidiTrack final : public pz::UlvoPersist::UlvoPersistObject<VersionZeroMidiTrack>
{
public:
    explicit VersionZeroMidiTrack(MidiTrack& source) : track(source) {}
    uint32_t GetChunkId() override { return MidiTrack::KindChunkId; }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override { return track.Persist(version, ddx); }

private:
    MidiTrack& track;
};

struct Counter final : IProcessor::Listener
{
    void ProcessorNotification(Processor&, const std::any&) override { ++count; }
    int count = 0;
};
} // namespace

TEST_F(MidiTrackFixture, NewTrackIsNamedAndShowsTheKeyboardIcon)
{
    auto track = MakeTrack();
    EXPECT_EQ(track->GetName(), "Instrument Track");
    EXPECT_EQ(track->GetType(), TrackType_Instrument);
    EXPECT_TRUE(track->IsInstrumentTrack());
    EXPECT_EQ(IconIdOf(*track), 35);
    ASSERT_NE(track->GetTrackSource(), nullptr);
    EXPECT_EQ(track->GetTrackSource()->GetName(), "Track: Instrument Track");
    EXPECT_EQ(track->GetTrackSource()->GetUniqueId(), track->GetId());
    EXPECT_EQ(track->GetTrackSource()->GetClips(), track->GetClips());
    EXPECT_EQ(track->GetSelectedAutomationParameter(), track->GetVolumeParameter()->GetUPID());
    EXPECT_EQ(track->GetStoredNoteHeight(), -1);
    EXPECT_EQ(track->GetRecorder(), track->GetAudioRecorder());
    EXPECT_EQ(track->GetRecorder(), track->GetTrackSource()->GetRecorder());
    EXPECT_FALSE(track->IsArmed());
    EXPECT_FALSE(track->IsOutputConnected());
    EXPECT_FALSE(track->CanTransferWithoutMixdown(true, true));

    track->SetName("Piano");
    EXPECT_EQ(track->GetTrackSource()->GetName(), "Track: Piano");

    MidiTrack withoutGraph(nullptr, base.services, kindServices);
    EXPECT_EQ(withoutGraph.GetName(), "Instrument Track");
    EXPECT_EQ(withoutGraph.GetRecorder(), nullptr);
    EXPECT_FALSE(withoutGraph.IsArmed());
}

TEST_F(MidiTrackFixture, NoteHeightFallsBackToTheSetting)
{
    auto track = MakeTrack();
    const int setting = GetAppConfig()->GetPRVNoteHeight();
    for (int stored : { -1, 0 })
    {
        track->SetNoteHeight(stored);
        EXPECT_EQ(track->GetNoteHeight(), setting);
    }
    track->SetNoteHeight(17);
    EXPECT_EQ(track->GetNoteHeight(), 17);
}

TEST_F(MidiTrackFixture, SaveAndLoadRestoresTrackSourceRecorderAndNoteHeight)
{
    auto track = MakeTrack();
    track->SetName("Strings");
    track->SetHeight(200, true);
    track->SetVolume(0.6);
    track->SetPan(0.1);
    track->SetSolo(true);
    track->SetArmed(true);
    track->SetInputEcho(1);
    track->GetMidiRecorder()->SetInputRouting(false, 3);
    track->SetNoteHeight(22);

    const auto bytes = SaveChunk(*track);
    for (const char* inner : { "mdtk", "trck", "vclp", "midt", "mixs", "mrcs" })
        EXPECT_NE(FindChunkId(bytes, inner), std::string::npos) << inner;

    auto loaded = MakeTrackElsewhere();
    ASSERT_EQ(LoadChunk(*loaded, bytes), pz::Result_Success);
    EXPECT_EQ(loaded->GetId(), track->GetId());
    EXPECT_EQ(loaded->GetName(), "Strings");
    EXPECT_EQ(loaded->GetHeight(true), 200);
    EXPECT_NEAR(loaded->GetVolume(), 0.6, 1e-6); // stored in single precision
    EXPECT_NEAR(loaded->GetPan(), 0.1, 1e-6); // stored in single precision
    EXPECT_TRUE(loaded->IsSoloed());
    EXPECT_TRUE(loaded->IsArmed());
    EXPECT_EQ(loaded->GetInputEcho(), 1);
    EXPECT_FALSE(loaded->GetMidiRecorder()->GetInputRoutingFlag());
    EXPECT_EQ(loaded->GetMidiRecorder()->GetInputRoutingValue(), 3);
    EXPECT_EQ(loaded->GetStoredNoteHeight(), 22);
    EXPECT_EQ(SaveChunk(*loaded), bytes);

    // A file from a build without note heights loads with the default height.
    VersionZeroMidiTrack old(*track);
    auto fromOld = MakeTrackElsewhere();
    ASSERT_EQ(LoadChunk(*fromOld, SaveChunk(old)), pz::Result_Success);
    EXPECT_EQ(fromOld->GetName(), "Strings");
    EXPECT_EQ(fromOld->GetStoredNoteHeight(), -1);
}

TEST_F(MidiTrackFixture, TheAutomaticArmIsNeverStoredAndAlwaysRestored)
{
    auto track = MakeTrack();
    auto loaded = MakeTrackElsewhere();
    ASSERT_NO_FATAL_FAILURE(CheckAutomaticArmIsNotStored(*track, *loaded, "mrcs"));
}

TEST_F(MidiTrackFixture, CopiesShareOrDuplicateTheSource)
{
    auto track = MakeTrack();
    track->SetName("Lead");
    track->SetVolume(0.4);
    track->SetMute(true);
    track->SetPhaseInverted(true);
    track->SetArmed(true);
    track->SetInputEcho(2);
    track->GetMidiRecorder()->SetInputRouting(false, 5);
    track->SetNoteHeight(30);

    MidiTrack shared(*track, base.graph, true, false);
    EXPECT_EQ(shared.GetTrackSource(), track->GetTrackSource());

    MidiTrack copy(*track, base.graph, false, false);
    ASSERT_NE(copy.GetTrackSource(), nullptr);
    EXPECT_NE(copy.GetTrackSource(), track->GetTrackSource());
    EXPECT_NE(copy.GetTrackSource()->GetProcessorId(), track->GetTrackSource()->GetProcessorId());
    EXPECT_EQ(copy.GetTrackSource()->GetClips(), copy.GetClips());
    EXPECT_NE(copy.GetClips(), track->GetClips());
    EXPECT_EQ(copy.GetTrackSource()->GetName(), "Track: Lead");
    EXPECT_DOUBLE_EQ(copy.GetVolume(), 0.4);
    EXPECT_TRUE(copy.IsMuted());
    EXPECT_TRUE(copy.IsPhaseInverted());
    EXPECT_TRUE(copy.IsArmed());
    EXPECT_EQ(copy.GetInputEcho(), 2);
    EXPECT_EQ(copy.GetMidiRecorder()->GetInputRoutingValue(), 5);
    EXPECT_EQ(copy.GetStoredNoteHeight(), -1);

    kindServices->autoArmedTrackId = track->GetId();
    MidiTrack copyOfAutoArmed(*track, base.graph, false, false);
    EXPECT_FALSE(copyOfAutoArmed.IsArmed());
    EXPECT_TRUE(track->IsArmed());
}

TEST_F(MidiTrackFixture, TrackSelectionReachesTheRecorder)
{
    auto track = MakeTrack();
    auto recorder = track->GetMidiRecorder();
    kindServices->selectedTracks.insert(track->GetId());
    kindServices->selection.Broadcast(ESelectionHint_Clips);
    EXPECT_FALSE(recorder->IsTrackSelected());
    kindServices->selection.Broadcast(ESelectionHint_Tracks);
    EXPECT_TRUE(recorder->IsTrackSelected());
    kindServices->selectedTracks.clear();
    kindServices->selection.Broadcast(ESelectionHint_Notes);
    EXPECT_TRUE(recorder->IsTrackSelected());
    kindServices->selection.Broadcast(ESelectionHint_Tracks);
    EXPECT_FALSE(recorder->IsTrackSelected());

    // A destroyed track no longer hears the selection.
    track.reset();
    kindServices->selection.Broadcast(ESelectionHint_Tracks);
}

TEST_F(MidiTrackFixture, ArmingWhileRecordingPunchesInAndOut)
{
    auto track = MakeTrack();
    const auto arm = track->GetArmParameter()->GetUPID();
    track->RecorderParameterChanged(arm, 1.0);
    EXPECT_FALSE(track->IsRecording());

    kindServices->recordingEngaged = true;
    auto otherText = arm;
    otherText.displayText = "Other";
    track->RecorderParameterChanged(otherText, 1.0);
    EXPECT_FALSE(track->IsRecording());
    track->RecorderParameterChanged(arm, 1.0);
    EXPECT_TRUE(track->IsRecording());
    track->RecorderParameterChanged(arm, 0.2);
    EXPECT_FALSE(track->IsRecording());
}

TEST_F(MidiTrackFixture, ProcessorListenersJoinSourceAndRecorder)
{
    auto track = MakeTrack();
    Counter counter;
    track->AddProcessorListener(&counter);
    auto& source = *track->GetTrackSource();
    auto& recorder = *source.GetRecorder();
    EXPECT_TRUE(source.GetListeners().Contains(&counter));
    EXPECT_TRUE(recorder.GetListeners().Contains(&counter));
    recorder.GetListeners().CallAll([&](IProcessor::Listener& l) { l.ProcessorNotification(recorder, {}); });
    EXPECT_EQ(counter.count, 1);
    track->RemoveProcessorListener(&counter);
    EXPECT_FALSE(source.GetListeners().Contains(&counter));
    EXPECT_FALSE(recorder.GetListeners().Contains(&counter));
}

TEST_F(MidiTrackFixture, DamagedOrUnknownChunksFailCleanly)
{
    auto track = MakeTrack();
    track->SetNoteHeight(12);
    const auto bytes = SaveChunk(*track);
    std::vector<std::shared_ptr<MidiTrack>> targets;
    ExpectTruncationsFail(bytes, [&]() -> pz::UlvoPersist::UlvoPersistStream& { return *targets.emplace_back(MakeTrackElsewhere()); });

    auto withClip = bytes;
    const auto clipsAt = FindChunkId(withClip, "vclp");
    ASSERT_NE(clipsAt, std::string::npos);
    withClip[clipsAt + 6] = 2;
    EXPECT_NE(LoadChunk(*MakeTrackElsewhere(), withClip), pz::Result_Success);

    auto badEcho = bytes;
    const auto recorderAt = FindChunkId(badEcho, "mrcs");
    ASSERT_NE(recorderAt, std::string::npos);
    badEcho[recorderAt + 7] = 9;
    EXPECT_NE(LoadChunk(*MakeTrackElsewhere(), badEcho), pz::Result_Success);

    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, false);
    EXPECT_EQ(track->Persist(2, ddx), pz::Result_Error);

    MidiTrack bare(nullptr, base.services, kindServices);
    pz::UlvoPersist::UlvoMemoryStream out;
    EXPECT_EQ(bare.SaveObject(&out, false), pz::Result_Param);
}
} // namespace pryx::test
