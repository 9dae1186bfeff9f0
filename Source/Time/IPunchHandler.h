#pragma once

#include "Time/Time.h"

namespace pryx
{
// Told by the clock when the play position enters or leaves the punch range (the transport's
// loop range) while recording runs. Called on the audio thread: must neither block nor allocate.
class IPunchHandler
{
public:
    virtual ~IPunchHandler() = default;
    // Whether punch recording is switched on; nothing is punched while it is off.
    virtual bool IsPunchRecordEnabled() const = 0;
    // Punches in all record-armed tracks at `position`.
    virtual void PunchInAt(const Time& position) = 0;
    virtual void PunchOutAt(const Time& position) = 0;
};
} // namespace pryx
