#include "Model/AudioTrack.h"
#include "TrackKindTestSupport.h"

#include <gtest/gtest.h>

namespace pryx::test
{
namespace
{
using AudioTrackFixture = ServicedTrackKindFixture<AudioTrack>;
} // namespace

TEST_F(AudioTrackFixture, NewTrackIsNamedWiredAndShowsTheWaveformIcon)
{
    auto track = MakeTrack();
    EXPECT_EQ(track->GetName(), "Audio Track");
    EXPECT_EQ(track->GetType(), TrackType_Audio);
    EXPECT_TRUE(track->IsAudioTrack());
    EXPECT_EQ(IconIdOf(*track), 47);
    ASSERT_NE(track->GetTrackSource(), nullptr);
    ASSERT_NE(track->GetRecorderSource(), nullptr);
    EXPECT_EQ(track->GetTrackSource()->GetName(), "Track: Audio Track");
    EXPECT_EQ(track->GetRecorderSource()->GetName(), "RecorderSource: Audio Track");
    EXPECT_EQ(track->GetRecorderSource()->GetProcessorId(), track->GetRecorderId());
    EXPECT_TRUE(base.graph->IsConnected(track->GetRecorderId(), 0, track->GetTrackSource()->GetProcessorId(), 0));
    EXPECT_EQ(track->GetSelectedAutomationParameter(), track->GetVolumeParameter()->GetUPID());
    EXPECT_EQ(track->GetProcessor(), track->GetMixerSource());
    EXPECT_EQ(track->GetRecorder(), track->GetAudioRecorder());
    EXPECT_FALSE(track->IsOutputConnected());
    EXPECT_TRUE(track->AreAllClipsReady());
    EXPECT_TRUE(track->CanTransferWithoutMixdown(false, true));
    EXPECT_FALSE(track->CanTransferWithoutMixdown(false, false));

    track->SetName("Vox / Lead");
    EXPECT_EQ(track->GetTrackSource()->GetName(), "Track: Vox / Lead");
    EXPECT_EQ(track->GetRecorderSource()->GetName(), "RecorderSource: Vox / Lead");

    auto bus = std::make_shared<MixerSource>(*base.graph, base.graph->CreateProcessorId(), juce::Uuid());
    base.graph->AddProcessor(bus);
    base.graph->Connect(track->GetTrackSource()->GetProcessorId(), 0, bus->GetProcessorId(), 0);
    EXPECT_TRUE(track->IsOutputConnected());
}

TEST_F(AudioTrackFixture, ArmFollowsTheRecorder)
{
    auto track = MakeTrack();
    EXPECT_FALSE(track->IsArmed());
    track->SetArmed(true);
    EXPECT_TRUE(track->IsArmed());
    EXPECT_TRUE(track->GetRecorderSource()->IsArmed());
}

TEST_F(AudioTrackFixture, ArmingWhileRecordingPunchesInAndOut)
{
    auto track = MakeTrack();
    HintRecorder hints(*track);
    const auto arm = track->GetArmParameter()->GetUPID();
    const auto echo = track->GetInputEchoParameter()->GetUPID();

    // Not recording: arming changes nothing on the track.
    track->RecorderParameterChanged(arm, 1.0);
    EXPECT_FALSE(track->IsRecording());
    EXPECT_TRUE(hints.TakeHints().empty());

    kindServices->recordingEngaged = true;
    track->RecorderParameterChanged(arm, 1.0);
    EXPECT_TRUE(track->IsRecording());
    track->RecorderParameterChanged(arm, 0.0);
    EXPECT_FALSE(track->IsRecording());
    EXPECT_EQ(hints.TakeHints(), (std::vector<ETrackChangeHint> { ETrackChangeHint::RecordingChanged, ETrackChangeHint::RecordingChanged }));

    // An echo change is announced and does nothing else; other parameters are ignored.
    track->RecorderParameterChanged(echo, 2.0);
    track->RecorderParameterChanged(track->GetVolumeParameter()->GetUPID(), 0.0);
    EXPECT_EQ(hints.TakeHints(), std::vector<ETrackChangeHint> { ETrackChangeHint::InputEchoChanged });
    EXPECT_FALSE(track->IsRecording());
}

TEST_F(AudioTrackFixture, SaveAndLoadRestoresTrackMixerAndRecorder)
{
    auto track = MakeTrack();
    track->SetName("Guitar");
    track->SetColours(0xff112233, 0xff445566, 0xff778899);
    track->SetHeight(120, true);
    track->SetVolume(0.5);
    track->SetPan(-0.25);
    track->SetMute(true);
    track->SetSolo(true);
    track->SetPhaseInverted(true);
    track->SetArmed(true);
    track->SetInputEcho(2);
    track->SetAudioFolder("/tmp/not-saved");

    const auto bytes = SaveChunk(*track);
    ASSERT_NE(FindChunkId(bytes, "autk"), std::string::npos);
    for (const auto& inner : { "trck", "vclp", "atrs", "arec", "mixs" })
        EXPECT_NE(FindChunkId(bytes, inner), std::string::npos) << inner;

    auto loaded = MakeTrackElsewhere();
    ASSERT_EQ(LoadChunk(*loaded, bytes), pz::Result_Success);
    EXPECT_EQ(loaded->GetId(), track->GetId());
    EXPECT_EQ(loaded->GetName(), "Guitar");
    EXPECT_EQ(loaded->GetColour(0), track->GetColour(0));
    EXPECT_EQ(loaded->GetHeight(true), 120);
    EXPECT_NEAR(loaded->GetVolume(), 0.5, 1e-6); // stored in single precision
    EXPECT_NEAR(loaded->GetPan(), -0.25, 1e-6); // stored in single precision
    EXPECT_TRUE(loaded->IsMuted());
    EXPECT_TRUE(loaded->IsSoloed());
    EXPECT_TRUE(loaded->IsPhaseInverted());
    EXPECT_TRUE(loaded->IsArmed());
    EXPECT_EQ(loaded->GetInputEcho(), 2);
    EXPECT_EQ(loaded->GetAudioFolder(), "");
    // The processors are named after the loaded name.
    EXPECT_EQ(loaded->GetTrackSource()->GetName(), "Track: Guitar");
    EXPECT_EQ(loaded->GetRecorderSource()->GetName(), "RecorderSource: Guitar");
    // Saving the loaded track again gives the same bytes.
    EXPECT_EQ(SaveChunk(*loaded), bytes);
}

TEST_F(AudioTrackFixture, TheAutomaticArmIsNeverStoredAndAlwaysRestored)
{
    auto track = MakeTrack();
    auto loaded = MakeTrackElsewhere();
    ASSERT_NO_FATAL_FAILURE(CheckAutomaticArmIsNotStored(*track, *loaded, "arec"));

    // A user who disarmed the automatically armed track keeps it disarmed.
    track->SetArmed(false);
    ASSERT_EQ(LoadChunk(*loaded, SaveChunk(*track)), pz::Result_Success);
    EXPECT_FALSE(track->IsArmed());

    // Any other track stores its arm.
    kindServices->autoArmedTrackId = juce::Uuid();
    track->SetArmed(true);
    ASSERT_EQ(LoadChunk(*loaded, SaveChunk(*track)), pz::Result_Success);
    EXPECT_TRUE(loaded->IsArmed());
}

TEST_F(AudioTrackFixture, CopiesShareOrDuplicateTheProcessors)
{
    auto track = MakeTrack();
    track->SetName("Drums");
    track->SetVolume(0.7);
    track->SetPan(0.3);
    track->SetMute(true);
    track->SetArmed(true);
    track->SetInputEcho(1);
    track->SetAudioFolder("/tmp/drums");

    AudioTrack shared(*track, base.graph, true, false);
    EXPECT_EQ(shared.GetTrackSource(), track->GetTrackSource());
    EXPECT_EQ(shared.GetRecorderSource(), track->GetRecorderSource());
    EXPECT_NE(shared.GetId(), track->GetId());

    AudioTrack copy(*track, base.graph, false, false);
    ASSERT_NE(copy.GetTrackSource(), nullptr);
    EXPECT_NE(copy.GetTrackSource()->GetProcessorId(), track->GetTrackSource()->GetProcessorId());
    EXPECT_NE(copy.GetRecorderId(), track->GetRecorderId());
    EXPECT_TRUE(base.graph->IsConnected(copy.GetRecorderId(), 0, copy.GetTrackSource()->GetProcessorId(), 0));
    EXPECT_EQ(copy.GetTrackSource()->GetUniqueId(), copy.GetId());
    EXPECT_DOUBLE_EQ(copy.GetVolume(), 0.7);
    EXPECT_DOUBLE_EQ(copy.GetPan(), 0.3);
    EXPECT_TRUE(copy.IsMuted());
    EXPECT_TRUE(copy.IsArmed());
    EXPECT_EQ(copy.GetInputEcho(), 1);
    EXPECT_EQ(copy.GetAudioFolder(), "/tmp/drums");
    EXPECT_EQ(copy.GetClips()->GetMediaFolder(), "/tmp/drums");
    EXPECT_EQ(copy.GetTrackSource()->GetName(), "Track: Drums");

    // The copy of the automatically armed track starts disarmed; the original stays armed.
    kindServices->autoArmedTrackId = track->GetId();
    AudioTrack copyOfAutoArmed(*track, base.graph, false, false);
    EXPECT_FALSE(copyOfAutoArmed.IsArmed());
    EXPECT_TRUE(track->IsArmed());
}

TEST_F(AudioTrackFixture, DamagedOrUnknownChunksFailCleanly)
{
    auto track = MakeTrack();
    track->SetName("Bass");
    const auto bytes = SaveChunk(*track);

    std::vector<std::shared_ptr<AudioTrack>> targets;
    ExpectTruncationsFail(bytes, [&]() -> pz::UlvoPersist::UlvoPersistStream& { return *targets.emplace_back(MakeTrackElsewhere()); });

    // Stored clips cannot be read yet: refused rather than dropped.
    auto withClip = bytes;
    const auto clipsAt = FindChunkId(withClip, "vclp");
    ASSERT_NE(clipsAt, std::string::npos);
    withClip[clipsAt + 6] = 1;
    EXPECT_NE(LoadChunk(*MakeTrackElsewhere(), withClip), pz::Result_Success);
    for (int i = 6; i < 10; ++i)
        withClip[clipsAt + i] = 0xff;
    EXPECT_NE(LoadChunk(*MakeTrackElsewhere(), withClip), pz::Result_Success);

    // An echo mode outside 0..2 is refused.
    auto badEcho = bytes;
    const auto recorderAt = FindChunkId(badEcho, "arec");
    ASSERT_NE(recorderAt, std::string::npos);
    badEcho[recorderAt + 7] = 7;
    EXPECT_NE(LoadChunk(*MakeTrackElsewhere(), badEcho), pz::Result_Success);

    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, false);
    EXPECT_EQ(track->Persist(1, ddx), pz::Result_Error);

    // Without processors there is nothing to store the mixer in.
    AudioTrack bare(nullptr, base.services, kindServices);
    EXPECT_EQ(bare.GetTrackSource(), nullptr);
    EXPECT_EQ(bare.GetName(), "Audio Track");
    pz::UlvoPersist::UlvoMemoryStream out;
    EXPECT_EQ(bare.SaveObject(&out, false), pz::Result_Param);
}
} // namespace pryx::test
