#pragma once

// The queue of a processor's changed parameters: filled by whichever thread changes a value (the
// audio thread for automation, the message thread for the user, script threads), worked off on
// the message thread by the user-interface timer.
//
// Several producers, one consumer, bounded, and at most one queued entry per parameter. Slots
// carry a sequence number (claimed, filled, consumed) so producers never wait on each other or on
// the consumer; a producer that finds the ring full drops the change. Duplicates are recognised
// by a 64-bit key of the UPID stored atomically beside it, so no producer ever reads the strings
// of a slot another thread may be filling; two producers racing on one parameter are folded into
// one entry when it is taken. Copying a UPID into a slot only adds string
// references; nothing is allocated.
#include "Model/UPID.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace pryx
{
class ProcessorChangeQueue
{
public:
    static constexpr uint32_t Capacity = 1024;

    ProcessorChangeQueue();
    ProcessorChangeQueue(const ProcessorChangeQueue&) = delete;
    ProcessorChangeQueue& operator=(const ProcessorChangeQueue&) = delete;

    // Any thread. False when the parameter is already queued or the ring is full.
    bool Push(const UPID& upid);
    // Consumer only. False when nothing (completely written) is queued.
    bool Pop(UPID& out);
    // Consumer only: drops everything queued.
    void Clear();
    // Entries claimed and not yet consumed.
    uint32_t Size() const noexcept;

    static uint64_t KeyOf(const UPID& upid) noexcept;

private:
    struct Slot
    {
        std::atomic<uint64_t> sequence { 0 };
        std::atomic<uint64_t> key { 0 };
        UPID upid;
    };

    bool IsQueued(uint64_t key) const noexcept;
    bool IsFilledAfter(uint64_t position, uint64_t key) const noexcept;

    std::array<Slot, Capacity> slots;
    std::atomic<uint64_t> writeIndex { 0 };
    std::atomic<uint64_t> readIndex { 0 };
};
} // namespace pryx
