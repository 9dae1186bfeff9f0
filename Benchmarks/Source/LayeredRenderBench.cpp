// One device block of N tracks, each a source and a chain of four filter processors, summed on a
// bus that feeds the sink: the render on the calling thread against the layered render on pools
// of 1 to 8 workers. Reports the heap allocations per steady-state block made on the rendering
// (calling) thread and on all threads together (both expected 0).
#include "Engine/Source/EngineController.h"
#include "Engine/Source/EngineScheduler.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorSink.h"
#include "Engine/ProcessorAllocationHook.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
using namespace pryx;

// A steady tone.
class ToneSource final : public Processor
{
public:
    ToneSource(IEngineController& engine, double frequency) : Processor(0, 1, engine), step(frequency / 48000.0) {}

    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override
    {
        if ((flags & RenderFlag::Render) == 0)
            return pz::Result_Success;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto value = static_cast<float>(0.1 * std::sin(phase * juce::MathConstants<double>::twoPi));
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample(c, i, value);
            phase = std::fmod(phase + step, 1.0);
        }
        return pz::Result_Success;
    }

private:
    const double step;
    double phase = 0.0;
};

// A few biquad-like sections per channel, roughly the weight of a small built-in effect.
class FilterEffect final : public Processor
{
public:
    explicit FilterEffect(IEngineController& engine) : Processor(1, 1, engine) {}

    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override
    {
        const pz::Result result = Processor::Process(times, flags, buffer);
        if (result != pz::Result_Success || (flags & RenderFlag::Render) == 0)
            return result;
        for (int c = 0; c < std::min(2, buffer.getNumChannels()); ++c)
        {
            float* samples = buffer.getWritePointer(c);
            auto& s = state[c];
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                float x = samples[i];
                for (auto& section : s)
                {
                    const float y = 0.2f * x + 0.3f * section[0] - 0.1f * section[1];
                    section[1] = section[0];
                    section[0] = y;
                    x = y;
                }
                samples[i] = x;
            }
        }
        return result;
    }

private:
    float state[2][4][2] {};
};

void BM_LayeredRender(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const int tracks = static_cast<int>(state.range(0));
    const int samples = static_cast<int>(state.range(1));
    const int workers = static_cast<int>(state.range(2));

    EngineController engine { nullptr };
    if (workers > 0)
        engine.GetScheduler().SetThreadPool(std::make_unique<thread_pool>(static_cast<std::size_t>(workers)));
    AudioSetup setup;
    setup.sampleRate = 48000.0;
    setup.blockSize = samples;
    setup.outputChannels.setRange(0, 2, true);
    engine.SetAudioSetup(setup);

    auto graph = std::make_shared<ProcessorGraph>(engine);
    auto sink = graph->CreateProcessorSink(graph->AllocateProcessorId());
    engine.Initialize(graph);
    sink->SetThreadMode(workers > 0 ? 1 : 0);

    const auto add = [&](std::shared_ptr<Processor> processor)
    {
        const int64_t id = graph->AllocateProcessorId();
        processor->SetId(id);
        graph->AddProcessor(id, processor);
        return id;
    };
    const int64_t bus = add(std::make_shared<Processor>(1, 1, engine));
    graph->Connect(bus, 0, sink->GetId(), 0);
    for (int t = 0; t < tracks; ++t)
    {
        int64_t previous = add(std::make_shared<ToneSource>(engine, 110.0 + 7.0 * t));
        for (int e = 0; e < 4; ++e)
        {
            const int64_t effect = add(std::make_shared<FilterEffect>(engine));
            graph->Connect(previous, 0, effect, 0);
            previous = effect;
        }
        graph->Connect(previous, 0, bus, 0);
    }
    graph->SetAudioSetup(setup);

    juce::AudioBuffer<float> device(2, samples);
    BufferTimes times;
    bool reported = false;
    const auto block = [&]
    {
        sink->SetSegment(0, samples);
        sink->ProcessAllStages(times, 0, device, reported);
        times.samplePosition += samples;
    };
    for (int i = 0; i < 16; ++i)
        block();

    const uint64_t before = bench::AllocationCount();
    const uint64_t beforeOnRenderThread = bench::ThreadAllocationCount();
    int64_t blocks = 0;
    for (auto _ : state)
    {
        block();
        ++blocks;
        benchmark::DoNotOptimize(device.getReadPointer(0));
    }
    const auto perBlock = [blocks](uint64_t count)
    { return blocks > 0 ? static_cast<double>(count) / static_cast<double>(blocks) : 0.0; };
    state.counters["render_thread_allocs_per_block"] = perBlock(bench::ThreadAllocationCount() - beforeOnRenderThread);
    state.counters["allocs_per_block"] = perBlock(bench::AllocationCount() - before);
    // Block durations rendered per second of wall time.
    state.counters["realtime_factor"] = benchmark::Counter(static_cast<double>(blocks) * samples / 48000.0,
                                                           benchmark::Counter::kIsRate);
    state.SetItemsProcessed(blocks * samples);
    engine.Shutdown();
}
// Workers 0: the render on the calling thread.
BENCHMARK(BM_LayeredRender)
    ->ArgNames({ "tracks", "frames", "workers" })
    ->ArgsProduct({ { 8, 32, 128 }, { 256 }, { 0, 1, 2, 4, 6, 8 } })
    ->ArgsProduct({ { 64 }, { 64, 256, 1024 }, { 0, 1, 2, 4, 6, 8 } })
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
} // namespace
