#include "ProcessorTestSupport.h"
#include "Engine/Source/DSPLatencyProxy.h"
#include "Engine/Source/NativeDSPProcessor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorFactory.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace pryx::test
{
namespace
{
// y[n] = gain * x[n - delay] + offset on two channels; owes its delay line when flushed.
class GainDelayDSP : public DSPProcessor
{
public:
    GainDelayDSP(IEngineController& engine, float gainValue, float offsetValue, int delaySamples, int32_t kindValue = 42)
        : DSPProcessor(engine), gain(gainValue), offset(offsetValue), delay(delaySamples), kind(kindValue),
          line(2, std::vector<float>(size_t(std::max(1, delaySamples)), 0.0f))
    {
    }

    int32_t GetKind() const override { return kind; }
    int32_t GetLatency() const override { return delay; }
    void SetOfflineRendering(bool) override {}
    bool IsValid() const override { return valid; }
    double GetTailLengthSeconds() const override { return tail; }

    pz::Result Render(const BufferTimes&, RenderFlags&, juce::AudioBuffer<float>& buffer) override
    {
        ++renders;
        for (int ch = 0; ch < std::min(2, buffer.getNumChannels()); ++ch)
        {
            size_t at = cursor;
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                float x = buffer.getSample(ch, i);
                if (delay > 0)
                {
                    std::swap(x, line[size_t(ch)][at]);
                    at = (at + 1) % size_t(delay);
                }
                buffer.setSample(ch, i, gain * x + offset);
            }
            if (ch == 1 || buffer.getNumChannels() == 1)
                cursor = at;
        }
        return pz::Result_Success;
    }

    void FlushLatency() override
    {
        if (delay == 0)
            return;
        juce::AudioBuffer<float> owed(2, delay);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < delay; ++i)
                owed.setSample(ch, i, gain * line[size_t(ch)][(cursor + size_t(i)) % size_t(delay)] + offset);
        WriteToSampleFifo(owed);
    }

    int renders = 0;
    double tail = 0.0;
    bool valid = true;

private:
    const float gain, offset;
    const int delay;
    const int32_t kind;
    std::vector<std::vector<float>> line;
    size_t cursor = 0;
};

// Holds an edit of the chain inside its write lock until released.
class BlockingDSP final : public GainDelayDSP
{
public:
    explicit BlockingDSP(IEngineController& engine) : GainDelayDSP(engine, 1.0f, 0.0f, 0) {}
    pz::Result SetAudioSetup(const AudioSetup& setup) override
    {
        entered.set_value();
        release.get_future().wait();
        return GainDelayDSP::SetAudioSetup(setup);
    }
    std::promise<void> entered, release;
};

// Runs a hook while it is flushed into a latency proxy.
class FlushProbeDSP final : public GainDelayDSP
{
public:
    FlushProbeDSP(IEngineController& engine, std::function<void()> hook)
        : GainDelayDSP(engine, 1.0f, 0.0f, 16), onFlush(std::move(hook))
    {
    }
    void FlushLatency() override
    {
        onFlush();
        GainDelayDSP::FlushLatency();
    }

private:
    std::function<void()> onFlush;
};

AudioSetup BlockSetup(int block)
{
    AudioSetup setup;
    setup.sampleRate = 48000.0;
    setup.blockSize = block;
    return setup;
}

juce::AudioBuffer<float> Constant(int samples, float value)
{
    juce::AudioBuffer<float> buffer(2, samples);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), value, samples);
    return buffer;
}

void RenderStage(ProcessorChain& chain, juce::AudioBuffer<float>& block, RenderFlags stage)
{
    RenderFlags flags = stage;
    chain.Process({}, flags, block);
}

template <typename T, typename... Args>
std::shared_ptr<T> Make(Args&&... args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}
} // namespace

TEST(ProcessorChain, EffectsRenderInOrderWithTheirLatenciesSummed)
{
    TestEngineController engine;
    auto chain = Make<ProcessorChain>(engine);
    chain->SetAudioSetup(BlockSetup(64));
    auto doubler = Make<GainDelayDSP>(engine, 2.0f, 0.0f, 3);
    auto plusOne = Make<GainDelayDSP>(engine, 1.0f, 1.0f, 7);
    chain->InsertEffects({ doubler, plusOne });
    EXPECT_EQ(chain->GetLatency(), 10);
    EXPECT_EQ(chain->GetName(), doubler->GetName());

    auto block = Constant(64, 1.0f);
    RenderStage(*chain, block, RenderFlag::Render);
    // Doubled first, then one added, each after its own delay.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block.getSample(1, i), i < 10 ? 1.0f : 3.0f) << i;

    // The other order: one added, then doubled.
    chain->MoveEffect(0, 1);
    EXPECT_EQ(chain->GetEffectAt(0), plusOne);
    for (int n = 0; n < 2; ++n)
    {
        block = Constant(64, 1.0f);
        RenderStage(*chain, block, RenderFlag::Render);
    }
    EXPECT_EQ(block.getSample(0, 63), 4.0f);

    // Bypassed, nothing processes.
    chain->SetBypassed(true);
    block = Constant(64, 1.0f);
    const int before = doubler->renders;
    RenderStage(*chain, block, RenderFlag::Render);
    EXPECT_EQ(block.getSample(0, 10), 1.0f);
    EXPECT_EQ(doubler->renders, before);

    // The owner takes the chain's latency when playback starts.
    Processor owner(0, 1, engine);
    owner.CreateChain()->InsertEffects({ Make<GainDelayDSP>(engine, 1.0f, 0.0f, 5), Make<GainDelayDSP>(engine, 1.0f, 0.0f, 6) });
    owner.TransportStart();
    EXPECT_EQ(owner.GetLatency(), 11);
}

TEST(ProcessorChain, TailsAddUpToAMinuteAndOneInvalidMemberMakesTheChainInvalid)
{
    TestEngineController engine;
    ProcessorChain chain(engine);
    EXPECT_TRUE(chain.IsValid());
    auto a = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 0);
    auto b = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 0);
    a->tail = 40.0;
    b->tail = 40.0;
    chain.InsertEffects({ a });
    EXPECT_EQ(chain.GetTailLengthSeconds(), 40.0);
    chain.InsertEffects({ b });
    EXPECT_EQ(chain.GetTailLengthSeconds(), 60.0);
    b->valid = false;
    EXPECT_FALSE(chain.IsValid());
}

TEST(ProcessorChain, TheOwnerFindsTheMembersParametersUntilTheyAreRemoved)
{
    TestEngineController engine;
    Processor owner(0, 1, engine);
    auto chain = owner.CreateChain();
    auto gain = Make<NativeDSPProcessor>(engine, std::string("gain"));
    UPID id;
    ASSERT_EQ(gain->FindParameterIdByKey("gain", &id), pz::Result_Success);
    EXPECT_EQ(owner.FindParameter(id, false), nullptr);
    chain->InsertEffects({ gain });
    EXPECT_EQ(owner.FindParameter(id, false), gain->FindParameter(id, false));
    chain->RemoveAllEffects();
    EXPECT_EQ(owner.FindParameter(id, false), nullptr);
}

TEST(ProcessorChain, InsertPositionsCountTheEffectsProper)
{
    TestEngineController engine;
    struct Case
    {
        int existing;
        std::optional<int> position;
        int expectedIndex;
    };
    for (const Case& c : { Case { 2, 5, 2 }, Case { 2, -1, 2 }, Case { 0, 0, 0 }, Case { 2, 0, 0 }, Case { 2, 1, 1 },
                           Case { 2, std::nullopt, 2 } })
    {
        auto chain = Make<ProcessorChain>(engine);
        for (int i = 0; i < c.existing; ++i)
            chain->InsertEffects({ Make<GainDelayDSP>(engine, 1.0f, 0.0f, 0) });
        auto added = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 0);
        EXPECT_EQ(chain->InsertEffects({ added }, c.position, true), 0);
        EXPECT_EQ(chain->IndexOfEffect(added), c.expectedIndex) << c.existing << " " << c.position.value_or(-99);
    }
}

TEST(ProcessorChain, TheInstrumentGetsTheFilteredMidiOncePerBlock)
{
    TestEngineController engine;
    auto chain = Make<ProcessorChain>(engine);
    chain->SetAudioSetup(BlockSetup(64));
    auto instrument = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 0);
    ASSERT_EQ(chain->SetInstrument(instrument), 0);
    EXPECT_EQ(chain->SetInstrument(Make<GainDelayDSP>(engine, 1.0f, 0.0f, 0)), 1);
    EXPECT_EQ(chain->GetInstrument(), instrument);
    chain->GetMIDIFilter().SetNoteRange({ 40, 80 });

    chain->GetMidiBuffer().addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 3);
    chain->GetMidiBuffer().addEvent(juce::MidiMessage::noteOn(1, 30, 0.5f), 5);
    for (int blockIndex = 0; blockIndex < 2; ++blockIndex)
    {
        auto block = Constant(64, 0.0f);
        RenderStage(*chain, block, RenderFlag::Prepare);
        ASSERT_EQ(instrument->GetMidiBuffer().getNumEvents(), 1);
        EXPECT_EQ((*instrument->GetMidiBuffer().begin()).samplePosition, 3);
        instrument->GetMidiBuffer().clear();
        RenderStage(*chain, block, RenderFlag::Render);
        RenderStage(*chain, block, RenderFlag::Finish);
        EXPECT_EQ(instrument->GetMidiBuffer().getNumEvents(), 0);
    }
}

TEST(ProcessorChain, ALatentEffectRemovedDuringPlaybackLeavesAProxyUntilStop)
{
    TestEngineController engine;
    auto chain = Make<ProcessorChain>(engine);
    chain->SetAudioSetup(BlockSetup(64));
    auto latent = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 100);
    chain->InsertEffects({ latent });
    const int latency = chain->GetLatency();
    ASSERT_EQ(latency, 100);

    // The dry path is delayed by the chain's latency, as the graph compensates it.
    std::vector<float> input, wet;
    engine.GetTransport()->Start(true);
    ASSERT_TRUE(engine.GetTransport()->IsPlaying());
    for (int n = 0; n < 8; ++n)
    {
        if (n == 3)
        {
            EXPECT_EQ(chain->RemoveEffects(std::vector<juce::Uuid> { latent->GetUuid() }).size(), 1u);
            EXPECT_TRUE(chain->GetEffects().empty());
            ASSERT_EQ(chain->GetAllEffects().size(), 1u);
            EXPECT_EQ(chain->GetAllEffects()[0]->GetKind(), DSPLatencyProxy::Kind);
            EXPECT_EQ(chain->GetLatency(), 100);
        }
        juce::AudioBuffer<float> block(2, 64);
        for (int i = 0; i < 64; ++i)
        {
            const float x = float(n * 64 + i + 1);
            input.push_back(x);
            block.setSample(0, i, x);
            block.setSample(1, i, -x);
        }
        RenderStage(*chain, block, RenderFlag::Render);
        for (int i = 0; i < 64; ++i)
        {
            ASSERT_EQ(block.getSample(1, i), -block.getSample(0, i));
            wet.push_back(block.getSample(0, i));
        }
    }
    for (size_t i = 0; i < wet.size(); ++i)
        ASSERT_EQ(wet[i], i < size_t(latency) ? 0.0f : input[i - size_t(latency)]) << i;

    engine.GetTransport()->Stop(false, false);
    EXPECT_TRUE(chain->GetAllEffects().empty());
    EXPECT_EQ(chain->GetLatency(), 0);

    // Stopped, a removal leaves no proxy.
    chain->InsertEffects({ latent });
    chain->RemoveEffects(ProcessorChain::ProcessorList { latent });
    EXPECT_TRUE(chain->GetAllEffects().empty());
}

TEST(ProcessorChain, ALatentInstrumentRemovedDuringPlaybackLeavesAProxyInItsPlace)
{
    TestEngineController engine;
    auto chain = Make<ProcessorChain>(engine);
    chain->SetAudioSetup(BlockSetup(64));
    auto instrument = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 32);
    chain->SetInstrument(instrument);
    chain->InsertEffects({ Make<GainDelayDSP>(engine, 1.0f, 0.0f, 8) });
    engine.GetTransport()->Start(true);

    EXPECT_EQ(chain->RemoveInstrument(), instrument);
    ASSERT_NE(chain->GetInstrument(), nullptr);
    EXPECT_EQ(chain->GetInstrument()->GetKind(), DSPLatencyProxy::Kind);
    EXPECT_EQ(chain->GetLatency(), 40);
    // A proxy does not hold the place against a new instrument.
    auto next = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 0);
    EXPECT_EQ(chain->SetInstrument(next), 0);
    EXPECT_EQ(chain->GetLatency(), 8);
    EXPECT_EQ(chain->RemoveLatencyProxies({ juce::Uuid() }), pz::Result_NotFound);
    engine.GetTransport()->Stop(false, false);
    EXPECT_EQ(chain->GetInstrument(), next);
}

TEST(ProcessorChain, RemovalsBroadcastTheirHintsAndRenameTheChain)
{
    TestEngineController engine;
    auto chain = Make<ProcessorChain>(engine);
    struct Recorder final : pz::Utils::Listener<EDSPChainChangeHint>
    {
        void onNotification(const pz::Utils::Notification<EDSPChainChangeHint>& n) override { hints.push_back(n.hint); }
        std::vector<EDSPChainChangeHint> hints;
    } recorder;
    recorder.StartListening(chain.get());

    auto instrument = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 0);
    instrument->SetName("Keys");
    chain->SetInstrument(instrument);
    EXPECT_EQ(chain->GetName(), "Keys");
    // Only the instrument's id: nothing to do, nothing said.
    EXPECT_TRUE(chain->RemoveEffects(std::vector<juce::Uuid> { instrument->GetUuid() }).empty());
    // An id that is not there still reports the removal.
    EXPECT_TRUE(chain->RemoveEffects(std::vector<juce::Uuid> { juce::Uuid() }).empty());
    EXPECT_EQ(chain->RemoveInstrument(), instrument);
    EXPECT_EQ(chain->GetName(), "Chain");
    const std::vector<EDSPChainChangeHint> expected { EDSPChainChangeHint::InstrumentSet,
                                                      EDSPChainChangeHint::EffectsRemoving,
                                                      EDSPChainChangeHint::EffectsRemoved,
                                                      EDSPChainChangeHint::InstrumentRemoving,
                                                      EDSPChainChangeHint::InstrumentRemoved };
    EXPECT_EQ(recorder.hints, expected);
    recorder.StopListening(chain.get());
}

TEST(ProcessorChain, PersistsItsMembersAndStepsOverKindsItCannotMake)
{
    TestEngineController engine;
    engine.GetTransport()->Start(true);
    auto chain = Make<ProcessorChain>(engine);
    chain->SetAudioSetup(BlockSetup(64));
    chain->GetMIDIFilter().SetNoteRange({ 36, 48 });
    auto first = Make<NativeDSPProcessor>(engine, std::string("gain"));
    auto last = Make<NativeDSPProcessor>(engine, std::string("gain"));
    auto rackKind = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 0, 9);   // a record this build cannot read
    auto latent = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 5);        // leaves a proxy (kind 5, no record)
    auto unknown = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 0, 42);   // an unknown kind without record
    chain->SetInstrument(Make<NativeDSPProcessor>(engine, std::string("gain")));
    chain->InsertEffects({ first, rackKind, latent, unknown, last });
    chain->RemoveEffects(ProcessorChain::ProcessorList { latent });
    ASSERT_EQ(chain->GetAllEffects().size(), 5u);

    const auto bytes = SaveChunk(*chain->GetPersistObject());
    auto loaded = Make<ProcessorChain>(engine);
    loaded->SetAudioSetup(BlockSetup(64));
    ASSERT_EQ(LoadChunk(*loaded->GetPersistObject(), bytes), pz::Result_Success);
    ASSERT_NE(loaded->GetInstrument(), nullptr);
    EXPECT_EQ(loaded->GetInstrument()->GetKind(), NativeDSPProcessor::Kind);
    const auto effects = loaded->GetEffects();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->GetUuid(), first->GetUuid());
    EXPECT_EQ(effects[1]->GetUuid(), last->GetUuid());
    EXPECT_EQ(effects[1]->GetAudioSetup(), BlockSetup(64));
    EXPECT_EQ(loaded->GetMIDIFilter().GetNoteRange(), (MIDIFilter::Range { 36, 48 }));

    // A truncated chunk fails without a crash.
    auto cut = bytes;
    cut.resize(cut.size() / 2);
    auto damaged = Make<ProcessorChain>(engine);
    EXPECT_NE(LoadChunk(*damaged->GetPersistObject(), cut), pz::Result_Success);

    // Another version is refused.
    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, false);
    EXPECT_EQ(chain->Persist(1, ddx), pz::Result_Error);
    engine.GetTransport()->Stop(false, false);
}

TEST(ProcessorChain, CopiesCloneOrShareTheEffectsProperOnly)
{
    TestEngineController engine;
    engine.GetTransport()->Start(true);
    ProcessorChain source(engine);
    auto effect = Make<NativeDSPProcessor>(engine, std::string("gain"));
    auto latent = Make<GainDelayDSP>(engine, 1.0f, 0.0f, 5);
    source.InsertEffects({ effect, latent });
    source.RemoveEffects(ProcessorChain::ProcessorList { latent });
    ASSERT_EQ(source.GetAllEffects().size(), 2u);

    ProcessorChain shared(source, true);
    ASSERT_EQ(shared.GetAllEffects().size(), 1u);
    EXPECT_EQ(shared.GetEffectAt(0), effect);

    ProcessorChain cloned(source, false);
    ASSERT_EQ(cloned.GetAllEffects().size(), 1u);
    EXPECT_NE(cloned.GetEffectAt(0), effect);
    EXPECT_EQ(cloned.GetEffectAt(0)->GetKind(), NativeDSPProcessor::Kind);
    engine.GetTransport()->Stop(false, false);
}

TEST(ProcessorChain, TheRenderGivesSilenceWhileAnEditHoldsTheChain)
{
    TestEngineController engine;
    auto chain = Make<ProcessorChain>(engine);
    chain->SetAudioSetup(BlockSetup(64));
    chain->InsertEffects({ Make<GainDelayDSP>(engine, 2.0f, 0.0f, 4) });
    ASSERT_EQ(chain->GetLatency(), 4);

    auto blocking = Make<BlockingDSP>(engine);
    auto entered = blocking->entered.get_future();
    std::thread edit([&] { chain->InsertEffects({ blocking }); });
    entered.wait();

    auto block = Constant(64, 1.0f);
    RenderFlags flags = RenderFlag::Render;
    EXPECT_EQ(chain->ProcessEffects({}, flags, block, {}), pz::Result_Success);
    EXPECT_EQ(block.getMagnitude(0, 64), 0.0f);
    EXPECT_EQ(chain->GetRenderMisses(), 1u);
    // The latency known before the edit, without waiting.
    EXPECT_EQ(chain->GetLatency(), 4);

    blocking->release.set_value();
    edit.join();
    block = Constant(64, 1.0f);
    EXPECT_EQ(chain->ProcessEffects({}, flags, block, {}), pz::Result_Success);
    EXPECT_EQ(block.getSample(0, 63), 2.0f);
    EXPECT_EQ(chain->GetRenderMisses(), 1u);

    // While a removed member is flushed into its proxy, no lock is held and the render keeps out.
    float duringFlush = -1.0f;
    auto probe = Make<FlushProbeDSP>(engine, [&] {
        auto inner = Constant(64, 1.0f);
        RenderFlags render = RenderFlag::Render;
        chain->ProcessEffects({}, render, inner, {});
        duringFlush = inner.getMagnitude(0, 64);
    });
    chain->InsertEffects({ probe });
    engine.GetTransport()->Start(true);
    chain->RemoveEffects(ProcessorChain::ProcessorList { probe });
    EXPECT_EQ(duringFlush, 0.0f);
    EXPECT_EQ(chain->GetRenderMisses(), 2u);
    block = Constant(64, 1.0f);
    chain->ProcessEffects({}, flags, block, {});
    EXPECT_EQ(chain->GetRenderMisses(), 2u);
    engine.GetTransport()->Stop(false, false);
}
} // namespace pryx::test
