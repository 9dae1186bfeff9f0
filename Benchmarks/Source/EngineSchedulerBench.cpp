// Cost of the layered scheduler itself: filling and running blocks of empty tasks.
#include "Engine/Source/ConditionCounter.h"
#include "Engine/Source/EngineScheduler.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Arguments: layers, tasks per layer, workers, and whether every layer is shared with the workers
// (1) or the scheduler runs the layers it measured as small on the calling thread (0).
void BM_SchedulerEmptyTasks(benchmark::State& state)
{
    const auto layers = std::size_t(state.range(0));
    const auto tasksPerLayer = int(state.range(1));
    pryx::EngineScheduler scheduler(std::make_unique<pryx::thread_pool>(std::size_t(state.range(2))));
    if (state.range(3) != 0)
        scheduler.SetInlineThreshold(0);

    for (auto _ : state)
    {
        scheduler.ClearLayers();
        for (std::size_t layer = 0; layer < layers; ++layer)
            for (int t = 0; t < tasksPerLayer; ++t)
                scheduler.AddTask(layer, [] { benchmark::ClobberMemory(); });
        auto result = scheduler.ProcessLayeredTasks(std::nullopt);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(layers) * tasksPerLayer);
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["time_per_layer"] = benchmark::Counter(double(state.iterations()) * double(layers),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SchedulerEmptyTasks)
    ->ArgNames({ "layers", "tasks", "workers", "share" })
    ->ArgsProduct({ { 1, 4, 16 }, { 1, 8, 64 }, { 1, 2, 4, 8 }, { 0, 1 } })
    ->UseRealTime();

// The render plan's way: the layers are filled once and run block after block.
void BM_SchedulerKeptLayers(benchmark::State& state)
{
    const auto layers = std::size_t(state.range(0));
    const auto tasksPerLayer = int(state.range(1));
    pryx::EngineScheduler scheduler(std::make_unique<pryx::thread_pool>(std::size_t(state.range(2))));
    scheduler.SetInlineThreshold(0);
    pryx::EngineScheduler::Layers kept;
    for (std::size_t layer = 0; layer < layers; ++layer)
        for (int t = 0; t < tasksPerLayer; ++t)
            kept.Add(layer, [] { benchmark::ClobberMemory(); });

    for (auto _ : state)
    {
        auto result = scheduler.RunLayers(kept, std::nullopt);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(layers) * tasksPerLayer);
    state.counters["time_per_layer"] = benchmark::Counter(double(state.iterations()) * double(layers),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SchedulerKeptLayers)
    ->ArgNames({ "layers", "tasks", "workers" })
    ->ArgsProduct({ { 1, 4 }, { 8, 64 }, { 1, 2, 4, 6, 8 } })
    ->UseRealTime();

// The pool alone: queue and run n empty tasks from one producer, which helps as the scheduler does.
void BM_ThreadPoolEnqueue(benchmark::State& state)
{
    pryx::thread_pool pool(std::size_t(state.range(1)));
    const auto tasks = int(state.range(0));
    pryx::ConditionCounter<int32_t> pending;
    for (auto _ : state)
    {
        pending.Set(tasks);
        for (int t = 0; t < tasks; ++t)
            pool.enqueue_work([&pending] { pending.Decrement(); });
        while (pending.Get() > 0)
            if (!pool.run_queued_task())
                pending.Wait();
    }
    state.SetItemsProcessed(state.iterations() * tasks);
}
BENCHMARK(BM_ThreadPoolEnqueue)->ArgNames({ "tasks", "workers" })->ArgsProduct({ { 64, 1024 }, { 1, 4 } })->UseRealTime();
} // namespace
