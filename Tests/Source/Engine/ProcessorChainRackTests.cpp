#include "ProcessorTestSupport.h"
#include "Engine/Source/DSPLatencyProxy.h"
#include "Engine/Source/EffectRack.h"
#include "Engine/Source/InstrumentRack.h"
#include "Engine/Source/NativeDSPProcessor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorFactory.h"
#include "Engine/Source/ProcessorPin.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace pryx::test::processor_chain_rack_tests
{
namespace
{
// y[n] = gain * x[n - delay] + offset on every channel.
class GainDelayEffect : public DSPProcessor
{
public:
    GainDelayEffect(IEngineController& engine, float gainValue, float offsetValue = 0.0f, int delaySamples = 0)
        : DSPProcessor(engine), gain(gainValue), offset(offsetValue), delay(delaySamples)
    {
    }

    int32_t GetKind() const override { return 42; }
    int32_t GetLatency() const override { return delay; }
    void SetOfflineRendering(bool) override {}
    bool IsValid() const override { return true; }

    pz::Result Render(const BufferTimes&, RenderFlags&, juce::AudioBuffer<float>& buffer) override
    {
        if (int(lines.size()) < buffer.getNumChannels())
            lines.resize(size_t(buffer.getNumChannels()), std::vector<float>(size_t(delay), 0.0f));
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto& line = lines[size_t(ch)];
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                float x = buffer.getSample(ch, i);
                if (delay > 0)
                {
                    line.push_back(x);
                    x = line.front();
                    line.erase(line.begin());
                }
                buffer.setSample(ch, i, gain * x + offset);
            }
        }
        return pz::Result_Success;
    }

private:
    const float gain, offset;
    const int delay;
    std::vector<std::vector<float>> lines;
};

constexpr int Block = 64;

AudioSetup RackSetup()
{
    AudioSetup setup;
    setup.sampleRate = 48000.0;
    setup.blockSize = Block;
    return setup;
}

std::shared_ptr<ProcessorChain> ChainOf(TestEngineController& engine, std::vector<std::shared_ptr<Processor>> effects)
{
    auto chain = std::make_shared<ProcessorChain>(engine);
    chain->InsertEffects(effects);
    return chain;
}

// Block k of a ramp: sample i of channel ch is (k * Block + i + 1) * (ch + 1) / 1000.
juce::AudioBuffer<float> Ramp(int blockIndex)
{
    juce::AudioBuffer<float> buffer(2, Block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < Block; ++i)
            buffer.setSample(ch, i, float(blockIndex * Block + i + 1) * float(ch + 1) / 1000.0f);
    return buffer;
}

float RampAt(int64_t position, int ch)
{
    return position < 0 ? 0.0f : float(position + 1) * float(ch + 1) / 1000.0f;
}

void RenderBlock(ProcessorChainRack& rack, juce::AudioBuffer<float>& buffer, int blockIndex = 0)
{
    BufferTimes times { int64_t(blockIndex) * Block, 0 };
    RenderFlags prepare = RenderFlag::Prepare;
    rack.Process(times, prepare, buffer);
    RenderFlags render = RenderFlag::Render;
    rack.Process(times, render, buffer);
}

struct RecordingListener final : ProcessorChainRack::Listener
{
    void OnChainAdded(ProcessorChainRack&, juce::Uuid id, int32_t position) override
    {
        added.emplace_back(id, position);
    }
    void OnChainRemoved(ProcessorChainRack&, juce::Uuid id) override { removed.push_back(id); }
    std::vector<std::pair<juce::Uuid, int32_t>> added;
    std::vector<juce::Uuid> removed;
};
} // namespace

TEST(ProcessorChainRack, ChainsWithDifferentGainsAreSummedOnThePoolAndInline)
{
    for (const int mode : { 0, 1 })
    {
        SCOPED_TRACE(mode);
        TestEngineController engine;
        EffectRack rack(engine);
        rack.SetAudioSetup(RackSetup());
        rack.SetThreadMode(mode);
        ASSERT_FALSE(rack.AddChain(ChainOf(engine, { std::make_shared<GainDelayEffect>(engine, 2.0f) })).isNull());
        ASSERT_FALSE(rack.AddChain(ChainOf(engine, { std::make_shared<GainDelayEffect>(engine, 0.5f) })).isNull());

        auto buffer = Ramp(0);
        RenderBlock(rack, buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < Block; i += 7)
                ASSERT_NEAR(buffer.getSample(ch, i), 2.5f * RampAt(i, ch), 1e-5f) << "ch " << ch << " i " << i;
    }
}

TEST(ProcessorChainRack, LatentAndDirectChainsStayAligned)
{
    TestEngineController engine;
    EffectRack rack(engine);
    rack.SetAudioSetup(RackSetup());
    rack.SetThreadMode(1);
    rack.AddChain(ChainOf(engine, { std::make_shared<GainDelayEffect>(engine, 1.0f, 0.0f, 10) }));
    rack.AddChain(ChainOf(engine, { std::make_shared<GainDelayEffect>(engine, 3.0f) }));
    EXPECT_EQ(rack.GetLatency(), 10);

    // The direct chain is held back by the latent chain's 10 samples: y[n] = 4 x[n - 10].
    for (int k = 0; k < 4; ++k)
    {
        auto buffer = Ramp(k);
        RenderBlock(rack, buffer, k);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < Block; ++i)
                ASSERT_NEAR(buffer.getSample(ch, i), 4.0f * RampAt(int64_t(k) * Block + i - 10, ch), 1e-5f)
                    << "block " << k << " ch " << ch << " i " << i;
    }
}

TEST(ProcessorChainRack, PooledRenderEqualsInlineRenderBitForBit)
{
    TestEngineController engine;
    auto makeRack = [&engine] {
        auto rack = std::make_shared<EffectRack>(engine);
        rack->SetAudioSetup(RackSetup());
        const float gains[] = { 0.3f, -1.7f, 0.9f, 2.2f, 0.05f, 1.1f };
        const int delays[] = { 0, 17, 3, 64, 0, 100 };
        for (int c = 0; c < 6; ++c)
            rack->AddChain(ChainOf(engine, { std::make_shared<GainDelayEffect>(engine, gains[c], 0.01f * float(c), delays[c]),
                                             std::make_shared<GainDelayEffect>(engine, 0.7f, 0.0f, c) }));
        return rack;
    };
    auto pooled = makeRack();
    auto inlined = makeRack();
    pooled->SetThreadMode(1);
    inlined->SetThreadMode(0);
    for (int k = 0; k < 6; ++k)
    {
        auto a = Ramp(k);
        auto b = Ramp(k);
        RenderBlock(*pooled, a, k);
        RenderBlock(*inlined, b, k);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ(std::memcmp(a.getReadPointer(ch), b.getReadPointer(ch), sizeof(float) * Block), 0)
                << "block " << k << " ch " << ch;
    }
}

TEST(ProcessorChainRack, SoloedChainsAloneAreSummedUnlessOverridden)
{
    TestEngineController engine;
    EffectRack rack(engine);
    rack.SetAudioSetup(RackSetup());
    rack.SetThreadMode(0);
    std::vector<juce::Uuid> ids;
    for (const float gain : { 1.0f, 10.0f, 100.0f, 1000.0f })
        ids.push_back(rack.AddChain(ChainOf(engine, { std::make_shared<GainDelayEffect>(engine, 0.0f, gain) })));
    for (const int soloed : { 0, 2 })
        rack.FindChain(ids[size_t(soloed)])->GetFirstOutputMixerParameters()->GetSolo()->setValue(1.0, 0);
    EXPECT_TRUE(rack.IsChainSilencedBySolo(ids[1]));
    EXPECT_FALSE(rack.IsChainSilencedBySolo(ids[2]));

    const struct
    {
        bool override;
        float expected;
    } cases[] = { { false, 101.0f }, { true, 1111.0f } };
    for (const auto& c : cases)
    {
        ProcessorModelServices::SetSoloOverride(c.override);
        auto buffer = Ramp(0);
        RenderBlock(rack, buffer);
        EXPECT_NEAR(buffer.getSample(0, 5), c.expected, 1e-2f) << c.override;
    }
    ProcessorModelServices::SetSoloOverride(false);
}

TEST(ProcessorChainRack, RenderEdgeCases)
{
    TestEngineController engine;
    // An instrument rack without an instrument in any chain clears its output.
    InstrumentRack instruments(engine);
    instruments.SetAudioSetup(RackSetup());
    EXPECT_EQ(instruments.GetName(), "Instrument Rack");
    EXPECT_EQ(instruments.GetKind(), 8);
    auto buffer = Ramp(0);
    RenderBlock(instruments, buffer);
    EXPECT_EQ(buffer.getMagnitude(0, Block), 0.0f);
    instruments.AddChain(ChainOf(engine, { std::make_shared<GainDelayEffect>(engine, 1.0f) }));
    buffer = Ramp(0);
    RenderBlock(instruments, buffer);
    EXPECT_EQ(buffer.getMagnitude(0, Block), 0.0f);
    // Once a chain plays an instrument, every chain renders: 0.25 from the instrument, 0 + 1 from the other.
    auto played = std::make_shared<ProcessorChain>(engine);
    ASSERT_EQ(played->SetInstrument(std::make_shared<GainDelayEffect>(engine, 0.0f, 0.25f)), 0);
    ASSERT_FALSE(instruments.AddChain(played).isNull());
    buffer = Ramp(0);
    RenderBlock(instruments, buffer);
    EXPECT_NEAR(buffer.getSample(0, 3), 0.25f + RampAt(3, 0), 1e-5f);

    // A render without the render stage bit, and a bypassed rack, leave the block alone.
    EffectRack effects(engine);
    effects.SetAudioSetup(RackSetup());
    effects.AddChain(ChainOf(engine, { std::make_shared<GainDelayEffect>(engine, 0.0f) }));
    buffer = Ramp(0);
    RenderFlags finish = RenderFlag::Finish;
    effects.Render({}, finish, buffer);
    EXPECT_EQ(buffer.getSample(1, 9), RampAt(9, 1));
    effects.SetBypassed(true);
    RenderBlock(effects, buffer);
    RenderBlock(effects, buffer);
    EXPECT_EQ(buffer.getSample(1, 9), RampAt(9, 1));
    effects.SetBypassed(false);
    RenderBlock(effects, buffer);
    EXPECT_EQ(buffer.getMagnitude(0, Block), 0.0f);
}

TEST(ProcessorChainRack, AddAndRemoveChains)
{
    TestEngineController engine;
    EffectRack rack(engine);
    EXPECT_EQ(rack.GetName(), "Effect Rack");
    RecordingListener listener;
    rack.AddRackListener(&listener);

    const auto a = rack.AddNewChain();
    const auto b = rack.AddNewChain(-5);
    const auto c = rack.AddNewChain(99);
    const auto d = rack.AddNewChain(1);
    EXPECT_EQ(rack.FindChainIndex(b), 0);
    EXPECT_EQ(rack.FindChainIndex(d), 1);
    EXPECT_EQ(rack.FindChainIndex(a), 2);
    EXPECT_EQ(rack.FindChainIndex(c), 3);
    const std::vector<std::pair<juce::Uuid, int32_t>> expected { { a, 0 }, { b, 0 }, { c, 2 }, { d, 1 } };
    EXPECT_EQ(listener.added, expected);
    EXPECT_EQ(rack.FindChain(a)->GetNumOutputPins(), 1);

    // An effect rack refuses a chain with a real instrument; an instrument rack takes it.
    auto withInstrument = std::make_shared<ProcessorChain>(engine);
    withInstrument->SetInstrument(std::make_shared<NativeDSPProcessor>(engine, std::string("gain")));
    EXPECT_TRUE(rack.AddChain(withInstrument).isNull());
    EXPECT_TRUE(rack.AddChain(nullptr).isNull());
    InstrumentRack instruments(engine);
    EXPECT_FALSE(instruments.AddChain(withInstrument).isNull());

    while (rack.CanAddChain())
        rack.AddNewChain();
    EXPECT_EQ(rack.GetChains().size(), size_t(ProcessorChainRack::MaxChains));
    EXPECT_TRUE(rack.AddNewChain().isNull());
    EXPECT_TRUE(rack.AddChain(std::make_shared<ProcessorChain>(engine)).isNull());

    EXPECT_EQ(rack.RemoveChain(d)->GetUuid(), d);
    EXPECT_EQ(rack.FindChainIndex(d), -1);
    const juce::Uuid stranger;
    EXPECT_EQ(rack.RemoveChain(stranger), nullptr);
    EXPECT_EQ(listener.removed, (std::vector<juce::Uuid> { d, stranger }));
    rack.RemoveRackListener(&listener);
}

TEST(ProcessorChainRack, EffectRackRoundTripsInsideAChain)
{
    TestEngineController engine;
    auto rack = std::make_shared<EffectRack>(engine);
    auto first = std::make_shared<NativeDSPProcessor>(engine, std::string("gain"));
    auto second = std::make_shared<NativeDSPProcessor>(engine, std::string("gain"));
    rack->AddChain(ChainOf(engine, { first }));
    rack->AddChain(ChainOf(engine, { second }));
    auto outer = ChainOf(engine, { rack });

    const auto bytes = SaveChunk(*outer->GetPersistObject());
    auto loaded = std::make_shared<ProcessorChain>(engine);
    ASSERT_EQ(LoadChunk(*loaded->GetPersistObject(), bytes), pz::Result_Success);
    const auto effects = loaded->GetEffects();
    ASSERT_EQ(effects.size(), 1u);
    auto* loadedRack = dynamic_cast<EffectRack*>(effects[0].get());
    ASSERT_NE(loadedRack, nullptr);
    EXPECT_EQ(loadedRack->GetUuid(), rack->GetUuid());
    const auto chains = loadedRack->GetChains();
    ASSERT_EQ(chains.size(), 2u);
    ASSERT_EQ(chains[0]->GetEffects().size(), 1u);
    EXPECT_EQ(chains[0]->GetEffects()[0]->GetUuid(), first->GetUuid());
    EXPECT_EQ(chains[1]->GetEffects()[0]->GetUuid(), second->GetUuid());

    // A copy by kind is a deep copy; a plain rack kind or an unknown kind has no copy.
    auto copy = ProcessorFactory::Clone(*rack);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), EffectRack::Kind);
    const auto copiedChains = dynamic_cast<EffectRack&>(*copy).GetChains();
    ASSERT_EQ(copiedChains.size(), 2u);
    EXPECT_NE(copiedChains[0].get(), rack->GetChains()[0].get());
    EXPECT_EQ(copiedChains[0]->GetNumOutputPins(), 1);
    EXPECT_EQ(ProcessorFactory::Clone(GainDelayEffect(engine, 1.0f)), nullptr);

    // Other versions are refused.
    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, false);
    EXPECT_EQ(rack->Persist(1, ddx), pz::Result_NotImpl);
    EXPECT_EQ(rack->ObjectPersist(1, ddx), pz::Result_NotImpl);

    // A truncated chunk fails without a crash.
    auto cut = bytes;
    cut.resize(cut.size() * 2 / 3);
    auto damaged = std::make_shared<ProcessorChain>(engine);
    EXPECT_NE(LoadChunk(*damaged->GetPersistObject(), cut), pz::Result_Success);
}

TEST(ProcessorChainRack, InstrumentRackDescription)
{
    juce::PluginDescription description;
    InstrumentRack::GetPluginDescription(description);
    EXPECT_TRUE(description.isInstrument);
    EXPECT_EQ(description.uniqueId, juce::String("Trelmar Instrument Rack").hashCode());
    EXPECT_TRUE(InstrumentRack::IsInstrumentRackDescription(description));
    EXPECT_FALSE(EffectRack::IsEffectRackDescription(description));
    auto renamed = description;
    renamed.name = "instrument rack";
    EXPECT_FALSE(InstrumentRack::IsInstrumentRackDescription(renamed));
    auto otherId = description;
    otherId.uniqueId = 1;
    EXPECT_FALSE(InstrumentRack::IsInstrumentRackDescription(otherId));
}
} // namespace pryx::test::processor_chain_rack_tests
