// The shared user-interface timer: common interval, per-listener periods, and listeners that
// leave or join from inside a tick. Ticks are driven by the test, not by the clock.
#include "Time/PryxTimer.h"

#include <gtest/gtest.h>

#include <functional>

namespace pryx_timer_tests
{
using pryx::PryxTimer;

struct CountingListener final : pryx::IPryxTimer::Listener
{
    void OnTimer(int id) override
    {
        ++calls;
        lastId = id;
        if (onTick)
            onTick();
    }
    int calls = 0;
    int lastId = -1;
    std::function<void()> onTick;
};

TEST(PryxTimer, EachListenerIsCalledOnItsOwnPeriod)
{
    PryxTimer timer;
    EXPECT_EQ(timer.GetInterval(), 1000);
    CountingListener slow, fast;
    timer.AddListener(&slow, 100);
    timer.AddListener(&fast, 40);
    EXPECT_EQ(timer.GetInterval(), 20);

    for (int tick = 0; tick < 10; ++tick) // 200 ms, one cycle
        timer.TimerCallback();
    EXPECT_EQ(slow.calls, 2);
    EXPECT_EQ(fast.calls, 5);
    EXPECT_EQ(fast.lastId, 0);

    timer.AddListener(&fast, 10);
    EXPECT_EQ(fast.GetTimerPeriod(), 40) << "a second registration keeps the first period";
    EXPECT_EQ(timer.GetInterval(), 20);
}

TEST(PryxTimer, ShortPeriodsRefineTheInterval)
{
    PryxTimer timer;
    CountingListener listener, refused;
    timer.AddListener(&listener, 16);
    EXPECT_EQ(timer.GetInterval(), 8);
    timer.AddListener(&refused, 0);
    timer.AddListener(nullptr, 10);
    EXPECT_EQ(timer.GetInterval(), 8);
    timer.TimerCallback();
    timer.TimerCallback();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(refused.calls, 0);
}

TEST(PryxTimer, ListenersMayLeaveAndJoinFromInsideATick)
{
    PryxTimer timer;
    CountingListener leaving, other, joining;
    leaving.onTick = [&] { timer.RemoveListener(&leaving); };
    other.onTick = [&] { timer.AddListener(&joining, 10); };
    timer.AddListener(&leaving, 10);
    timer.AddListener(&other, 10);

    timer.TimerCallback();
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(other.calls, 1);
    EXPECT_EQ(joining.calls, 0) << "a listener added during a tick starts with the next one";

    timer.TimerCallback();
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(joining.calls, 1);

    timer.RemoveAllListeners();
    timer.TimerCallback();
    EXPECT_EQ(other.calls, 2);
}
} // namespace pryx_timer_tests
