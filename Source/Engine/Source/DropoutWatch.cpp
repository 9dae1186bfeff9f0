#include "Engine/Source/DropoutWatch.h"

#include <cmath>

namespace pryx
{
int64_t DropoutWatch::ComputeDeadline(int32_t blockSize, double sampleRate)
{
    if (!(sampleRate > 0.0) || blockSize <= 0)
        return 0;
    return static_cast<int64_t>(std::ceil(static_cast<double>(blockSize) / sampleRate * 1.0e9));
}

bool DropoutWatch::IsLate(int64_t elapsedNs, int64_t deadlineNs, bool layered) noexcept
{
    if (deadlineNs < 0)
        return false;
    return layered ? elapsedNs >= deadlineNs : elapsedNs > deadlineNs;
}

bool DropoutWatch::Record(bool blockOnTime) noexcept
{
    if (IsStopped())
        return false;
    onTime[historyIndex].store(blockOnTime ? 1 : 0, std::memory_order_relaxed);
    historyIndex = static_cast<uint8_t>((historyIndex + 1) % HistoryLength);
    if (!(Threshold > static_cast<float>(CountOnTime()) / static_cast<float>(HistoryLength)))
        return false;
    stopped.store(true, std::memory_order_release);
    return true;
}

void DropoutWatch::ResetHistory() noexcept
{
    for (auto& entry : onTime)
        entry.store(1, std::memory_order_relaxed);
    stopped.store(false, std::memory_order_release);
}

int DropoutWatch::CountOnTime() const noexcept
{
    int count = 0;
    for (const auto& entry : onTime)
        count += entry.load(std::memory_order_relaxed) == 1 ? 1 : 0;
    return count;
}
} // namespace pryx
