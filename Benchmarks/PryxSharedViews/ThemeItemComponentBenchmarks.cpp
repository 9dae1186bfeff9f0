// The colour grids of the theme editor: every group of the catalogue built as the inspector and
// the theme panel build them, laid out and painted once into a software image, the way the editor
// opening (or switching groups in its tree) pays for them.
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemInspector.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using namespace pz::View::Presentation;
using namespace pz::View::Presentation::Themes::ThemeEditor;

void BM_BuildAllColourGrids(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PryxSharedLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    {
        std::vector<ThemeItem*> groups { Themes::ColorScheme::FindPaletteGroup() };
        for (const auto& child : Themes::ColorScheme::FindUiElementGroup()->GetChildren())
            if (child->GetKind() == ThemeItem::Group)
                groups.push_back(child.get());
        juce::Image image(juce::Image::ARGB, 700, 1000, true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            for (auto* group : groups)
            {
                ThemeItemInspector inspector;
                inspector.setBounds(0, 0, 700, 10);
                inspector.SetItem(group);
                juce::Graphics g(image);
                inspector.paintEntireComponent(g, false);
            }
            benchmark::DoNotOptimize(image.getPixelAt(20, 20));
        }
        state.counters["groups"] = static_cast<double>(groups.size());
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
BENCHMARK(BM_BuildAllColourGrids)->Unit(benchmark::kMillisecond);
} // namespace
