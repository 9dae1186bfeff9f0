#pragma once

// One shared periodic callback on the message thread for any number of listeners, each called
// on the ticks that are multiples of its own period.
#include <cstdint>

namespace pryx
{
class PryxTimer;

class IPryxTimer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Always called with 0.
        virtual void OnTimer(int id) = 0;
        int32_t GetTimerPeriod() const noexcept { return period; }

    private:
        friend class PryxTimer;
        int32_t period = 0;
    };

    virtual ~IPryxTimer() = default;
    // A listener already registered keeps its first period.
    virtual void AddListener(Listener* listener, int32_t periodMs) = 0;
    virtual void RemoveListener(Listener* listener) = 0;
    virtual void RemoveAllListeners() = 0;
};
} // namespace pryx
