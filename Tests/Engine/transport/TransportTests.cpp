#include "transport/Transport.h"

#include "core/ErrorReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
class TestClock : public ClockSource
{
public:
    explicit TestClock(int32_t rate = 44100) : rate(rate) {}
    int32_t getSampleRate() override { return rate; }
    bool isRealTime() override { return false; }
    bool isPlaying() override { return false; }

private:
    int32_t rate;
};

struct Rig
{
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<Transport> transport = std::make_shared<Transport>(clock);

    // One device block as a clock owner renders it: sub-blocks until all frames are done.
    std::vector<int32_t> renderBlock(int32_t frames)
    {
        std::vector<int32_t> cuts;
        while (frames > 0)
        {
            const int32_t n = clock->startBlock(frames);
            clock->endBlock(n);
            cuts.push_back(n);
            frames -= n;
        }
        return cuts;
    }
    int32_t startOnly(int32_t frames) { return clock->startBlock(frames); }
};

// Collects listener calls in arrival order as text.
class RecordingListener : public zb::VTransportListener
{
public:
    void onPlayStateChanged(bool playing) override { add(std::string("play:") + (playing ? "1" : "0")); }
    void onRecordStateChanged(bool recording) override { add(std::string("rec:") + (recording ? "1" : "0")); }
    void onEndMarkerReached() override { add("end"); }
    void onMaxSongLengthReached() override { add("max"); }
    void onCycleWrapped(int32_t loopCount) override { add("wrap:" + std::to_string(loopCount)); }

    // Waits until at least `count` calls arrived (or a second passed) and returns them.
    std::vector<std::string> waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(1), [&] { return calls.size() >= count; });
        return calls;
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

private:
    void add(const std::string& call)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back(call);
        }
        cv.notify_all();
    }
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> calls;
};
} // namespace

TEST(Transport, NewTransportConvertsAtInitialTempo)
{
    Rig rig;
    EXPECT_EQ(rig.transport->getTicksPerQuarter(), 15360);
    EXPECT_DOUBLE_EQ(rig.transport->secsToTicks(0.5), 15360.0);
    EXPECT_DOUBLE_EQ(rig.transport->ticksToSecs(7680.0), 0.25);
    EXPECT_EQ(rig.transport->getSampleRate(), 44100);
    EXPECT_EQ(rig.clock->getListener(), static_cast<ClockSourceListener*>(rig.transport.get()));
}

TEST(Transport, TempoRequestsAreCheckedAndMerged)
{
    Rig rig;
    const auto refused = rig.transport->setTempo(7.99);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorCode, -1);
    EXPECT_EQ(refused.message, "Tempo is not legal. newTempo_:7.990000 ");
    EXPECT_FALSE(rig.transport->setTempo(std::nan("")).ok);
    EXPECT_FALSE(rig.transport->setTempo(999.5).ok);
    EXPECT_TRUE(rig.transport->setTempo(8.0).ok);
    EXPECT_TRUE(rig.transport->setTempo(999.0).ok);
    EXPECT_TRUE(rig.transport->setTempo(90.0).ok);
    EXPECT_DOUBLE_EQ(rig.transport->getBlockTempo(), 120.0); // a request, not yet in force

    rig.renderBlock(64);
    EXPECT_EQ(rig.transport->getChanges() & Transport::TempoChange, Transport::TempoChange);
    EXPECT_DOUBLE_EQ(rig.transport->getBlockTempo(), 90.0);
    rig.renderBlock(64);
    EXPECT_EQ(rig.transport->getChanges() & Transport::TempoChange, 0);

    ASSERT_TRUE(rig.transport->record(0.0).ok);
    const auto whileRecording = rig.transport->setTempo(100.0);
    EXPECT_FALSE(whileRecording.ok);
    EXPECT_EQ(whileRecording.message, "Tempo cannot be set while recording ");
}

TEST(Transport, TimeSignatureLegality)
{
    struct Case
    {
        int beats, unit;
        bool ok;
    };
    const Case cases[] = { { 7, 8, true }, { 99, 32, true }, { 4, 6, false }, { 0, 4, false }, { 100, 4, false }, { 4, 64, false } };
    for (const auto& c : cases)
    {
        Rig rig;
        const auto result = rig.transport->setTimeSignature({ c.beats, c.unit });
        EXPECT_EQ(result.ok, c.ok) << c.beats << "/" << c.unit;
        if (!c.ok)
        {
            EXPECT_EQ(result.message, "Time signature is not legal. s:" + std::to_string(c.beats) + "/" + std::to_string(c.unit) + " ");
        }
    }
    Rig rig;
    ASSERT_TRUE(rig.transport->setTimeSignature({ 6, 8 }).ok);
    rig.renderBlock(32);
    EXPECT_EQ(rig.transport->getChanges() & Transport::TimeSignatureChange, Transport::TimeSignatureChange);
    EXPECT_DOUBLE_EQ(rig.transport->getBarLengthTicks(), 46080.0);
    EXPECT_TRUE(rig.transport->setTimeSignature({ 6, 8 }).ok);
    rig.renderBlock(32);
    EXPECT_EQ(rig.transport->getChanges() & Transport::TimeSignatureChange, 0);
}

TEST(Transport, KeySignatureMustBeKnown)
{
    Rig rig;
    EXPECT_TRUE(rig.transport->setKeySignature({ 2, 0 }).ok);
    EXPECT_TRUE(rig.transport->setKeySignature({ 0, -1 }).ok); // undefined
    // A pair outside the key list is reported by the undefined-key test, which then takes it as undefined.
    const uint64_t before = getEngineErrorListener().getErrorCount();
    EXPECT_TRUE(rig.transport->setKeySignature({ 9, 0 }).ok);
    EXPECT_EQ(getEngineErrorListener().getErrorCount(), before + 1);
}

TEST(Transport, PlayPositionIsSnappedToTheGrid)
{
    Rig rig;
    rig.transport->setPlayPositionTicks(1000.0);
    EXPECT_DOUBLE_EQ(rig.transport->getPlayPositionTicks(), 0.0);
    rig.transport->setPlayPositionTicks(8000.0);
    EXPECT_DOUBLE_EQ(rig.transport->getPlayPositionTicks(), 15360.0);
    rig.transport->setSnap(0);
    rig.transport->setPlayPositionTicks(8000.0);
    EXPECT_DOUBLE_EQ(rig.transport->getPlayPositionTicks(), 8000.0);
}

TEST(Transport, JumpWhileStoppedAppliesAtNextBlockAndRunningPositionKeepsCounting)
{
    Rig rig;
    rig.transport->setSnap(0);
    rig.renderBlock(441); // running position advances while stopped
    const double running = rig.transport->getRunningPositionTicks();
    EXPECT_NEAR(running, 307.2, 1e-9); // 10 ms at 120 bpm

    rig.transport->setPlayPositionTicks(5000.0);
    EXPECT_DOUBLE_EQ(rig.transport->getPlayPositionTicksInForce(), 0.0);
    rig.startOnly(441);
    EXPECT_EQ(rig.transport->getChanges(), Transport::PositionJump);
    EXPECT_DOUBLE_EQ(rig.transport->getPlayPositionTicksInForce(), 5000.0);
    EXPECT_DOUBLE_EQ(rig.transport->getRunningPositionTicks(), running);
}

TEST(Transport, PlayAndStopComeIntoForceAtBlockStarts)
{
    Rig rig;
    auto listener = std::make_shared<RecordingListener>();
    rig.transport->setListener(listener);

    rig.transport->play();
    EXPECT_TRUE(rig.transport->isPlaying());
    EXPECT_FALSE(rig.transport->getPlaying());
    rig.startOnly(441);
    EXPECT_EQ(rig.transport->getChanges(), Transport::PlayStateChange | Transport::PositionJump);
    EXPECT_TRUE(rig.clock->getBlockEvents().contains("flushInputBuffer"));
    rig.clock->endBlock(441);
    EXPECT_NEAR(rig.transport->getPlayPositionTicksInForce(), 307.2, 1e-9);
    EXPECT_EQ(listener->waitFor(1), (std::vector<std::string> { "play:1" }));

    rig.transport->stop();
    rig.startOnly(441);
    EXPECT_EQ(rig.transport->getChanges(), Transport::PlayStateChange);
    rig.clock->endBlock(441); // the stop is announced once the block is rendered
    EXPECT_EQ(listener->waitFor(2), (std::vector<std::string> { "play:1", "play:0" }));
}

TEST(Transport, BlockReachingTheCycleEndIsCutOnThe32FrameGrid)
{
    Rig rig;
    auto listener = std::make_shared<RecordingListener>();
    rig.transport->setListener(listener);
    rig.transport->setSnap(0);
    ASSERT_TRUE(rig.transport->setCycle(0.0, 61440.0, false).ok);
    rig.transport->setCycleState(true);
    rig.transport->setPlayPositionTicks(61200.0);
    rig.renderBlock(32); // the jump comes into force while stopped
    rig.transport->play();

    EXPECT_EQ(rig.startOnly(512), 320); // 345 frames are left to the cycle end
    rig.clock->endBlock(320);
    EXPECT_DOUBLE_EQ(rig.transport->getPlayPositionTicks(), 0.0); // jump to the cycle start pending

    EXPECT_EQ(rig.startOnly(192), 192);
    EXPECT_DOUBLE_EQ(rig.transport->getPlayPositionTicksInForce(), 0.0);
    EXPECT_EQ(rig.transport->getChanges() & (Transport::PositionJump | Transport::LoopJump),
              Transport::PositionJump | Transport::LoopJump);
    rig.clock->endBlock(192);

    // Playing started and the cycle wrapped in one block: delivered in ascending event order.
    EXPECT_EQ(listener->waitFor(2), (std::vector<std::string> { "play:1", "wrap:1" }));
}

TEST(Transport, FewerThan32FramesToTheCycleEndGiveAnEmptyBlockAndTheJump)
{
    Rig rig;
    rig.transport->setSnap(0);
    rig.transport->setCycle(0.0, 61440.0, false);
    rig.transport->setCycleState(true);
    rig.transport->setPlayPositionTicks(61440.0 - 15.0); // about 22 frames
    rig.renderBlock(32);
    rig.transport->play();
    // The owner renders the empty block, then the rest from the cycle start.
    EXPECT_EQ(rig.renderBlock(512), (std::vector<int32_t> { 0, 512 }));
    EXPECT_EQ(rig.transport->getCycleLoopCount(), 1);
    EXPECT_EQ(rig.transport->getChanges() & Transport::LoopJump, Transport::LoopJump);
}

TEST(Transport, CountInRunsWholeBarsBeforeTheRecordBar)
{
    Rig rig;
    auto listener = std::make_shared<RecordingListener>();
    rig.transport->setListener(listener);
    rig.transport->setNumCountInBars(2);
    ASSERT_TRUE(rig.transport->record(70000.0).ok);
    EXPECT_TRUE(rig.transport->isRecording());
    const auto again = rig.transport->record(0.0);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, "Recording has already started ");

    rig.startOnly(4096);
    EXPECT_DOUBLE_EQ(rig.transport->getPlayPositionTicksInForce(), -61440.0);
    EXPECT_TRUE(rig.clock->getBlockEvents().contains("startRecording"));
    EXPECT_TRUE(rig.clock->getBlockEvents().contains("isRecording"));
    std::vector<int> beats { rig.transport->getCountInBeat() };
    rig.clock->endBlock(4096);

    float lastProgress = 0.0f;
    int blocks = 0;
    while (rig.transport->getCountInBeat() != 0 && blocks++ < 1000)
    {
        rig.startOnly(4096);
        const int beat = rig.transport->getCountInBeat();
        if (beat != 0)
        {
            EXPECT_GE(rig.transport->getCountInProgress(), lastProgress);
            lastProgress = rig.transport->getCountInProgress();
            if (beat != beats.back())
                beats.push_back(beat);
        }
        else
            EXPECT_GE(rig.transport->getPlayPositionTicksInForce() + rig.transport->secsToTicks(4096.0 / 44100.0), 61440.0);
        rig.clock->endBlock(4096);
    }
    EXPECT_EQ(beats, (std::vector<int> { 1, 2, 3, 4, 1, 2, 3, 4 }));
    EXPECT_EQ(rig.transport->getCountInProgress(), 0.0f);
    // Raised in one block start; a delivery pass may fall between the two raises, so their order is open.
    auto calls = listener->waitFor(2);
    ASSERT_GE(calls.size(), 2u);
    std::sort(calls.begin(), calls.begin() + 2);
    EXPECT_EQ(calls[0], "play:1");
    EXPECT_EQ(calls[1], "rec:1");
}

TEST(Transport, StopDuringCountInRequestsJumpToZero)
{
    Rig rig;
    rig.transport->setNumCountInBars(1);
    rig.transport->record(0.0);
    rig.renderBlock(512);
    EXPECT_LT(rig.transport->getPlayPositionTicksInForce(), 0.0);
    rig.transport->stop();
    EXPECT_DOUBLE_EQ(rig.transport->getPlayPositionTicks(), 0.0);
    rig.renderBlock(512);
    EXPECT_FALSE(rig.transport->getRecording());
    EXPECT_EQ(rig.transport->getCountInBeat(), 0);
}

TEST(Transport, DefaultLengthCycleCoversTheBarOfThePosition)
{
    struct Case
    {
        zb::TimeSignature sig;
        double position, start, end;
    };
    const Case cases[] = {
        { { 4, 4 }, 20000.0, 0.0, 61440.0 },
        { { 4, 4 }, 61440.0, 61440.0, 122880.0 },
        { { 1, 16 }, 5000.0, 3840.0, 3840.0 + 15360.0 }, // a bar of 3840 ticks; length doubled to 15360
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.transport->setTimeSignature(c.sig);
        rig.renderBlock(32); // the bar length in force is used
        EXPECT_TRUE(rig.transport->createDefaultLengthCycle(c.position).ok);
        EXPECT_DOUBLE_EQ(rig.transport->getCycleStartTime(), c.start) << c.position;
        EXPECT_DOUBLE_EQ(rig.transport->getCycleEndTime(), c.end) << c.position;
    }
    Rig rig;
    EXPECT_TRUE(rig.transport->createDefaultLengthCycle(-1.0).ok);
    EXPECT_DOUBLE_EQ(rig.transport->getCycleStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(rig.transport->getCycleEndTime(), 15360.0);
}

TEST(Transport, CycleEdgesKeepTheMinimumLength)
{
    Rig rig;
    rig.transport->setCycle(0.0, 61440.0, false);
    rig.transport->setCycleStartTime(50000.0, false);
    EXPECT_DOUBLE_EQ(rig.transport->getCycleStartTime(), 46080.0);
    rig.transport->setCycle(0.0, 61440.0, false);
    rig.transport->setCycleEndTime(10.0, false);
    EXPECT_DOUBLE_EQ(rig.transport->getCycleEndTime(), 15360.0);
    EXPECT_TRUE(rig.transport->clearCycle().ok);
    EXPECT_FALSE(rig.transport->isCycleActive());
}

TEST(Transport, BackReturnsToTheNearestEarlierStartPoint)
{
    struct Case
    {
        bool cycleOn;
        double playStart, position, expected;
    };
    const Case cases[] = {
        { false, 15360.0, 30720.0, 15360.0 },
        { false, 30720.0, 15360.0, 0.0 },
        { true, 15360.0, 92160.0, 46080.0 }, // cycle start 46080 is the greatest start point before the position
        { true, 61440.0, 92160.0, 61440.0 },
        { true, 15360.0, 30720.0, 15360.0 },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.transport->setCycle(46080.0, 122880.0, false);
        rig.transport->setCycleState(c.cycleOn);
        rig.transport->setPlayPositionTicks(c.playStart);
        rig.renderBlock(32);
        rig.transport->play(); // remembers where playing started
        rig.renderBlock(32);
        rig.transport->setPlayPositionTicks(c.position);
        rig.renderBlock(32);
        rig.transport->back();
        EXPECT_DOUBLE_EQ(rig.transport->getPlayPositionTicks(), c.expected) << c.cycleOn << " " << c.playStart;
    }
}

TEST(Transport, ListenerRemovalStopsCallbacksAndReleasesTheListener)
{
    Rig rig;
    auto listener = std::make_shared<RecordingListener>();
    rig.transport->setListener(listener);
    EXPECT_GT(listener.use_count(), 1);
    rig.transport->removeListener();
    EXPECT_EQ(listener.use_count(), 1);
    rig.transport->play();
    rig.renderBlock(64);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(listener->snapshot().empty());
}

TEST(Transport, DetachesFromItsClockAndSurvivesAVanishedClock)
{
    auto clock = std::make_shared<TestClock>(48000);
    {
        Transport transport(clock);
        EXPECT_EQ(transport.getSampleRate(), 48000);
        EXPECT_TRUE(transport.getClockSource() != nullptr);
    }
    EXPECT_EQ(clock->getListener(), nullptr);
    EXPECT_EQ(clock->startBlock(100), 100);

    auto transport = std::make_unique<Transport>(clock);
    clock.reset();
    EXPECT_EQ(transport->getClockSource(), nullptr);
    transport.reset(); // nothing left to detach from
}

TEST(ClockSource, EventsPostedBeforeABlockStartBelongToThatBlock)
{
    auto clock = std::make_shared<TestClock>();
    clock->postEvent("flushInputBuffer", std::any(true));
    EXPECT_FALSE(clock->getBlockEvents().contains("flushInputBuffer"));
    clock->startBlock(32);
    ASSERT_TRUE(clock->getBlockEvents().contains("flushInputBuffer"));
    EXPECT_TRUE(std::any_cast<bool>(*clock->getBlockEvents().find("flushInputBuffer")));
    clock->endBlock(32);
    EXPECT_EQ(clock->getFramePosition(), 32);
    clock->startBlock(32);
    EXPECT_TRUE(clock->getBlockEvents().empty());
}

TEST(ClockSource, RunningWindows)
{
    RunningMean mean(3);
    EXPECT_DOUBLE_EQ(mean.add(3.0), 3.0);
    EXPECT_DOUBLE_EQ(mean.add(6.0), 4.5);
    EXPECT_DOUBLE_EQ(mean.add(9.0), 6.0);
    EXPECT_DOUBLE_EQ(mean.add(12.0), 9.0); // 3 dropped
    mean.setCapacity(1);
    EXPECT_EQ(mean.size(), 1u);
    EXPECT_DOUBLE_EQ(mean.add(1.0), 1.0);
    RunningMean zero(0);
    EXPECT_EQ(zero.capacity(), 1u);

    SlidingMaximum maximum;
    EXPECT_DOUBLE_EQ(maximum.add(5.0), 5.0);
    for (int i = 0; i < 15; ++i)
        EXPECT_DOUBLE_EQ(maximum.add(1.0), 5.0);
    EXPECT_DOUBLE_EQ(maximum.add(2.0), 2.0); // the 5 has left the 16-value window
}

TEST(TransportEventThread, DeliversEachRaisedEventOnceInAscendingOrder)
{
    std::mutex mutex;
    std::vector<int32_t> delivered;
    std::condition_variable cv;
    std::mutex gate;
    gate.lock(); // holds the thread inside its first delivery
    TransportEventThread thread;
    thread.start([&](int32_t id) {
        if (id == 6)
        {
            gate.lock();
            gate.unlock();
        }
        std::lock_guard<std::mutex> lock(mutex);
        delivered.push_back(id);
        cv.notify_all();
    });
    thread.raise(6);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the thread is now blocked delivering 6
    thread.raise(4);
    thread.raise(0);
    thread.raise(3);
    thread.raise(3);
    thread.raise(3);
    gate.unlock();
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(1), [&] { return delivered.size() >= 4; });
        EXPECT_EQ(delivered, (std::vector<int32_t> { 6, 0, 3, 4 }));
    }
    thread.stop();
    thread.stop();
    TransportEventThread neverStarted;
    neverStarted.stop();
}

TEST(GuardedCallback, ClearWaitsForARunningCall)
{
    GuardedCallback<void(int32_t)> slot;
    slot.invoke(1); // empty: nothing happens
    std::atomic<bool> inside { false };
    std::atomic<int> calls { 0 };
    slot.set([&](int32_t) {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ++calls;
    });
    std::thread caller([&] { slot.invoke(7); });
    while (!inside)
        std::this_thread::yield();
    slot.clear();
    EXPECT_EQ(calls.load(), 1); // clear returned only after the call finished
    caller.join();
    slot.invoke(7);
    EXPECT_EQ(calls.load(), 1);
}

TEST(Transport, EndMarkerAndMaximumLengthAreAnnouncedWhenPassed)
{
    Rig rig;
    auto listener = std::make_shared<RecordingListener>();
    rig.transport->setListener(listener);
    rig.transport->setEndMarkerSecs(0.015, 120.0);
    rig.transport->setMaxSongLengthSecs(0.025);
    rig.transport->play();
    EXPECT_EQ(listener->waitFor(0).size(), 0u);
    rig.renderBlock(441); // 0 .. 10 ms
    EXPECT_EQ(listener->waitFor(1), (std::vector<std::string> { "play:1" }));
    rig.renderBlock(441); // 10 .. 20 ms: passes the end marker
    EXPECT_EQ(listener->waitFor(2), (std::vector<std::string> { "play:1", "end" }));
    rig.renderBlock(441); // 20 .. 30 ms: passes the maximum length
    rig.renderBlock(441);
    EXPECT_EQ(listener->waitFor(3), (std::vector<std::string> { "play:1", "end", "max" }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(listener->snapshot().size(), 3u);
}
