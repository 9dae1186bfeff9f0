#pragma once

// The clock a built-in effect or instrument runs on: the engine object's rate, always real time,
// playing while the application's transport plays.
#include "transport/ClockSource.h"

#include <atomic>
#include <cstdint>

namespace pryx
{
class IEngineController;

class ZBClockSource final : public ::ClockSource
{
public:
    ZBClockSource(IEngineController* engine, int32_t sampleRate);
    ~ZBClockSource() override;

    int32_t getSampleRate() override { return sampleRate.load(std::memory_order_relaxed); }
    bool isRealTime() override { return true; }
    bool isPlaying() override;

    void SetSampleRate(int32_t rate) noexcept { sampleRate.store(rate, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> sampleRate { 44100 };
    IEngineController* engine = nullptr;
};
} // namespace pryx
