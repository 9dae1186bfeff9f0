#include "Engine/Source/DropoutWatch.h"
#include "Engine/Source/EngineController.h"
#include "Engine/Source/Processor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorSink.h"
#include "EngineTestSupport.h"
#include "Notifications/AppNotificationController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace pryx
{
namespace
{
// Writes a signal that depends on the sample position in the render stage.
class SignalSource final : public Processor
{
public:
    SignalSource(IEngineController& engine, float scale) : Processor(0, 1, engine), scale(scale) {}

    float Value(int64_t position, int channel) const
    {
        return scale * (static_cast<float>(position % 89) / 89.0f - 0.5f) * (channel == 0 ? 1.0f : -0.5f);
    }

    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override
    {
        if ((flags & RenderFlag::Render) != 0)
            lastPosition = times.samplePosition;
        if ((flags & RenderFlag::Render) != 0)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample(c, i, Value(times.samplePosition + i, c));
        return pz::Result_Success;
    }

    int64_t lastPosition = -1;

private:
    const float scale;
};

// A chain that reports a fixed latency; its halves leave the block alone.
class LatentChain final : public ProcessorChain
{
public:
    LatentChain(IEngineController& engine, int32_t samples) : ProcessorChain(engine), samples(samples) {}
    int32_t GetLatency() const override { return samples; }

private:
    const int32_t samples;
};

// Delays its input by the latency its chain reports, as a latent insert effect would.
class LatentEffect final : public Processor
{
public:
    LatentEffect(IEngineController& engine, int32_t samples)
        : Processor(1, 1, engine), latentChain(std::make_shared<LatentChain>(engine, samples)),
          line(static_cast<size_t>(2 * samples), 0.0f), delay(samples)
    {
        SetLatency(samples);
    }

    std::shared_ptr<ProcessorChain> GetChain() const override { return latentChain; }

    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override
    {
        const pz::Result result = Processor::Process(times, flags, buffer);
        if (result != pz::Result_Success || (flags & RenderFlag::Render) == 0)
            return result;
        // One ring per channel, each `delay` samples long.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                float& slot = line[static_cast<size_t>(c * delay + cursor)];
                const float in = buffer.getSample(c, i);
                buffer.setSample(c, i, slot);
                slot = in;
            }
            cursor = (cursor + 1) % delay;
        }
        return result;
    }

private:
    std::shared_ptr<ProcessorChain> latentChain;
    std::vector<float> line;
    const int delay;
    int cursor = 0;
};

struct SinkFixture
{
    test::TestEngineController engine;
    std::shared_ptr<ProcessorGraph> graph;
    std::shared_ptr<ProcessorSink> sink;

    explicit SinkFixture(int outputChannels = 2, int blockSize = 64, int threadMode = 0)
    {
        engine.audioSetup.sampleRate = 48000.0;
        engine.audioSetup.blockSize = blockSize;
        engine.audioSetup.outputChannels.setRange(0, outputChannels, true);
        graph = std::make_shared<ProcessorGraph>(engine);
        engine.graph = graph;
        sink = graph->CreateProcessorSink(graph->AllocateProcessorId());
        sink->SetThreadMode(threadMode);
        // Master gain at its value from the first block on.
        sink->OnStart();
    }
    ~SinkFixture() { engine.graph.reset(); }

    template <typename T, typename... Args>
    std::shared_ptr<T> Add(Args&&... args)
    {
        auto processor = std::make_shared<T>(engine, std::forward<Args>(args)...);
        const int64_t id = graph->AllocateProcessorId();
        processor->SetId(id);
        graph->AddProcessor(id, processor);
        return processor;
    }
    std::shared_ptr<Processor> AddBus(int inputs)
    {
        auto bus = std::make_shared<Processor>(inputs, 1, engine);
        const int64_t id = graph->AllocateProcessorId();
        bus->SetId(id);
        graph->AddProcessor(id, bus);
        return bus;
    }

    // One segment covering the whole device block at position.
    void Render(juce::AudioBuffer<float>& device, int64_t position)
    {
        sink->SetSegment(0, device.getNumSamples());
        bool reported = false;
        sink->ProcessAllStages(BufferTimes { position, 0 }, 0, device, reported);
    }
};

// Two sources into a bus, the bus and a third source into the sink.
struct MixGraph
{
    std::shared_ptr<SignalSource> a, b, c;
    std::shared_ptr<Processor> bus;

    explicit MixGraph(SinkFixture& f)
    {
        a = f.Add<SignalSource>(0.5f);
        b = f.Add<SignalSource>(-0.25f);
        c = f.Add<SignalSource>(0.125f);
        bus = f.AddBus(1);
        const int64_t sink = f.sink->GetId();
        EXPECT_EQ(f.graph->Connect(a->GetId(), 0, bus->GetId(), 0), pz::Result_Success);
        EXPECT_EQ(f.graph->Connect(b->GetId(), 0, bus->GetId(), 0), pz::Result_Success);
        EXPECT_EQ(f.graph->Connect(bus->GetId(), 0, sink, 0), pz::Result_Success);
        EXPECT_EQ(f.graph->Connect(c->GetId(), 0, sink, 1), pz::Result_Success);
    }
};
} // namespace

TEST(ProcessorSink, RendersSourcesThroughABusIntoTheDeviceChannels)
{
    for (int mode : { 0, 1 })
    {
        SinkFixture f(4, 64, mode);
        MixGraph g(f);
        juce::AudioBuffer<float> device(4, 64);
        for (int block = 0; block < 3; ++block)
        {
            const int64_t position = block * 64;
            f.Render(device, position);
            for (int i = 0; i < 64; ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float bus = g.a->Value(position + i, ch) + g.b->Value(position + i, ch);
                    ASSERT_FLOAT_EQ(device.getSample(ch, i), bus) << "mode " << mode << " block " << block;
                    ASSERT_FLOAT_EQ(device.getSample(2 + ch, i), g.c->Value(position + i, ch));
                }
        }
    }
}

TEST(ProcessorSink, LayeredAndSingleThreadRendersAreBitIdentical)
{
    constexpr int blocks = 8, length = 128;
    std::vector<float> out[2];
    for (int mode : { 0, 1 })
    {
        SinkFixture f(4, length, mode);
        MixGraph g(f);
        // A second bus layer, so the layered render runs several layers.
        auto outer = f.AddBus(1);
        auto d = f.Add<SignalSource>(0.75f);
        ASSERT_EQ(f.graph->Connect(d->GetId(), 0, outer->GetId(), 0), pz::Result_Success);
        ASSERT_EQ(f.graph->Connect(outer->GetId(), 0, g.bus->GetId(), 0), pz::Result_Success);
        juce::AudioBuffer<float> device(4, length);
        for (int block = 0; block < blocks; ++block)
        {
            f.Render(device, block * length);
            for (int ch = 0; ch < 4; ++ch)
                out[mode].insert(out[mode].end(), device.getReadPointer(ch), device.getReadPointer(ch) + length);
        }
    }
    ASSERT_EQ(out[0].size(), out[1].size());
    EXPECT_EQ(std::memcmp(out[0].data(), out[1].data(), out[0].size() * sizeof(float)), 0);
}

TEST(ProcessorSink, TheRenderPlanPullsLinearChainsWithinOneTask)
{
    // Built by the test on the fixture's graph; answers the tasks per plan layer (0: the sink's).
    struct Case
    {
        const char* name;
        std::function<void(SinkFixture&)> build;
        std::vector<std::size_t> tasksPerLayer;
    };
    const auto connect = [](SinkFixture& f, const Processor& from, const Processor& to, int pin = 0)
    { EXPECT_EQ(f.graph->Connect(from.GetId(), 0, to.GetId(), pin), pz::Result_Success); };
    // Tracks of a source and two effects into one bus, the bus alone into the sink.
    const auto tracks = [connect](SinkFixture& f, int count)
    {
        auto bus = f.AddBus(1);
        connect(f, *bus, *f.sink);
        for (int t = 0; t < count; ++t)
        {
            std::shared_ptr<Processor> previous = f.Add<SignalSource>(0.1f);
            for (int e = 0; e < 2; ++e)
            {
                auto effect = f.AddBus(1);
                connect(f, *previous, *effect);
                previous = effect;
            }
            connect(f, *previous, *bus);
        }
        return bus;
    };
    const std::vector<Case> cases {
        { "a bus of two sources and a source beside it", [](SinkFixture& f) { MixGraph g(f); }, { 1, 2, 2 } },
        { "tracks of chains into a bus", [tracks](SinkFixture& f) { tracks(f, 3); }, { 1, 3 } },
        { "a track dropped from the bus",
          [tracks](SinkFixture& f)
          {
              auto bus = tracks(f, 3);
              const auto last = bus->GetInputPin(0)->GetConnections().back().lock();
              EXPECT_EQ(f.graph->Disconnect(last->GetProcessor()->GetId(), 0, bus->GetId(), 0), pz::Result_Success);
          },
          { 1, 2 } },
        { "a source feeding two effects",
          [connect](SinkFixture& f)
          {
              auto bus = f.AddBus(1);
              auto source = f.Add<SignalSource>(0.1f);
              auto left = f.AddBus(1);
              auto right = f.AddBus(1);
              connect(f, *source, *left);
              connect(f, *source, *right);
              connect(f, *left, *bus);
              connect(f, *right, *bus);
              connect(f, *bus, *f.sink);
          },
          { 1, 2, 1 } },
        { "a loop",
          [connect](SinkFixture& f)
          {
              auto a = f.AddBus(1);
              auto b = f.AddBus(1);
              connect(f, *a, *b);
              connect(f, *b, *a);
              connect(f, *a, *f.sink);
          },
          { 1, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SinkFixture f(4, 64, 1);
        c.build(f);
        const auto& layers = f.sink->GetRenderPlanLayers();
        std::vector<std::size_t> tasks;
        for (std::size_t layer = 0; layer < layers.GetLayerCount(); ++layer)
            tasks.push_back(layers.GetTaskCount(layer));
        EXPECT_EQ(tasks, c.tasksPerLayer);
    }
}

TEST(ProcessorSink, AConnectionMadeBetweenBlocksIsHeardInTheNextOne)
{
    SinkFixture f(4, 64, 1);
    MixGraph g(f);
    juce::AudioBuffer<float> device(4, 64);
    f.Render(device, 0);
    auto late = f.Add<SignalSource>(0.25f);
    ASSERT_EQ(f.graph->Connect(late->GetId(), 0, g.bus->GetId(), 0), pz::Result_Success);
    f.Render(device, 64);
    EXPECT_EQ(late->lastPosition, 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ(device.getSample(0, i), g.a->Value(64 + i, 0) + g.b->Value(64 + i, 0) + late->Value(64 + i, 0));
}

TEST(ProcessorSink, TheTimeManagersTickRendersIntoTheEngineBuffer)
{
    SinkFixture f(2, 64, 1);
    auto a = f.Add<SignalSource>(0.5f);
    ASSERT_EQ(f.graph->Connect(a->GetId(), 0, f.sink->GetId(), 0), pz::Result_Success);
    f.engine.renderBuffer.setSize(2, 64);
    auto* clock = f.engine.GetTimeManager();
    clock->SetTickTargets(f.engine.GetTransport(), f.graph.get());
    for (int block = 0; block < 3; ++block)
    {
        f.engine.renderBuffer.clear();
        clock->Tick(64);
        ASSERT_GE(a->lastPosition, 0);
        for (int i = 0; i < 64; ++i)
            ASSERT_FLOAT_EQ(f.engine.renderBuffer.getSample(1, i), a->Value(a->lastPosition + i, 1)) << block;
        // Nothing asks the engine to render the block again.
        EXPECT_TRUE(f.graph->IsSinkBlockComplete());
        EXPECT_FALSE(f.graph->IsSinkHalted());
    }
    clock->SetTickTargets(nullptr, nullptr);
}

TEST(ProcessorSink, TheEnginesRenderBlockFillsTheCallersBuffers)
{
    EngineController engine { nullptr };
    AudioSetup setup;
    setup.sampleRate = 48000.0;
    setup.blockSize = 128;
    setup.outputChannels.setRange(0, 2, true);
    engine.SetAudioSetup(setup);
    auto graph = std::make_shared<ProcessorGraph>(engine);
    auto sink = graph->CreateProcessorSink(graph->AllocateProcessorId());
    const auto add = [&](std::shared_ptr<Processor> p)
    {
        p->SetId(graph->AllocateProcessorId());
        graph->AddProcessor(p->GetId(), p);
        return p;
    };
    auto a = std::make_shared<SignalSource>(engine, 0.5f);
    auto b = std::make_shared<SignalSource>(engine, -0.25f);
    auto bus = add(std::make_shared<Processor>(1, 1, engine));
    add(a);
    add(b);
    ASSERT_EQ(graph->Connect(a->GetId(), 0, bus->GetId(), 0), pz::Result_Success);
    ASSERT_EQ(graph->Connect(b->GetId(), 0, bus->GetId(), 0), pz::Result_Success);
    ASSERT_EQ(graph->Connect(bus->GetId(), 0, sink->GetId(), 0), pz::Result_Success);
    ASSERT_EQ(engine.Initialize(graph), pz::Result_Success);
    // Started, the sink applies the master gain from the first block on without a ramp.
    ASSERT_EQ(engine.Start(), pz::Result_Success);

    juce::AudioBuffer<float> input(0, 128), output(2, 128);
    for (int block = 0; block < 3; ++block)
    {
        output.clear();
        ASSERT_EQ(engine.RenderBlock(input, output), pz::Result_Success);
        ASSERT_GE(a->lastPosition, 0);
        for (int i = 0; i < 128; ++i)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_FLOAT_EQ(output.getSample(ch, i),
                                a->Value(a->lastPosition + i, ch) + b->Value(b->lastPosition + i, ch))
                    << "block " << block << " channel " << ch << " sample " << i;
    }
    engine.Stop();
    EXPECT_EQ(engine.Shutdown(), pz::Result_Success);
}

TEST(ProcessorSink, ASoloedSourceMutesTheOthers)
{
    for (int mode : { 0, 1 })
    {
        SinkFixture f(2, 32, mode);
        auto a = f.Add<SignalSource>(0.5f);
        auto b = f.Add<SignalSource>(0.25f);
        for (const auto& source : { a, b })
        {
            source->SetTrackSource(true);
            ASSERT_EQ(f.graph->Connect(source->GetId(), 0, f.sink->GetId(), 0), pz::Result_Success);
        }
        a->GetOutputPin(0)->GetMixerParameters().GetSolo()->setValue(1.0, 0);
        f.graph->SetSoloDirty(true);
        juce::AudioBuffer<float> device(2, 32);
        f.Render(device, 0);
        EXPECT_FALSE(f.graph->IsSoloDirty());
        EXPECT_EQ(f.graph->GetSoloedIds(), std::set<int64_t> { a->GetId() });
        for (int i = 0; i < 32; ++i)
            ASSERT_FLOAT_EQ(device.getSample(0, i), a->Value(i, 0)) << "mode " << mode;

        // Solo off: both are heard again once the graph is told.
        a->GetOutputPin(0)->GetMixerParameters().GetSolo()->setValue(0.0, 0);
        f.graph->SetSoloDirty(true);
        f.Render(device, 32);
        EXPECT_TRUE(f.graph->GetSoloedIds().empty());
        for (int i = 0; i < 32; ++i)
            ASSERT_FLOAT_EQ(device.getSample(0, i), a->Value(32 + i, 0) + b->Value(32 + i, 0)) << "mode " << mode;
    }
}

TEST(ProcessorSink, ParallelPathsArriveAlignedWhenOneIsLatent)
{
    // a -> 100-sample effect -> sink pin 0, b -> sink pin 1; a and b play the same signal.
    for (int mode : { 0, 1 })
    {
        SinkFixture f(4, 64, mode);
        auto a = f.Add<SignalSource>(0.5f);
        auto b = f.Add<SignalSource>(0.5f);
        auto effect = f.Add<LatentEffect>(100);
        ASSERT_EQ(f.graph->Connect(a->GetId(), 0, effect->GetId(), 0), pz::Result_Success);
        ASSERT_EQ(f.graph->Connect(effect->GetId(), 0, f.sink->GetId(), 0), pz::Result_Success);
        ASSERT_EQ(f.graph->Connect(b->GetId(), 0, f.sink->GetId(), 1), pz::Result_Success);
        juce::AudioBuffer<float> device(4, 64);
        for (int block = 0; block < 6; ++block)
        {
            const int64_t position = block * 64;
            f.Render(device, position);
            for (int i = 0; i < 64; ++i)
            {
                const int64_t source = position + i - 100;
                const float expected = source >= 0 ? a->Value(source, 0) : 0.0f;
                ASSERT_FLOAT_EQ(device.getSample(0, i), expected) << "mode " << mode << " at " << position + i;
                ASSERT_FLOAT_EQ(device.getSample(2, i), expected) << "mode " << mode << " at " << position + i;
            }
        }
        EXPECT_EQ(f.sink->GetInputLatency(), 100);
    }
}

TEST(ProcessorSink, DeviceChannelLayouts)
{
    // Each input pin k feeds channels 2k and 2k+1; a pair that starts on the last channel is
    // folded into it at half level; a pair beyond the last channel is left out.
    struct Case
    {
        int channels;
        int pins;
    };
    for (const Case c : { Case { 1, 1 }, Case { 2, 2 }, Case { 3, 2 }, Case { 4, 3 } })
    {
        SinkFixture f(c.channels, 32, 0);
        std::vector<std::shared_ptr<SignalSource>> sources;
        for (int k = 0; k < c.pins; ++k)
        {
            sources.push_back(f.Add<SignalSource>(0.5f + 0.25f * static_cast<float>(k)));
            ASSERT_EQ(f.graph->Connect(sources.back()->GetId(), 0, f.sink->GetId(), k), pz::Result_Success);
        }
        juce::AudioBuffer<float> device(c.channels, 32);
        f.Render(device, 0);
        for (int i = 0; i < 32; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
            {
                float expected = 0.0f;
                if (c.channels == 1)
                {
                    // Every pin adds both of its channels, then channel 0 is halved.
                    for (const auto& s : sources)
                        expected = (expected + s->Value(i, 0) + s->Value(i, 1)) * 0.5f;
                }
                else if (const int k = ch / 2; k < c.pins)
                {
                    const auto& s = sources[static_cast<size_t>(k)];
                    expected = 2 * k + 1 < c.channels ? s->Value(i, ch % 2) : (s->Value(i, 0) + s->Value(i, 1)) * 0.5f;
                }
                ASSERT_FLOAT_EQ(device.getSample(ch, i), expected) << c.channels << " channels, channel " << ch;
            }
    }
}

TEST(ProcessorSink, SecondSegmentKeepsTheFirst)
{
    SinkFixture f(2, 64, 0);
    auto a = f.Add<SignalSource>(0.5f);
    ASSERT_EQ(f.graph->Connect(a->GetId(), 0, f.sink->GetId(), 0), pz::Result_Success);
    juce::AudioBuffer<float> device(2, 64);
    bool reported = false;
    f.sink->SetSegment(0, 40);
    f.sink->ProcessAllStages(BufferTimes { 1000, 0 }, 0, device, reported);
    // A loop wrap: the second segment starts elsewhere in the song.
    f.sink->SetSegment(40, 24);
    f.sink->ProcessAllStages(BufferTimes { 0, 0 }, 0, device, reported);
    for (int i = 0; i < 64; ++i)
    {
        const int64_t position = i < 40 ? 1000 + i : i - 40;
        ASSERT_FLOAT_EQ(device.getSample(0, i), a->Value(position, 0)) << i;
    }
}

TEST(ProcessorSink, MasterVolumeChangeIsRamped)
{
    SinkFixture f(2, 100, 0);
    auto a = f.Add<SignalSource>(0.5f);
    ASSERT_EQ(f.graph->Connect(a->GetId(), 0, f.sink->GetId(), 0), pz::Result_Success);
    juce::AudioBuffer<float> device(2, 100);
    f.Render(device, 0);
    EXPECT_FLOAT_EQ(device.getSample(0, 10), a->Value(10, 0));
    f.sink->SetVolume(0.5);
    f.Render(device, 100);
    // applyGainRamp: sample i gets 1 + (0.5 - 1) * i / 100.
    for (int i : { 0, 50, 99 })
        EXPECT_NEAR(device.getSample(0, i), a->Value(100 + i, 0) * (1.0f - 0.5f * static_cast<float>(i) / 100.0f), 1e-6f);
    f.Render(device, 200);
    EXPECT_NEAR(device.getSample(0, 30), a->Value(230, 0) * 0.5f, 1e-6f);
}

TEST(DropoutWatch, DeadlineAndLateness)
{
    EXPECT_EQ(DropoutWatch::ComputeDeadline(441, 44100.0), 10'000'000);
    EXPECT_EQ(DropoutWatch::ComputeDeadline(512, 48000.0), 10'666'667);
    EXPECT_EQ(DropoutWatch::ComputeDeadline(64, 0.0), 0);
    struct Case
    {
        int64_t elapsed, deadline;
        bool layered, late;
    };
    const Case cases[] = {
        { 100, 100, true, true },   { 100, 100, false, false }, { 101, 100, false, true },
        { 99, 100, true, false },   { 5, -1, true, false },     { 0, 0, true, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropoutWatch::IsLate(c.elapsed, c.deadline, c.layered), c.late)
            << c.elapsed << " vs " << c.deadline << (c.layered ? " layered" : " single");
}

TEST(DropoutWatch, ThreeLateBlocksOfTheLastTen)
{
    // Two late blocks among ten are tolerated; the third triggers once; then the watch rests.
    DropoutWatch watch;
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(watch.Record(i % 10 != 3 && i % 10 != 7)) << i;
    // The window now holds one late block, then two.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(watch.Record(true));
    EXPECT_FALSE(watch.Record(false));
    EXPECT_TRUE(watch.Record(false));
    EXPECT_TRUE(watch.IsStopped());
    EXPECT_FALSE(watch.Record(false));
    watch.ResetHistory();
    EXPECT_FALSE(watch.IsStopped());
    EXPECT_EQ(watch.CountOnTime(), 10);
}

TEST(ProcessorSink, LateLayeredBlockBeforeTheSinksLayerIsSilenced)
{
    SinkFixture f(2, 16, 1);
    struct Case
    {
        int32_t status;
        uint16_t layer;
        bool heard;
    };
    for (const Case c : { Case { 2, 3, false }, Case { 2, 0, true }, Case { 0, 0, true } })
    {
        juce::AudioBuffer<float> device(2, 16);
        device.clear();
        device.setSample(1, 5, 0.5f);
        EngineScheduler::ProcessingResult result;
        result.status = c.status;
        result.layer = c.layer;
        f.sink->ProcessProcessingResult(result, device);
        EXPECT_EQ(device.getSample(1, 5), c.heard ? 0.5f : 0.0f) << c.status << "/" << c.layer;
    }
}

namespace
{
struct StopCounter final : ITransport::Listener
{
    int stops = 0;
    void TransportStop() override { ++stops; }
};
} // namespace

TEST(ProcessorSink, DropoutStopsTheTransportOnceAndPostsTheNotice)
{
    SinkFixture f(2, 16, 1);
    f.engine.stopOnDropout = true;
    AppNotificationController notices;
    f.sink->SetNotificationController(&notices);
    // Initialised, the sink hears the transport start again.
    ASSERT_EQ(f.sink->Initialize(), pz::Result_Success);
    StopCounter counter;
    f.engine.GetTransport()->Start(true);
    static_cast<Transport*>(f.engine.GetTransport())->AddListener(&counter);

    EngineScheduler::ProcessingResult late;
    late.status = EngineScheduler::ProcessingResult::DeadlineReached;
    EngineScheduler::ProcessingResult onTime;
    juce::AudioBuffer<float> device(2, 16);
    for (const EngineScheduler::ProcessingResult* result : { &late, &onTime, &late, &onTime, &late, &late, &late })
        f.sink->ProcessProcessingResult(*result, device);
    EXPECT_TRUE(f.sink->IsStoppedByDropout());
    EXPECT_TRUE(f.graph->IsSinkHalted());
    // The stop and the notice arrive on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(counter.stops, 1);
    EXPECT_FALSE(f.engine.GetTransport()->IsPlaying());
    ASSERT_EQ(notices.GetCount(), 1);
    auto notice = notices.GetNotification(0);
    EXPECT_EQ(notice->GetTitle(), "Audio Dropout");
    EXPECT_EQ(notice->GetMessage(), "Something caused the audio system to glitch. In Preferences, you can try setting "
                                    "the 'Audio Buffer Size' to a higher value to help prevent future dropouts.");
    EXPECT_EQ(notice->GetKind(), 1);
    ASSERT_EQ(notice->GetActions().size(), 1u);
    EXPECT_EQ(notice->GetActions()[0]->GetLabel(), "Adjust Audio Preferences...");

    // While stopped nothing renders, not even the history.
    device.clear();
    device.setSample(0, 0, 0.25f);
    bool reported = false;
    f.sink->SetSegment(0, 16);
    f.sink->ProcessAllStages(BufferTimes {}, 0, device, reported);
    EXPECT_EQ(device.getSample(0, 0), 0.25f);

    // Playback starts again: rendering resumes; a second dropout replaces the notice.
    f.engine.GetTransport()->Start(true);
    EXPECT_FALSE(f.sink->IsStoppedByDropout());
    for (int i = 0; i < 3; ++i)
        f.sink->ProcessProcessingResult(late, device);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(notices.GetCount(), 1);
    static_cast<Transport*>(f.engine.GetTransport())->RemoveListener(&counter);
}

TEST(ProcessorSink, NoDeadlineMeansNoDropout)
{
    // With the reaction off every block counts as on time, however long it took.
    SinkFixture f(2, 16, 0);
    f.engine.stopOnDropout = false;
    auto a = f.Add<SignalSource>(0.5f);
    ASSERT_EQ(f.graph->Connect(a->GetId(), 0, f.sink->GetId(), 0), pz::Result_Success);
    juce::AudioBuffer<float> device(2, 16);
    for (int i = 0; i < 12; ++i)
        f.Render(device, i * 16);
    EXPECT_FALSE(f.sink->IsStoppedByDropout());
    EXPECT_TRUE(f.graph->IsSinkBlockComplete());
}
} // namespace pryx
