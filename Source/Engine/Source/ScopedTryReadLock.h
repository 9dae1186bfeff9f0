#pragma once

// Holds a ReadWriteLock for reading only when it can be had at once: render threads never wait on
// an edit, they skip the block instead.
#include <juce_core/juce_core.h>

namespace pryx
{
class ScopedTryReadLock
{
public:
    explicit ScopedTryReadLock(const juce::ReadWriteLock& lockToUse) : lock(lockToUse), entered(lock.tryEnterRead()) {}
    ~ScopedTryReadLock()
    {
        if (entered)
            lock.exitRead();
    }
    ScopedTryReadLock(const ScopedTryReadLock&) = delete;
    ScopedTryReadLock& operator=(const ScopedTryReadLock&) = delete;

    bool Entered() const noexcept { return entered; }

private:
    const juce::ReadWriteLock& lock;
    const bool entered;
};
} // namespace pryx
