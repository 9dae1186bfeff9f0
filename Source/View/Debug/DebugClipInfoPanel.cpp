#include "View/Debug/DebugClipInfoPanel.h"

#include "Time/MeterMap.h"
#include "Time/TimeManager.h"

namespace pryx::View
{
namespace
{
juce::String MusicalPosition(int64_t uticks, const TimeManager& timeManager)
{
    int32_t bar = 0, beat = 0, tick = 0;
    int64_t subTick = 0;
    timeManager.GetMeterMap().ToBarBeatTick(uticks, bar, beat, tick, subTick);
    return juce::String::formatted("%d:%d:%d:%d", bar, beat, tick, static_cast<int>(subTick));
}
} // namespace

juce::String DebugClipInfoPanel::FormatTimeText(const Time& time, bool showConversion, const TimeManager& timeManager)
{
    if (time.GetBits() == 0)
        return "0";
    juce::String text;
    juce::String conversion;
    switch (time.GetKind())
    {
        case Time::Invalid: return "Unknown";
        case Time::Samples: return juce::String(time.GetValue(), 0) + " smp";
        case Time::Seconds:
            text = juce::String(time.GetValue(), 3) + " s";
            if (showConversion)
                conversion = MusicalPosition(timeManager.ToTicks(time).GetUTicks(), timeManager);
            break;
        case Time::UTicks:
            text = MusicalPosition(time.GetUTicks(), timeManager) + " MBT";
            if (showConversion)
                conversion = juce::String(timeManager.ToSeconds(time).GetValue(), 3) + "s";
            break;
        default: return " ";
    }
    if (conversion.isNotEmpty())
        text << "  ->  " << conversion;
    return text;
}
} // namespace pryx::View
