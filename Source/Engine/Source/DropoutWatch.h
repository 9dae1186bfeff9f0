#pragma once

// Judges from the last ten rendered blocks whether audio drops out. It measures nothing itself:
// the render hands it each block's outcome, so it can be driven with made-up results.
#include <array>
#include <atomic>
#include <cstdint>

namespace pryx
{
class DropoutWatch
{
public:
    static constexpr int HistoryLength = 10;
    // Seven or fewer of the last ten blocks on time count as a dropout.
    static constexpr float Threshold = 0.75f;

    DropoutWatch() { ResetHistory(); }

    // The duration of one device block in nanoseconds, rounded up; 0 for a rate that is not positive.
    static int64_t ComputeDeadline(int32_t blockSize, double sampleRate);

    // Whether a render that took elapsedNs missed the deadline. The layered render checks the
    // deadline between layers and counts reaching it as late; the single-thread render counts
    // only exceeding it. A deadline below 0 means none: nothing is late.
    static bool IsLate(int64_t elapsedNs, int64_t deadlineNs, bool layered) noexcept;

    // Enters one block (on the audio thread) and answers whether the dropout reaction is due now.
    // Once due, the watch stops: Record answers false until ResetHistory.
    bool Record(bool onTime) noexcept;

    // Start of playback: all ten entries on time and rendering again; the write position stays.
    void ResetHistory() noexcept;

    bool IsStopped() const noexcept { return stopped.load(std::memory_order_acquire); }
    int CountOnTime() const noexcept;

private:
    // Written by the audio thread, reset by the transport's start of playback: single bytes.
    std::array<std::atomic<uint8_t>, HistoryLength> onTime {};
    uint8_t historyIndex = 0;
    std::atomic<bool> stopped { false };
};
} // namespace pryx
