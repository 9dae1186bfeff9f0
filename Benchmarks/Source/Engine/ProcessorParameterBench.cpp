// Cost of what automation playback does per parameter and block on the audio thread: set the
// position with all notification flags (one sync listener), then deliver the audio-thread route.
#include "Engine/Source/ProcessorParameter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace pryx;

struct Sink final : IProcessorParameter::SyncListener, IProcessorParameter::AudioThreadListener
{
    void onParameterValueChanged(const UPID&, double value) override { last = value; }
    double last = 0.0;
};

// Arg: number of parameters automated per block.
void BM_ParameterAutomationBlock(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Sink sink;
    std::vector<std::shared_ptr<ProcessorParameterDouble>> parameters;
    for (int i = 0; i < count; ++i)
    {
        auto p = std::make_shared<ProcessorParameterDouble>(UPID(1, i % 2, i, -1, "p"),
                                                             ProcessorParameterInfo { "Gain", 0.0, 2.0, 1.0, 1e-6, "dB", "log", 0, 1 });
        p->addSyncListener(&sink);
        p->addAudioThreadListener(&sink);
        parameters.push_back(std::move(p));
    }
    double position = 0.0;
    for (auto _ : state)
    {
        position = position > 0.99 ? 0.0 : position + 0.001;
        for (const auto& p : parameters)
            p->setNormalizedValue(position, IProcessorParameter::NotifyAll);
        for (const auto& p : parameters)
            p->dispatchAudioThread();
        benchmark::DoNotOptimize(sink.last);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParameterAutomationBlock)->Arg(8)->Arg(64)->Arg(512);
} // namespace
