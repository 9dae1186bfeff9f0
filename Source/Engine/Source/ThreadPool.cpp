#include "Engine/Source/ThreadPool.h"

#include <stdexcept>

namespace pryx
{
namespace
{
constexpr std::size_t InitialQueueCapacity = 64;
}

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
            lock.unlock();
            queue.wakeUp.notify_one();
            return;
        }
    }

    auto& queue = queues[start % queueCount];
    {
        std::lock_guard lock(queue.mutex);
        queue.PushBack(std::move(task));
    }
    queue.wakeUp.notify_one();
}

bool thread_pool::run_queued_task()
{
    for (std::size_t i = 0; i < 2 * queueCount; ++i)
    {
        auto& queue = queues[i % queueCount];
        std::unique_lock lock(queue.mutex, std::try_to_lock);
        if (lock.owns_lock() && !queue.IsEmpty())
        {
            PoolTask task = queue.PopFront();
            lock.unlock();
            task();
            return true;
        }
    }
    return false;
}

void thread_pool::WorkerLoop(std::size_t worker)
{
    for (;;)
    {
        PoolTask task;
        for (std::size_t i = 0; i < 2 * queueCount && !task; ++i)
        {
            auto& queue = queues[(worker + i) % queueCount];
            std::unique_lock lock(queue.mutex, std::try_to_lock);
            if (lock.owns_lock() && !queue.IsEmpty())
                task = queue.PopFront();
        }

        if (!task)
        {
            auto& own = queues[worker];
            std::unique_lock lock(own.mutex);
            while (own.IsEmpty())
            {
                if (!own.running)
                    return;
                own.wakeUp.wait(lock);
            }
            task = own.PopFront();
        }

        task();
    }
}
} // namespace pryx
