#include "Engine/Source/ThreadPool.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace pryx
{
namespace
{
constexpr std::size_t InitialQueueCapacity = 64;
// How long an idle worker keeps looking for work before it sleeps: long enough to span the gap
// between two layers of a block, far shorter than a block.
constexpr auto IdleSpin = std::chrono::microseconds(100);
} // namespace

TaskQueue::TaskQueue() : slots(InitialQueueCapacity) {}

void TaskQueue::PushBack(PoolTask task)
{
    if (count == slots.size())
    {
        std::vector<PoolTask> grown(slots.size() * 2);
        for (std::size_t i = 0; i < count; ++i)
            grown[i] = std::move(slots[(head + i) % slots.size()]);
        slots = std::move(grown);
        head = 0;
    }
    slots[(head + count) % slots.size()] = std::move(task);
    ++count;
}

PoolTask TaskQueue::PopFront()
{
    PoolTask task = std::move(slots[head]);
    head = (head + 1) % slots.size();
    --count;
    return task;
}

//==============================================================================
thread_pool::thread_pool(std::size_t threadCount)
{
    if (threadCount == 0)
        throw std::invalid_argument("bad thread count! must be non-zero!");

    queues = std::make_unique<TaskQueue[]>(threadCount);
    queueCount = threadCount;
    threads.reserve(threadCount);
    try
    {
        for (std::size_t i = 0; i < threadCount; ++i)
            threads.emplace_back([this, i] { WorkerLoop(i); });
    }
    catch (...)
    {
        // The started workers must end before the queues go away.
        Shutdown();
        throw;
    }
}

thread_pool::~thread_pool()
{
    Shutdown();
}

void thread_pool::Shutdown() noexcept
{
    for (std::size_t i = 0; i < queueCount; ++i)
    {
        {
            std::lock_guard lock(queues[i].mutex);
            queues[i].running = false;
        }
        queues[i].wakeUp.notify_all();
    }
    for (auto& thread : threads)
        if (thread.joinable())
            thread.join();
}

void thread_pool::enqueue_work(PoolTask task)
{
    const uint32_t start = queueCursor.fetch_add(1, std::memory_order_relaxed);
    for (std::size_t i = 0; i < 2 * queueCount; ++i)
    {
        auto& queue = queues[(start + i) % queueCount];
        std::unique_lock lock(queue.mutex, std::try_to_lock);
        if (lock.owns_lock())
        {
            queue.PushBack(std::move(task));
            queuedTasks.fetch_add(1, std::memory_order_release);
            lock.unlock();
            queue.wakeUp.notify_one();
            return;
        }
    }

    auto& queue = queues[start % queueCount];
    {
        std::lock_guard lock(queue.mutex);
        queue.PushBack(std::move(task));
        queuedTasks.fetch_add(1, std::memory_order_release);
    }
    queue.wakeUp.notify_one();
}

PoolTask thread_pool::TakeQueued(std::size_t first)
{
    if (queuedTasks.load(std::memory_order_acquire) <= 0)
        return {};
    for (std::size_t i = 0; i < 2 * queueCount; ++i)
    {
        auto& queue = queues[(first + i) % queueCount];
        std::unique_lock lock(queue.mutex, std::try_to_lock);
        if (lock.owns_lock() && !queue.IsEmpty())
        {
            queuedTasks.fetch_sub(1, std::memory_order_relaxed);
            return queue.PopFront();
        }
    }
    return {};
}

bool thread_pool::run_queued_task()
{
    PoolTask task = TakeQueued(0);
    if (!task)
        return false;
    task();
    return true;
}

void thread_pool::offer_work(SharedWork work, void* context, std::size_t helpers)
{
    offerWork.store(work, std::memory_order_relaxed);
    offerContext.store(context, std::memory_order_relaxed);
    const uint64_t seats = std::min<uint64_t>(helpers, SeatMask);
    const uint64_t epoch = (offer.load(std::memory_order_relaxed) >> SeatBits) + 1;
    // Sequentially consistent against the sleeping flags: either a worker about to sleep sees the
    // offer, or this thread sees it sleeping and wakes it.
    offer.store((epoch << SeatBits) | seats, std::memory_order_seq_cst);

    std::size_t woken = 0;
    for (std::size_t i = 0; i < queueCount && woken < seats; ++i)
    {
        auto& queue = queues[i];
        if (!queue.sleeping.load(std::memory_order_seq_cst))
            continue;
        // Taking the mutex makes sure the worker is waiting, not between its check and its wait.
        {
            std::lock_guard lock(queue.mutex);
        }
        queue.wakeUp.notify_one();
        ++woken;
    }
}

bool thread_pool::OfferPending(uint64_t seenEpoch) const noexcept
{
    const uint64_t current = offer.load(std::memory_order_seq_cst);
    return (current >> SeatBits) != seenEpoch && (current & SeatMask) != 0;
}

bool thread_pool::TryJoinOffer(uint64_t& seenEpoch)
{
    uint64_t current = offer.load(std::memory_order_acquire);
    for (;;)
    {
        const uint64_t epoch = current >> SeatBits;
        if (epoch == seenEpoch)
            return false;
        if ((current & SeatMask) == 0)
        {
            seenEpoch = epoch;
            return false;
        }
        if (offer.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            seenEpoch = epoch;
            break;
        }
    }
    const SharedWork work = offerWork.load(std::memory_order_relaxed);
    if (work != nullptr)
        work(offerContext.load(std::memory_order_relaxed));
    return true;
}

void thread_pool::WorkerLoop(std::size_t worker)
{
    // Epoch 0 is no offer; an offer made before this worker started is still its business.
    uint64_t seenEpoch = 0;
    auto& own = queues[worker];
    for (;;)
    {
        bool worked = false;
        uint32_t idleRounds = 0;
        for (auto spinStart = std::chrono::steady_clock::now();;)
        {
            if (PoolTask task = TakeQueued(worker))
            {
                task();
                worked = true;
            }
            else if (TryJoinOffer(seenEpoch))
            {
                worked = true;
            }
            else
            {
                // Yielding now and then lets a preempted thread that holds a task run, when there
                // are more threads than free cores.
                if ((++idleRounds & 7) == 0)
                    std::this_thread::yield();
                else
                    for (int i = 0; i < 32; ++i)
                        CpuRelax();
                if (worked)
                {
                    worked = false;
                    spinStart = std::chrono::steady_clock::now();
                }
                else if (std::chrono::steady_clock::now() - spinStart >= IdleSpin)
                {
                    break;
                }
            }
        }

        PoolTask task;
        {
            std::unique_lock lock(own.mutex);
            own.sleeping.store(true, std::memory_order_seq_cst);
            while (own.IsEmpty() && own.running && !OfferPending(seenEpoch))
                own.wakeUp.wait(lock);
            own.sleeping.store(false, std::memory_order_relaxed);
            if (!own.IsEmpty())
            {
                queuedTasks.fetch_sub(1, std::memory_order_relaxed);
                task = own.PopFront();
            }
            else if (!own.running && !OfferPending(seenEpoch))
            {
                return;
            }
        }
        if (task)
            task();
    }
}
} // namespace pryx
