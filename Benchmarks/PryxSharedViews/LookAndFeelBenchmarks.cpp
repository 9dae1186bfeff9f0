// A cached style lookup and a cached icon handed out recoloured: both run on every paint.
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using namespace pz::View::Presentation;

void BM_GetStyleCached(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui; // per run: JUCE shuts down before the statics go
    LookAndFeel lookAndFeel;
    benchmark::DoNotOptimize(lookAndFeel.GetStyle(1048, 0x101));
    for (auto _ : state)
        benchmark::DoNotOptimize(&lookAndFeel.GetStyle(1048, 0x101));
}
BENCHMARK(BM_GetStyleCached);

// A 16 x 16 icon in the three placeholder colours.
const char icon16[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
                      R"(<rect width="16" height="16" fill="#000000" fill-opacity="0"/>)"
                      R"(<path d="M14.3535 5.85349L8 12.207L1.64648 5.85349L2.35352 5.14645L8 10.7929L13.6465 5.14645L14.3535 5.85349Z"/>)"
                      R"(<path d="M2 2H6V6H2Z" fill="#123456"/><path d="M10 2H14V6H10Z" fill="#234567"/></svg>)";

void BM_GetDrawableCachedIconRecoloured(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui; // per run: JUCE shuts down before the statics go
    auto& cache = *ImageCache::getInstance();
    benchmark::DoNotOptimize(cache.GetDrawable(icon16, sizeof(icon16) - 1, {}, {}, {}));
    const juce::Colour primary(0xffe0e0e0), secondary(0xff3080ff), tertiary(0xffff8030);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.GetDrawable(icon16, sizeof(icon16) - 1, primary, secondary, tertiary));
}
BENCHMARK(BM_GetDrawableCachedIconRecoloured)->Unit(benchmark::kMicrosecond);
} // namespace
