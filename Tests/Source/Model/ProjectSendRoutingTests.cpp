// Sends between tracks follow their ends in and out of the project's graph.
#include "ProjectTestSupport.h"

#include "Engine/Source/MixerSource.h"

#include <gtest/gtest.h>

namespace pryx::test
{
namespace
{
struct ProjectSendRoutingTests : ::testing::Test, ProjectFixture
{
    std::shared_ptr<MixerSource> Strip(const std::shared_ptr<IPryxTrack>& track) const
    {
        return std::dynamic_pointer_cast<MixerSource>(track->GetMixerSource());
    }

    int AddSend(const std::shared_ptr<IPryxTrack>& from, const std::shared_ptr<IPryxTrack>& to)
    {
        std::scoped_lock lock(engineMutex);
        return Strip(from)->AddSend(ProcessorOf(to), juce::Uuid::null()).pin;
    }

    bool SendConnected(const std::shared_ptr<IPryxTrack>& from, int pin, const std::shared_ptr<IPryxTrack>& to) const
    {
        for (int input = 0; input < Strip(to)->GetNumInputPins(); ++input)
            if (graph->IsConnected(ProcessorOf(from), pin, ProcessorOf(to), input))
                return true;
        return false;
    }
};
} // namespace

TEST_F(ProjectSendRoutingTests, RemovingABusDropsTheSendsIntoAndOutOfItAndInsertingItRestoresThem)
{
    project->GetOrCreateMasterBus();
    auto reverb = project->insertTrack(TrackType_Bus, juce::Uuid::null(), juce::Uuid::null());
    auto delay = project->insertTrack(TrackType_Bus, juce::Uuid::null(), juce::Uuid::null());
    auto guitar = project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    auto vocals = project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    ASSERT_TRUE(reverb && delay && guitar && vocals);
    const int guitarSend = AddSend(guitar, reverb);
    const int vocalsSend = AddSend(vocals, reverb);
    const int reverbSend = AddSend(reverb, delay);
    const int vocalsToDelay = AddSend(vocals, delay);
    project->ReconnectAllTracks();

    const auto expectSends = [&](bool intoAndOutOfReverb, const char* stage)
    {
        EXPECT_EQ(SendConnected(guitar, guitarSend, reverb), intoAndOutOfReverb) << stage;
        EXPECT_EQ(SendConnected(vocals, vocalsSend, reverb), intoAndOutOfReverb) << stage;
        EXPECT_EQ(SendConnected(reverb, reverbSend, delay), intoAndOutOfReverb) << stage;
        // A send that does not touch the bus is left alone.
        EXPECT_TRUE(SendConnected(vocals, vocalsToDelay, delay)) << stage;
        EXPECT_TRUE(graph->IsConnected(ProcessorOf(guitar), 0, project->GetMasterProcessorId(), 0)) << stage;
    };
    expectSends(true, "connected");

    ASSERT_EQ(project->RemoveTrack(reverb->GetId()), pz::Result_Success);
    expectSends(false, "removed");
    EXPECT_FALSE(graph->IsOutputConnected(ProcessorOf(guitar), guitarSend));

    ASSERT_EQ(project->insertTrack(reverb), pz::Result_Success);
    expectSends(true, "inserted again");

    // Attaching twice makes no second connection.
    const int inputsBefore = Strip(reverb)->GetNumInputPins();
    project->ReconnectAllTracks();
    EXPECT_EQ(Strip(reverb)->GetNumInputPins(), inputsBefore);
    expectSends(true, "reconnected");
}
} // namespace pryx::test
