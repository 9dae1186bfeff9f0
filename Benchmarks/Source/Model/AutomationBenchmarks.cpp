// The render's per-block change list from a 1000-node envelope, in both modes, played through
// from start to end as the engine does.
#include "Model/Automation.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int64_t Quarter = 960000000;
// About 512 samples at 44.1 kHz and 120 bpm.
constexpr int64_t Block = 22300000;

std::shared_ptr<pryx::Automation> MakeEnvelope(const pryx::UPID& id)
{
    pryx::ProcessorParameterInfo info;
    info.step = 0.0;
    auto parameter = std::make_shared<pryx::ProcessorParameter>(id, info, 0.5);
    auto automation = std::make_shared<pryx::Automation>(parameter);
    for (int i = 0; i < 1000; ++i)
        automation->AddNode(i * Quarter / 2, (i % 7) / 7.0, 1.0, false);
    return automation;
}

void RenderChanges(benchmark::State& state, const pryx::UPID& id)
{
    auto automation = MakeEnvelope(id);
    pryx::AutomationChangeList list(64);
    const int64_t end = 500 * Quarter;
    int64_t position = 0;
    for (auto _ : state)
    {
        list.Clear();
        automation->GetParameterChanges(list, position, position + Block);
        benchmark::DoNotOptimize(list.Size());
        position = position + Block < end ? position + Block : 0;
    }
}

void SampledModeChanges(benchmark::State& state)
{
    RenderChanges(state, pryx::UPID(1, 2, 3, 4));
}
BENCHMARK(SampledModeChanges);

void PointModeChanges(benchmark::State& state)
{
    RenderChanges(state, pryx::UPID(3, 1, 0, 0));
}
BENCHMARK(PointModeChanges);
} // namespace
