#include "Engine/Source/ConditionCounter.h"
#include "Engine/Source/EngineScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pryx
{
namespace
{
// Generous bound on waits that only a broken scheduler would reach; no test relies on timing.
constexpr auto StallGuard = std::chrono::seconds(10);

// Which layers ran, in the order their tasks ran.
class RunLog
{
public:
    void Add(std::size_t layer)
    {
        std::lock_guard lock(mutex);
        layers.push_back(layer);
    }
    std::vector<std::size_t> Get()
    {
        std::lock_guard lock(mutex);
        return layers;
    }

private:
    std::mutex mutex;
    std::vector<std::size_t> layers;
};

// Lets n threads wait until all of them have arrived; false when they never do.
class Rendezvous
{
public:
    explicit Rendezvous(int count) : expected(count) {}
    bool ArriveAndWait()
    {
        std::unique_lock lock(mutex);
        if (++arrived == expected)
            condition.notify_all();
        return condition.wait_for(lock, StallGuard, [this] { return arrived >= expected; });
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    int arrived = 0;
    const int expected;
};

void FillLayers(EngineScheduler& scheduler, RunLog& log, const std::vector<int>& tasksPerLayer)
{
    for (std::size_t layer = 0; layer < tasksPerLayer.size(); ++layer)
        for (int t = 0; t < tasksPerLayer[layer]; ++t)
            scheduler.AddTask(layer, [&log, layer] { log.Add(layer); });
}
} // namespace

TEST(EngineScheduler, NoLayersAnswersOnTimeWithoutRunning)
{
    EngineScheduler scheduler(std::make_unique<thread_pool>(2));
    const auto result = scheduler.ProcessLayeredTasks(0);
    EXPECT_EQ(result.status, EngineScheduler::ProcessingResult::OnTime);
    EXPECT_EQ(result.layer, 0);
    EXPECT_EQ(result.elapsed, 0);
}

TEST(EngineScheduler, RunsEveryTaskDeepestLayerFirst)
{
    struct Case
    {
        const char* name;
        std::size_t workers;
        std::vector<int> tasksPerLayer; // index = layer
    };
    const std::vector<Case> cases {
        { "one worker", 1, { 1, 3, 2 } },
        { "empty layers in between", 2, { 2, 0, 0, 4 } },
        { "wide layers", 4, { 1, 64, 64, 64 } },
        { "sink layer only", 3, { 5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineScheduler scheduler(std::make_unique<thread_pool>(c.workers));
        // Several blocks in a row, as the sink runs them: the layers are cleared and refilled.
        for (int block = 0; block < 3; ++block)
        {
            RunLog log;
            scheduler.ClearLayers();
            FillLayers(scheduler, log, c.tasksPerLayer);

            const auto result = scheduler.ProcessLayeredTasks(std::nullopt);
            EXPECT_EQ(result.status, EngineScheduler::ProcessingResult::OnTime);
            EXPECT_EQ(result.layer, 0);
            EXPECT_GE(result.elapsed, 0);

            const auto ran = log.Get();
            std::vector<int> counts(c.tasksPerLayer.size(), 0);
            for (std::size_t i = 0; i < ran.size(); ++i)
            {
                ++counts[ran[i]];
                if (i > 0)
                {
                    EXPECT_LE(ran[i], ran[i - 1]) << "a shallower layer started before a deeper one ended";
                }
            }
            EXPECT_EQ(counts, c.tasksPerLayer);
            for (std::size_t layer = 0; layer < scheduler.GetLayerCount(); ++layer)
                EXPECT_EQ(scheduler.GetTaskCount(layer), 0u);
        }
    }
}

TEST(EngineScheduler, DeadlineReachedStopsAfterTheLayerThatCrossedIt)
{
    struct Case
    {
        const char* name;
        std::optional<int64_t> deadline;
        int32_t status;
        uint16_t layer;
        std::vector<int> expectedCounts;
    };
    // A deadline of 0 is always reached after the first (deepest) layer: equal counts as reached.
    const std::vector<Case> cases {
        { "deadline 0", 0, EngineScheduler::ProcessingResult::DeadlineReached, 4, { 0, 0, 0, 0, 3 } },
        { "no deadline", std::nullopt, EngineScheduler::ProcessingResult::OnTime, 0, { 3, 3, 3, 3, 3 } },
        { "far deadline", int64_t(1) << 62, EngineScheduler::ProcessingResult::OnTime, 0, { 3, 3, 3, 3, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineScheduler scheduler(std::make_unique<thread_pool>(2));
        RunLog log;
        FillLayers(scheduler, log, { 3, 3, 3, 3, 3 });

        const auto result = scheduler.ProcessLayeredTasks(c.deadline);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.layer, c.layer);

        std::vector<int> counts(5, 0);
        for (const auto layer : log.Get())
            ++counts[layer];
        EXPECT_EQ(counts, c.expectedCounts);
        for (std::size_t layer = 0; layer < scheduler.GetLayerCount(); ++layer)
            EXPECT_EQ(scheduler.GetTaskCount(layer), 0u);
    }
}

TEST(EngineScheduler, KeptLayersRunAgainEveryBlockAndSurviveADeadline)
{
    struct Case
    {
        const char* name;
        std::size_t workers;
        int64_t inlineThreshold;
    };
    const std::vector<Case> cases {
        { "calling thread", 1, -1 },
        { "shared with workers", 4, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineScheduler scheduler(std::make_unique<thread_pool>(c.workers));
        scheduler.SetInlineThreshold(c.inlineThreshold);
        RunLog log;
        EngineScheduler::Layers layers;
        const std::vector<int> tasksPerLayer { 1, 8, 8 };
        for (std::size_t layer = 0; layer < tasksPerLayer.size(); ++layer)
            for (int t = 0; t < tasksPerLayer[layer]; ++t)
                layers.Add(layer, [&log, layer] { log.Add(layer); });

        // A deadline already passed stops after the deepest layer; the tasks stay for the next runs.
        EXPECT_EQ(scheduler.RunLayers(layers, 0).layer, 2);
        std::vector<std::size_t> expected(8, 2);
        for (int block = 0; block < 3; ++block)
        {
            EXPECT_EQ(scheduler.RunLayers(layers, std::nullopt).status, EngineScheduler::ProcessingResult::OnTime);
            expected.insert(expected.end(), 8, 2);
            expected.insert(expected.end(), 8, 1);
            expected.push_back(0);
        }
        EXPECT_EQ(log.Get(), expected);
        EXPECT_EQ(layers.GetLayerCount(), 3u);
        EXPECT_EQ(layers.GetTaskCount(1), 8u);
    }
}

TEST(EngineScheduler, DroppedTasksAreDestroyedAndTheNextBlockStartsClean)
{
    EngineScheduler scheduler(std::make_unique<thread_pool>(1));
    auto token = std::make_shared<int>(0);
    for (std::size_t layer = 0; layer < 3; ++layer)
        scheduler.AddTask(layer, [token] {});
    ASSERT_EQ(token.use_count(), 4);

    EXPECT_EQ(scheduler.ProcessLayeredTasks(0).layer, 2);
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(scheduler.GetLayerCount(), 0u);

    RunLog log;
    FillLayers(scheduler, log, { 1, 1 });
    EXPECT_EQ(scheduler.ProcessLayeredTasks(std::nullopt).status, EngineScheduler::ProcessingResult::OnTime);
    EXPECT_EQ(log.Get(), (std::vector<std::size_t> { 1, 0 }));
}

TEST(EngineScheduler, CallingThreadHelpsRunTheLayer)
{
    // Two tasks that can only finish together: with one worker, the caller must run one of them.
    EngineScheduler scheduler(std::make_unique<thread_pool>(1));
    Rendezvous rendezvous(2);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> met { 0 };
    for (int i = 0; i < 2; ++i)
        scheduler.AddTask(0, [&] {
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            if (rendezvous.ArriveAndWait())
                ++met;
        });

    scheduler.ProcessLayeredTasks(std::nullopt);
    EXPECT_EQ(met.load(), 2);
    EXPECT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);
}

TEST(EngineScheduler, SmallLayersRunOnTheCallingThread)
{
    struct Case
    {
        const char* name;
        int64_t threshold;
    };
    // A negative threshold never shares; a threshold far above the layer's work shares only the
    // first block, before the layer's work is known.
    const std::vector<Case> cases {
        { "never share", -1 },
        { "measured as small", int64_t(10) * 1000 * 1000 * 1000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineScheduler scheduler(std::make_unique<thread_pool>(4));
        scheduler.SetInlineThreshold(c.threshold);
        for (int block = 0; block < 3; ++block)
        {
            std::mutex mutex;
            std::set<std::thread::id> threads;
            int ran = 0;
            scheduler.ClearLayers();
            for (std::size_t layer = 0; layer < 3; ++layer)
                for (int t = 0; t < 16; ++t)
                    scheduler.AddTask(layer, [&] {
                        std::lock_guard lock(mutex);
                        threads.insert(std::this_thread::get_id());
                        ++ran;
                    });
            EXPECT_EQ(scheduler.ProcessLayeredTasks(std::nullopt).status, EngineScheduler::ProcessingResult::OnTime);
            EXPECT_EQ(ran, 48);
            if (block > 0 || c.threshold < 0)
            {
                EXPECT_EQ(threads, std::set<std::thread::id> { std::this_thread::get_id() }) << "block " << block;
            }
        }
    }
}

TEST(EngineScheduler, SleepingWorkersAreWokenToShareALayer)
{
    // Tasks that can only finish together: every worker must join the caller. The workers have
    // long gone to sleep when the layer is offered.
    constexpr std::size_t Workers = 4;
    EngineScheduler scheduler(std::make_unique<thread_pool>(Workers));
    scheduler.SetInlineThreshold(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    Rendezvous rendezvous(int(Workers) + 1);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> met { 0 };
    for (std::size_t i = 0; i < Workers + 1; ++i)
        scheduler.AddTask(0, [&] {
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            if (rendezvous.ArriveAndWait())
                ++met;
        });

    scheduler.ProcessLayeredTasks(std::nullopt);
    EXPECT_EQ(met.load(), int(Workers) + 1);
    EXPECT_EQ(threads.size(), Workers + 1);
}

TEST(EngineScheduler, TasksMayQueueAndAwaitWorkOfTheirOwn)
{
    // The chain rack's pattern: a task fans work out to the pool and helps until it is done.
    EngineScheduler scheduler(std::make_unique<thread_pool>(1));
    std::atomic<int> done { 0 };
    for (int branch = 0; branch < 3; ++branch)
        scheduler.AddTask(1, [&scheduler, &done] {
            ConditionCounter<int32_t> remaining;
            remaining.Set(4);
            for (int i = 0; i < 4; ++i)
                scheduler.GetThreadPool().enqueue_work([&] {
                    ++done;
                    remaining.Decrement();
                });
            while (remaining.Get() > 0)
                if (!scheduler.GetThreadPool().run_queued_task())
                    remaining.Wait();
        });
    scheduler.AddTask(0, [&done] { done += 100; });

    EXPECT_EQ(scheduler.ProcessLayeredTasks(std::nullopt).status, EngineScheduler::ProcessingResult::OnTime);
    EXPECT_EQ(done.load(), 112);
}

TEST(ThreadPool, RefusesZeroThreads)
{
    try
    {
        thread_pool pool(0);
        FAIL() << "a pool without threads was made";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "bad thread count! must be non-zero!");
    }
}

TEST(ThreadPool, ShutdownRunsTasksStillQueued)
{
    auto pool = std::make_unique<thread_pool>(2);
    std::mutex mutex;
    std::condition_variable condition;
    bool open = false;
    std::atomic<int> ran { 0 };

    // Hold both workers so that the rest is still queued when the pool is destroyed.
    for (int i = 0; i < 2; ++i)
        pool->enqueue_work([&] {
            std::unique_lock lock(mutex);
            condition.wait_for(lock, StallGuard, [&] { return open; });
        });
    for (int i = 0; i < 200; ++i)
        pool->enqueue_work([&ran] { ++ran; });

    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard lock(mutex);
        open = true;
        condition.notify_all();
    });
    pool.reset();
    opener.join();
    EXPECT_EQ(ran.load(), 200);
}

TEST(PoolTask, HoldsSmallAndLargeCallablesAndReleasesThem)
{
    auto token = std::make_shared<int>(7);
    int sum = 0;
    struct Large
    {
        std::shared_ptr<int> token;
        int* sum;
        char padding[200] {};
        void operator()() const { *sum += *token * 10; }
    };
    {
        PoolTask small([token, &sum] { sum += *token; });
        PoolTask large(Large { token, &sum });
        EXPECT_EQ(token.use_count(), 3);

        PoolTask movedSmall = std::move(small);
        PoolTask movedLarge;
        movedLarge = std::move(large);
        EXPECT_FALSE(small);
        EXPECT_FALSE(large);
        EXPECT_EQ(token.use_count(), 3);

        movedSmall();
        movedLarge();
        EXPECT_EQ(sum, 77);
    }
    EXPECT_EQ(token.use_count(), 1);
}

TEST(ConditionCounter, WaitReturnsWhenThePredicateHolds)
{
    ConditionCounter<int32_t> counter([](int32_t value) { return value <= 1; });
    counter.Set(3);
    std::thread decrementer([&] {
        counter.Decrement();
        counter.Decrement();
    });
    counter.Wait();
    decrementer.join();
    EXPECT_EQ(counter.Get(), 1);

    ConditionCounter<int32_t> byDefault;
    byDefault.Set(0);
    byDefault.Wait(); // holds at once
    EXPECT_EQ(byDefault.Get(), 0);
}
} // namespace pryx
