// The per-block cost of a processor chain of pins: a source feeding a strip processor whose
// output pin applies volume and pan, pulled in the three stages of a block. Reports the heap
// allocations per steady-state block (expected 0).
#include "ProcessorAllocationHook.h"
#include "Engine/Source/EngineController.h"
#include "Source/Engine/ProcessorTestSupport.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void BM_ProcessorPinChainBlock(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const int samples = static_cast<int>(state.range(0));
    const int sources = static_cast<int>(state.range(1));
    pryx::EngineController engine { nullptr };
    std::vector<std::shared_ptr<pryx::test::LevelSource>> feeds;
    auto strip = std::make_shared<pryx::Processor>(1, 1, engine);
    strip->GetInputPin(0)->SetTap(true);
    for (int i = 0; i < sources; ++i)
    {
        feeds.push_back(std::make_shared<pryx::test::LevelSource>(engine, 0.1f));
        pryx::test::Wire(*feeds.back(), 0, *strip, 0);
        feeds.back()->GetOutputPin(0)->GetMixerParameters().GetVolume()->setValue(0.5, 0);
    }
    pryx::AudioSetup setup;
    setup.blockSize = samples;
    strip->SetAudioSetup(setup);
    strip->Initialize();

    juce::AudioBuffer<float> out(2, samples);
    pryx::BufferTimes times;
    const auto block = [&]
    {
        for (pryx::RenderFlags stage : { pryx::test::Stage1, pryx::test::Stage2, pryx::test::Stage3 })
        {
            pryx::RenderFlags flags = stage;
            strip->GetOutputPin(0)->Render(times, flags, out);
        }
        times.samplePosition += samples;
    };
    for (int i = 0; i < 8; ++i)
        block();

    const uint64_t before = pryx::bench::AllocationCount();
    int64_t blocks = 0;
    for (auto _ : state)
    {
        block();
        ++blocks;
        benchmark::DoNotOptimize(out.getReadPointer(0));
    }
    state.counters["allocs_per_block"] = blocks > 0
        ? static_cast<double>(pryx::bench::AllocationCount() - before) / static_cast<double>(blocks) : 0.0;
    state.SetItemsProcessed(blocks * samples);
    strip->Uninitialize();
}
BENCHMARK(BM_ProcessorPinChainBlock)->Args({ 256, 1 })->Args({ 256, 8 })->Args({ 1024, 8 });
} // namespace
