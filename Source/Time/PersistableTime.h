#pragma once

// A time value that exchanges itself as a chunk "time": the kind as one byte, then the 8 value
// bytes as held in memory.
#include "Time/Time.h"
#include "UlvoPersistObject.h"

namespace pryx
{
class PersistableTime final : public pz::UlvoPersist::UlvoPersistObject<PersistableTime>, public Time
{
public:
    static constexpr const char* PersistClassName = "pryx::PersistableTime";

    PersistableTime() = default;
    PersistableTime(const Time& time) : Time(time) {}
    PersistableTime(const PersistableTime& other) = default;
    PersistableTime& operator=(const PersistableTime& other) = default;
    PersistableTime& operator=(const Time& time)
    {
        Time::operator=(time);
        return *this;
    }

    const Time& GetTime() const noexcept { return *this; }

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("time"); }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
};
} // namespace pryx
