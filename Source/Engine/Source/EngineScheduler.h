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

    // Tasks by layer, with the work each layer took in its last run. Filled once (off the audio
    // thread) and run block after block without being rebuilt: the tasks read the block's times
    // and flags from wherever their owner keeps them.
    class Layers
    {
    public:
        // Destroys every task and removes every layer.
        void Clear();
        // Adds the task to layer `layer` (0 runs last; higher lie further upstream), adding empty
        // layers up to it.
        void Add(std::size_t layer, Task task);

        std::size_t GetLayerCount() const noexcept { return count; }
        std::size_t GetTaskCount(std::size_t layer) const noexcept
        {
            return layer < count ? tasks[layer].size() : 0;
        }

    private:
        friend class EngineScheduler;
        // Vectors keep their capacity after Clear; only the first `count` are in use.
        std::vector<std::vector<Task>> tasks;
        // Nanoseconds of task work per layer in the last run; -1 until measured.
        std::vector<int64_t> work;
        std::size_t count = 0;
    };

    // Takes the pool; a null one is replaced by a pool of one worker, so there always is one.
    explicit EngineScheduler(std::unique_ptr<thread_pool> pool);
    ~EngineScheduler();

    EngineScheduler(const EngineScheduler&) = delete;
    EngineScheduler& operator=(const EngineScheduler&) = delete;

    thread_pool& GetThreadPool() { return *pool; }
    // Destroys the previous pool (its queued tasks run first). Not while a block runs.
    void SetThreadPool(std::unique_ptr<thread_pool> newPool);

    // The scheduler's own layers, filled for one run: ProcessLayeredTasks empties them.
    void ClearLayers() { own.Clear(); }
    void AddTask(std::size_t layer, Task task) { own.Add(layer, std::move(task)); }

    // Runs the own layers from the deepest to 0 and empties them. With a deadline in nanoseconds
    // the clock is read after each layer: once elapsed >= deadline the shallower layers are
    // dropped and the result says which layer was the last to run.
    ProcessingResult ProcessLayeredTasks(std::optional<int64_t> deadline = std::nullopt);

    // Runs the given layers as ProcessLayeredTasks does, but keeps their tasks for the next run.
    // Allocates nothing.
    ProcessingResult RunLayers(Layers& layers, std::optional<int64_t> deadline = std::nullopt);

    // A layer whose tasks took less than this many nanoseconds in the previous block runs on the
    // calling thread; 0 always shares, a negative value never does.
    void SetInlineThreshold(int64_t nanoseconds) noexcept { inlineThreshold = nanoseconds; }
    int64_t GetInlineThreshold() const noexcept { return inlineThreshold; }

    std::size_t GetLayerCount() const noexcept { return own.GetLayerCount(); }
    std::size_t GetTaskCount(std::size_t layer) const noexcept { return own.GetTaskCount(layer); }

    static constexpr int64_t DefaultInlineThreshold = 20000;

private:
    static void HelpWithLayer(void* scheduler);
    // Claims and runs tasks of the current layer until none is left; adds the time spent.
    void RunClaimedTasks();
    std::size_t HelpersFor(const Layers& layers, std::size_t layer) const noexcept;
    void RunShared(Layers& layers, std::size_t layer);

    // The claim word: the layer's epoch, its task count and the next task to claim. A worker that
    // joins late finds another epoch or no task left, and leaves without touching the layer.
    static constexpr int IndexBits = 20;
    static constexpr uint64_t IndexMask = (uint64_t(1) << IndexBits) - 1;

    std::unique_ptr<thread_pool> pool;
    Layers own;
    int64_t inlineThreshold = DefaultInlineThreshold;

    alignas(64) std::atomic<uint64_t> claim { 0 };
    std::atomic<Task*> claimedTasks { nullptr };
    alignas(64) std::atomic<std::size_t> finished { 0 };
    std::atomic<int64_t> work { 0 };
};
} // namespace pryx
