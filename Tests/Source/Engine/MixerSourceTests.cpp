#include "ChunkTestSupport.h"
#include "EngineTestSupport.h"
#include "Engine/Source/CVUMeterClient.h"
#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorModelServices.h"
#include "Engine/Source/ProcessorPin.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pryx::test::mixer_source_tests
{
namespace
{
constexpr int Block = 64;
constexpr float InL = 0.5f, InR = 0.25f;

// One block through the strip's block step: the prepare stage, then the render stage on a
// buffer holding InL and InR.
juce::AudioBuffer<float> RenderBlock(MixerSource& mixer, RenderFlags extra = 0)
{
    juce::AudioBuffer<float> buffer(2, Block);
    BufferTimes times;
    RenderFlags prepare = RenderFlag::Prepare | extra;
    EXPECT_EQ(mixer.Process(times, prepare, buffer), pz::Result_Success);
    juce::FloatVectorOperations::fill(buffer.getWritePointer(0), InL, Block);
    juce::FloatVectorOperations::fill(buffer.getWritePointer(1), InR, Block);
    RenderFlags render = RenderFlag::Render | extra;
    EXPECT_EQ(mixer.Process(times, render, buffer), pz::Result_Success);
    return buffer;
}

// Restores the model's overrides however a test ends.
struct OverrideGuard
{
    ~OverrideGuard()
    {
        ProcessorModelServices::SetSoloOverride(false);
        ProcessorModelServices::SetMuteOverride(false);
    }
};
} // namespace

struct StripCase
{
    const char* name;
    double volume;
    double pan;
    bool mute, solo, phase, mono;
    int channel;
    bool soloOverride, muteOverride;
    float left, right;
};

TEST(MixerSource, StripGainPanMutePhaseAndMonoFold)
{
    const float root2 = std::sqrt(2.0f);
    const StripCase cases[] = {
        { "unity", 1.0, 0.0, false, false, false, false, 0, false, false, InL, InR },
        { "half volume", 0.5, 0.0, false, false, false, false, 0, false, false, InL / 2, InR / 2 },
        { "double volume", 2.0, 0.0, false, false, false, false, 0, false, false, InL * 2, InR * 2 },
        { "hard left", 1.0, -1.0, false, false, false, false, 0, false, false, InL * root2, 0.0f },
        { "hard right", 1.0, 1.0, false, false, false, false, 0, false, false, 0.0f, InR * root2 },
        { "muted", 1.0, 0.0, true, false, false, false, 0, false, false, 0.0f, 0.0f },
        { "muted but soloed", 1.0, 0.0, true, true, false, false, 0, false, false, InL, InR },
        { "solo override: mute wins", 1.0, 0.0, true, true, false, false, 0, true, false, 0.0f, 0.0f },
        { "mute override", 1.0, 0.0, true, false, false, false, 0, false, true, InL, InR },
        { "phase", 1.0, 0.0, false, false, true, false, 0, false, false, -InL, -InR },
        { "mono on an even channel", 1.0, 0.0, false, false, false, true, 2, false, false, (InL + InR) / 2, 0.0f },
        { "mono on an odd channel", 1.0, 0.0, false, false, false, true, 3, false, false, 0.0f, (InL + InR) / 2 },
        { "mono after volume and phase", 0.5, 0.0, false, false, true, true, 1, false, false, 0.0f, -(InL + InR) / 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        OverrideGuard guard;
        TestEngineController engine;
        MixerSource mixer(1, 1, engine);
        mixer.SetVolume(c.volume);
        mixer.SetPan(c.pan);
        mixer.SetMute(c.mute);
        mixer.SetSolo(c.solo);
        mixer.SetPhaseInvert(c.phase);
        auto route = mixer.GetOutputRoutingInfo();
        ASSERT_NE(route, nullptr);
        route->SetMono(c.mono);
        route->SetOutputChannel(c.channel);
        ProcessorModelServices::SetSoloOverride(c.soloOverride);
        ProcessorModelServices::SetMuteOverride(c.muteOverride);
        // A send makes the strip keep its post-fader block for it.
        ASSERT_EQ(mixer.FindSendPin(juce::Uuid(), true, juce::Uuid::null()), 1);

        RenderBlock(mixer); // ramps from the previous gains
        const auto out = RenderBlock(mixer);
        for (int i : { 0, Block / 2, Block - 1 })
        {
            EXPECT_NEAR(out.getSample(0, i), c.left, 1e-5) << i;
            EXPECT_NEAR(out.getSample(1, i), c.right, 1e-5) << i;
        }
        EXPECT_TRUE(mixer.IsCaptured(3));
        const auto& tapped = mixer.GetCaptureBuffer(3);
        ASSERT_EQ(tapped.getNumSamples(), Block);
        EXPECT_EQ(tapped.getSample(0, Block - 1), out.getSample(0, Block - 1));
        EXPECT_EQ(tapped.getSample(1, Block - 1), out.getSample(1, Block - 1));
    }
}

TEST(MixerSource, SilentStripRampsUpFromZeroWithinTheNextBlock)
{
    TestEngineController engine;
    MixerSource mixer(1, 1, engine);
    mixer.SetVolume(0.0);
    const auto silent = RenderBlock(mixer);
    EXPECT_EQ(silent.getMagnitude(0, Block), 0.0f);
    mixer.SetVolume(1.0);
    const auto ramp = RenderBlock(mixer);
    EXPECT_NEAR(ramp.getSample(0, 0), 0.0f, 1e-6);
    EXPECT_GT(ramp.getSample(0, Block / 2), 0.0f);
    EXPECT_LT(ramp.getSample(0, Block / 2), InL);
    EXPECT_NEAR(ramp.getSample(0, Block - 1), InL * (Block - 1) / Block, 1e-5);
    EXPECT_NEAR(RenderBlock(mixer).getSample(0, 0), InL, 1e-6);
}

TEST(MixerSource, StripAccessorsAndNormalisedValues)
{
    OverrideGuard guard;
    TestEngineController engine;
    MixerSource mixer(1, 1, engine);
    mixer.SetVolume(1.0, true);
    EXPECT_EQ(mixer.GetVolume(), 2.0);
    EXPECT_EQ(mixer.GetVolume(true), 1.0);
    mixer.SetPan(0.5, true);
    EXPECT_NEAR(mixer.GetPan(), 0.0, 1e-9);
    mixer.SetMute(true);
    mixer.SetSolo(true);
    EXPECT_TRUE(mixer.IsMuted());
    EXPECT_TRUE(mixer.IsSoloed());
    ProcessorModelServices::SetMuteOverride(true);
    ProcessorModelServices::SetSoloOverride(true);
    EXPECT_FALSE(mixer.IsMuted());
    EXPECT_FALSE(mixer.IsSoloed());
    EXPECT_EQ(mixer.GetMuteParameter()->getValue(), 1.0);

    // A strip without output pins does nothing and answers neutral values.
    MixerSource bare(0, 0, engine);
    bare.SetVolume(0.3);
    EXPECT_EQ(bare.GetVolume(), 0.0);
    EXPECT_EQ(bare.GetVolumeParameter(), nullptr);
    EXPECT_EQ(bare.GetOutputRoutingInfo(), nullptr);
    EXPECT_FALSE(bare.IsPhaseInverted());
}

TEST(MixerSource, SendPinsAreFoundOrMadePostFader)
{
    TestEngineController engine;
    MixerSource mixer(1, 1, engine);
    const juce::Uuid bus("00000000000000000000000000000b05"), effect("0000000000000000000000000000abcd");
    EXPECT_EQ(mixer.FindSendPin(bus, false, effect), -1);
    double value = -1.0;
    EXPECT_EQ(mixer.GetSendVolume(bus, value, effect), pz::Result_NotFound);
    EXPECT_EQ(mixer.SetSendPan(bus, 0.5, effect), pz::Result_NotFound);
    EXPECT_EQ(mixer.GetSendBypassParameter(bus, effect), nullptr);

    const int pin = mixer.FindSendPin(bus, true, effect);
    ASSERT_EQ(pin, 1);
    EXPECT_EQ(mixer.GetOutputPin(pin)->GetCaptureKind(), 3);
    EXPECT_TRUE(mixer.IsCaptureWanted(3));
    EXPECT_EQ(mixer.FindSendPin(bus, true, effect), 1);
    EXPECT_EQ(mixer.FindSendPin(bus, false, juce::Uuid::null()), -1);

    EXPECT_EQ(mixer.SetSendVolume(bus, 0.7, effect), pz::Result_Success);
    EXPECT_EQ(mixer.GetSendVolume(bus, value, effect), pz::Result_Success);
    EXPECT_EQ(value, 0.7);
    EXPECT_EQ(mixer.SetSendBypass(bus, 1, effect), pz::Result_Success);
    uint8_t bypass = 0;
    EXPECT_EQ(mixer.GetSendBypass(bus, bypass, effect), pz::Result_Success);
    EXPECT_EQ(bypass, 1);
    EXPECT_EQ(mixer.SetSendCaptureKind(bus, 1, effect), pz::Result_Success);
    EXPECT_TRUE(mixer.IsCaptureWanted(1));
    ASSERT_EQ(mixer.GetSends().size(), 1u);
    EXPECT_FALSE(mixer.GetSends()[0].IsEnabled());
    EXPECT_EQ(mixer.GetSends()[0].GetSourcePoint(), 1);
    EXPECT_EQ(mixer.GetOutputAutomationCollections().size(), 2u);
    // The main strip's values stay apart from the send's.
    EXPECT_EQ(mixer.GetVolume(), 1.0);
}

TEST(MixerSource, MixsChunkRoundTripsAndRefusesDamage)
{
    TestEngineController engine;
    MixerSource source(1, 1, engine);
    source.SetVolume(0.5);
    source.SetPan(0.25);
    source.SetSolo(true);
    source.SetPhaseInvert(true);
    source.GetArmParameter()->setValue(1.0, 0);
    source.GetOutputRoutingInfo()->SetMono(true);
    source.GetOutputRoutingInfo()->SetOutputChannel(5);
    const juce::Uuid bus("00000000000000000000000000000b05");
    ASSERT_EQ(source.FindSendPin(bus, true, juce::Uuid::null()), 1);
    source.SetSendVolume(bus, 0.3, juce::Uuid::null());

    const auto bytes = SaveChunk(*source.GetPersistObject());
    MixerSource loaded(1, 1, engine);
    ASSERT_EQ(LoadChunk(*loaded.GetPersistObject(), bytes), pz::Result_Success);
    EXPECT_EQ(loaded.GetUuid(), source.GetUuid());
    EXPECT_NEAR(loaded.GetVolume(), 0.5, 1e-6);
    EXPECT_EQ(loaded.GetPan(), 0.25);
    EXPECT_TRUE(loaded.IsSoloed());
    EXPECT_FALSE(loaded.IsMuted());
    EXPECT_TRUE(loaded.IsPhaseInverted());
    EXPECT_EQ(loaded.GetArmParameter()->getValue(), 1.0);
    EXPECT_TRUE(loaded.GetOutputRoutingInfo()->IsMono());
    EXPECT_EQ(loaded.GetOutputRoutingInfo()->GetOutputChannel(), 5);
    double level = 0.0;
    EXPECT_EQ(loaded.GetSendVolume(bus, level, juce::Uuid::null()), pz::Result_Success);
    EXPECT_NEAR(level, 0.3, 1e-6);
    ASSERT_EQ(loaded.GetSends().size(), 1u);
    const auto again = SaveChunk(*loaded.GetPersistObject());
    EXPECT_EQ(again, bytes);

    for (size_t length = 0; length < bytes.size(); length += 5)
    {
        MixerSource target(1, 1, engine);
        EXPECT_NE(LoadChunk(*target.GetPersistObject(),
                       std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length))),
                  pz::Result_Success);
    }
}
} // namespace pryx::test::mixer_source_tests

namespace pryx::test::mixer_source_tests
{
TEST(MixerSource, ASoloChangeAsksTheGraphToResolveSoloStatesAgain)
{
    TestEngineController engine;
    engine.graph = std::make_shared<ProcessorGraph>(engine);
    MixerSource mixer(1, 1, engine);
    engine.graph->SetSoloDirty(false);
    mixer.SetVolume(0.5);
    EXPECT_FALSE(engine.graph->IsSoloDirty());
    mixer.SetSolo(true);
    EXPECT_TRUE(engine.graph->IsSoloDirty());
    engine.graph.reset();
}
} // namespace pryx::test::mixer_source_tests

namespace pryx::test::mixer_source_tests
{
TEST(MixerSource, InputPinsAreFoundBySourceOrSecondaryIdOrMade)
{
    TestEngineController engine;
    MixerSource bus(1, 1, engine);
    MixerSource track(0, 1, engine);
    const juce::Uuid none = juce::Uuid::null(), effect("0000000000000000000000000000abcd");

    // Pin 0 is neither routed nor fed yet.
    EXPECT_EQ(bus.FindOrCreateInputPin(none, false, none), -1);
    EXPECT_EQ(bus.FindOrCreateInputPin(track.GetUuid(), false, none), -1);

    // A send into a target inside the bus gets a pin of its own, found again by its secondary id.
    const int sendPin = bus.FindOrCreateInputPin(none, true, effect);
    ASSERT_GE(sendPin, 0);
    EXPECT_TRUE(bus.GetInputPin(sendPin)->IsTap());
    EXPECT_EQ(bus.GetInputPin(sendPin)->GetRoutingInfo()->GetSecondaryId(), effect);
    EXPECT_EQ(bus.FindOrCreateInputPin(none, false, effect), sendPin);

    // A pin connected to the track is found by the track's Uuid.
    ASSERT_EQ(track.Connect(&bus, 0, false, 0), pz::Result_Success);
    ASSERT_EQ(bus.Connect(&track, 0, true, 0), pz::Result_Success);
    EXPECT_EQ(bus.FindOrCreateInputPin(track.GetUuid(), false, none), 0);
    EXPECT_EQ(bus.FindOrCreateInputPin(track.GetUuid(), false, effect), -1);
}
} // namespace pryx::test::mixer_source_tests

namespace pryx::test::mixer_source_tests
{
// The output meter hears the strip's block, or silence while another strip's solo mutes it.
TEST(MixerSource, OutputMeterShowsSilenceWhileMutedByAnotherSolo)
{
    for (bool mutedBySolo : { false, true })
    {
        SCOPED_TRACE(mutedBySolo);
        TestEngineController engine;
        MixerSource mixer(1, 1, engine);
        MixerSource sink(1, 1, engine);
        AudioSetup setup;
        setup.blockSize = Block;
        setup.outputChannels.setRange(0, 2, true);
        ASSERT_EQ(mixer.SetAudioSetup(setup), pz::Result_Success);
        ASSERT_EQ(mixer.Connect(&sink, 0, false, 0), pz::Result_Success);
        ASSERT_EQ(sink.Connect(&mixer, 0, true, 0), pz::Result_Success);
        mixer.GetOutputPin(0)->SetMutedBySolo(mutedBySolo);

        auto* meter = mixer.GetOutputMeter();
        ASSERT_NE(meter, nullptr);
        meter->SetUnclocked();
        CVUMeterClient* raw = nullptr;
        ASSERT_EQ(meter->CreateClient(&raw), pz::Result_Success);
        std::unique_ptr<CVUMeterClient> client(raw);
        client->SetFlags(CVUMeterServer::FlagPeak);
        ASSERT_TRUE(meter->IsInUse());

        // A little more than one 40 ms frame.
        for (int i = 0; i < 30; ++i)
            RenderBlock(mixer, RenderFlag::Solo);
        EXPECT_EQ(meter->GetTotalSamples(), 30 * Block);
        VUMeterLevel levels[2];
        ASSERT_EQ(client->GetAccumulatedLevels(2, levels), pz::Result_Success);
        if (mutedBySolo)
            EXPECT_LT(levels[0].peak, -100.0f);
        else
            EXPECT_NEAR(levels[0].peak, 20.0f * std::log10(InL), 0.01);
        meter->ReleaseClient(client.get());
    }
}
} // namespace pryx::test::mixer_source_tests
