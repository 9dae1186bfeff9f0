#include <benchmark/benchmark.h>

#include "dsp/FFT.h"

#include <random>
#include <vector>

#ifdef ZB_BENCH_HAVE_FFTW
#include <fftw3.h>
#endif

namespace
{
std::vector<float> noise(size_t n)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v)
        x = dist(rng);
    return v;
}

void BM_FFTRealForward(benchmark::State& state)
{
    const auto log2N = (uint32_t) state.range(0);
    const size_t n = size_t(1) << log2N;
    const auto sig = noise(n);
    std::vector<float> spec(n);
    for (auto _ : state)
    {
        FFT::forwardReal(sig.data(), spec.data(), log2N);
        benchmark::DoNotOptimize(spec.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t) n);
}

void BM_FFTRealRoundTrip(benchmark::State& state)
{
    const auto log2N = (uint32_t) state.range(0);
    const size_t n = size_t(1) << log2N;
    auto buf = noise(n);
    for (auto _ : state)
    {
        FFT::forwardReal(buf.data(), buf.data(), log2N);
        FFT::inverseReal(buf.data(), buf.data(), log2N);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t) n);
}

void BM_FFTComplexForward(benchmark::State& state)
{
    const auto log2N = (uint32_t) state.range(0);
    const size_t n = size_t(1) << log2N;
    const auto sig = noise(2 * n);
    std::vector<float> out(2 * n);
    for (auto _ : state)
    {
        FFT::forwardComplex(sig.data(), out.data(), log2N);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t) n);
}

BENCHMARK(BM_FFTRealForward)->DenseRange(6, 17);
BENCHMARK(BM_FFTRealRoundTrip)->DenseRange(6, 17);
BENCHMARK(BM_FFTComplexForward)->DenseRange(6, 17);

#ifdef ZB_BENCH_HAVE_FFTW
// FFTW single precision, planned with FFTW_MEASURE outside the timed loop; out of place like ours.
void BM_FFTWRealForward(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    float* in = fftwf_alloc_real((size_t) n);
    fftwf_complex* out = fftwf_alloc_complex((size_t) n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    const auto sig = noise((size_t) n);
    std::copy(sig.begin(), sig.end(), in);
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t) n);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

void BM_FFTWRealRoundTrip(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    float* buf = fftwf_alloc_real((size_t) n + 2);
    auto* spec = reinterpret_cast<fftwf_complex*>(buf);
    fftwf_plan fwd = fftwf_plan_dft_r2c_1d(n, buf, spec, FFTW_MEASURE);
    fftwf_plan inv = fftwf_plan_dft_c2r_1d(n, spec, buf, FFTW_MEASURE);
    const auto sig = noise((size_t) n);
    std::copy(sig.begin(), sig.end(), buf);
    for (auto _ : state)
    {
        fftwf_execute(fwd);
        fftwf_execute(inv);
        benchmark::DoNotOptimize(buf);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t) n);
    fftwf_destroy_plan(fwd);
    fftwf_destroy_plan(inv);
    fftwf_free(buf);
}

void BM_FFTWComplexForward(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    fftwf_complex* in = fftwf_alloc_complex((size_t) n);
    fftwf_complex* out = fftwf_alloc_complex((size_t) n);
    fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
    const auto sig = noise(2 * (size_t) n);
    std::copy(sig.begin(), sig.end(), reinterpret_cast<float*>(in));
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t) n);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

BENCHMARK(BM_FFTWRealForward)->DenseRange(6, 17);
BENCHMARK(BM_FFTWRealRoundTrip)->DenseRange(6, 17);
BENCHMARK(BM_FFTWComplexForward)->DenseRange(6, 17);
#endif
} // namespace
