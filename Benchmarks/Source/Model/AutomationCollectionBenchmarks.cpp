// One block's merged changes of a collection with many envelopes, played through from start to
// end as a processor's render does.
#include "Model/AutomationCollection.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int64_t Quarter = 960000000;
// About 512 samples at 44.1 kHz and 120 bpm.
constexpr int64_t Block = 22300000;

void MergedChanges(benchmark::State& state)
{
    pryx::AutomationCollection collection;
    std::vector<std::shared_ptr<pryx::ProcessorParameter>> parameters;
    for (int32_t p = 0; p < state.range(0); ++p)
    {
        auto parameter = std::make_shared<pryx::ProcessorParameter>(pryx::UPID(1, 2, 0, p), pryx::ProcessorParameterInfo {}, 0.5);
        collection.RegisterParameter(parameter);
        pryx::Automation automation(parameter);
        for (int i = 0; i < 200; ++i)
            automation.AddNode(i * Quarter / 2, ((i + p) % 7) / 7.0, 1.0, false);
        collection.AddAutomation(automation);
        parameters.push_back(std::move(parameter));
    }
    pryx::AutomationChangeMap out;
    const int64_t end = 100 * Quarter;
    int64_t position = 0;
    for (auto _ : state)
    {
        collection.CollectParameterChanges(position, position + Block, out);
        benchmark::DoNotOptimize(out.Size());
        position = position + Block < end ? position + Block : 0;
    }
}
BENCHMARK(MergedChanges)->Arg(4)->Arg(32);
} // namespace
