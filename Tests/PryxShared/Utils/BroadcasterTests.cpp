#include "PryxShared/Utils/Broadcaster.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace pz::Utils;

namespace
{
enum class ETestHint : int32_t { Changed = 0, Other = 1, Opened = 2, Closed = 3 };

class TestBroadcaster : public Broadcaster<ETestHint>
{
public:
    // Reaches the dispatch with any mode value, as a subclass may.
    void SendWithMode(ETestHint hint, int mode)
    {
        notifyListeners(Notification<ETestHint> { this, hint, {} }, static_cast<ENotificationPriority>(mode));
    }
    bool Has(const ListenerBase* l) const { return hasListener(l); }
};

class OtherBroadcaster : public Broadcaster<ETestHint>
{
};

void pump(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

// Remembers where and when each notification arrived.
class RecordingListener : public Listener<ETestHint>
{
public:
    explicit RecordingListener(int kind) : Listener<ETestHint>(kind) {}

    struct Arrival
    {
        std::thread::id thread;
        bool onMessageThread;
        ETestHint hint;
        int payload;
        Broadcaster<ETestHint>* sender;
    };

    std::vector<Arrival> arrivals() const
    {
        const std::lock_guard lock(mutex);
        return received;
    }

    bool waitFor(size_t count, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, limit, [&] { return received.size() >= count; });
    }

private:
    void onNotification(const Notification<ETestHint>& n) override
    {
        const std::lock_guard lock(mutex);
        received.push_back({ std::this_thread::get_id(), juce::MessageManager::existsAndIsCurrentThread(), n.hint,
                             n.data.has_value() ? std::any_cast<int>(n.data) : -1, n.broadcaster });
        arrived.notify_all();
    }

    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Arrival> received;
};

class CallbackListener : public Listener<ETestHint>
{
public:
    CallbackListener(std::string name, std::vector<std::string>& log, int kind = DeliveryDirect)
        : Listener<ETestHint>(kind), name(std::move(name)), log(log)
    {
    }
    std::function<void(const Notification<ETestHint>&)> onCall;

private:
    void onNotification(const Notification<ETestHint>& n) override
    {
        log.push_back(name);
        if (onCall)
            onCall(n);
    }

    std::string name;
    std::vector<std::string>& log;
};

enum class Delivery { Direct, Posted, Blocking, Threaded, None };

const char* toString(Delivery d)
{
    switch (d)
    {
        case Delivery::Direct: return "direct";
        case Delivery::Posted: return "posted";
        case Delivery::Blocking: return "blocking";
        case Delivery::Threaded: return "threaded";
        case Delivery::None: return "none";
    }
    return "?";
}
} // namespace

TEST(Broadcaster, EachModeKindAndThreadDeliversTheWayTheTableSays)
{
    struct Case { int mode; int kind; bool fromWorker; Delivery expected; };
    const Case cases[] = {
        { 0, 0, false, Delivery::Direct },   { 0, 0, true, Delivery::Direct },
        { 0, 1, false, Delivery::Direct },   { 0, 1, true, Delivery::Posted },
        { 0, 2, false, Delivery::Direct },   { 0, 2, true, Delivery::Threaded },
        { 1, 0, false, Delivery::Direct },   { 1, 0, true, Delivery::Direct },
        { 1, 1, false, Delivery::Direct },   { 1, 1, true, Delivery::Blocking },
        { 1, 2, false, Delivery::Direct },   { 1, 2, true, Delivery::Direct },
        { 2, 0, false, Delivery::Threaded }, { 2, 0, true, Delivery::Threaded },
        { 2, 1, false, Delivery::Posted },   { 2, 1, true, Delivery::Posted },
        { 2, 2, false, Delivery::Threaded }, { 2, 2, true, Delivery::Threaded },
        { 7, 0, false, Delivery::None },     { 7, 1, true, Delivery::None },
        { 7, 2, true, Delivery::None },      { -1, 1, false, Delivery::None },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", kind " << c.kind
                                        << (c.fromWorker ? ", worker thread" : ", message thread"));
        TestBroadcaster broadcaster;
        RecordingListener listener(c.kind);
        listener.StartListening(&broadcaster);

        std::atomic<size_t> arrivedBeforeReturn { 0 };
        std::thread::id callerThread;
        auto send = [&]
        {
            callerThread = std::this_thread::get_id();
            switch (c.mode)
            {
                case 0: broadcaster.Broadcast(ETestHint::Other, 42); break;
                case 1: broadcaster.BroadcastBlocking(ETestHint::Other, 42); break;
                case 2: broadcaster.BroadcastDetached(ETestHint::Other, 42); break;
                default: broadcaster.SendWithMode(ETestHint::Other, c.mode); break;
            }
            arrivedBeforeReturn = listener.arrivals().size();
        };

        if (c.fromWorker)
        {
            std::atomic<bool> done { false };
            std::thread worker([&] { send(); done = true; });
            // Without pumping, a posted delivery cannot run before the worker returns; only a
            // blocking call keeps the worker waiting, and it needs the message loop.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            while (! done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const auto hardLimit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (! done && std::chrono::steady_clock::now() < hardLimit)
                pump(5);
            worker.join();
        }
        else
        {
            send();
        }

        pump(20);
        if (c.expected == Delivery::Threaded)
            listener.waitFor(1, std::chrono::seconds(5));

        const auto arrivals = listener.arrivals();
        Delivery actual = Delivery::None;
        if (arrivals.size() == 1)
        {
            const auto& a = arrivals.front();
            EXPECT_EQ(a.hint, ETestHint::Other);
            EXPECT_EQ(a.sender, &broadcaster);
            if (c.mode >= 0 && c.mode <= 2)
            {
                EXPECT_EQ(a.payload, 42);
            }
            if (a.thread == callerThread && arrivedBeforeReturn == 1)
                actual = Delivery::Direct;
            else if (a.onMessageThread && arrivedBeforeReturn == 1)
                actual = Delivery::Blocking;
            else if (a.onMessageThread)
                actual = Delivery::Posted;
            else
                actual = Delivery::Threaded;
        }
        EXPECT_LE(arrivals.size(), 1u);
        EXPECT_STREQ(toString(actual), toString(c.expected));
    }
}

TEST(Broadcaster, PostedDeliveryIsDroppedWhenEitherSideIsGone)
{
    struct Case { const char* name; bool destroyListener; };
    for (const auto& c : { Case { "listener destroyed", true }, Case { "broadcaster destroyed", false } })
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        auto broadcaster = std::make_unique<TestBroadcaster>();
        auto listener = std::make_unique<CallbackListener>("ui", log, ListenerBase::DeliveryMessageThread);
        listener->StartListening(broadcaster.get());

        broadcaster->BroadcastDetached(ETestHint::Changed);
        EXPECT_TRUE(log.empty()) << "a detached broadcast is posted even on the message thread";
        if (c.destroyListener)
            listener.reset();
        else
            broadcaster.reset();
        pump(30);
        EXPECT_TRUE(log.empty());
    }
}

TEST(Broadcaster, UIListenerDestroyedBeforeAWorkerBroadcastArrivesNeverGetsIt)
{
    std::vector<std::string> log;
    TestBroadcaster broadcaster;
    auto listener = std::make_unique<CallbackListener>("ui", log, ListenerBase::DeliveryMessageThread);
    auto survivor = std::make_unique<CallbackListener>("survivor", log, ListenerBase::DeliveryMessageThread);
    listener->StartListening(&broadcaster);
    survivor->StartListening(&broadcaster);

    std::thread([&] { broadcaster.Broadcast(ETestHint::Changed, 1); }).join();
    listener.reset();
    pump(30);
    EXPECT_EQ(log, std::vector<std::string> { "survivor" });
}

TEST(Broadcaster, ListenersChangedDuringABroadcastFollowTheListAsItIsThen)
{
    std::vector<std::string> log;
    TestBroadcaster broadcaster;
    CallbackListener a("a", log), b("b", log), c("c", log), late("late", log);
    a.StartListening(&broadcaster);
    b.StartListening(&broadcaster);
    c.StartListening(&broadcaster);

    int calls = 0;
    a.onCall = [&](const Notification<ETestHint>&)
    {
        if (++calls == 1)
        {
            c.StopListening(&broadcaster); // a later listener of this broadcast
            late.StartListening(&broadcaster);
        }
    };
    b.onCall = [&](const Notification<ETestHint>&) { b.StopListening(&broadcaster); };

    broadcaster.Broadcast(ETestHint::Changed);
    EXPECT_EQ(log, (std::vector<std::string> { "a", "b" }));

    log.clear();
    broadcaster.Broadcast(ETestHint::Changed);
    EXPECT_EQ(log, (std::vector<std::string> { "a", "late" }));
}

TEST(Broadcaster, ListenerCanBroadcastAgainFromInsideItsHandler)
{
    std::vector<std::string> log;
    TestBroadcaster broadcaster;
    CallbackListener a("a", log);
    a.StartListening(&broadcaster);
    a.onCall = [&](const Notification<ETestHint>& n)
    {
        if (n.hint == ETestHint::Changed)
            broadcaster.Broadcast(ETestHint::Other);
    };
    broadcaster.Broadcast(ETestHint::Changed);
    EXPECT_EQ(log.size(), 2u);
}

TEST(Broadcaster, RegistrationsEndFromEitherSide)
{
    std::vector<std::string> log;
    auto first = std::make_unique<TestBroadcaster>();
    TestBroadcaster second, third;

    {
        CallbackListener twice("twice", log);
        twice.StartListening(first.get());
        twice.StartListening(first.get());
        first->Broadcast(ETestHint::Changed);
        EXPECT_EQ(log.size(), 1u) << "one registration however often it starts";
        twice.StopListening(first.get());
        first->Broadcast(ETestHint::Changed);
        EXPECT_EQ(log.size(), 1u);
        EXPECT_FALSE(twice.IsListening(first.get()));
    }

    const ListenerBase* gone = nullptr;
    {
        CallbackListener listener("l", log);
        gone = &listener;
        listener.StartListening(first.get());
        listener.StartListening(&second);
        listener.StartListening(&third);
        EXPECT_TRUE(second.Has(gone));
        first.reset();
        EXPECT_TRUE(listener.IsListening(&second));
    } // the listener's destructor touches only the broadcasters still alive
    EXPECT_FALSE(second.Has(gone));
    EXPECT_FALSE(third.Has(gone));
}

TEST(Broadcaster, BroadcasterDestroyedFirstLeavesItsListenersClean)
{
    std::vector<std::string> log;
    CallbackListener listener("l", log);
    const Broadcaster<ETestHint>* gone = nullptr;
    {
        TestBroadcaster broadcaster;
        listener.StartListening(&broadcaster);
        gone = &broadcaster;
        EXPECT_TRUE(listener.IsListening(gone));
    }
    EXPECT_FALSE(listener.IsListening(gone));
    listener.StopListeningAll(); // must not reach the destroyed broadcaster
}

TEST(Broadcaster, SuspendedBroadcastReachesNobodyAndIsNotReplayed)
{
    std::vector<std::string> log;
    TestBroadcaster broadcaster;
    CallbackListener listener("l", log);
    listener.StartListening(&broadcaster);
    {
        NotificationSuspender suspender(broadcaster);
        broadcaster.Broadcast(ETestHint::Changed);
        broadcaster.BroadcastBlocking(ETestHint::Changed);
        EXPECT_EQ(broadcaster.GetSuspendCount(), 1);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(broadcaster.GetSuspendCount(), 0);
    broadcaster.Broadcast(ETestHint::Changed);
    EXPECT_EQ(log.size(), 1u);
}

TEST(Broadcaster, ListenerExceptionReachesTheCallerAndStopsTheBroadcast)
{
    std::vector<std::string> log;
    TestBroadcaster broadcaster;
    CallbackListener a("a", log), b("b", log);
    a.StartListening(&broadcaster);
    b.StartListening(&broadcaster);
    a.onCall = [](const Notification<ETestHint>&) { throw std::logic_error("boom"); };
    EXPECT_THROW(broadcaster.Broadcast(ETestHint::Changed), std::logic_error);
    EXPECT_EQ(log, std::vector<std::string> { "a" });
}

TEST(Broadcaster, ListenerExceptionInABlockingDeliveryReachesTheWaitingWorker)
{
    std::vector<std::string> log;
    TestBroadcaster broadcaster;
    CallbackListener ui("ui", log, ListenerBase::DeliveryMessageThread);
    ui.StartListening(&broadcaster);
    ui.onCall = [](const Notification<ETestHint>&) { throw std::logic_error("boom"); };

    std::atomic<bool> done { false }, caught { false };
    std::thread worker([&]
    {
        try
        {
            broadcaster.BroadcastBlocking(ETestHint::Changed);
        }
        catch (const std::logic_error&)
        {
            caught = true;
        }
        done = true;
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (! done && std::chrono::steady_clock::now() < limit)
        pump(5);
    ASSERT_TRUE(done) << "the worker is still waiting";
    worker.join();
    EXPECT_TRUE(caught);
    EXPECT_EQ(log, std::vector<std::string> { "ui" });
}

TEST(Notification, GetBroadcasterGivesTheSenderOrThrows)
{
    TestBroadcaster sender;
    const Notification<ETestHint> n { &sender, ETestHint::Changed, {} };
    EXPECT_EQ(n.GetBroadcaster<TestBroadcaster>(), &sender);
    try
    {
        n.GetBroadcaster<OtherBroadcaster>();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "pz::Utils::Notification<THint>::GetBroadcaster(): Failed to cast broadcaster to TBroadcaster.");
    }
    const Notification<ETestHint> bad { &sender, ETestHint::Changed, std::string("text") };
    EXPECT_THROW(std::any_cast<int>(bad.data), std::bad_any_cast);
}

// A container forwards its children's notifications as the payload of one of its own hints; the
// copy posted to the message thread must carry the inner notification whole.
TEST(Broadcaster, ForwardedNotificationSurvivesAPostedDelivery)
{
    enum class EChildHint : int32_t { Edited = 1 };
    enum class EParentHint : int32_t { ChildChanged = 20 };

    struct Child : Broadcaster<EChildHint> {};
    struct Parent : Broadcaster<EParentHint>, Listener<EChildHint>
    {
        void onNotification(const Notification<EChildHint>& n) override { Broadcast(EParentHint::ChildChanged, n); }
    };
    struct View : UIListener<EParentHint>
    {
        std::vector<std::pair<EChildHint, std::string>> seen;
        void onNotification(const Notification<EParentHint>& n) override
        {
            const auto inner = std::any_cast<Notification<EChildHint>>(n.data);
            seen.emplace_back(inner.hint, std::any_cast<std::string>(inner.data));
        }
    };

    Child child;
    Parent parent;
    View view;
    parent.Listener<EChildHint>::StartListening(&child);
    view.StartListening(&parent);

    std::thread([&] { child.Broadcast(EChildHint::Edited, std::string("gain")); }).join();
    EXPECT_TRUE(view.seen.empty());
    pump(30);
    ASSERT_EQ(view.seen.size(), 1u);
    EXPECT_EQ(view.seen[0].first, EChildHint::Edited);
    EXPECT_EQ(view.seen[0].second, "gain");
}
