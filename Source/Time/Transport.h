#pragma once

// The transport of the engine: play, record and stop state. Only the state queries and the
// stop that start-up and shutdown need exist so far; nothing starts playback yet.
#include <atomic>
#include <cstdint>

namespace pryx
{
class Transport
{
public:
    enum State : int32_t
    {
        State_Stopped = 0,
        State_Paused = 1,
        State_Playing = 2,
        State_Recording = 3,
    };

    Transport() = default;

    // True while playing, recording or counting in; while a stop is pending, the state the stop
    // is about to leave decides.
    bool IsPlayingOrRecording() const;

    // Stops playback or recording. Nothing can start the transport yet, so this only settles
    // a pending stop and returns the state to stopped.
    void Stop(bool fromStopCommand, bool keepPosition);

    State GetState() const { return state.load(); }

private:
    std::atomic<State> state { State_Stopped };
    std::atomic<State> stateBeforeStop { State_Stopped };
    std::atomic<bool> countingIn { false };
    std::atomic<bool> stopPending { false };
};
} // namespace pryx
