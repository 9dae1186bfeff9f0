#include <benchmark/benchmark.h>

#include "dsp/Biquad.h"
#include "dsp/Resampler.h"

#include <cmath>
#include <vector>

namespace
{
std::vector<float> tone(size_t samples)
{
    std::vector<float> v(samples);
    for (size_t i = 0; i < samples; ++i)
        v[i] = 0.5f * std::sin(0.05f * (float) i);
    return v;
}

// Frames per second through a stereo or mono peaking filter in 512-frame blocks.
void BM_BiquadProcess(benchmark::State& state)
{
    const int channels = (int) state.range(0);
    Biquad filter;
    filter.init(channels, 0);
    filter.setPeaking(0.1, 1.0, 6.0);
    auto buf = tone(512 * (size_t) channels);
    for (auto _ : state)
    {
        filter.process(buf.data(), buf.data(), 512);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_BiquadProcess)->Arg(1)->Arg(2);

// The same with a coefficient change every block (ramped over 4 sub-blocks).
void BM_BiquadRamping(benchmark::State& state)
{
    Biquad filter;
    filter.init(2, 4);
    auto buf = tone(2 * 512);
    double f = 0.1;
    for (auto _ : state)
    {
        f = f > 0.3 ? 0.1 : f + 0.001;
        filter.setLowpass(f, 3.0);
        filter.process(buf.data(), buf.data(), 512);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_BiquadRamping);

// Input frames per second through a stereo 44.1 -> 48 kHz stream with the given half width.
void BM_ResamplerStream(benchmark::State& state)
{
    const int32_t halfWidth = (int32_t) state.range(0);
    Resampler r;
    r.init(44100, 48000, halfWidth);
    constexpr int32_t kFrames = 2048;
    float* input = r.getStreamBuffer(kFrames, 2);
    const auto src = tone(2 * kFrames);
    std::vector<float> out(2 * (kFrames * 48000 / 44100 + 64));
    for (auto _ : state)
    {
        std::copy(src.begin(), src.end(), input);
        benchmark::DoNotOptimize(r.processStreamBuffer(input, kFrames, out.data(), 2));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ResamplerStream)->Arg(5)->Arg(25)->Arg(50);
} // namespace
