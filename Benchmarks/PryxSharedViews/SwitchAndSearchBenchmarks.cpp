// Filtering a long list through the search bar, and one display frame of a segmented switch
// sliding its highlight (the frame's step and its paint).
#include "PryxShared/View/Components/PZToggleSwitch.h"
#include "PryxShared/View/Components/PryxSearchBar.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace
{
using namespace pz::View::Components;

std::vector<juce::String> LoopNames(int count)
{
    const char* const kinds[] = { "Kick", "Snare", "Hi-Hat open", "Clap", "Pad", "Bass Line", "Vocal Chop" };
    std::vector<juce::String> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        names.push_back(juce::String(kinds[i % 7]) + " " + juce::String(90 + i % 60) + " BPM take " + juce::String(i));
    return names;
}

void BM_SearchBarMatches10000Entries(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PryxSearchBar bar(false);
    bar.SetText("hihat 12");
    const auto names = LoopNames(10000);
    for (auto _ : state)
    {
        int matches = 0;
        for (const auto& name : names)
            matches += bar.Matches(name) ? 1 : 0;
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_SearchBarMatches10000Entries)->Unit(benchmark::kMillisecond);

void BM_SegmentedSwitchAnimationFrame(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    pz::View::Presentation::PryxSharedLookAndFeel lookAndFeel;
    lookAndFeel.SetDefaultColourScheme();
    PZToggleSwitch segments;
    segments.setLookAndFeel(&lookAndFeel);
    for (const char* text : { "Off", "Read", "Touch", "Latch", "Write" })
        segments.AddItem(std::nullopt, text);
    segments.setSize(400, 24);
    juce::Image image(juce::Image::ARGB, 400, 24, true, juce::SoftwareImageType());
    double now = 0.0;
    for (auto _ : state)
    {
        // Keep the animation mid-way: restart it whenever it finishes.
        if (!segments.IsAnimating())
        {
            segments.SetSelectedIndex(segments.GetSelectedIndex() == 0 ? 4 : 0, false);
            segments.AdvanceAnimations(now);
        }
        now += 16.0;
        segments.AdvanceAnimations(now);
        juce::Graphics g(image);
        segments.paintEntireComponent(g, false);
    }
    segments.setLookAndFeel(nullptr);
}
BENCHMARK(BM_SegmentedSwitchAnimationFrame)->Unit(benchmark::kMicrosecond);
} // namespace
