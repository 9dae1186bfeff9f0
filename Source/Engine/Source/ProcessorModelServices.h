#pragma once

// What the render step asks of the model controller on the audio thread: the solo and mute
// overrides (while set, nothing counts as soloed or muted) and the metronome's "Pre-Roll Mode".
// The controller writes them on the message thread; render threads read them without waiting.
#include <atomic>
#include <cstdint>

namespace pryx::ProcessorModelServices
{
bool IsSoloOverridden() noexcept;
bool IsMuteOverridden() noexcept;
void SetSoloOverride(bool on) noexcept;
void SetMuteOverride(bool on) noexcept;

// 2 plays everything during the count-in; any other value only the metronome. 0 until the
// metronome's parameter is wired.
int32_t GetPreRollMode() noexcept;
void SetPreRollMode(int32_t mode) noexcept;
} // namespace pryx::ProcessorModelServices
