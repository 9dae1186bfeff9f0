#pragma once

#include <atomic>
#include <cstdint>

// The DSP objects' own lock word: taken by a busy exchange loop (no yielding), released with release
// ordering. Held only for short, allocation-free work, so the audio thread may take it.
class SpinLock
{
public:
    void lock() noexcept
    {
        while (word.exchange(1, std::memory_order_acquire) != 0)
        {
        }
    }
    bool tryLock() noexcept { return word.exchange(1, std::memory_order_acquire) == 0; }
    void unlock() noexcept { word.store(0, std::memory_order_release); }

private:
    std::atomic<int32_t> word{ 0 };
};

class SpinLockGuard
{
public:
    explicit SpinLockGuard(SpinLock& l) noexcept : lockRef(l) { lockRef.lock(); }
    ~SpinLockGuard() { lockRef.unlock(); }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

private:
    SpinLock& lockRef;
};
