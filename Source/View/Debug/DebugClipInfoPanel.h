#pragma once

// The developer's clip information panel. Its list of clip and region times comes with the debug
// panels; the text of one time is here, for that list and for logs.
#include "Time/Time.h"

#include <juce_core/juce_core.h>

namespace pryx
{
class TimeManager;
}

namespace pryx::View
{
class DebugClipInfoPanel
{
public:
    // "0" for a zero value of any kind; samples "44100 smp"; seconds "1.500 s"; micro-ticks the
    // bar:beat:tick:sub-tick position and "MBT". With showConversion, seconds and micro-ticks go on
    // with "  ->  " and the same time in the other form.
    static juce::String FormatTimeText(const Time& time, bool showConversion, const TimeManager& timeManager);
};
} // namespace pryx::View
