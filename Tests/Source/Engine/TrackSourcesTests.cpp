#include "Engine/Source/AudioRecorderSource.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/ProcessorGraph.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

namespace pryx::test
{
namespace
{
std::vector<uint8_t> Save(pz::UlvoPersist::UlvoPersistStream& object)
{
    pz::UlvoPersist::UlvoMemoryStream stream;
    EXPECT_EQ(object.SaveObject(&stream, false), pz::Result_Success);
    return stream.GetBuffer();
}

pz::Result Load(pz::UlvoPersist::UlvoPersistStream& object, std::vector<uint8_t> bytes)
{
    pz::UlvoPersist::UlvoMemoryStream stream(std::move(bytes));
    return object.Load(&stream);
}
} // namespace

TEST(ProcessorGraphStandIn, ConnectionsAndIds)
{
    std::recursive_mutex engineMutex;
    ProcessorGraph graph(engineMutex);
    auto a = std::make_shared<AudioRecorderSource>(graph.CreateProcessorId(), juce::Uuid());
    auto b = std::make_shared<AudioRecorderSource>(graph.CreateProcessorId(), juce::Uuid());
    EXPECT_NE(a->GetProcessorId(), b->GetProcessorId());
    ASSERT_EQ(graph.AddProcessor(a), pz::Result_Success);
    ASSERT_EQ(graph.AddProcessor(b), pz::Result_Success);
    EXPECT_EQ(graph.AddProcessor(a), pz::Result_Duplicate);
    EXPECT_EQ(graph.Connect(a->GetProcessorId(), 0, 999, 0), pz::Result_NotFound);
    EXPECT_EQ(graph.Connect(a->GetProcessorId(), 0, b->GetProcessorId(), 1), pz::Result_Success);
    EXPECT_EQ(graph.Connect(a->GetProcessorId(), 0, b->GetProcessorId(), 1), pz::Result_Duplicate);
    EXPECT_TRUE(graph.IsConnected(a->GetProcessorId(), 0, b->GetProcessorId(), 1));
    EXPECT_FALSE(graph.IsConnected(a->GetProcessorId(), 0, b->GetProcessorId(), 0));
    // Removing a processor drops its connections.
    EXPECT_EQ(graph.RemoveProcessor(b->GetProcessorId()), pz::Result_Success);
    EXPECT_FALSE(graph.IsConnected(a->GetProcessorId(), 0, b->GetProcessorId(), 1));
    EXPECT_EQ(graph.GetProcessors().size(), 1u);
    graph.SetMasterProcessorId(a->GetProcessorId());
    EXPECT_EQ(graph.GetMasterProcessorId(), a->GetProcessorId());
}

TEST(TrackSourcesPersistence, MixerValuesAndRoutesRoundTrip)
{
    std::recursive_mutex engineMutex;
    ProcessorGraph graph(engineMutex);
    AudioTrackSource source(graph, 1, juce::Uuid());
    source.SetVolume(0.25);
    source.SetPan(-0.5);
    source.SetMute(true);
    source.SetPhaseInverted(true);
    auto route = source.GetOutputPin(0)->GetRoutingInfo();
    route->SetTargetId(juce::Uuid("00112233445566778899aabbccddeeff"));
    route->SetTargetProcessorId(42);
    route->SetChannel(3);
    route->SetMono(true);
    route->SetTargetInputPin(2);
    const juce::Uuid effect("0000000000000000000000000000abcd");
    auto& send = source.AddSend(42, effect);
    send.level->SetValue(0.6, false);
    send.enabled->SetValue(0.0, false);
    send.sourcePoint = 1;
    source.AddSend(43, juce::Uuid::null());

    const auto bytes = Save(source);
    AudioTrackSource loaded(graph, 2, juce::Uuid());
    ASSERT_EQ(Load(loaded, bytes), pz::Result_Success);
    EXPECT_EQ(loaded.GetVolume(), 0.25);
    EXPECT_EQ(loaded.GetPan(), -0.5);
    EXPECT_TRUE(loaded.IsMuted());
    EXPECT_FALSE(loaded.IsSoloed());
    EXPECT_TRUE(loaded.IsPhaseInverted());
    auto loadedRoute = loaded.GetOutputPin(0)->GetRoutingInfo();
    EXPECT_EQ(loadedRoute->GetTargetId(), route->GetTargetId());
    EXPECT_EQ(loadedRoute->GetTargetProcessorId(), 42);
    EXPECT_EQ(loadedRoute->GetChannel(), 3);
    EXPECT_TRUE(loadedRoute->IsMono());
    EXPECT_EQ(loadedRoute->GetTargetInputPin(), 2);
    ASSERT_EQ(loaded.GetSends().size(), 2u);
    const auto* loadedSend = loaded.FindSend(42, effect);
    ASSERT_NE(loadedSend, nullptr);
    EXPECT_EQ(loadedSend->level->GetValue(), 0.6);
    EXPECT_EQ(loadedSend->enabled->GetValue(), 0.0);
    EXPECT_EQ(loadedSend->sourcePoint, 1);
    EXPECT_NE(loaded.FindSend(43, juce::Uuid::null()), nullptr);

    for (size_t length = 0; length < bytes.size(); ++length)
    {
        AudioTrackSource target(graph, 3, juce::Uuid());
        EXPECT_NE(Load(target, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length))), pz::Result_Success);
    }
}

TEST(TrackSourcesPersistence, RecorderArmEchoAndInputRouteRoundTrip)
{
    AudioRecorderSource recorder(7, juce::Uuid());
    recorder.SetArmed(true);
    recorder.SetInputEcho(2);
    auto route = recorder.GetInputPin(0)->GetRoutingInfo();
    route->SetChannel(5);
    route->SetMono(true);
    route->SetTargetProcessorId(9);

    const auto bytes = Save(recorder);
    AudioRecorderSource loaded(8, juce::Uuid());
    ASSERT_EQ(Load(loaded, bytes), pz::Result_Success);
    EXPECT_TRUE(loaded.IsArmed());
    EXPECT_EQ(loaded.GetInputEcho(), 2);
    EXPECT_EQ(loaded.GetInputPin(0)->GetRoutingInfo()->GetChannel(), 5);
    EXPECT_TRUE(loaded.GetInputPin(0)->GetRoutingInfo()->IsMono());
    EXPECT_EQ(loaded.GetInputPin(0)->GetRoutingInfo()->GetTargetProcessorId(), 9);

    // An echo mode outside 0..2 is refused.
    auto damaged = bytes;
    const int32_t badMode = 7;
    std::memcpy(damaged.data() + 14 + 1, &badMode, sizeof badMode);
    AudioRecorderSource target(9, juce::Uuid());
    EXPECT_EQ(Load(target, damaged), pz::Result_OutOfRange);
    EXPECT_EQ(target.GetInputEcho(), 0);
}
} // namespace pryx::test
