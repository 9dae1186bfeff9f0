#pragma once

// A counter that threads can wait on until a predicate over its value holds (by default: until it
// reaches 0). The scheduler counts the unfinished tasks of a layer with it, a chain rack the chains
// of its parallel render.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace pryx
{
template <typename T>
class ConditionCounter
{
public:
    using Predicate = std::function<bool(T)>;

    ConditionCounter() = default;
    explicit ConditionCounter(Predicate predicateToUse) : predicate(std::move(predicateToUse)) {}

    ConditionCounter(const ConditionCounter&) = delete;
    ConditionCounter& operator=(const ConditionCounter&) = delete;

    // Both notify while still holding the mutex: a waiter that returns may destroy the counter at
    // once (a counter on a waiting task's stack), so nothing may touch it after the unlock.
    void Set(T value)
    {
        std::lock_guard lock(mutex);
        counter = value;
        if (Holds(value))
            condition.notify_all();
    }

    void Decrement()
    {
        std::lock_guard lock(mutex);
        --counter;
        if (Holds(counter))
            condition.notify_all();
    }

    T Get() const
    {
        std::lock_guard lock(mutex);
        return counter;
    }

    // Returns once the predicate holds for the current value.
    void Wait()
    {
        std::unique_lock lock(mutex);
        condition.wait(lock, [this] { return Holds(counter); });
    }

private:
    bool Holds(T value) const { return predicate ? predicate(value) : value == T {}; }

    mutable std::mutex mutex;
    std::condition_variable condition;
    T counter {};
    Predicate predicate;
};
} // namespace pryx
