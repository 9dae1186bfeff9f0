#pragma once

// The transport as the time manager's tick drives it: the requests recorded on the message
// thread, the loop range, the locate and the click-free fades. The tick reads these once per
// audio block and performs what is pending.
#include "Time/Time.h"

#include <cstdint>

namespace pryx
{
class ITransport
{
public:
    enum State : int32_t
    {
        Stopped = 0,
        Starting = 1,
        CountingIn = 2,
        Playing = 3,
    };
    enum FadeMode : int32_t
    {
        FadeSteady = 0,
        FadeIn = 1,
        FadeOut = 2,
        FadeSilent = 3,
    };

    // Told of position changes, starts, stops, count-in, recording and loop changes. Calls come
    // on the thread of the operation, except the count-in ones, which arrive on the message thread.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void TransportTimeSet(const Time& previous, const Time& now) {}
        virtual void CountInEnded() {}
        virtual void TransportStart() {}
        virtual void TransportStop() {}
        virtual void RecordingStart() {}
        virtual void RecordingStop() {}
        virtual void CountInStarted() {}
        virtual void LoopStartTimeSet() {}
        virtual void LoopEndTimeSet() {}
        virtual void IsLooping(bool looping) {}
    };

    virtual ~ITransport() = default;

    virtual int32_t GetState() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsCountingIn() const = 0;
    virtual bool IsStartPending() const = 0;
    virtual bool IsStopPending() const = 0;
    virtual int32_t Start(bool setPlayStart) = 0;
    virtual int32_t Stop(bool fromStopCommand, bool keepPlayStart) = 0;
    virtual int32_t TogglePlayStop(bool keepPlayStart) = 0;
    virtual void EndCountIn() = 0;

    // A locate asked for while playing; invalid when none.
    virtual Time GetPendingLocate() const = 0;
    // Done immediately (or while not playing) it moves the time manager's position at once.
    virtual int32_t Locate(const Time& time, int32_t viewId, bool snap, bool immediately, bool resetElapsed) = 0;

    virtual Time GetLoopStart() const = 0;
    virtual Time GetLoopEnd() const = 0;
    virtual bool IsLoopActive() const = 0;
    // Where a recording pass stops; invalid when none.
    virtual Time GetStopPosition() const = 0;

    virtual int32_t GetFadeMode() const = 0;
    // Starts a fade at `offset` samples into the following rendered piece, with progress 0.
    virtual void BeginFade(int64_t offset, int32_t mode, bool stopAfterFade) = 0;
    // Called after each rendered piece: moves the fade on by `length` samples.
    virtual void AdvanceFade(const Time& position, const Time& length) = 0;
};
} // namespace pryx
