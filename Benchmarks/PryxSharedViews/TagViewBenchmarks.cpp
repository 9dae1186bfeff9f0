// Laying out a tag view of 500 chips, as when a large tag collection is shown or the view is
// resized: the flow placement of every chip, the "All" chip and the add button.
#include "PryxShared/View/Components/PryxTagCollectionView.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using namespace pz::View::Components;

void BM_LayOut500TagChips(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui; // per run: JUCE shuts down before the statics go
    {
        pz::View::Presentation::PryxSharedLookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pryx_bench_tags.json");
        auto collection = std::make_shared<pz::Media::PryxTagCollection>("Bench", file);
        for (int i = 0; i < 500; ++i)
        {
            pz::Media::PryxTagCollection::Tag tag;
            tag.label = "Tag " + juce::String(i * 7919 % 500) + (i % 3 == 0 ? " long name" : "");
            collection->InsertTag(tag); // no file write per tag
        }
        PryxTagCollectionComponent component(collection, nullptr, true, true, true, true, false, false, true);
        for (int i = 0; i < 500; i += 5)
            component.GetChips()[static_cast<size_t>(i)]->SetSelected(true);
        int width = 600;
        for (auto _ : state)
        {
            // Alternate widths so every run moves the chips into other rows.
            width = width == 600 ? 450 : 600;
            component.setSize(width, component.getHeight());
            benchmark::DoNotOptimize(component.getHeight());
        }
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
}
BENCHMARK(BM_LayOut500TagChips)->Unit(benchmark::kMicrosecond);
} // namespace
