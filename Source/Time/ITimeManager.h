#pragma once

// The project clock as the time classes see it. Only the members the maps read exist so far;
// the time manager itself adds the rest.
#include "PryxShared/Utils/Broadcaster.h"
#include "Time/Time.h"
#include "Time/TimeSignature.h"

#include <cstdint>

namespace pryx
{
class IMeterMap;

enum class ETimeManagerHint : int32_t
{
    TempoChanged = 2,
    TimeSignatureChanged = 3,
};

class ITimeManager : public pz::Utils::Broadcaster<ETimeManagerHint>
{
public:
    ~ITimeManager() override = default;

    // Always 960.
    virtual int32_t GetTicksPerQuarter() const = 0;
    // The device rate, 44100 when there is none.
    virtual double GetSampleRate() const = 0;
    virtual const IMeterMap& GetMeterMap() const = 0;
    // The signature in force at position 0, not at the play position.
    virtual TimeSignature GetFirstTimeSignature() const = 0;
    // The tempo of the segment in force, and the signature of the meter entry in force, at a time
    // of any kind or at the play position. The signature lives in the meter map: the reference
    // holds until the map is edited.
    virtual double GetTempoAt(const Time& time) const = 0;
    virtual double GetTempoAtNow() const = 0;
    virtual const TimeSignature& GetTimeSignatureAt(const Time& time) const = 0;
    virtual const TimeSignature& GetTimeSignatureAtNow() const = 0;

    // The play position in micro-ticks. The clock only moves once the engine ticks it; until
    // then it rests at the start.
    virtual Time GetNowTime() const { return Time::FromUTicks(0); }
    // The transport's playing test.
    virtual bool IsTransportPlaying() const { return false; }
};
} // namespace pryx
