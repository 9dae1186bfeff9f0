#pragma once

// Drives every periodic user-interface refresh from one framework timer running at the greatest
// common divisor of the listeners' periods.
#include "Time/IPryxTimer.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <vector>

namespace pryx
{
class PryxTimer final : public IPryxTimer, private juce::Timer
{
public:
    PryxTimer();
    ~PryxTimer() override;

    // Periods are positive millisecond counts; a listener with any other period is not added.
    void AddListener(Listener* listener, int32_t periodMs) override;
    // From inside a callback the removal waits until the tick's listeners have all been called.
    void RemoveListener(Listener* listener) override;
    void RemoveAllListeners() override;

    // One tick of the framework timer (message thread).
    void TimerCallback();
    int GetInterval() const;

private:
    void timerCallback() override { TimerCallback(); }

    bool inCallback = false;
    int interval = 1000;
    int cycle = 1;
    int counter = 0;
    std::vector<Listener*> listeners;
    std::vector<Listener*> pendingRemovals;
    mutable std::recursive_mutex lock;
};
} // namespace pryx
