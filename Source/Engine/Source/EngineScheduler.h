#pragma once

// Runs one render block as layers of tasks on the engine's worker pool, deepest layer first, with
// the calling (audio) thread helping, and tells whether the block finished within a deadline.
// Filled and run by one thread at a time; tasks must not add to the scheduler while it runs.
//
// The tasks of a layer are claimed one by one from a shared counter by the calling thread and by
// the workers that join the layer, so no task is queued or copied. A layer whose work, as measured
// in the previous block, is too small to pay for waking workers runs on the calling thread alone.
#include "Engine/Source/ThreadPool.h"

#include <atomic>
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

    // A layer whose tasks took less than this many nanoseconds in the previous block runs on the
    // calling thread; 0 always shares, a negative value never does.
    void SetInlineThreshold(int64_t nanoseconds) noexcept { inlineThreshold = nanoseconds; }
    int64_t GetInlineThreshold() const noexcept { return inlineThreshold; }

    std::size_t GetLayerCount() const noexcept { return layerCount; }
    std::size_t GetTaskCount(std::size_t layer) const noexcept
    {
        return layer < layerCount ? layers[layer].size() : 0;
    }

    static constexpr int64_t DefaultInlineThreshold = 20000;

private:
    static void HelpWithLayer(void* scheduler);
    // Claims and runs tasks of the current layer until none is left; adds the time spent.
    void RunClaimedTasks();
    std::size_t HelpersFor(std::size_t layer) const noexcept;
    void RunShared(std::size_t layer);

    // The claim word: the layer's epoch, its task count and the next task to claim. A worker that
    // joins late finds another epoch or no task left, and leaves without touching the layer.
    static constexpr int IndexBits = 20;
    static constexpr uint64_t IndexMask = (uint64_t(1) << IndexBits) - 1;

    std::unique_ptr<thread_pool> pool;
    // Layer vectors keep their capacity from block to block; only the first layerCount are in use.
    std::vector<std::vector<Task>> layers;
    // Nanoseconds of task work per layer in the last block; -1 until measured.
    std::vector<int64_t> layerWork;
    std::size_t layerCount = 0;
    int64_t inlineThreshold = DefaultInlineThreshold;

    alignas(64) std::atomic<uint64_t> claim { 0 };
    std::atomic<Task*> claimedTasks { nullptr };
    alignas(64) std::atomic<std::size_t> finished { 0 };
    std::atomic<int64_t> work { 0 };
};
} // namespace pryx
