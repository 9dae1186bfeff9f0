#pragma once

// The base of the model's timed events. Events persist inside their owner's chunk, so they are
// persistable without being chunks of their own.
#include "UlvoPersistObject.h"

#include <cstdint>

namespace pryx
{
class PryxEvent : public pz::UlvoPersist::IUlvoPersist
{
public:
    PryxEvent() = default;
    PryxEvent(const PryxEvent&) = default;
    PryxEvent(PryxEvent&&) = default;
    PryxEvent& operator=(const PryxEvent&) = default;
    PryxEvent& operator=(PryxEvent&&) = default;
    ~PryxEvent() override = default;

    int32_t GetEventTag() const noexcept { return eventTag; }

protected:
    // Every MIDI event sets it to 1; copies carry it.
    int32_t eventTag = 1;
};
} // namespace pryx
