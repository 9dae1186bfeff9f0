// Cost of decaying tails on silent input, with denormal flushing on and off (the decay reaches the
// denormal range inside the measured stretch), and of the convolution reverb with a 2 s room.
#include "dsp/Convolver.h"
#include "effects/common/DenormalGuard.h"
#include "effects/framework/WebEffect.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/reverb/Freeverb.h"
#include "effects/reverb/ReverbEffects.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace
{
// Clears flush-to-zero and denormals-are-zero while it lives.
class DenormalsAllowed
{
public:
    DenormalsAllowed() noexcept
    {
#if defined(__x86_64__)
        saved = _mm_getcsr();
        _mm_setcsr (saved & ~0x8040u);
#endif
    }
    ~DenormalsAllowed()
    {
#if defined(__x86_64__)
        _mm_setcsr (saved);
#endif
    }

private:
    [[maybe_unused]] unsigned int saved = 0;
};

struct FlushMode
{
    std::optional<DenormalGuard> flush;
    std::optional<DenormalsAllowed> allow;
    explicit FlushMode (bool ftz)
    {
        if (ftz)
            flush.emplace();
        else
            allow.emplace();
    }
};

std::shared_ptr<WebEffect> createShipped (const char* slug, uint32_t rate, int32_t channels)
{
    static const auto shipped = EffectMetadataManager::createWithOption();
    (void) WebEffect::setEffectMetadataManager (shipped);
    return WebEffect::createEffect (slug, rate, channels, false);
}

constexpr uint32_t kRate = 44100;

// The room model alone: primed with an impulse and decayed for 16 s (not measured), by when its loops circle
// in the denormal range for good without flushing; then 3 s of silence are measured.
void BM_FreeverbTailOnSilence (benchmark::State& state)
{
    const FlushMode mode (state.range (0) != 0);
    std::vector<float> block (64, 0.0f);
    const int measuredBlocks = (int) (3 * kRate / 32);
    for (auto _ : state)
    {
        state.PauseTiming();
        Freeverb model;
        model.init (kRate, 2);
        block.assign (64, 0.0f);
        block[0] = block[1] = 1.0f;
        model.process (block.data(), block.data());
        block.assign (64, 0.0f);
        for (int i = 0; i < (int) (16 * kRate / 32); ++i)
            model.process (block.data(), block.data());
        state.ResumeTiming();
        for (int i = 0; i < measuredBlocks; ++i)
        {
            block.assign (64, 0.0f);
            model.process (block.data(), block.data());
        }
        benchmark::DoNotOptimize (block.data());
    }
    state.SetItemsProcessed (state.iterations() * measuredBlocks);
}
BENCHMARK (BM_FreeverbTailOnSilence)->Arg (1)->Arg (0)->Iterations (3)->Unit (benchmark::kMillisecond);

// The echo's 128-frame loop at the highest feedback decays into denormals within two seconds.
void BM_EchoTailOnSilence (benchmark::State& state)
{
    const FlushMode mode (state.range (0) != 0);
    std::vector<float> block (64, 0.0f);
    const int measuredBlocks = (int) (2 * kRate / 32);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto echo = createShipped ("delay", kRate, 2);
        echo->setFloatParamValue ("dryWetMix", 1.0);
        echo->setFloatParamValue ("delayTime", 0.0);
        echo->setFloatParamValue ("feedback", 0.85);
        block.assign (64, 0.5f);
        echo->process (block.data(), 32);
        state.ResumeTiming();
        for (int i = 0; i < measuredBlocks; ++i)
        {
            block.assign (64, 0.0f);
            echo->process (block.data(), 32);
        }
        benchmark::DoNotOptimize (block.data());
    }
    state.SetItemsProcessed (state.iterations() * measuredBlocks);
}
BENCHMARK (BM_EchoTailOnSilence)->Arg (1)->Arg (0)->Iterations (3)->Unit (benchmark::kMillisecond);

// The hybrid reverb as hosted: full room size, fed once, then silence until it sleeps.
void BM_HybridReverbTailOnSilence (benchmark::State& state)
{
    const FlushMode mode (state.range (0) != 0);
    std::vector<float> block (64, 0.0f);
    const int measuredBlocks = (int) (4 * kRate / 32);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto hybrid = createShipped ("reverbHybrid", kRate, 2);
        hybrid->setFloatParamValue ("roomSize", 10.0);
        hybrid->setFloatParamValue ("dryWetMix", 1.0);
        block.assign (64, 0.5f);
        hybrid->process (block.data(), 32);
        state.ResumeTiming();
        for (int i = 0; i < measuredBlocks; ++i)
        {
            block.assign (64, 0.0f);
            hybrid->process (block.data(), 32);
        }
        benchmark::DoNotOptimize (block.data());
    }
    state.SetItemsProcessed (state.iterations() * measuredBlocks);
}
BENCHMARK (BM_HybridReverbTailOnSilence)->Arg (1)->Arg (0)->Iterations (3)->Unit (benchmark::kMillisecond);

// Convolution reverb, stereo 48 kHz, with a 2 s decaying-noise room; one 32-frame block per iteration.
void BM_ConvolutionReverbTwoSecondRoom (benchmark::State& state)
{
    constexpr uint32_t rate = 48000;
    auto effect = createShipped ("reverb", rate, 2);
    auto* reverb = dynamic_cast<ReverbEffect*> (effect.get());
    if (reverb == nullptr)
    {
        state.SkipWithError ("reverb not created");
        return;
    }
    std::vector<float> room (2 * rate * 2);
    uint32_t seed = 1;
    for (size_t f = 0; f < room.size() / 2; ++f)
        for (size_t ch = 0; ch < 2; ++ch)
        {
            seed = seed * 1664525u + 1013904223u;
            const float n = (float) (seed >> 8) / (float) (1u << 24) - 0.5f;
            room[2 * f + ch] = n * std::exp (-3.0f * (float) f / (float) rate);
        }
    reverb->getConvolver()->setImpulseResponse (room.data(), room.size() / 2, true);

    std::vector<float> input (64);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.25f * std::sin (0.05f * (float) i);
    std::vector<float> block (64);
    for (auto _ : state)
    {
        block = input;
        effect->process (block.data(), 32);
        benchmark::DoNotOptimize (block.data());
    }
    state.SetItemsProcessed (state.iterations() * 32);
}
BENCHMARK (BM_ConvolutionReverbTwoSecondRoom);
} // namespace
