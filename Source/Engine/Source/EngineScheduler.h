#pragma once

// Runs one render block as layers of tasks on the engine's worker pool, deepest layer first, with
// the calling (audio) thread helping, and tells whether the block finished within a deadline.
// Filled and run by one thread at a time; tasks must not add to the scheduler while it runs.
#include "Engine/Source/ConditionCounter.h"
#include "Engine/Source/ThreadPool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pryx
{
class EngineScheduler
{
public:
    struct ProcessingResult
    {
        static constexpr int32_t OnTime = 0;
        static constexpr int32_t DeadlineReached = 2;

        int32_t status = OnTime;
        // The layer after which the deadline was found reached; 0 otherwise.
        uint16_t layer = 0;
        // Nanoseconds of a monotonic clock from the start of the run to the last check.
        int64_t elapsed = 0;
    };

    using Task = PoolTask;

    // Takes the pool; a null one is replaced by a pool of one worker, so there always is one.
    explicit EngineScheduler(std::unique_ptr<thread_pool> pool);
    ~EngineScheduler();

    EngineScheduler(const EngineScheduler&) = delete;
    EngineScheduler& operator=(const EngineScheduler&) = delete;

    thread_pool& GetThreadPool() { return *pool; }
    // Destroys the previous pool (its queued tasks run first). Not while a block runs.
    void SetThreadPool(std::unique_ptr<thread_pool> newPool);

    // Destroys every task and removes every layer.
    void ClearLayers();
    // Adds the task to layer `layer` (0 is the sink's; higher lie further upstream), adding empty
    // layers up to it.
    void AddTask(std::size_t layer, Task task);

    // Runs the layers from the deepest to 0 and empties them. With a deadline in nanoseconds the
    // clock is read after each layer: once elapsed >= deadline the shallower layers are dropped
    // and the result says which layer was the last to run.
    ProcessingResult ProcessLayeredTasks(std::optional<int64_t> deadline = std::nullopt);

    std::size_t GetLayerCount() const noexcept { return layerCount; }
    std::size_t GetTaskCount(std::size_t layer) const noexcept
    {
        return layer < layerCount ? layers[layer].size() : 0;
    }

private:
    void RunTask(Task& task);

    std::unique_ptr<thread_pool> pool;
    // Layer vectors keep their capacity from block to block; only the first layerCount are in use.
    std::vector<std::vector<Task>> layers;
    std::size_t layerCount = 0;
    ConditionCounter<int32_t> pending;
};
} // namespace pryx
