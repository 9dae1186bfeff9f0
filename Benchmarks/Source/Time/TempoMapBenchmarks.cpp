// Tick <-> sample conversion on a tempo map of 100 segments, as the render does per block.
#include "Time/ITimeManager.h"
#include "Time/MeterMap.h"
#include "Time/TempoMap.h"

#include <benchmark/benchmark.h>

namespace
{
class FixedClock final : public pryx::ITimeManager
{
public:
    int32_t GetTicksPerQuarter() const override { return 960; }
    double GetSampleRate() const override { return 48000.0; }
    const pryx::IMeterMap& GetMeterMap() const override { return meterMap; }
    pryx::TimeSignature GetFirstTimeSignature() const override { return {}; }
    double GetTempoAt(const pryx::Time&) const override { return 120.0; }
    double GetTempoAtNow() const override { return 120.0; }
    const pryx::TimeSignature& GetTimeSignatureAt(const pryx::Time&) const override { return signature; }
    const pryx::TimeSignature& GetTimeSignatureAtNow() const override { return signature; }

    pryx::TimeSignature signature;
    pryx::MeterMap meterMap { this };
};

constexpr int64_t Bar = 4 * 960000000LL;

void Fill(pryx::TempoMap& map)
{
    for (int i = 1; i < 100; ++i)
        map.SetTempoAt(i * Bar, 60.0 + (i * 37) % 180);
}

void TicksToSamples(benchmark::State& state)
{
    FixedClock clock;
    pryx::TempoMap map(clock, 120.0);
    Fill(map);
    int64_t position = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.TicksToSamples(position));
        position = (position + 7919 * 1000000LL) % (100 * Bar);
    }
}
BENCHMARK(TicksToSamples);

void SamplesToTicks(benchmark::State& state)
{
    FixedClock clock;
    pryx::TempoMap map(clock, 120.0);
    Fill(map);
    const int64_t end = map.TicksToSamples(100 * Bar);
    int64_t position = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.SamplesToTicks(position));
        position = (position + 4099) % end;
    }
}
BENCHMARK(SamplesToTicks);
} // namespace
