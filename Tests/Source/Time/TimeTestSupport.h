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
    // The maps under test are not this clock's: one tempo throughout, and the meter map places
    // micro-ticks only.
    double GetTempoAt(const pryx::Time&) const override { return tempo; }
    double GetTempoAtNow() const override { return tempo; }
    const pryx::TimeSignature& GetTimeSignatureAt(const pryx::Time& time) const override
    {
        return meterMap.GetEntryAt(time).signature;
    }
    const pryx::TimeSignature& GetTimeSignatureAtNow() const override { return GetTimeSignatureAt(GetNowTime()); }

    double sampleRate;
    double tempo = 120.0;
    pryx::MeterMap meterMap { this };
};

constexpr int64_t Quarter = 960000000;
constexpr int64_t Bar44 = 4 * Quarter;
} // namespace TimeTest
