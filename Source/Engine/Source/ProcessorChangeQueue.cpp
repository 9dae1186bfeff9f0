#include "Engine/Source/ProcessorChangeQueue.h"

namespace pryx
{
ProcessorChangeQueue::ProcessorChangeQueue()
{
    for (uint64_t i = 0; i < Capacity; ++i)
        slots[i].sequence.store(i, std::memory_order_relaxed);
}

uint64_t ProcessorChangeQueue::KeyOf(const UPID& upid) noexcept
{
    // FNV-1a over the numbers and the strings' hashes; 0 is kept free for "no key".
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
        {
            h ^= (v >> (i * 8)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<uint32_t>(upid.kind));
    mix(static_cast<uint32_t>(upid.type));
    mix(static_cast<uint32_t>(upid.index1));
    mix(static_cast<uint32_t>(upid.index2));
    mix(static_cast<uint64_t>(upid.key.hash()));
    mix(static_cast<uint64_t>(upid.displayText.hash()));
    return h == 0 ? 1 : h;
}

bool ProcessorChangeQueue::IsQueued(uint64_t key) const noexcept
{
    const uint64_t end = writeIndex.load(std::memory_order_acquire);
    for (uint64_t p = readIndex.load(std::memory_order_acquire); p < end; ++p)
    {
        const Slot& slot = slots[p % Capacity];
        // A slot being filled may be reported as queued already: it will be, a moment later.
        const uint64_t sequence = slot.sequence.load(std::memory_order_acquire);
        if ((sequence == p + 1 || sequence == p) && slot.key.load(std::memory_order_acquire) == key)
            return true;
    }
    return false;
}

bool ProcessorChangeQueue::Push(const UPID& upid)
{
    const uint64_t key = KeyOf(upid);
    if (IsQueued(key))
        return false;

    uint64_t position = writeIndex.load(std::memory_order_relaxed);
    Slot* slot = nullptr;
    for (;;)
    {
        slot = &slots[position % Capacity];
        const uint64_t sequence = slot->sequence.load(std::memory_order_acquire);
        const auto difference = static_cast<int64_t>(sequence - position);
        if (difference == 0)
        {
            if (writeIndex.compare_exchange_weak(position, position + 1, std::memory_order_acq_rel))
                break;
        }
        else if (difference < 0)
            return false; // full
        else
            position = writeIndex.load(std::memory_order_relaxed);
    }
    slot->key.store(key, std::memory_order_release);
    slot->upid = upid;
    slot->sequence.store(position + 1, std::memory_order_release);
    return true;
}

bool ProcessorChangeQueue::Pop(UPID& out)
{
    for (;;)
    {
        const uint64_t position = readIndex.load(std::memory_order_relaxed);
        Slot& slot = slots[position % Capacity];
        if (slot.sequence.load(std::memory_order_acquire) != position + 1)
            return false;
        const uint64_t key = slot.key.load(std::memory_order_acquire);
        // Two producers pushing one parameter at the same moment can both pass the duplicate check;
        // the later entry stands for both.
        const bool queuedAgain = IsFilledAfter(position, key);
        if (! queuedAgain)
            out = slot.upid;
        slot.key.store(0, std::memory_order_release);
        slot.sequence.store(position + Capacity, std::memory_order_release);
        readIndex.store(position + 1, std::memory_order_release);
        if (! queuedAgain)
            return true;
    }
}

bool ProcessorChangeQueue::IsFilledAfter(uint64_t position, uint64_t key) const noexcept
{
    const uint64_t end = writeIndex.load(std::memory_order_acquire);
    for (uint64_t p = position + 1; p < end; ++p)
    {
        const Slot& slot = slots[p % Capacity];
        if (slot.sequence.load(std::memory_order_acquire) == p + 1 && slot.key.load(std::memory_order_acquire) == key)
            return true;
    }
    return false;
}

void ProcessorChangeQueue::Clear()
{
    UPID dropped;
    while (Pop(dropped))
    {
    }
}

uint32_t ProcessorChangeQueue::Size() const noexcept
{
    const uint64_t w = writeIndex.load(std::memory_order_acquire);
    const uint64_t r = readIndex.load(std::memory_order_acquire);
    return w > r ? static_cast<uint32_t>(w - r) : 0;
}
} // namespace pryx
