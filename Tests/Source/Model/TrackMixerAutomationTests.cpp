#include "Engine/Source/MixerSource.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationCollection.h"
#include "TrackKindTestSupport.h"

#include <gtest/gtest.h>

namespace pryx::test
{
namespace
{
struct TrackMixerAutomationFixture : ServicedTrackKindFixture<AudioTrack>
{
    static MixerSource& MixerOf(const AudioTrack& track)
    {
        auto* mixer = dynamic_cast<MixerSource*>(&track.GetMixerSource()->GetMixerProcessor());
        EXPECT_NE(mixer, nullptr);
        return *mixer;
    }
};

// A rise from 0.25 at 100 to 0.75 at 300.
void AddRise(Automation& automation)
{
    automation.AddNode(100, 0.25, 1.0, false);
    automation.AddNode(300, 0.75, 1.0, false);
}
} // namespace

TEST_F(TrackMixerAutomationFixture, StripAutomationLandsInPinZeroAndIsFoundAgain)
{
    auto track = MakeTrack();
    auto& mixer = MixerOf(*track);
    const auto pins = mixer.GetOutputAutomationCollections();
    ASSERT_EQ(pins.size(), 1u);
    ASSERT_EQ(track->GetAutomationCollections(), pins);
    for (const auto& parameter : { track->GetVolumeParameter(), track->GetPanParameter(), track->GetMuteParameter() })
        EXPECT_TRUE(pins[0]->HasParameter(parameter->GetUPID()));

    const UPID volumeId = track->GetVolumeParameter()->GetUPID();
    Automation volume(track->GetVolumeParameter());
    AddRise(volume);
    ASSERT_EQ(track->AddAutomation(volume), pz::Result_Success);
    EXPECT_TRUE(pins[0]->HasAutomation(volumeId));
    auto found = track->FindAutomation(volumeId);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, pins[0]->FindAutomation(volumeId));
    EXPECT_EQ(found->GetNumNodes(), 2);
    EXPECT_EQ(track->FindAutomation(track->GetPanParameter()->GetUPID()), nullptr);

    // The merged block changes carry the envelope's node values.
    AutomationChangeMap block;
    pins[0]->CollectParameterChanges(0, 400, block);
    ASSERT_FALSE(block.Empty());
    for (const auto& entry : block)
    {
        SCOPED_TRACE(entry.time);
        EXPECT_EQ(entry.change.upid, volumeId);
        EXPECT_NEAR(entry.change.value, found->GetValueAt(entry.time), 1e-9);
    }
    EXPECT_NEAR(block[0].change.value, 0.25, 1e-9);
    EXPECT_NEAR(block[block.Size() - 1].change.value, 0.75, 1e-9);

    EXPECT_EQ(track->RemoveAutomation(volumeId), pz::Result_Success);
    EXPECT_EQ(track->FindAutomation(volumeId), nullptr);
    EXPECT_EQ(pins[0]->GetNumAutomations(), 0u);
    EXPECT_EQ(track->RemoveAutomation(volumeId), pz::Result_NotFound);
}

TEST_F(TrackMixerAutomationFixture, SendAutomationLandsInTheSendPin)
{
    auto track = MakeTrack();
    auto other = MakeTrack();
    auto& mixer = MixerOf(*track);
    auto& send = mixer.AddSend(other->GetTrackSource()->GetProcessorId(), other->GetId());
    const auto pins = track->GetAutomationCollections();
    ASSERT_EQ(pins.size(), 2u);
    ASSERT_EQ(send.pin, 1);
    Automation level(send.level);
    AddRise(level);
    ASSERT_EQ(track->AddAutomation(level), pz::Result_Success);
    EXPECT_TRUE(pins[1]->HasAutomation(send.level->GetUPID()));
    EXPECT_EQ(pins[0]->GetNumAutomations(), 0u);
    EXPECT_EQ(track->FindAutomation(send.level->GetUPID()), pins[1]->FindAutomation(send.level->GetUPID()));
}
} // namespace pryx::test
