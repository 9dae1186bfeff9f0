#pragma once

// The parts of a project file that the time side and the engine own: the metronome's chunk, the
// time model's chunk, the transport's now time and cycle, and the tempo a load sets. A project
// without them can neither be saved nor loaded (Result_NotImpl), so no file ever lacks them.
#include "Time/Time.h"
#include "UlvoPersistStream.h"

#include <cstdint>

namespace pryx
{
class IProjectFileParts
{
public:
    virtual ~IProjectFileParts() = default;

    virtual pz::UlvoPersist::UlvoPersistStream& GetMetronomePersist() = 0;
    virtual pz::UlvoPersist::UlvoPersistStream& GetTimeModelPersist() = 0;
    // The graph id the metronome is filed under; -1 when it is not in the project's graph.
    virtual int64_t GetMetronomeProcessorId() const { return -1; }

    virtual Time GetNowTime() = 0;
    virtual void SetNowTime(const Time& time) = 0;
    virtual bool GetCycleActive() = 0;
    virtual void SetCycleActive(bool active) = 0;
    virtual Time GetCycleStart() = 0;
    virtual Time GetCycleEnd() = 0;
    // The owner converts both to micro-ticks.
    virtual void SetCycleRange(const Time& start, const Time& end) = 0;
    virtual void SetTempo(double beatsPerMinute) = 0;
    // The tempo and meter at the project start, read from the live maps; false when there are none.
    virtual bool GetStartTempoAndMeter(double& beatsPerMinute, int32_t& numerator, int32_t& beatCode)
    {
        (void) beatsPerMinute;
        (void) numerator;
        (void) beatCode;
        return false;
    }
};
} // namespace pryx
