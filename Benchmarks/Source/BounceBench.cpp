// Offline bounce throughput: the master of N tone tracks rendered into a 24-bit WAV file with
// triangular dither, at 48 kHz in 256-sample blocks, by the layered render on W workers. Reports
// seconds of audio bounced per second and the allocations of the bouncing thread per block (the
// file writer's included).
#include "Engine/Source/EngineController.h"
#include "Engine/Source/ExportSettings.h"
#include "Engine/Source/OfflineBounce.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorSink.h"
#include "Engine/ProcessorAllocationHook.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
using namespace pryx;

class ToneSource final : public Processor
{
public:
    ToneSource(IEngineController& engine, double frequency) : Processor(0, 1, engine), step(frequency / 48000.0) {}

    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override
    {
        const pz::Result result = Processor::Process(times, flags, buffer);
        if ((flags & RenderFlag::Render) == 0)
            return result;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto value = static_cast<float>(0.05 * std::sin(phase * juce::MathConstants<double>::twoPi));
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample(c, i, value);
            phase = std::fmod(phase + step, 1.0);
        }
        return result;
    }

private:
    const double step;
    double phase = 0.0;
};

void BM_BounceToWav24(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const int tracks = static_cast<int>(state.range(0));
    constexpr double Seconds = 2.0;

    EngineController engine { nullptr, nullptr };
    engine.GetScheduler().SetThreadPool(std::make_unique<thread_pool>(static_cast<std::size_t>(state.range(1))));
    AudioSetup setup;
    setup.sampleRate = 48000.0;
    setup.blockSize = 256;
    setup.outputChannels.setRange(0, 2, true);
    engine.SetAudioSetup(setup);

    auto graph = std::make_shared<ProcessorGraph>(engine);
    auto sink = graph->CreateProcessorSink(graph->AllocateProcessorId());
    engine.Initialize(graph);
    for (int t = 0; t < tracks; ++t)
    {
        auto tone = std::make_shared<ToneSource>(engine, 110.0 + 7.0 * t);
        const int64_t id = graph->AllocateProcessorId();
        tone->SetId(id);
        graph->AddProcessor(id, tone);
        graph->Connect(id, 0, sink->GetId(), 0);
    }

    const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("bounce-bench", "");
    juce::WavAudioFormat wav;
    AudioExportProperties request;
    request.format = &wav;
    request.sampleRate = 48000;
    request.bitDepth = 24;
    request.dithering = 2;
    BounceItem item;
    item.processorId = sink->GetId();
    item.start = 0.0;
    item.end = Seconds;
    item.file = folder.getChildFile("master.wav");
    request.items.push_back(item);

    OfflineBounce bounce(engine);
    bounce.SetDitherSeed(1);
    int64_t bounces = 0;
    // The first bounce sizes the buffers and opens the writer's caches; the steady ones follow.
    if (bounce.Run(request) != pz::Result_Success)
        state.SkipWithError("bounce failed");
    const uint64_t before = bench::ThreadAllocationCount();
    for (auto _ : state)
    {
        if (bounce.Run(request) != pz::Result_Success)
        {
            state.SkipWithError("bounce failed");
            break;
        }
        ++bounces;
    }
    const double blocks = static_cast<double>(bounces) * Seconds * 48000.0 / 256.0;
    state.counters["bounce_thread_allocs_per_block"] =
        blocks > 0 ? static_cast<double>(bench::ThreadAllocationCount() - before) / blocks : 0.0;
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(bounces) * Seconds, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(bounces * static_cast<int64_t>(Seconds * 48000.0));
    state.SetBytesProcessed(bounces * static_cast<int64_t>(Seconds * 48000.0) * 2 * 3);
    engine.Shutdown();
    folder.deleteRecursively();
}
BENCHMARK(BM_BounceToWav24)
    ->ArgNames({ "tracks", "workers" })
    ->ArgsProduct({ { 1, 8, 32 }, { 1, 8 } })
    ->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
