#include "ChunkTestSupport.h"
#include "EngineTestSupport.h"
#include "Engine/Source/AudioTrackSource.h"
#include "Engine/Source/ProcessorGraph.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

namespace pryx::test
{
TEST(TrackSourcesPersistence, MixerValuesRoutesAndSendsRoundTrip)
{
    TestEngineController engine;
    ProcessorGraph graph(engine);
    // Two buses the sends go to; sends find them again by their Uuids.
    const juce::Uuid busA("000000000000000000000000000000a1"), busB("000000000000000000000000000000b2");
    auto a = std::make_shared<MixerSource>(graph, 42, busA);
    auto b = std::make_shared<MixerSource>(graph, 43, busB);
    ASSERT_EQ(graph.AddProcessor(a), pz::Result_Success);
    ASSERT_EQ(graph.AddProcessor(b), pz::Result_Success);

    AudioTrackSource source(graph, 1, juce::Uuid());
    source.SetVolume(0.25);
    source.SetPan(-0.5);
    source.SetMute(true);
    source.SetPhaseInverted(true);
    source.GetArmParameter()->setValue(1.0, 0);
    auto route = source.GetOutputPin(0)->GetRoutingInfo();
    route->SetTargetId(juce::Uuid("00112233445566778899aabbccddeeff"));
    route->SetTargetProcessorId(42);
    route->SetChannel(3);
    route->SetMono(true);
    route->SetTargetInputPin(2);
    const juce::Uuid effect("0000000000000000000000000000abcd");
    auto& send = source.AddSend(42, effect);
    send.level->SetValue(0.6, false);
    send.SetEnabled(false);
    send.SetSourcePoint(1);
    source.AddSend(43, juce::Uuid::null());
    ASSERT_EQ(source.GetSends().size(), 2u);
    EXPECT_EQ(&source.AddSend(42, effect), &source.GetSends()[0]);

    const auto bytes = SaveChunk(source);
    AudioTrackSource loaded(graph, 2, juce::Uuid());
    ASSERT_EQ(LoadChunk(loaded, bytes), pz::Result_Success);
    EXPECT_NEAR(loaded.GetVolume(), 0.25, 1e-6);
    EXPECT_EQ(loaded.GetPan(), -0.5);
    EXPECT_TRUE(loaded.IsMuted());
    EXPECT_FALSE(loaded.IsSoloed());
    EXPECT_TRUE(loaded.IsPhaseInverted());
    EXPECT_EQ(loaded.GetArmParameter()->getValue(), 1.0);
    auto loadedRoute = loaded.GetOutputPin(0)->GetRoutingInfo();
    EXPECT_EQ(loadedRoute->GetTargetId(), route->GetTargetId());
    EXPECT_EQ(loadedRoute->GetChannel(), 3);
    EXPECT_TRUE(loadedRoute->IsMono());
    EXPECT_EQ(loadedRoute->GetTargetInputPin(), 2);
    ASSERT_EQ(loaded.GetSends().size(), 2u);
    const auto* loadedSend = loaded.FindSend(42, effect);
    ASSERT_NE(loadedSend, nullptr);
    EXPECT_EQ(loadedSend->pin, 1);
    EXPECT_NEAR(loadedSend->level->GetValue(), 0.6, 1e-6);
    EXPECT_FALSE(loadedSend->IsEnabled());
    EXPECT_EQ(loadedSend->GetSourcePoint(), 1);
    const auto* other = loaded.FindSend(43, juce::Uuid::null());
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_EQ(other->GetSourcePoint(), 3);
    EXPECT_EQ(loaded.FindSend(43, effect), nullptr);

    for (size_t length = 0; length < bytes.size(); length += 7)
    {
        AudioTrackSource target(graph, 3, juce::Uuid());
        EXPECT_NE(LoadChunk(target, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length))), pz::Result_Success);
    }
}
} // namespace pryx::test
