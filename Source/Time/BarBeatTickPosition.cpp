#include "Time/BarBeatTickPosition.h"

#include "Time/ITimeManager.h"
#include "Time/MeterMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pryx
{
BarBeatTickPosition::BarBeatTickPosition(const ITimeManager& tm) : timeManager(tm)
{
    Set(2, 1, 0, 0);
}

BarBeatTickPosition::BarBeatTickPosition(const ITimeManager& tm, int32_t bar, int32_t beat, int32_t tick, int64_t subTick)
    : timeManager(tm)
{
    Set(bar, beat, tick, subTick);
}

void BarBeatTickPosition::Set(int32_t bar, int32_t beat, int32_t tick, int64_t subTick)
{
    value = timeManager.GetMeterMap().FromBarBeatTick(bar, beat, tick, subTick);
}

BarBeatTickPosition::Parts BarBeatTickPosition::GetParts() const
{
    int32_t bar = 0, beat = 0, tick = 0;
    int64_t subTick = 0;
    timeManager.GetMeterMap().ToBarBeatTick(value, bar, beat, tick, subTick);
    return { subTick, tick, beat, bar };
}

void BarBeatTickPosition::SetParts(const Parts& p)
{
    Set(static_cast<int32_t>(p.bar), static_cast<int32_t>(p.beat), static_cast<int32_t>(p.tick), p.subTick);
}

void BarBeatTickPosition::SetBar(int32_t bar)
{
    auto p = GetParts();
    p.bar = std::max(bar, 1);
    SetParts(p);
}

void BarBeatTickPosition::SetBeat(int32_t beat)
{
    auto p = GetParts();
    const int32_t numerator = std::max(timeManager.GetFirstTimeSignature().GetNumerator(), 1);
    p.beat = std::clamp(beat, 1, numerator);
    SetParts(p);
}

void BarBeatTickPosition::SetTick(int32_t tick)
{
    auto p = GetParts();
    p.tick = std::clamp(tick, 0, std::max(timeManager.GetTicksPerQuarter() - 1, 0));
    SetParts(p);
}

void BarBeatTickPosition::SetSubTick(int64_t subTick)
{
    auto p = GetParts();
    p.subTick = std::clamp<int64_t>(subTick, 0, 999999);
    SetParts(p);
}

void BarBeatTickPosition::AddBeats(int32_t beats)
{
    auto p = GetParts();
    p.beat += beats;
    SetParts(p);
}

void BarBeatTickPosition::AdvanceBar()
{
    auto p = GetParts();
    p.bar += 1;
    SetParts(p);
}

double BarBeatTickPosition::GetQuarterNotes() const
{
    const auto& entry = timeManager.GetMeterMap().GetEntryAtUTicks(value);
    const int32_t tpq = timeManager.GetTicksPerQuarter();
    const int64_t quarter = entry.signature.GetBeatCode() == 7 && tpq == TimeSignature::StandardTicksPerQuarter
                              ? entry.signature.GetNoteLength(tpq, 7)
                              : TimeSignature::NoteLengthFor(7, tpq);
    return static_cast<double>(std::llabs(value)) / static_cast<double>(quarter);
}

BarBeatTickPosition::DisplayParts BarBeatTickPosition::GetDisplayParts(std::optional<int32_t> divisionCode) const
{
    const auto& entry = timeManager.GetMeterMap().GetEntryAtUTicks(value);
    const int32_t tpq = timeManager.GetTicksPerQuarter();
    const int32_t division = divisionCode.value_or(
        GridMode::DivisionForScale(4.0 / static_cast<double>(GridMode::NoteValueInWholeNotes(entry.signature.GetBeatCode()))));
    const auto p = GetParts();
    const double divisionTicks = static_cast<double>(entry.signature.GetNoteLength(tpq, division)) / 1000000.0;
    const double x = static_cast<double>(p.subTick) / 1000000.0 + static_cast<double>(p.tick);
    DisplayParts d;
    d.divisionIndex = static_cast<int64_t>(std::floor(x / divisionTicks)) + 1;
    d.ticks = static_cast<int64_t>(std::fmod(x, static_cast<double>(tpq)));
    d.beat = p.beat;
    d.bar = p.bar;
    return d;
}
} // namespace pryx
