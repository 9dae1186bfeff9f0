#include "ProcessorTestSupport.h"

#include "Engine/Source/ProcessorModelServices.h"
#include "Model/AutomationCollection.h"
#include "Time/Transport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pryx::test
{
namespace
{
struct PinFixture : ::testing::Test
{
    TestEngineController engine;
};

juce::AudioBuffer<float> Ones(int channels, int samples)
{
    juce::AudioBuffer<float> block(channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill(block.getWritePointer(ch), 1.0f, samples);
    return block;
}

// Applies the strip twice (the first block ramps from the previous gains) and answers the second.
juce::AudioBuffer<float> Steady(ProcessorPin& pin, int channels = 2, int samples = 64)
{
    auto first = Ones(channels, samples);
    pin.ApplyMixerParameters({}, Stage2, first, 0);
    auto second = Ones(channels, samples);
    pin.ApplyMixerParameters({}, Stage2, second, 0);
    return second;
}
} // namespace

TEST_F(PinFixture, ConnectionsAreWeakAndChecked)
{
    auto source = std::make_shared<Processor>(0, 1, engine);
    auto destination = std::make_shared<Processor>(1, 1, engine);
    auto input = destination->GetInputPin(0);
    auto output = source->GetOutputPin(0);

    EXPECT_EQ(input->Connect(nullptr, 0), pz::Result_Param);
    EXPECT_EQ(input->Connect(source.get(), 3), pz::Result_NotFound);
    EXPECT_EQ(output->Disconnect(destination.get(), 0), pz::Result_State);
    EXPECT_EQ(destination->Connect(source.get(), 0, true, 1), pz::Result_OutOfRange);
    EXPECT_EQ(source->Connect(destination.get(), 0, false, -1), pz::Result_OutOfRange);

    ASSERT_EQ(Wire(*source, 0, *destination, 0), pz::Result_Success);
    EXPECT_EQ(input->Connect(source.get(), 0), pz::Result_Duplicate);
    EXPECT_EQ(output->Connect(destination.get(), 0), pz::Result_Error);
    EXPECT_EQ(output->GetConnectionCount(), 1);
    EXPECT_TRUE(input->IsConnected());
    EXPECT_TRUE(output->IsConnected());

    // Disconnecting from a pin it does not feed leaves the count alone.
    auto other = std::make_shared<Processor>(1, 0, engine);
    EXPECT_EQ(output->Disconnect(other.get(), 0), pz::Result_NotFound);
    EXPECT_EQ(output->GetConnectionCount(), 1);

    // Neither side keeps the other alive.
    const std::weak_ptr<Processor> watch = source;
    source.reset();
    output.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(input->IsConnected());
    const auto block = PullBlock(*destination->GetOutputPin(0), 2, 32);
    EXPECT_EQ(block.getMagnitude(0, 32), 0.0f);
}

TEST_F(PinFixture, DisconnectingTheLastSourceClearsTheInputState)
{
    auto source = std::make_shared<LevelSource>(engine, 0.25f);
    auto destination = std::make_shared<Processor>(1, 1, engine);
    ASSERT_EQ(Wire(*source, 0, *destination, 0), pz::Result_Success);
    auto input = destination->GetInputPin(0);
    EXPECT_EQ(input->Disconnect(source.get(), 0), pz::Result_Success);
    EXPECT_EQ(input->Disconnect(source.get(), 0), pz::Result_NotFound);
    EXPECT_EQ(source->Disconnect(destination.get(), 0, false, 0), pz::Result_Success);
    EXPECT_FALSE(input->IsConnected());
    EXPECT_FALSE(input->HasSeenSolo());
    EXPECT_FALSE(input->IsCompensating());
}

TEST_F(PinFixture, AnActiveInputPinPreparesItsNewSource)
{
    auto source = std::make_shared<Processor>(0, 1, engine);
    auto destination = std::make_shared<Processor>(1, 1, engine);
    AudioSetup setup;
    setup.sampleRate = 48000.0;
    setup.blockSize = 128;
    destination->SetAudioSetup(setup);
    destination->Initialize();
    ASSERT_TRUE(destination->GetInputPin(0)->IsActive());

    ASSERT_EQ(Wire(*source, 0, *destination, 0), pz::Result_Success);
    EXPECT_TRUE(source->IsInitialized());
    EXPECT_EQ(source->GetAudioSetup(), setup);
    destination->Uninitialize();
    source->Uninitialize();
}

TEST_F(PinFixture, AudioSetupSpreadsUpstreamOnlyWhenItChanges)
{
    auto source = std::make_shared<Processor>(0, 1, engine);
    auto middle = std::make_shared<Processor>(1, 1, engine);
    auto destination = std::make_shared<Processor>(1, 1, engine);
    ASSERT_EQ(Wire(*source, 0, *middle, 0), pz::Result_Success);
    ASSERT_EQ(Wire(*middle, 0, *destination, 0), pz::Result_Success);

    AudioSetup setup;
    setup.sampleRate = 96000.0;
    setup.blockSize = 256;
    setup.outputChannels.setRange(0, 2, true);
    ASSERT_EQ(destination->SetAudioSetup(setup), pz::Result_Success);
    EXPECT_EQ(middle->GetAudioSetup(), setup);
    EXPECT_EQ(source->GetAudioSetup(), setup);
    EXPECT_EQ(destination->GetInputMix().getNumSamples(), 256);
    AudioSetup pinSetup;
    destination->GetInputPin(0)->GetAudioSetup(pinSetup);
    EXPECT_EQ(pinSetup, setup);
    EXPECT_EQ(destination->GetInputPin(0)->GetBuffer().getNumSamples(), 256);

    // An equal set-up neither clears the buffers nor reaches the pins.
    AudioSetup elsewhere = setup;
    elsewhere.blockSize = 64;
    source->SetAudioSetup(elsewhere);
    destination->GetInputMix().setSample(0, 3, 0.5f);
    ASSERT_EQ(destination->SetAudioSetup(setup), pz::Result_Success);
    EXPECT_EQ(destination->GetInputMix().getSample(0, 3), 0.5f);
    EXPECT_EQ(source->GetAudioSetup(), elsewhere);

    // The output pins of the destination are not told.
    AudioSetup outputSetup;
    destination->GetOutputPin(0)->GetAudioSetup(outputSetup);
    EXPECT_EQ(outputSetup, AudioSetup());
}

TEST_F(PinFixture, StripGainsFollowThePanLaw)
{
    struct Case
    {
        int law;
        double volume;
        double pan; // -1..1
        float left;
        float right;
    };
    const float root2 = std::sqrt(2.0f);
    const std::vector<Case> cases {
        { 0, 1.0, 0.0, 1.0f, 1.0f },
        { 0, 0.5, 0.0, 0.5f, 0.5f },
        { 0, 1.0, 1.0, 0.0f, root2 },
        { 0, 1.0, -1.0, root2, 0.0f },
        { 0, 1.0, 0.5, root2 * std::cos(0.75f * juce::MathConstants<float>::halfPi),
          root2 * std::sin(0.75f * juce::MathConstants<float>::halfPi) },
        { 1, 2.0, 0.0, 2.0f / root2, 2.0f / root2 },
        { 4, 1.0, 0.5, 0.25f, 0.75f },
        { 5, 1.0, -0.5, 1.0f, 0.5f },
    };
    auto processor = std::make_shared<Processor>(0, 1, engine);
    auto& pin = *processor->GetOutputPin(0);
    auto& set = pin.GetMixerParameters();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "law " << c.law << " volume " << c.volume << " pan " << c.pan);
        engine.panLaw = c.law;
        set.GetVolume()->setValue(c.volume, 0);
        set.GetPan()->setValue(c.pan, 0);
        const auto block = Steady(pin);
        EXPECT_NEAR(block.getSample(0, 10), c.left, 1e-3f);
        EXPECT_NEAR(block.getSample(1, 10), c.right, 1e-3f);
        EXPECT_NEAR(set.lastGainL, c.left, 1e-3f);
        EXPECT_NEAR(set.lastGainR, c.right, 1e-3f);
    }
}

TEST_F(PinFixture, AChangedGainRampsOverOneBlock)
{
    auto processor = std::make_shared<Processor>(0, 1, engine);
    auto& pin = *processor->GetOutputPin(0);
    auto& set = pin.GetMixerParameters();
    Steady(pin);
    set.GetVolume()->setValue(0.0, 0);
    auto silent = Ones(2, 64);
    pin.ApplyMixerParameters({}, Stage2, silent, 0);
    EXPECT_EQ(silent.getMagnitude(0, 64), 0.0f);
    EXPECT_EQ(set.lastGainL, 0.0f);
    EXPECT_EQ(set.lastGainR, 0.0f);

    // Back to unity: the next block rises from silence.
    set.GetVolume()->setValue(1.0, 0);
    auto rising = Ones(2, 64);
    pin.ApplyMixerParameters({}, Stage2, rising, 0);
    EXPECT_EQ(rising.getSample(0, 0), 0.0f);
    EXPECT_NEAR(rising.getSample(0, 32), 0.5f, 1e-5f);
    EXPECT_LT(rising.getSample(1, 63), 1.0f);
    EXPECT_GT(rising.getSample(1, 63), 0.95f);
}

TEST_F(PinFixture, MutePhaseAndSoloShapeTheStrip)
{
    ModelServicesReset resetServices;
    auto processor = std::make_shared<Processor>(0, 1, engine);
    auto& pin = *processor->GetOutputPin(0);
    auto& set = pin.GetMixerParameters();

    set.GetPhaseInvert()->setValue(1.0, 0);
    EXPECT_EQ(Steady(pin).getSample(0, 5), -1.0f);
    set.GetPhaseInvert()->setValue(0.0, 0);

    set.GetMute()->setValue(1.0, 0);
    EXPECT_EQ(Steady(pin).getMagnitude(0, 64), 0.0f);
    // A muted strip that is also soloed plays.
    set.GetSolo()->setValue(1.0, 0);
    EXPECT_EQ(Steady(pin).getSample(1, 5), 1.0f);
    // So does a muted strip while the model overrides mute.
    set.GetSolo()->setValue(0.0, 0);
    ProcessorModelServices::SetMuteOverride(true);
    EXPECT_EQ(Steady(pin).getSample(1, 5), 1.0f);
    ProcessorModelServices::SetMuteOverride(false);

    // Only stereo blocks get gains.
    set.GetMute()->setValue(0.0, 0);
    set.GetVolume()->setValue(0.5, 0);
    EXPECT_EQ(Steady(pin, 1).getSample(0, 5), 1.0f);
}

TEST_F(PinFixture, ResettingTheStripRestoresItsDefaults)
{
    auto processor = std::make_shared<Processor>(0, 1, engine);
    auto& pin = *processor->GetOutputPin(0);
    auto& set = pin.GetMixerParameters();
    set.GetVolume()->setValue(0.3, 0);
    set.GetPan()->setValue(-0.7, 0);
    set.GetMute()->setValue(1.0, 0);
    set.GetSolo()->setValue(1.0, 0);
    set.GetPhaseInvert()->setValue(1.0, 0);
    EXPECT_EQ(processor->ResetMixerParameters(), pz::Result_Error);
    EXPECT_EQ(pin.ResetMixerParameters(), pz::Result_Success);
    EXPECT_EQ(set.GetVolume()->getValue(), 1.0);
    EXPECT_EQ(set.GetPan()->getValue(), 0.0);
    EXPECT_EQ(set.GetMute()->getValue(), 0.0);
    EXPECT_EQ(set.GetSolo()->getValue(), 0.0);
    EXPECT_EQ(set.GetPhaseInvert()->getValue(), 0.0);
}

TEST_F(PinFixture, StripAndBypassParametersCarryTheirIdentity)
{
    auto processor = std::make_shared<Processor>(1, 1, engine);
    const auto& outputs = processor->GetOutputPin(0)->GetParameters();
    const auto& inputs = processor->GetInputPin(0)->GetParameters();
    ASSERT_EQ(outputs.size(), 6u);
    ASSERT_EQ(inputs.size(), 5u);
    const std::vector<std::string> names { "Volume", "Pan", "Mute", "Solo", "Phase Invert", "Pin bypass" };
    const std::vector<int> types { 0, 1, 2, 3, 4, 6 };
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        EXPECT_EQ(outputs[i]->getInfo().name, juce::String(names[i]));
        EXPECT_EQ(outputs[i]->getUPID().kind, 0);
        EXPECT_EQ(outputs[i]->getUPID().type, types[i]);
        EXPECT_EQ(processor->FindParameter(outputs[i]->getUPID(), false), outputs[i]);
    }
    // Input pins' strips are not found by UPID: kind 0 addresses the output pins.
    EXPECT_EQ(processor->FindParameter(inputs[0]->getUPID(), false), nullptr);
    EXPECT_EQ(outputs[0]->getInfo().unit, "dB");
    EXPECT_EQ(outputs[0]->getInfo().scale, "log");
    EXPECT_EQ(outputs[1]->getInfo().minimum, -1.0);
}

TEST_F(PinFixture, ABypassedOutputPinIsSilentWithoutRunningItsProcessor)
{
    auto source = std::make_shared<LevelSource>(engine, 0.5f);
    auto destination = std::make_shared<Processor>(1, 1, engine);
    ASSERT_EQ(Wire(*source, 0, *destination, 0), pz::Result_Success);
    source->GetOutputPin(0)->SetPinBypass(true);
    const auto block = PullBlock(*destination->GetOutputPin(0), 2, 32);
    EXPECT_EQ(block.getMagnitude(0, 32), 0.0f);
    EXPECT_EQ(source->renders.load(), 0);

    source->GetOutputPin(0)->SetPinBypass(false);
    const auto playing = PullBlock(*destination->GetOutputPin(0), 2, 32);
    EXPECT_EQ(playing.getSample(1, 7), 1.0f);
    EXPECT_EQ(source->renders.load(), 1);
}

TEST_F(PinFixture, InputPinsMixEverySourceAndSkipThoseMutedBySolo)
{
    ModelServicesReset resetServices;
    auto a = std::make_shared<LevelSource>(engine, 0.25f);
    auto b = std::make_shared<LevelSource>(engine, 0.125f);
    auto destination = std::make_shared<Processor>(1, 1, engine);
    ASSERT_EQ(Wire(*a, 0, *destination, 0), pz::Result_Success);
    ASSERT_EQ(Wire(*b, 0, *destination, 0), pz::Result_Success);
    EXPECT_FLOAT_EQ(PullBlock(*destination->GetOutputPin(0), 2, 16).getSample(0, 3), 0.75f);

    b->GetOutputPin(0)->SetMutedBySolo(true);
    EXPECT_FLOAT_EQ(PullBlock(*destination->GetOutputPin(0), 2, 16).getSample(0, 3), 0.5f);
    ProcessorModelServices::SetSoloOverride(true);
    EXPECT_FALSE(b->GetOutputPin(0)->IsMutedBySolo());
    EXPECT_FLOAT_EQ(PullBlock(*destination->GetOutputPin(0), 2, 16).getSample(0, 3), 0.75f);
    ProcessorModelServices::SetSoloOverride(false);
}

TEST_F(PinFixture, ATapInputAppliesTheSendersStrip)
{
    auto source = std::make_shared<LevelSource>(engine, 0.5f);
    source->doubleAfter = false;
    auto destination = std::make_shared<Processor>(1, 1, engine);
    ASSERT_EQ(Wire(*source, 0, *destination, 0), pz::Result_Success);
    destination->GetInputPin(0)->SetTap(true);
    auto& strip = source->GetOutputPin(0)->GetMixerParameters();
    strip.GetVolume()->setValue(0.5, 0);
    strip.lastGainL = strip.lastGainR = 0.5f;
    EXPECT_FLOAT_EQ(PullBlock(*destination->GetOutputPin(0), 2, 16).getSample(0, 3), 0.25f);

    // A changed send level ramps over the next block instead of stepping.
    strip.GetVolume()->setValue(1.0, 0);
    const auto ramp = PullBlock(*destination->GetOutputPin(0), 2, 16);
    EXPECT_FLOAT_EQ(ramp.getSample(0, 0), 0.25f);
    EXPECT_GT(ramp.getSample(0, 15), 0.45f);

    // A tap pin whose routing names a send is left to the processor.
    destination->GetInputPin(0)->GetRoutingInfo()->SetSecondaryId(juce::Uuid());
    EXPECT_TRUE(destination->GetInputPin(0)->HasSecondaryRoute());
    EXPECT_EQ(PullBlock(*destination->GetOutputPin(0), 2, 16).getMagnitude(0, 16), 0.0f);
}

TEST_F(PinFixture, InputPinsDelayPathsWithLessLatency)
{
    auto source = std::make_shared<ImpulseSource>(engine);
    auto destination = std::make_shared<Processor>(1, 1, engine);
    ASSERT_EQ(Wire(*source, 0, *destination, 0), pz::Result_Success);
    source->SetLatency(30);
    EXPECT_EQ(destination->GetInputPin(0)->ComputeUpstreamLatency(), 30);
    EXPECT_EQ(source->GetInputLatency(), 0);

    // The destination waits for a path 100 samples later than this one.
    destination->SetInputLatency(100);
    const auto block = PullBlock(*destination->GetOutputPin(0), 2, 441);
    EXPECT_EQ(block.getSample(0, 0), 0.0f);
    EXPECT_EQ(block.getSample(0, 100), 1.0f);
    EXPECT_EQ(block.getSample(1, 100), 1.0f);
    EXPECT_EQ(block.getMagnitude(0, 101, 340), 0.0f);
    EXPECT_TRUE(destination->GetInputPin(0)->IsCompensating());
}

TEST_F(PinFixture, CopiesOfPinsKeepTheirStripRoutingAndBypass)
{
    auto processor = std::make_shared<Processor>(1, 1, engine);
    auto& output = *processor->GetOutputPin(0);
    output.GetMixerParameters().GetVolume()->setValue(0.4, 0);
    output.GetRoutingInfo()->SetDestinationIndex(3);
    output.SetCaptureKind(2);
    output.SetTap(true);
    output.SetPinBypass(true);

    ProcessorOutputPin sameOwner(output);
    EXPECT_EQ(sameOwner.GetProcessor(), processor.get());
    EXPECT_EQ(sameOwner.GetMixerParameters().GetVolume()->getValue(), 0.4);
    EXPECT_NE(sameOwner.GetMixerParameters().GetVolume(), output.GetMixerParameters().GetVolume());
    EXPECT_EQ(sameOwner.GetRoutingInfo()->GetDestinationIndex(), 3);
    EXPECT_NE(sameOwner.GetRoutingInfo(), output.GetRoutingInfo());
    EXPECT_EQ(sameOwner.GetCaptureKind(), 2);
    EXPECT_TRUE(sameOwner.IsTap());
    EXPECT_EQ(sameOwner.GetPinBypass()->getValue(), 1.0);
    EXPECT_EQ(sameOwner.GetParameters().size(), 6u);
    EXPECT_FALSE(sameOwner.IsConnected());

    auto other = std::make_shared<Processor>(engine);
    ProcessorInputPin input(*processor->GetInputPin(0), other.get());
    EXPECT_EQ(input.GetProcessor(), other.get());
}

TEST_F(PinFixture, PinChunksRoundTripTheirFields)
{
    auto processor = std::make_shared<Processor>(0, 1, engine);
    auto& output = *processor->GetOutputPin(0);
    auto& set = output.GetMixerParameters();
    set.GetVolume()->setValue(0.5, 0);
    set.GetPan()->setValue(-0.25, 0);
    set.GetMute()->setValue(1.0, 0);
    set.GetPhaseInvert()->setValue(1.0, 0);
    output.GetPinBypass()->setValue(1.0, 0);
    output.SetCaptureKind(1);
    output.SetTap(true);
    output.GetRoutingInfo()->SetDestinationName("Bus 2");

    auto loadedProcessor = std::make_shared<Processor>(0, 1, engine);
    auto& loaded = *loadedProcessor->GetOutputPin(0);
    const auto bytes = SaveChunk(*output.GetOutputPersistObject());
    ASSERT_EQ(LoadChunk(*loaded.GetOutputPersistObject(), bytes), pz::Result_Success);
    // Loading keeps the stored positions exactly: saving again gives the same chunk.
    EXPECT_EQ(SaveChunk(*loaded.GetOutputPersistObject()), bytes);
    auto& loadedSet = loaded.GetMixerParameters();
    EXPECT_NEAR(loadedSet.GetVolume()->getValue(), 0.5, 1e-6);
    EXPECT_NEAR(loadedSet.GetPan()->getValue(), -0.25, 1e-6);
    EXPECT_EQ(loadedSet.GetMute()->getValue(), 1.0);
    EXPECT_EQ(loadedSet.GetSolo()->getValue(), 0.0);
    EXPECT_EQ(loadedSet.GetPhaseInvert()->getValue(), 1.0);
    EXPECT_EQ(loaded.GetPinBypass()->getValue(), 1.0);
    EXPECT_EQ(loaded.GetCaptureKind(), 1);
    EXPECT_TRUE(loaded.IsTap());
    EXPECT_EQ(loaded.GetRoutingInfo()->GetDestinationName(), "Bus 2");
    // The stored UPIDs (their display strings) replace the live ones.
    EXPECT_TRUE(loadedSet.GetVolume()->getUPID().Equals(set.GetVolume()->getUPID(), false));
    // Gains follow the loaded strip: muted means silent from the first block.
    EXPECT_EQ(loadedSet.lastGainL, 0.0f);
    EXPECT_EQ(loadedSet.lastGainR, 0.0f);
}
TEST_F(PinFixture, AnAutomatedStripAppliesEachGainOnce)
{
    engine.panLaw = 1; // centre gain 1/sqrt(2), so a second pan multiplication would show
    auto processor = std::make_shared<Processor>(0, 1, engine);
    auto& pin = *processor->GetOutputPin(0);
    const auto volume = pin.GetMixerParameters().GetVolume();
    auto& collection = pin.GetAutomationCollection();
    ASSERT_EQ(collection.AddAutomationForParameter(volume), 0);
    auto automation = collection.FindAutomation(volume->getUPID());
    ASSERT_NE(automation, nullptr);
    automation->AddNode(0, volume->valueToNormalized(0.5), 1.0, false);
    pin.OnAutomationCollectionChanged();
    ASSERT_TRUE(pin.IsVolumeAutomated());
    EXPECT_FALSE(pin.IsPanAutomated());

    engine.GetTransport()->Start(true);
    ASSERT_TRUE(engine.GetTransport()->IsPlaying());
    const auto block = Steady(pin);
    const float expected = 0.5f / std::sqrt(2.0f);
    EXPECT_NEAR(block.getSample(0, 20), expected, 1e-3f);
    EXPECT_NEAR(block.getSample(1, 20), expected, 1e-3f);
    // The strip follows its automation.
    EXPECT_NEAR(volume->getValue(), 0.5, 1e-3);
    engine.GetTransport()->Stop(false, false);
}

TEST_F(PinFixture, MarkersTellTheCallerWhatTheBlockMissed)
{
    auto source = std::make_shared<ImpulseSource>(engine);
    auto destination = std::make_shared<Processor>(1, 1, engine);
    ASSERT_EQ(Wire(*source, 0, *destination, 0), pz::Result_Success);
    auto& input = *destination->GetInputPin(0);
    juce::AudioBuffer<float> gather(2, 64);
    const auto run = [&](RenderFlags stage1, RenderFlags stage2, RenderFlags stage3)
    {
        std::vector<RenderFlags> after;
        for (RenderFlags stage : { stage1, stage2, stage3 })
        {
            RenderFlags flags = stage;
            gather.clear();
            input.Render({}, flags, gather);
            after.push_back(flags);
        }
        return after;
    };

    // The pass marker survives stage 2 only when stage 1 carried it too.
    auto flags = run(Stage1 | RenderFlag::PassMarker, Stage2, Stage3);
    EXPECT_NE(flags[1] & RenderFlag::PassMarker, 0u);
    flags = run(Stage1, Stage2, Stage3);
    EXPECT_EQ(flags[1] & RenderFlag::PassMarker, 0u);
    // Without latency to make up the compensated marker stays.
    EXPECT_NE(flags[2] & RenderFlag::Compensated, 0u);

    // A delay longer than the block gives nothing yet: the finish stage reports it.
    destination->SetInputLatency(100);
    flags = run(Stage1, Stage2, Stage3);
    EXPECT_EQ(flags[2] & RenderFlag::Compensated, 0u);
    EXPECT_FALSE(input.IsCompensating());
    flags = run(Stage1, Stage2, Stage3);
    EXPECT_NE(flags[2] & RenderFlag::Compensated, 0u);
    EXPECT_TRUE(input.IsCompensating());
}

TEST_F(PinFixture, DuringTheCountInOnlyTheMetronomeIsPulled)
{
    ModelServicesReset resetServices;
    struct CountInHost final : Transport::Host
    {
        bool IsRecordingRequested() override { return true; }
        bool IsCountInSwitchOn() override { return true; }
    } host;
    auto* transport = dynamic_cast<Transport*>(engine.GetTransport());
    ASSERT_NE(transport, nullptr);
    transport->SetHost(&host);
    engine.GetTimeManager()->SetCountInBars(1);
    transport->Start(true);
    ASSERT_TRUE(transport->IsCountingIn());

    auto metronome = std::make_shared<LevelSource>(engine, 0.25f);
    metronome->SetMetronome(true);
    auto track = std::make_shared<LevelSource>(engine, 0.125f);
    auto bus = std::make_shared<Processor>(1, 1, engine);
    ASSERT_EQ(Wire(*track, 0, *bus, 0), pz::Result_Success);
    ASSERT_EQ(Wire(*metronome, 0, *bus, 0), pz::Result_Success);
    EXPECT_FLOAT_EQ(PullBlock(*bus->GetOutputPin(0), 2, 16).getSample(0, 1), 0.5f);
    EXPECT_EQ(track->renders.load(), 0);

    // Pre-roll mode 2 plays everything during the count-in.
    ProcessorModelServices::SetPreRollMode(2);
    EXPECT_FLOAT_EQ(PullBlock(*bus->GetOutputPin(0), 2, 16).getSample(0, 1), 0.75f);
    ProcessorModelServices::SetPreRollMode(0);
    transport->Stop(false, false);
    transport->SetHost(nullptr);
}

} // namespace pryx::test
