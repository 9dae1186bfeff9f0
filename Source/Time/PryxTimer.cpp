#include "Time/PryxTimer.h"

#include <algorithm>
#include <numeric>

namespace pryx
{
PryxTimer::PryxTimer()
{
    startTimer(interval);
}

PryxTimer::~PryxTimer()
{
    stopTimer();
}

void PryxTimer::AddListener(Listener* listener, int32_t periodMs)
{
    if (listener == nullptr || periodMs <= 0)
        return;
    const std::lock_guard guard(lock);
    if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
        return;
    listeners.push_back(listener);
    listener->period = periodMs;
    cycle = std::lcm(cycle, static_cast<int>(periodMs));
    interval = std::gcd(interval, static_cast<int>(periodMs));
    stopTimer();
    startTimer(interval);
}

void PryxTimer::RemoveListener(Listener* listener)
{
    if (listener == nullptr)
        return;
    const std::lock_guard guard(lock);
    if (inCallback)
    {
        if (std::find(pendingRemovals.begin(), pendingRemovals.end(), listener) == pendingRemovals.end())
            pendingRemovals.push_back(listener);
        return;
    }
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void PryxTimer::RemoveAllListeners()
{
    const std::lock_guard guard(lock);
    std::vector<Listener*>().swap(listeners);
}

void PryxTimer::TimerCallback()
{
    const std::lock_guard guard(lock);
    inCallback = true;
    counter = (counter + interval) % cycle;
    // Listeners added from inside a callback join from the following tick.
    const size_t count = listeners.size();
    for (size_t i = 0; i < count && i < listeners.size(); ++i)
    {
        auto* listener = listeners[i];
        if (std::find(pendingRemovals.begin(), pendingRemovals.end(), listener) != pendingRemovals.end())
            continue;
        if (counter % listener->period == 0)
            listener->OnTimer(0);
    }
    inCallback = false;
    for (auto* removed : pendingRemovals)
        listeners.erase(std::remove(listeners.begin(), listeners.end(), removed), listeners.end());
    pendingRemovals.clear();
}

int PryxTimer::GetInterval() const
{
    const std::lock_guard guard(lock);
    return interval;
}
} // namespace pryx
