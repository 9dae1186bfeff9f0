#pragma once

// A clock with a fixed resolution and sample rate for the maps under test.
#include "Time/ITimeManager.h"
#include "Time/MeterMap.h"

namespace TimeTest
{
class FixedClock final : public pryx::ITimeManager
{
public:
    explicit FixedClock(double rate = 44100.0) : sampleRate(rate) {}
    int32_t GetTicksPerQuarter() const override { return 960; }
    double GetSampleRate() const override { return sampleRate; }
    const pryx::IMeterMap& GetMeterMap() const override { return meterMap; }
    pryx::TimeSignature GetFirstTimeSignature() const override { return meterMap.GetEntryAtUTicks(0).signature; }

    double sampleRate;
    pryx::MeterMap meterMap { this };
};

constexpr int64_t Quarter = 960000000;
constexpr int64_t Bar44 = 4 * Quarter;
} // namespace TimeTest
