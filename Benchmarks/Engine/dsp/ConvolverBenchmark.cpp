#include <benchmark/benchmark.h>

#include "dsp/Convolver.h"

#include <chrono>
#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

#ifdef ZB_BENCH_HAVE_FFTW
#include <fftw3.h>
#endif
#ifdef ZB_BENCH_HAVE_ZITA
#include <sched.h>
#include <zita-convolver.h>
#endif

namespace
{
constexpr uint32_t kRate = 48000;
constexpr uint32_t kChannels = 2;
constexpr uint64_t kBlock = 32;
constexpr size_t kResponseFrames = 3 * kRate;

std::vector<float> decayingNoise(size_t frames, uint32_t channels)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(frames * channels);
    for (size_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            v[f * channels + c] = dist(rng) * std::exp(-3.0f * (float) f / (float) frames);
    return v;
}

// Audio-thread time of one 32-frame block of a 3 s stereo reverb at 48 kHz, called at the real-time pace so the
// workers get the time a device would give them. Counter "load" is the share of the block's duration.
void BM_ConvolverAudioThreadPerBlock(benchmark::State& state)
{
    const bool threads = state.range(0) != 0;
    Convolver conv;
    conv.init(kRate, kChannels, threads);
    conv.wetGain = 1.0f;
    conv.dryGain = 0.0f;
    const auto ir = decayingNoise(kResponseFrames, kChannels);
    conv.setImpulseResponse(ir.data(), kResponseFrames, true);
    const auto input = decayingNoise(kRate, kChannels);
    std::vector<float> out(kBlock * kChannels);
    const auto period = std::chrono::nanoseconds(1000000000ll * (int64_t) kBlock / kRate);
    auto next = std::chrono::steady_clock::now();
    size_t pos = 0;
    double total = 0;
    for (auto _ : state)
    {
        if (threads)
        {
            next += period;
            std::this_thread::sleep_until(next);
        }
        const auto t0 = std::chrono::steady_clock::now();
        conv.process(input.data() + pos * kChannels, out.data(), kBlock);
        const auto t1 = std::chrono::steady_clock::now();
        const double secs = std::chrono::duration<double>(t1 - t0).count();
        total += secs;
        state.SetIterationTime(secs);
        pos = (pos + kBlock) % (kRate - kBlock);
    }
    state.counters["load"] = benchmark::Counter(total / (double) state.iterations() / ((double) kBlock / kRate));
    state.SetItemsProcessed(state.iterations() * (int64_t) kBlock);
}
BENCHMARK(BM_ConvolverAudioThreadPerBlock)->Arg(1)->UseManualTime()->Iterations(6000)->Unit(benchmark::kMicrosecond);
// All the work on one thread (no workers), as fast as it goes: the total cost per block.
BENCHMARK(BM_ConvolverAudioThreadPerBlock)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Total CPU (every thread of the process) per host block of a 3 s stereo reverb at 48 kHz, as fast as it goes,
// each block's output complete on return: ours with and without workers, zita-convolver in sync mode on the same
// response and input.
void BM_ConvolverCpuPerHostBlock(benchmark::State& state)
{
    const auto block = (uint64_t) state.range(0);
    const bool threads = state.range(1) != 0;
    Convolver conv;
    conv.init(kRate, kChannels, threads);
    conv.setHostBlockSize((uint32_t) block);
    conv.wetGain = 1.0f;
    conv.dryGain = 0.0f;
    const auto ir = decayingNoise(kResponseFrames, kChannels);
    conv.setImpulseResponse(ir.data(), kResponseFrames, false);
    const auto input = decayingNoise(kRate, kChannels);
    std::vector<float> out(block * kChannels);
    size_t pos = 0;
    for (auto _ : state)
    {
        conv.process(input.data() + pos * kChannels, out.data(), block);
        benchmark::DoNotOptimize(out.data());
        pos = (pos + block) % (kRate - block);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t) block);
}
BENCHMARK(BM_ConvolverCpuPerHostBlock)
    ->ArgsProduct({ { 64, 256 }, { 0, 1 } })
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

#ifdef ZB_BENCH_HAVE_ZITA
void BM_ZitaCpuPerHostBlock(benchmark::State& state)
{
    const auto block = (uint32_t) state.range(0);
    const auto ir = decayingNoise(kResponseFrames, kChannels);
    // Never freed: a level thread may start only after the run (the level then looks idle, so stop and
    // check_stop pass it by) or write to its level just after reporting idle; either would touch freed memory,
    // and ~Convproc would wait forever for such a level. The program exits with the threads blocked.
    auto* proc = new Convproc;
    Convproc& conv = *proc;
    if (conv.configure(kChannels, kChannels, kResponseFrames, block, block, Convproc::MAXPART, 0.5f) != 0)
    {
        state.SkipWithError("zita configure failed");
        delete proc;
        return;
    }
    std::vector<float> channel(kResponseFrames);
    for (uint32_t c = 0; c < kChannels; ++c)
    {
        for (size_t f = 0; f < kResponseFrames; ++f)
            channel[f] = ir[f * kChannels + c];
        conv.impdata_create(c, c, 1, channel.data(), 0, (int32_t) kResponseFrames);
    }
    if (conv.start_process(0, SCHED_OTHER) != 0)
    {
        state.SkipWithError("zita start failed");
        delete proc;
        return;
    }
    const auto input = decayingNoise(kRate, kChannels);
    std::vector<float> out(block * kChannels);
    size_t pos = 0;
    const auto runBlock = [&]
    {
        for (uint32_t c = 0; c < kChannels; ++c)
        {
            float* in = conv.inpdata(c);
            for (uint32_t f = 0; f < block; ++f)
                in[f] = input[(pos + f) * kChannels + c];
        }
        conv.process(true); // waits for the late partitions, like ours
        for (uint32_t c = 0; c < kChannels; ++c)
        {
            const float* o = conv.outdata(c);
            for (uint32_t f = 0; f < block; ++f)
                out[f * kChannels + c] = o[f];
        }
        benchmark::DoNotOptimize(out.data());
        pos = (pos + block) % (kRate - block);
    };
    // Into steady state first, so a short run does not time only the levels' start.
    for (uint32_t f = 0; f < 2 * Convproc::MAXPART; f += block)
        runBlock();
    for (auto _ : state)
        runBlock();
    conv.stop_process();
    state.SetItemsProcessed(state.iterations() * (int64_t) block);
}
BENCHMARK(BM_ZitaCpuPerHostBlock)->Arg(64)->Arg(256)->MeasureProcessCPUTime()->UseRealTime()->Unit(
    benchmark::kMicrosecond);
#endif

#ifdef ZB_BENCH_HAVE_FFTW
// Reference: plain FFTW overlap-add of the same response in one big transform per block (high latency, the
// least work per frame); reported per 32 frames to compare with the above.
void BM_FFTWOverlapAddPer32Frames(benchmark::State& state)
{
    const int n = 1 << 19; // holds a block of n - response + 1 frames
    const size_t blockFrames = (size_t) n - kResponseFrames + 1;
    const auto ir = decayingNoise(kResponseFrames, kChannels);
    float* time = fftwf_alloc_real((size_t) n);
    fftwf_complex* spec = fftwf_alloc_complex((size_t) n / 2 + 1);
    fftwf_plan fwd = fftwf_plan_dft_r2c_1d(n, time, spec, FFTW_ESTIMATE);
    fftwf_plan inv = fftwf_plan_dft_c2r_1d(n, spec, time, FFTW_ESTIMATE);
    std::vector<std::vector<std::complex<float>>> irSpec(kChannels,
                                                         std::vector<std::complex<float>>((size_t) n / 2 + 1));
    for (uint32_t c = 0; c < kChannels; ++c)
    {
        std::fill(time, time + n, 0.0f);
        for (size_t f = 0; f < kResponseFrames; ++f)
            time[f] = ir[f * kChannels + c];
        fftwf_execute(fwd);
        std::copy_n(reinterpret_cast<const std::complex<float>*>(spec), n / 2 + 1, irSpec[c].begin());
    }
    const auto input = decayingNoise(blockFrames, kChannels);
    std::vector<std::vector<float>> tail(kChannels, std::vector<float>(kResponseFrames, 0.0f));
    std::vector<float> out(blockFrames * kChannels);
    for (auto _ : state)
    {
        for (uint32_t c = 0; c < kChannels; ++c)
        {
            std::fill(time, time + n, 0.0f);
            for (size_t f = 0; f < blockFrames; ++f)
                time[f] = input[f * kChannels + c];
            fftwf_execute(fwd);
            for (int k = 0; k <= n / 2; ++k)
            {
                const float hr = irSpec[c][(size_t) k].real(), hi = irSpec[c][(size_t) k].imag();
                const float re = spec[k][0] * hr - spec[k][1] * hi;
                const float im = spec[k][0] * hi + spec[k][1] * hr;
                spec[k][0] = re / (float) n;
                spec[k][1] = im / (float) n;
            }
            fftwf_execute(inv);
            for (size_t f = 0; f < blockFrames; ++f)
                out[f * kChannels + c] = time[f] + (f < kResponseFrames ? tail[c][f] : 0.0f);
            for (size_t f = 0; f + 1 < kResponseFrames; ++f)
                tail[c][f] =
                    time[blockFrames + f] + (blockFrames + f < kResponseFrames ? tail[c][blockFrames + f] : 0.0f);
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Time per 32 frames of audio.
    state.counters["us_per_32_frames"] = benchmark::Counter((double) state.iterations() * (double) blockFrames / 32.0,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * (int64_t) blockFrames);
    fftwf_destroy_plan(fwd);
    fftwf_destroy_plan(inv);
    fftwf_free(time);
    fftwf_free(spec);
}
BENCHMARK(BM_FFTWOverlapAddPer32Frames)->Unit(benchmark::kMillisecond);
#endif
} // namespace
