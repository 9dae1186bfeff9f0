#include "Time/Transport.h"

namespace pryx
{
bool Transport::IsPlayingOrRecording() const
{
    if (stopPending)
        return stateBeforeStop.load() == State_Playing;
    const State current = state.load();
    return current == State_Playing || current == State_Recording || countingIn;
}

void Transport::Stop(bool, bool)
{
    if (state.load() == State_Stopped && ! countingIn && ! stopPending)
        return;
    countingIn = false;
    stopPending = false;
    state = State_Stopped;
}
} // namespace pryx
