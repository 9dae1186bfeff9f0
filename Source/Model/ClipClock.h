#pragma once

// The time manager's arithmetic as the clip model needs it: conversions through the tempo map,
// lengths measured at a position, and the one-sample tolerance. The running engine installs its
// time manager and tempo map here; until one is installed, samples and seconds still convert at
// the fallback rate, and conversions to or from micro-ticks give an invalid time.
#include "Time/Time.h"

#include <cstdint>

namespace pryx
{
class ITimeManager;
class ITempoMap;

namespace ClipClock
{
// Either pointer may be null; both must outlive their installation.
void Install(ITimeManager* timeManager, const ITempoMap* tempoMap) noexcept;
ITimeManager* GetTimeManager() noexcept;
const ITempoMap* GetTempoMap() noexcept;

// The engine's rate; 44100 when there is no time manager or it reports 0.
double GetSampleRate() noexcept;

// `time` in `kind` (samples, seconds, micro-ticks); other kinds and invalid times are returned as they are.
Time ConvertTo(const Time& time, int32_t kind) noexcept;
// How long `length`, starting at `position`, lasts when measured in `kind`.
Time LengthAt(const Time& position, const Time& length, int32_t kind) noexcept;
// position + length, in the kind of position.
Time EndOf(const Time& position, const Time& length) noexcept;
// One sample at `a` in the kind of `a` (the smaller of the two ends when `b` has the same kind).
Time SampleTolerance(const Time& a, const Time& b) noexcept;
// Compared in micro-ticks; the winner keeps its own kind; a tie gives the second argument.
Time Earlier(const Time& a, const Time& b) noexcept;
Time Later(const Time& a, const Time& b) noexcept;
// a + tolerance < b, with both in the kind of `a`.
bool IsBefore(const Time& a, const Time& b) noexcept;
bool IsAfter(const Time& a, const Time& b) noexcept;

// Shifts a time by a length of another kind, measured at the time itself.
inline Time Advance(const Time& position, const Time& length) noexcept { return EndOf(position, length); }
} // namespace ClipClock
} // namespace pryx
