#pragma once

// The engine's worker threads: one task queue per worker, work stealing between queues. Producers
// and stealers only try-lock a busy queue, so nobody waits while another queue is free. Besides
// queued tasks, a producer can offer shared work that several workers join at once (the layers of
// a render block). An idle worker spins briefly before it sleeps, so the next layer of the same
// block finds it awake, while a pool left idle between blocks costs nothing.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace pryx
{
// One step of a spin-wait: eases the core (and its sibling hyperthread) while the value changes.
inline void CpuRelax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// A callable taking nothing and returning nothing. Callables up to InlineSize bytes are held in
// place, so queueing the small lambdas of a render block allocates nothing; larger ones go to the
// heap. Move-only.
class PoolTask
{
public:
    static constexpr std::size_t InlineSize = 96;

    PoolTask() noexcept = default;

    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, PoolTask>>>
    PoolTask(F&& callable) // NOLINT: converts from any callable, as std::function does
    {
        using Stored = std::decay_t<F>;
        static_assert(std::is_invocable_v<Stored&>, "a task takes no arguments");
        if constexpr (FitsInline<Stored>())
        {
            ::new (static_cast<void*>(&storage)) Stored(std::forward<F>(callable));
            ops = &InlineOps<Stored>::table;
        }
        else
        {
            ::new (static_cast<void*>(&storage)) Stored*(new Stored(std::forward<F>(callable)));
            ops = &HeapOps<Stored>::table;
        }
    }

    PoolTask(PoolTask&& other) noexcept { MoveFrom(other); }
    PoolTask& operator=(PoolTask&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    PoolTask(const PoolTask&) = delete;
    PoolTask& operator=(const PoolTask&) = delete;
    ~PoolTask() { Reset(); }

    explicit operator bool() const noexcept { return ops != nullptr; }
    void operator()() { ops->invoke(&storage); }

    // Destroys the held callable; the task becomes empty.
    void Reset() noexcept
    {
        if (ops != nullptr)
        {
            ops->destroy(&storage);
            ops = nullptr;
        }
    }

private:
    struct Ops
    {
        void (*invoke)(void*);
        void (*moveTo)(void* from, void* to) noexcept;
        void (*destroy)(void*) noexcept;
    };

    template <typename T>
    static constexpr bool FitsInline()
    {
        return sizeof(T) <= InlineSize && alignof(T) <= alignof(std::max_align_t)
               && std::is_nothrow_move_constructible_v<T>;
    }

    template <typename T>
    struct InlineOps
    {
        static void Invoke(void* p) { (*static_cast<T*>(p))(); }
        static void MoveTo(void* from, void* to) noexcept
        {
            ::new (to) T(std::move(*static_cast<T*>(from)));
            static_cast<T*>(from)->~T();
        }
        static void Destroy(void* p) noexcept { static_cast<T*>(p)->~T(); }
        static constexpr Ops table { &Invoke, &MoveTo, &Destroy };
    };

    template <typename T>
    struct HeapOps
    {
        static void Invoke(void* p) { (**static_cast<T**>(p))(); }
        static void MoveTo(void* from, void* to) noexcept { ::new (to) T*(*static_cast<T**>(from)); }
        static void Destroy(void* p) noexcept { delete *static_cast<T**>(p); }
        static constexpr Ops table { &Invoke, &MoveTo, &Destroy };
    };

    void MoveFrom(PoolTask& other) noexcept
    {
        if (other.ops != nullptr)
        {
            other.ops->moveTo(&other.storage, &storage);
            ops = other.ops;
            other.ops = nullptr;
        }
    }

    alignas(std::max_align_t) unsigned char storage[InlineSize];
    const Ops* ops = nullptr;
};

// One worker's queue: first in, first out.
class TaskQueue
{
public:
    TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Call with `mutex` held.
    bool IsEmpty() const { return count == 0; }
    void PushBack(PoolTask task);
    PoolTask PopFront();

    std::mutex mutex;
    std::condition_variable wakeUp;
    bool running = true;
    // Set by the worker, under `mutex`, while it waits on `wakeUp`.
    std::atomic<bool> sleeping { false };

private:
    // A ring that grows only when full, so steady pushing and taking allocates nothing.
    std::vector<PoolTask> slots;
    std::size_t head = 0;
    std::size_t count = 0;
};

class thread_pool
{
public:
    // Starts threadCount workers. Throws std::invalid_argument for 0 and std::system_error when a
    // thread cannot be started.
    explicit thread_pool(std::size_t threadCount);
    // Stops the workers and joins them; tasks still queued run first.
    ~thread_pool();

    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;

    // Queues the task on one queue (successive calls start at successive queues); never runs it.
    void enqueue_work(PoolTask task);

    // Takes one queued task from the first queue it can lock without waiting (queues 0, 1, ...,
    // two rounds) and runs it on the calling thread. False when none was found. For threads that
    // wait for queued work to finish and would rather help than sleep.
    bool run_queued_task();

    // Shared work: called once by each worker that joins an offer. It must return when nothing is
    // left to do and must cope with being called after the offer it was meant for is over.
    using SharedWork = void (*)(void* context);

    // Lets up to `helpers` workers each call work(context) once, waking sleeping workers as needed.
    // Replaces any earlier offer; the context must stay valid until the pool is destroyed.
    void offer_work(SharedWork work, void* context, std::size_t helpers);

    std::size_t size() const noexcept { return queueCount; }
    std::thread::native_handle_type native_handle(std::size_t worker) { return threads[worker].native_handle(); }

private:
    void WorkerLoop(std::size_t worker);
    void Shutdown() noexcept;
    // Takes one task from any queue that can be locked without waiting, starting at `first`.
    PoolTask TakeQueued(std::size_t first);
    // Joins the current offer when it is newer than `seenEpoch` and has a free seat.
    bool TryJoinOffer(uint64_t& seenEpoch);
    bool OfferPending(uint64_t seenEpoch) const noexcept;

    // The epoch of the latest offer in the high bits, its free seats in the low 16.
    static constexpr int SeatBits = 16;
    static constexpr uint64_t SeatMask = (uint64_t(1) << SeatBits) - 1;

    std::unique_ptr<TaskQueue[]> queues;
    std::vector<std::thread> threads;
    std::size_t queueCount = 0;
    std::atomic<uint32_t> queueCursor { 0 };
    // Tasks in all queues, so idle threads look at the queues only when there is something to take.
    std::atomic<int64_t> queuedTasks { 0 };
    alignas(64) std::atomic<uint64_t> offer { 0 };
    std::atomic<SharedWork> offerWork { nullptr };
    std::atomic<void*> offerContext { nullptr };
};
} // namespace pryx
