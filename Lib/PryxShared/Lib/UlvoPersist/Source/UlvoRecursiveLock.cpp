#include "UlvoRecursiveLock.h"

#include <thread>

namespace pz::UlvoPersist
{
uint32_t UlvoRecursiveLock::NewThreadToken() noexcept
{
    static std::atomic<uint32_t> next { 0 };
    return (next.fetch_add(1, std::memory_order_relaxed) + 1) << 1;
}

void UlvoRecursiveLock::LockContended(uint32_t self)
{
    // A holder that is about to let go is worth a short wait before going to sleep.
    for (int spin = 0; spin < 64; ++spin)
    {
        uint32_t seen = 0;
        if (word.compare_exchange_weak(seen, self, std::memory_order_acquire, std::memory_order_relaxed))
        {
            depth = 1;
            return;
        }
        std::this_thread::yield();
    }
    for (;;)
    {
        uint32_t seen = word.load(std::memory_order_relaxed);
        if (seen == 0)
        {
            // Others may still be asleep, so the bit stays set and our unlock wakes one of them.
            if (word.compare_exchange_weak(seen, self | ContendedBit, std::memory_order_acquire, std::memory_order_relaxed))
            {
                depth = 1;
                return;
            }
            continue;
        }
        if ((seen & ContendedBit) == 0
            && !word.compare_exchange_weak(seen, seen | ContendedBit, std::memory_order_relaxed, std::memory_order_relaxed))
            continue;
        word.wait(seen | ContendedBit, std::memory_order_relaxed);
    }
}

void UlvoRecursiveLock::WakeOne() { word.notify_one(); }
} // namespace pz::UlvoPersist
