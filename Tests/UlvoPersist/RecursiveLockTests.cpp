// The lock persisted objects carry: one holder at a time across threads, re-entry by the holder,
// and waiters that went to sleep are woken when it is let go.
#include "UlvoRecursiveLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using pz::UlvoPersist::UlvoRecursiveLock;

TEST(UlvoRecursiveLock, HoldersNeverOverlapAndNestedEntriesReleaseOnlyAtTheOutermost)
{
    struct Case
    {
        const char* name;
        int threads;
        int rounds;
        // Work done inside the outer hold, long enough that the others go to sleep.
        int holdYields;
    };
    const std::vector<Case> cases = {
        { "short holds, many rounds", 6, 20000, 0 },
        { "long holds, waiters sleep", 4, 200, 200 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UlvoRecursiveLock lock;
        int inside = 0;
        long total = 0;
        std::atomic<bool> overlapped { false };
        std::vector<std::thread> threads;
        for (int t = 0; t < c.threads; ++t)
            threads.emplace_back([&] {
                for (int round = 0; round < c.rounds; ++round)
                {
                    std::scoped_lock outer(lock);
                    if (++inside != 1)
                        overlapped = true;
                    {
                        // Re-entry must neither block nor let go of the outer hold when it ends.
                        std::scoped_lock nested(lock);
                        ++total;
                    }
                    for (int y = 0; y < c.holdYields; ++y)
                        std::this_thread::yield();
                    if (inside != 1)
                        overlapped = true;
                    --inside;
                }
            });
        for (auto& thread : threads)
            thread.join();
        EXPECT_FALSE(overlapped);
        EXPECT_EQ(total, static_cast<long>(c.threads) * c.rounds);
    }
}

TEST(UlvoRecursiveLock, TryLockFailsOnlyForAnotherThreadsHold)
{
    UlvoRecursiveLock lock;
    ASSERT_TRUE(lock.try_lock());
    EXPECT_TRUE(lock.try_lock()) << "the holder re-enters";
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);
    lock.unlock();
    std::thread([&] { otherGotIt = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt) << "one unlock of two entries must keep the hold";
    lock.unlock();
    std::thread([&] {
        otherGotIt = lock.try_lock();
        if (otherGotIt)
            lock.unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}
} // namespace
