#include "Engine/Source/EngineScheduler.h"

#include "Config/IAppConfig.h"

#include <algorithm>
#include <chrono>

namespace pryx
{
namespace
{
int64_t NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

EngineScheduler::EngineScheduler(std::unique_ptr<thread_pool> poolToUse) : pool(std::move(poolToUse))
{
    if (pool == nullptr)
        pool = std::make_unique<thread_pool>(1);
}

EngineScheduler::~EngineScheduler()
{
    ClearLayers();
}

void EngineScheduler::SetThreadPool(std::unique_ptr<thread_pool> newPool)
{
    if (newPool != nullptr)
        pool = std::move(newPool);
}

void EngineScheduler::ClearLayers()
{
    for (std::size_t i = 0; i < layerCount; ++i)
        layers[i].clear();
    layerCount = 0;
}

void EngineScheduler::AddTask(std::size_t layer, Task task)
{
    if (layer >= layers.size())
        layers.resize(layer + 1);
    layerCount = std::max(layerCount, layer + 1);
    layers[layer].push_back(std::move(task));
}

void EngineScheduler::RunTask(Task& task)
{
    // The crash handler is installed once per thread; later calls return at once.
    GetAppConfig()->InstallThreadExceptionHandler();
    task();
    pending.Decrement();
}

EngineScheduler::ProcessingResult EngineScheduler::ProcessLayeredTasks(std::optional<int64_t> deadline)
{
    const int64_t start = NowNanoseconds();
    if (layerCount == 0)
        return {};

    ProcessingResult result;
    for (std::size_t b = layerCount; b-- > 0;)
    {
        auto& layer = layers[b];
        pending.Set(int32_t(layer.size()));
        // The layer's tasks stay in place until the whole layer has run, so the queued wrappers
        // refer to them instead of copying them.
        for (auto& task : layer)
            pool->enqueue_work([this, taskToRun = &task] { RunTask(*taskToRun); });

        while (pending.Get() > 0)
            if (!pool->run_queued_task())
                pending.Wait();

        result.elapsed = NowNanoseconds() - start;
        if (deadline.has_value() && result.elapsed >= *deadline)
        {
            ClearLayers();
            result.status = ProcessingResult::DeadlineReached;
            result.layer = uint16_t(b);
            return result;
        }
        layer.clear();
    }
    return result;
}
} // namespace pryx
