// Cost of feeding a level meter one render block, as the audio thread does for each of a
// processor's four meter points, and of a view polling its client.
#include "Engine/Source/CVUMeterClient.h"
#include "Engine/Source/CVUMeterServer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
using namespace pryx;

juce::AudioBuffer<float> NoiseBlock(int samples)
{
    juce::AudioBuffer<float> block(2, samples);
    juce::Random random(1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            block.setSample(c, i, random.nextFloat() * 2.0f - 1.0f);
    return block;
}

struct Meter
{
    explicit Meter(int32_t flags)
    {
        server = std::make_unique<CVUMeterServer>(400000, CVUMeterServer::LengthInTime, nullptr);
        server->SetUnclocked();
        const auto format = WaveFormat::MakeFloat(2, 48000);
        server->SetFormat(&format);
        CVUMeterClient* raw = nullptr;
        server->CreateClient(&raw);
        client.reset(raw);
        client->SetFlags(flags);
    }
    ~Meter()
    {
        client.reset();
        server.reset();
    }

    std::unique_ptr<CVUMeterServer> server;
    std::unique_ptr<CVUMeterClient> client;
};

// Args: block size, flags (1 peak, 3 peak and RMS).
void BM_MeterFeedBlock(benchmark::State& state)
{
    const int samples = static_cast<int>(state.range(0));
    Meter meter(static_cast<int32_t>(state.range(1)));
    const auto block = NoiseBlock(samples);
    for (auto _ : state)
        benchmark::DoNotOptimize(meter.server->AddSamples(block));
    state.SetItemsProcessed(state.iterations() * samples);
    state.counters["skipped"] = static_cast<double>(meter.server->GetSkippedBlockCount());
}
BENCHMARK(BM_MeterFeedBlock)->ArgsProduct({ { 64, 256, 1024 }, { 1, 3 } });

void BM_MeterFeedSilentBlock(benchmark::State& state)
{
    Meter meter(CVUMeterServer::FlagPeak | CVUMeterServer::FlagRms);
    juce::AudioBuffer<float> block(2, 256);
    block.clear();
    for (auto _ : state)
        benchmark::DoNotOptimize(meter.server->AddSamples(block));
}
BENCHMARK(BM_MeterFeedSilentBlock);

// The four meter points of one processor at 256 frames, with a view polling one of them
// every 8 blocks (about 40 ms at 48 kHz).
void BM_ProcessorMetersWithPolling(benchmark::State& state)
{
    Meter meters[4] = { Meter(3), Meter(3), Meter(3), Meter(7) };
    const auto block = NoiseBlock(256);
    VUMeterLevel levels[2];
    int64_t n = 0;
    for (auto _ : state)
    {
        for (auto& meter : meters)
            meter.server->AddSamples(block);
        if ((++n & 7) == 0)
            meters[3].client->GetLevels(2, levels);
    }
    benchmark::DoNotOptimize(levels[0].peak);
}
BENCHMARK(BM_ProcessorMetersWithPolling);
} // namespace
