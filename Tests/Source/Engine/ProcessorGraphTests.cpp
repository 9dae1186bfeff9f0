#include "Engine/Source/AudioRecorderSource.h"
#include "Engine/Source/AudioTrackSource.h"
#include "Engine/Source/Processor.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorSink.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace pryx
{
namespace
{
struct GraphFixture
{
    test::TestEngineController engine;
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);

    GraphFixture() { engine.graph = graph; }
    ~GraphFixture() { engine.graph.reset(); }

    // A plain processor filed under a fresh id.
    std::shared_ptr<Processor> Add(int inputs, int outputs)
    {
        auto processor = std::make_shared<Processor>(inputs, outputs, engine);
        const int64_t id = graph->AllocateProcessorId();
        processor->SetId(id);
        graph->AddProcessor(id, processor);
        return processor;
    }
};
} // namespace

TEST(ProcessorGraph, IdsCountUpAndSkipThoseFiledFromOutside)
{
    GraphFixture f;
    EXPECT_EQ(f.graph->AllocateProcessorId(), 0);
    EXPECT_EQ(f.graph->AllocateProcessorId(), 1);
    auto loaded = std::make_shared<Processor>(0, 1, f.engine);
    loaded->SetId(7);
    ASSERT_EQ(f.graph->AddProcessor(loaded), pz::Result_Success);
    EXPECT_EQ(f.graph->AddProcessor(loaded), pz::Result_Duplicate);
    EXPECT_EQ(f.graph->AllocateProcessorId(), 8);
    EXPECT_EQ(f.graph->FindProcessor(7), loaded);
    EXPECT_EQ(f.graph->RemoveProcessor(7), pz::Result_Success);
    EXPECT_EQ(f.graph->RemoveProcessor(7), pz::Result_NotFound);
    EXPECT_EQ(f.graph->FindProcessor(7), nullptr);
}

TEST(ProcessorGraph, ConnectWiresPinsBothWays)
{
    GraphFixture f;
    auto source = f.Add(0, 1);
    auto bus = f.Add(1, 1);
    ASSERT_EQ(f.graph->Connect(source->GetId(), 0, bus->GetId(), 0, false), pz::Result_Success);
    EXPECT_TRUE(f.graph->IsConnected(source->GetId(), 0, bus->GetId(), 0));
    EXPECT_TRUE(f.graph->IsOutputConnected(source->GetId(), 0));
    EXPECT_TRUE(bus->GetInputPin(0)->IsConnected());
    EXPECT_EQ(f.graph->GetDestinations(source->GetId()), std::vector<int64_t> { bus->GetId() });
    EXPECT_TRUE(f.graph->IsDirty());

    ASSERT_EQ(f.graph->Disconnect(source->GetId(), 0, bus->GetId(), 0), pz::Result_Success);
    EXPECT_FALSE(f.graph->IsConnected(source->GetId(), 0, bus->GetId(), 0));
    EXPECT_FALSE(f.graph->IsOutputConnected(source->GetId(), 0));
    EXPECT_FALSE(bus->GetInputPin(0)->IsConnected());
    EXPECT_EQ(f.graph->Disconnect(source->GetId(), 0, bus->GetId(), 0), pz::Result_NotFound);
}

TEST(ProcessorGraph, ConnectRefusals)
{
    GraphFixture f;
    auto a = f.Add(0, 1);
    auto b = f.Add(1, 1);
    struct Case
    {
        const char* what;
        int64_t source, destination;
        int outputPin, inputPin;
        bool createPins;
        pz::Result expected;
    };
    const Case cases[] = {
        { "to itself", a->GetId(), a->GetId(), 0, 0, true, pz::Result_Error },
        { "unknown source", 99, b->GetId(), 0, 0, true, pz::Result_Error },
        { "unknown destination", a->GetId(), 99, 0, 0, true, pz::Result_Error },
        { "negative pin to create", a->GetId(), b->GetId(), -1, 0, true, pz::Result_Error },
        { "missing input pin", a->GetId(), b->GetId(), 0, 2, false, pz::Result_OutOfRange },
        { "missing output pin", a->GetId(), b->GetId(), 3, 0, false, pz::Result_OutOfRange },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(f.graph->Connect(c.source, c.outputPin, c.destination, c.inputPin, c.createPins), c.expected) << c.what;
        EXPECT_FALSE(f.graph->IsOutputConnected(a->GetId(), 0)) << c.what;
    }
    EXPECT_EQ(b->GetPinCount(true), 1);
    EXPECT_EQ(f.graph->Disconnect(99, 0, b->GetId(), 0), pz::Result_Error);
}

TEST(ProcessorGraph, ConnectAddsMissingPins)
{
    GraphFixture f;
    auto a = f.Add(0, 1);
    auto b = f.Add(1, 1);
    ASSERT_EQ(f.graph->Connect(a->GetId(), 2, b->GetId(), 3, true), pz::Result_Success);
    EXPECT_EQ(b->GetPinCount(true), 4);
    EXPECT_EQ(a->GetPinCount(false), 3);
    EXPECT_TRUE(f.graph->IsConnected(a->GetId(), 2, b->GetId(), 3));
    EXPECT_FALSE(f.graph->IsConnected(a->GetId(), 0, b->GetId(), 3));
}

TEST(ProcessorGraph, FeedbackConnections)
{
    // a -> b -> c, and d alone.
    GraphFixture f;
    auto a = f.Add(1, 1);
    auto b = f.Add(1, 1);
    auto c = f.Add(1, 1);
    auto d = f.Add(1, 1);
    ASSERT_EQ(f.graph->Connect(a->GetId(), 0, b->GetId(), 0), pz::Result_Success);
    ASSERT_EQ(f.graph->Connect(b->GetId(), 0, c->GetId(), 0), pz::Result_Success);
    struct Case
    {
        std::shared_ptr<Processor> source, destination;
        bool loop;
    };
    const Case cases[] = {
        { c, a, true }, { b, a, true }, { c, b, true }, { a, c, false }, { d, a, false }, { a, d, false },
    };
    for (const auto& k : cases)
        EXPECT_EQ(f.graph->IsFeedbackConnection(k.source->GetId(), k.destination->GetId()), k.loop)
            << k.source->GetId() << " -> " << k.destination->GetId();
    EXPECT_FALSE(f.graph->IsFeedbackConnection(99, a->GetId()));
    EXPECT_FALSE(f.graph->IsFeedbackConnection(a->GetId(), 99));
}

TEST(ProcessorGraph, InitialisingTwiceIsRefused)
{
    GraphFixture f;
    auto a = f.Add(0, 1);
    EXPECT_EQ(f.graph->UninitializeProcessors(), pz::Result_Init);
    EXPECT_EQ(f.graph->InitializeProcessors(), pz::Result_Success);
    EXPECT_TRUE(a->IsInitialized());
    EXPECT_EQ(f.graph->InitializeProcessors(), pz::Result_Init);
    EXPECT_EQ(f.graph->UninitializeProcessors(), pz::Result_Success);
    EXPECT_FALSE(a->IsInitialized());
}

TEST(ProcessorGraph, FactoriesFileTheirProcessorsWithTheGraphsSetup)
{
    GraphFixture f;
    AudioSetup setup;
    setup.sampleRate = 96000.0;
    setup.blockSize = 128;
    setup.outputChannels.setRange(0, 2, true);
    ASSERT_EQ(f.graph->SetAudioSetup(setup), pz::Result_Success);

    auto track = f.graph->CreateAudioTrackSource(f.graph->AllocateProcessorId());
    auto bus = f.graph->CreateMixerSource(f.graph->AllocateProcessorId(), 3, 2);
    bus->SetVolume(0.5);
    auto trackCopy = f.graph->CreateAudioTrackSource(f.graph->AllocateProcessorId(), *track);
    auto busCopy = f.graph->CreateMixerSource(f.graph->AllocateProcessorId(), *bus);
    auto recorder = f.graph->CreateAudioRecorderSource(f.graph->AllocateProcessorId());
    auto recorderCopy = f.graph->CreateAudioRecorderSource(f.graph->AllocateProcessorId(), *recorder);
    const std::vector<std::shared_ptr<Processor>> made { track, bus, trackCopy, busCopy, recorder, recorderCopy };
    for (size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_EQ(made[i]->GetId(), static_cast<int64_t>(i)) << i;
        EXPECT_EQ(f.graph->FindProcessor(made[i]->GetId()), made[i]) << i;
        EXPECT_EQ(made[i]->GetAudioSetup(), setup) << i;
    }
    EXPECT_TRUE(recorder->IsRecorder());
    EXPECT_TRUE(recorderCopy->IsRecorder());
    EXPECT_TRUE(track->IsTrackSource());
    EXPECT_TRUE(trackCopy->IsTrackSource());
    EXPECT_EQ(bus->GetPinCount(true), 3);
    EXPECT_EQ(bus->GetPinCount(false), 2);
    EXPECT_EQ(busCopy->GetPinCount(true), 3);
    EXPECT_DOUBLE_EQ(busCopy->GetVolume(), bus->GetVolume());
    EXPECT_NE(busCopy->GetUuid(), bus->GetUuid());
}

TEST(ProcessorGraph, RemovingAProcessorDropsItsConnections)
{
    // The track that held the processor may keep it alive; it must not be pulled any more.
    GraphFixture f;
    auto a = f.Add(0, 1);
    auto b = f.Add(1, 1);
    auto c = f.Add(1, 0);
    ASSERT_EQ(f.graph->Connect(a->GetId(), 0, b->GetId(), 0), pz::Result_Success);
    ASSERT_EQ(f.graph->Connect(b->GetId(), 0, c->GetId(), 0), pz::Result_Success);
    f.graph->UpdateLatencies();
    ASSERT_EQ(f.graph->RemoveProcessor(b->GetId()), pz::Result_Success);
    EXPECT_FALSE(a->GetOutputPin(0)->IsConnected());
    EXPECT_FALSE(c->GetInputPin(0)->IsConnected());
    EXPECT_FALSE(b->GetInputPin(0)->IsConnected());
    EXPECT_FALSE(b->GetOutputPin(0)->IsConnected());
    EXPECT_TRUE(f.graph->IsDirty());
    EXPECT_TRUE(f.graph->IsSoloDirty());
}

TEST(ProcessorGraph, SinkFlagsAndReplacement)
{
    GraphFixture f;
    // No sink: the render entry must not repeat the block.
    EXPECT_TRUE(f.graph->IsSinkBlockComplete());
    EXPECT_TRUE(f.graph->IsSinkHalted());
    auto first = f.graph->CreateProcessorSink(f.graph->AllocateProcessorId());
    EXPECT_EQ(f.graph->GetSink(), first);
    EXPECT_FALSE(f.graph->IsSinkHalted());
    auto second = f.graph->CreateProcessorSink(f.graph->AllocateProcessorId());
    EXPECT_EQ(f.graph->GetSink(), second);
    EXPECT_EQ(f.graph->FindProcessor(first->GetId()), first);
    EXPECT_EQ(f.graph->FindProcessor(second->GetId()), second);
}

TEST(ProcessorGraph, AudioSetupGoesToTheSinkAndUpstream)
{
    GraphFixture f;
    auto a = f.Add(0, 1);
    auto lone = f.Add(0, 1);
    AudioSetup setup;
    setup.sampleRate = 48000.0;
    setup.blockSize = 256;
    setup.outputChannels.setRange(0, 2, true);
    // Without a sink every processor hears of it.
    ASSERT_EQ(f.graph->SetAudioSetup(setup), pz::Result_Success);
    EXPECT_EQ(lone->GetAudioSetup(), setup);

    auto sink = f.graph->CreateProcessorSink(f.graph->AllocateProcessorId());
    EXPECT_EQ(sink->GetAudioSetup(), setup);
    ASSERT_EQ(f.graph->Connect(a->GetId(), 0, sink->GetId(), 0), pz::Result_Success);
    AudioSetup next = setup;
    next.blockSize = 128;
    ASSERT_EQ(f.graph->SetAudioSetup(next), pz::Result_Success);
    EXPECT_EQ(sink->GetAudioSetup(), next);
    EXPECT_EQ(a->GetAudioSetup(), next);
    EXPECT_EQ(lone->GetAudioSetup(), setup);
    EXPECT_EQ(f.graph->GetAudioSetup(), next);
}

TEST(ProcessorGraph, LatenciesOfParallelPaths)
{
    // a (latency 100) and b feed c; c and d feed the sink.
    GraphFixture f;
    auto sink = f.graph->CreateProcessorSink(f.graph->AllocateProcessorId());
    auto a = f.Add(0, 1);
    auto b = f.Add(0, 1);
    auto c = f.Add(1, 1);
    auto d = f.Add(0, 1);
    a->SetLatency(100);
    ASSERT_EQ(f.graph->Connect(a->GetId(), 0, c->GetId(), 0), pz::Result_Success);
    ASSERT_EQ(f.graph->Connect(b->GetId(), 0, c->GetId(), 0), pz::Result_Success);
    ASSERT_EQ(f.graph->Connect(c->GetId(), 0, sink->GetId(), 0), pz::Result_Success);
    ASSERT_EQ(f.graph->Connect(d->GetId(), 0, sink->GetId(), 1), pz::Result_Success);
    EXPECT_TRUE(f.graph->IsDirty());
    f.graph->UpdateLatencies();
    EXPECT_FALSE(f.graph->IsDirty());
    EXPECT_EQ(c->GetInputLatency(), 100);
    EXPECT_EQ(a->GetInputLatency(), 0);
    EXPECT_EQ(d->GetInputLatency(), 0);
    EXPECT_EQ(sink->GetInputLatency(), 100);
    EXPECT_FALSE(f.graph->MarkDirty());
    EXPECT_TRUE(f.graph->MarkDirty());
}
} // namespace pryx
