#pragma once

// Where Go to Start, Jump Back and Jump Forward move the playhead. Pure functions over the
// transport's positions (samples) and a memory of the previous presses, so a quick second press
// can be told from a slow one with any clock.
#include <cstdint>
#include <optional>

namespace pryx::Commands
{
struct TransportPositions
{
    int64_t playhead = 0;
    bool loopOn = false;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    int64_t projectEnd = 0;
    int64_t playStart = 0;
    int64_t lastSetPosition = 0;
};

// Kept process-wide by the command target; empty until the first press.
struct PlayheadJumpMemory
{
    std::optional<int64_t> lastGoToStartMs;
    bool goToStartWentToZero = false;
    std::optional<int64_t> lastJumpBackMs;
    std::optional<int64_t> lastJumpBackTarget;
};

inline constexpr int64_t goToStartRepeatMs = 500;
inline constexpr int64_t jumpBackRepeatMs = 750;

int64_t GoToStartTarget(PlayheadJumpMemory& memory, int64_t nowMs, const TransportPositions& transport);
int64_t JumpBackTarget(PlayheadJumpMemory& memory, int64_t nowMs, const TransportPositions& transport, bool shiftHeld);
int64_t JumpForwardTarget(const TransportPositions& transport, bool shiftHeld);
} // namespace pryx::Commands
