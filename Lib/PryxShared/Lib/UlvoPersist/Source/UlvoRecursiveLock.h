#pragma once

// The lock every persisted object carries. A save takes it once per object, tens of thousands of
// times per project, almost never against another thread: taking it free is one compare-exchange
// on one word, and a re-entry by the holder touches no shared state at all.
#include <atomic>
#include <cstdint>

namespace pz::UlvoPersist
{
class UlvoRecursiveLock
{
public:
    UlvoRecursiveLock() = default;
    UlvoRecursiveLock(const UlvoRecursiveLock&) = delete;
    UlvoRecursiveLock& operator=(const UlvoRecursiveLock&) = delete;

    void lock()
    {
        const uint32_t self = ThreadToken();
        uint32_t seen = 0;
        if (word.compare_exchange_strong(seen, self, std::memory_order_acquire, std::memory_order_relaxed))
        {
            depth = 1;
            return;
        }
        // Only this thread can have put its own token there, so reading it needs no ordering.
        if ((seen & ~ContendedBit) == self)
        {
            ++depth;
            return;
        }
        LockContended(self);
    }

    bool try_lock()
    {
        const uint32_t self = ThreadToken();
        uint32_t seen = 0;
        if (word.compare_exchange_strong(seen, self, std::memory_order_acquire, std::memory_order_relaxed))
        {
            depth = 1;
            return true;
        }
        if ((seen & ~ContendedBit) == self)
        {
            ++depth;
            return true;
        }
        return false;
    }

    void unlock()
    {
        if (--depth != 0)
            return;
        if (word.exchange(0, std::memory_order_release) & ContendedBit)
            WakeOne();
    }

private:
    // The low bit says another thread may be asleep waiting; the rest is the holder's token.
    static constexpr uint32_t ContendedBit = 1;

    // A number of its own for each thread, even and never 0; never reused while the process runs.
    static uint32_t ThreadToken() noexcept
    {
        thread_local uint32_t token = 0;
        if (token == 0)
            token = NewThreadToken();
        return token;
    }
    static uint32_t NewThreadToken() noexcept;

    void LockContended(uint32_t self);
    void WakeOne();

    std::atomic<uint32_t> word { 0 };
    // Touched only by the holder.
    uint32_t depth = 0;
};
} // namespace pz::UlvoPersist
