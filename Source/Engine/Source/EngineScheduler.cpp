#include "Engine/Source/EngineScheduler.h"

#include "Config/IAppConfig.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pryx
{
namespace
{
int64_t NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Each worker woken for a layer should get at least this much of its work.
constexpr int64_t WorkPerHelper = 10000;
} // namespace

EngineScheduler::EngineScheduler(std::unique_ptr<thread_pool> poolToUse) : pool(std::move(poolToUse))
{
    if (pool == nullptr)
        pool = std::make_unique<thread_pool>(1);
}

EngineScheduler::~EngineScheduler()
{
    // Workers may still hold this scheduler as the context of an old offer: stop them first.
    pool.reset();
    own.Clear();
}

void EngineScheduler::SetThreadPool(std::unique_ptr<thread_pool> newPool)
{
    if (newPool != nullptr)
        pool = std::move(newPool);
}

void EngineScheduler::Layers::Clear()
{
    for (std::size_t i = 0; i < count; ++i)
        tasks[i].clear();
    count = 0;
}

void EngineScheduler::Layers::Add(std::size_t layer, Task task)
{
    if (layer >= tasks.size())
    {
        tasks.resize(layer + 1);
        work.resize(layer + 1, -1);
    }
    count = std::max(count, layer + 1);
    tasks[layer].push_back(std::move(task));
}

void EngineScheduler::HelpWithLayer(void* scheduler)
{
    // The crash handler is installed once per thread; later calls return at once.
    GetAppConfig()->InstallThreadExceptionHandler();
    static_cast<EngineScheduler*>(scheduler)->RunClaimedTasks();
}

void EngineScheduler::RunClaimedTasks()
{
    int64_t mark = NowNanoseconds();
    uint64_t current = claim.load(std::memory_order_acquire);
    for (;;)
    {
        const uint64_t index = current & IndexMask;
        const uint64_t count = (current >> IndexBits) & IndexMask;
        if (index >= count)
            break;
        if (!claim.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        // The layer cannot end before this task is counted, so its tasks are still in place.
        claimedTasks.load(std::memory_order_relaxed)[index]();
        // The time is added before the task is counted, so the layer's total is complete when the
        // caller sees the last task finished.
        const int64_t now = NowNanoseconds();
        work.fetch_add(now - mark, std::memory_order_relaxed);
        mark = now;
        // Release: the task's output is visible to whoever sees the layer finished.
        finished.fetch_add(1, std::memory_order_release);
        current = claim.load(std::memory_order_acquire);
    }
}

std::size_t EngineScheduler::HelpersFor(const Layers& layers, std::size_t layer) const noexcept
{
    const std::size_t tasks = layers.tasks[layer].size();
    if (tasks < 2 || tasks > IndexMask || inlineThreshold < 0)
        return 0;
    std::size_t helpers = std::min(pool->size(), tasks - 1);
    const int64_t measured = layers.work[layer];
    if (measured >= 0)
    {
        if (measured < inlineThreshold)
            return 0;
        helpers = std::min<std::size_t>(helpers, std::size_t(std::max<int64_t>(1, measured / WorkPerHelper)));
    }
    return helpers;
}

void EngineScheduler::RunShared(Layers& layers, std::size_t layer)
{
    auto& tasks = layers.tasks[layer];
    const uint64_t epoch = (claim.load(std::memory_order_relaxed) >> (2 * IndexBits)) + 1;
    claimedTasks.store(tasks.data(), std::memory_order_relaxed);
    finished.store(0, std::memory_order_relaxed);
    work.store(0, std::memory_order_relaxed);
    claim.store((epoch << (2 * IndexBits)) | (uint64_t(tasks.size()) << IndexBits), std::memory_order_release);

    pool->offer_work(&EngineScheduler::HelpWithLayer, this, HelpersFor(layers, layer));
    RunClaimedTasks();

    // Every task is claimed; wait for the ones still running elsewhere, taking queued pool work
    // (a chain rack's) meanwhile, as a task may be waiting for it.
    for (int spins = 0; finished.load(std::memory_order_acquire) < tasks.size(); ++spins)
    {
        if (pool->run_queued_task())
            continue;
        if (spins < 4096)
            CpuRelax();
        else
            std::this_thread::yield();
    }
    layers.work[layer] = work.load(std::memory_order_relaxed);
}

EngineScheduler::ProcessingResult EngineScheduler::ProcessLayeredTasks(std::optional<int64_t> deadline)
{
    const ProcessingResult result = RunLayers(own, deadline);
    own.Clear();
    return result;
}

EngineScheduler::ProcessingResult EngineScheduler::RunLayers(Layers& layers, std::optional<int64_t> deadline)
{
    const int64_t start = NowNanoseconds();
    if (layers.count == 0)
        return {};

    GetAppConfig()->InstallThreadExceptionHandler();
    ProcessingResult result;
    for (std::size_t b = layers.count; b-- > 0;)
    {
        if (HelpersFor(layers, b) == 0)
        {
            const int64_t layerStart = NowNanoseconds();
            for (auto& task : layers.tasks[b])
                task();
            layers.work[b] = NowNanoseconds() - layerStart;
        }
        else
        {
            RunShared(layers, b);
        }

        result.elapsed = NowNanoseconds() - start;
        if (deadline.has_value() && result.elapsed >= *deadline)
        {
            result.status = ProcessingResult::DeadlineReached;
            result.layer = uint16_t(b);
            return result;
        }
    }
    return result;
}
} // namespace pryx
