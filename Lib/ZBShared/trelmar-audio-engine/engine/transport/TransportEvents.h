#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace zb
{
// Receiver of a transport's notifications; called on the transport's notification thread.
class VTransportListener
{
public:
    virtual ~VTransportListener() = default;
    virtual void onPlayStateChanged(bool playing) = 0;
    virtual void onRecordStateChanged(bool recording) = 0;
    virtual void onEndMarkerReached() = 0;
    virtual void onMaxSongLengthReached() = 0;
    virtual void onCycleWrapped(int32_t loopCount) = 0;
};
} // namespace zb

// One callable slot with its own spin lock, held while the callable runs: once set() or clear() has
// returned, the previous callable is never called again. A callable must not set or clear its own slot.
template <typename Signature>
class GuardedCallback
{
public:
    using Function = std::function<Signature>;

    void set(Function f)
    {
        lock();
        std::swap(function, f);
        f = nullptr; // the previous callable goes while the lock is held
        unlock();
    }

    void clear()
    {
        lock();
        function = nullptr;
        unlock();
    }

    template <typename... Args>
    void invoke(Args&&... args)
    {
        lock();
        try
        {
            if (function)
                function(std::forward<Args>(args)...);
        }
        catch (...)
        {
            unlock();
            throw;
        }
        unlock();
    }

    bool isSet()
    {
        lock();
        const bool set = static_cast<bool>(function);
        unlock();
        return set;
    }

private:
    void lock()
    {
        while (spin.exchange(1, std::memory_order_acquire) != 0)
        {
        }
    }
    void unlock() { spin.store(0, std::memory_order_release); }

    Function function;
    std::atomic<int32_t> spin { 0 };
};

// Delivers raised events to a handler on a thread of its own. Raising never blocks, so the audio thread
// may raise; the thread wakes at least every 10 ms, delivers raised events in ascending id order and each
// raised event once however often it was raised before delivery.
class TransportEventThread
{
public:
    static constexpr int32_t kNumEvents = 7;

    TransportEventThread() = default;
    ~TransportEventThread() { stop(); }
    TransportEventThread(const TransportEventThread&) = delete;
    TransportEventThread& operator=(const TransportEventThread&) = delete;

    // Throws std::system_error when the thread cannot be created.
    void start(std::function<void(int32_t)> newHandler);
    void raise(int32_t id);
    void stop();

private:
    void run();

    std::array<std::atomic<bool>, kNumEvents> flags {};
    std::atomic<bool> running { false };
    std::atomic<bool> notified { false };
    std::mutex mutex;
    std::condition_variable condition;
    std::chrono::milliseconds waitLimit { 10 };
    std::thread thread;
    std::function<void(int32_t)> handler;
};
