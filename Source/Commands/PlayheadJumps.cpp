#include "Commands/PlayheadJumps.h"

#include <set>

namespace pryx::Commands
{
namespace
{
std::set<int64_t> Landmarks(const TransportPositions& transport)
{
    std::set<int64_t> marks { 0, transport.projectEnd, transport.playStart };
    if (transport.loopOn)
    {
        marks.insert(transport.loopStart);
        marks.insert(transport.loopEnd);
    }
    return marks;
}

// Milliseconds since the previous press, or empty for the first one; stores now.
std::optional<int64_t> Elapsed(std::optional<int64_t>& last, int64_t nowMs)
{
    std::optional<int64_t> elapsed;
    if (last.has_value())
        elapsed = nowMs - *last;
    last = nowMs;
    return elapsed;
}
} // namespace

int64_t GoToStartTarget(PlayheadJumpMemory& memory, int64_t nowMs, const TransportPositions& transport)
{
    const auto elapsed = Elapsed(memory.lastGoToStartMs, nowMs);
    const int64_t loopStart = transport.loopOn ? transport.loopStart : 0;

    int64_t target = 0;
    if (elapsed.has_value() && *elapsed < goToStartRepeatMs)
        target = memory.goToStartWentToZero ? loopStart : 0;
    else if (transport.playhead <= 0 || loopStart < transport.playhead)
        target = loopStart;

    memory.goToStartWentToZero = target == 0;
    return target;
}

int64_t JumpBackTarget(PlayheadJumpMemory& memory, int64_t nowMs, const TransportPositions& transport, bool shiftHeld)
{
    if (shiftHeld)
        return 0;

    const auto elapsed = Elapsed(memory.lastJumpBackMs, nowMs);
    const bool quick = elapsed.has_value() && *elapsed < jumpBackRepeatMs;
    const int64_t lastTarget = memory.lastJumpBackTarget.value_or(transport.lastSetPosition);

    const auto marks = Landmarks(transport);
    int64_t target = transport.playhead;
    for (auto it = marks.rbegin(); it != marks.rend(); ++it)
    {
        if (*it >= transport.playhead)
            continue;
        // A quick second press while playing passes the landmark the first one went to.
        if (quick && *it == lastTarget && *it > 0)
            continue;
        target = *it;
        break;
    }
    memory.lastJumpBackTarget = target;
    return target;
}

int64_t JumpForwardTarget(const TransportPositions& transport, bool shiftHeld)
{
    if (shiftHeld)
        return transport.projectEnd;
    const auto marks = Landmarks(transport);
    const auto above = marks.upper_bound(transport.playhead);
    return above != marks.end() ? *above : transport.playhead;
}
} // namespace pryx::Commands
