#include "transport/TransportEvents.h"

void TransportEventThread::start(std::function<void(int32_t)> newHandler)
{
    handler = std::move(newHandler);
    for (auto& flag : flags)
        flag.store(false);
    if (!running.exchange(true))
    {
        try
        {
            thread = std::thread([this] { run(); });
        }
        catch (...)
        {
            running.store(false);
            throw;
        }
    }
}

void TransportEventThread::raise(int32_t id)
{
    if (id < 0 || id >= kNumEvents)
        return;
    flags[static_cast<size_t>(id)].store(true);
    notified.store(true);
    condition.notify_one();
}

void TransportEventThread::stop()
{
    if (running.exchange(false))
    {
        notified.store(true);
        condition.notify_one();
        if (thread.joinable())
            thread.join();
    }
}

void TransportEventThread::run()
{
    while (running.load())
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait_for(lock, waitLimit, [this] { return notified.exchange(false); });
        }
        for (int32_t id = 0; id < kNumEvents; ++id)
            if (flags[static_cast<size_t>(id)].exchange(false))
            {
                try
                {
                    handler(id);
                }
                catch (...)
                {
                    // a throwing receiver must not end the delivery of later events
                }
            }
    }
}
