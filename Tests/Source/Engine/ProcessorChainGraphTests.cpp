#include "EngineTestSupport.h"
#include "Engine/Source/DSPProcessor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pryx::test
{
namespace
{
// Writes a signal that depends on the sample position.
class PositionSource final : public Processor
{
public:
    explicit PositionSource(IEngineController& engine) : Processor(0, 1, engine) {}
    static float Value(int64_t position) { return float(position % 97) / 97.0f - 0.5f; }
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override
    {
        if ((flags & RenderFlag::Render) != 0)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample(c, i, Value(times.samplePosition + i));
        return pz::Result_Success;
    }
};

// Delays its input by a fixed number of samples; owes its delay line when flushed.
class DelayDSP final : public DSPProcessor
{
public:
    DelayDSP(IEngineController& engine, int samples)
        : DSPProcessor(engine), delay(samples), line(2, std::vector<float>(size_t(samples), 0.0f))
    {
    }
    int32_t GetKind() const override { return 42; }
    int32_t GetLatency() const override { return delay; }
    void SetOfflineRendering(bool) override {}
    bool IsValid() const override { return true; }
    pz::Result Render(const BufferTimes&, RenderFlags&, juce::AudioBuffer<float>& buffer) override
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                float x = buffer.getSample(c, i);
                std::swap(x, line[size_t(c)][cursor]);
                buffer.setSample(c, i, x);
            }
            cursor = (cursor + 1) % size_t(delay);
        }
        return pz::Result_Success;
    }
    void FlushLatency() override
    {
        juce::AudioBuffer<float> owed(2, delay);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < delay; ++i)
                owed.setSample(c, i, line[size_t(c)][(cursor + size_t(i)) % size_t(delay)]);
        WriteToSampleFifo(owed);
    }

private:
    const int delay;
    std::vector<std::vector<float>> line;
    size_t cursor = 0;
};
} // namespace

TEST(ProcessorChainGraph, ParallelPathsStayAlignedWhenTheLatentEffectIsRemovedDuringPlayback)
{
    TestEngineController engine;
    engine.audioSetup.sampleRate = 48000.0;
    engine.audioSetup.blockSize = 64;
    engine.audioSetup.outputChannels.setRange(0, 4, true);
    auto graph = std::make_shared<ProcessorGraph>(engine);
    engine.graph = graph;
    auto sink = graph->CreateProcessorSink(graph->AllocateProcessorId());
    sink->OnStart();
    const auto add = [&](std::shared_ptr<Processor> p) {
        const int64_t id = graph->AllocateProcessorId();
        p->SetId(id);
        graph->AddProcessor(id, p);
        return p;
    };
    // a -> track with a 100-sample effect in its chain -> sink pin 0; b -> sink pin 1.
    auto a = add(std::make_shared<PositionSource>(engine));
    auto b = add(std::make_shared<PositionSource>(engine));
    auto track = add(std::make_shared<Processor>(1, 1, engine));
    auto effect = std::make_shared<DelayDSP>(engine, 100);
    track->CreateChain()->InsertEffects({ effect });
    ASSERT_EQ(graph->Connect(a->GetId(), 0, track->GetId(), 0), pz::Result_Success);
    ASSERT_EQ(graph->Connect(track->GetId(), 0, sink->GetId(), 0), pz::Result_Success);
    ASSERT_EQ(graph->Connect(b->GetId(), 0, sink->GetId(), 1), pz::Result_Success);
    engine.GetTransport()->Start(true);

    juce::AudioBuffer<float> device(4, 64);
    for (int block = 0; block < 8; ++block)
    {
        if (block == 4)
        {
            track->GetChain()->RemoveEffects(ProcessorChain::ProcessorList { effect });
            ASSERT_EQ(track->GetChain()->GetLatency(), 100);
        }
        const int64_t position = block * 64;
        sink->SetSegment(0, 64);
        bool reported = false;
        sink->ProcessAllStages(BufferTimes { position, 0 }, 0, device, reported);
        for (int i = 0; i < 64; ++i)
        {
            const int64_t source = position + i - 100;
            const float expected = source >= 0 ? PositionSource::Value(source) : 0.0f;
            ASSERT_FLOAT_EQ(device.getSample(0, i), expected) << "at " << position + i;
            ASSERT_FLOAT_EQ(device.getSample(2, i), expected) << "at " << position + i;
        }
    }
    engine.GetTransport()->Stop(false, false);
    EXPECT_EQ(track->GetChain()->GetLatency(), 0);
    EXPECT_TRUE(track->GetChain()->GetAllEffects().empty());
    engine.graph.reset();
}
} // namespace pryx::test
