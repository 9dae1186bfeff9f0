// The colour scheme's rebuild after every edit, and opening a theme file.
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

using namespace pz::View::Presentation::Themes;

namespace
{
void BM_ColorSchemeRebuild(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui; // the scheme's settings listener needs a message thread
    ColorScheme scheme;
    scheme.SetElementColour(4002, juce::Colour(0xFF102030u), false);
    scheme.SetElementColour(2029, juce::Colour(0xFF405060u), false);
    for (auto _ : state)
    {
        scheme.Rebuild();
        benchmark::DoNotOptimize(scheme.GetElementTable().size());
    }
}
BENCHMARK(BM_ColorSchemeRebuild)->Unit(benchmark::kMicrosecond);

void BM_ThemeFileReadAndVerify(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto file = juce::File::createTempFile(".QMTheme");
    {
        ColorScheme saved;
        saved.SetPaletteColour(10008, juce::Colour(0xFF00AA11u), false);
        saved.Rebuild();
        saved.SetElementColour(4002, juce::Colour(0xFF123456u), false);
        if (!saved.SaveToFile(file.getFullPathName()))
        {
            state.SkipWithError("could not write the theme file");
            return;
        }
    }
    for (auto _ : state)
    {
        ColorScheme scheme;
        benchmark::DoNotOptimize(scheme.ReadThemeFile(file.getFullPathName()));
    }
    file.deleteFile();
}
BENCHMARK(BM_ThemeFileReadAndVerify)->Unit(benchmark::kMicrosecond);
} // namespace
