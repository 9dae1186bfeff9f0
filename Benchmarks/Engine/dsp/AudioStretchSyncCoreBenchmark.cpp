#include "dsp/AudioStretchSyncCore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Stretched output of a stereo source at 44.1 kHz, 512 frames per call, for speeds around a typical
// tempo change. Unity speed measures the pass-through path.
static void BM_AudioStretchSyncCoreGenerate(benchmark::State& state)
{
    const double speed = static_cast<double>(state.range(0)) / 100.0;
    constexpr int rate = 44100;
    const int64_t outFrames = int64_t(rate) * 600;
    AudioStretchSyncCore core(rate, 2);
    core.setAudioProviderCallback([](int64_t pos, int n, float* dst) {
        for (int k = 0; k < n; ++k)
        {
            const auto v = static_cast<float>(std::sin(0.0628 * static_cast<double>(pos + k)));
            dst[2 * k] = v;
            dst[2 * k + 1] = 0.7f * v;
        }
    });
    core.setSyncPoints({ { 0, 0, true }, { outFrames, static_cast<int64_t>(static_cast<double>(outFrames) * speed) } });
    std::vector<float> out(512 * 2);
    for (auto _ : state)
    {
        core.generate(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
        if (core.getPosition() > outFrames - 8192)
            core.setPosition(0);
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_AudioStretchSyncCoreGenerate)->Arg(50)->Arg(100)->Arg(150)->Arg(200);
