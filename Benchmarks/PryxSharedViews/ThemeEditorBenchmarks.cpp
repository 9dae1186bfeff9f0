// Opening the theme editor: its look and feel, the menu bar, both panels with the element tree and
// every palette and inspector colour cell, laid out at 650 x 700. The editor stays off the desktop
// (JUCE's X11 layer does not survive being started twice in one process), so the set-up that
// showing runs is run here on each program component, parents first.
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using pz::View::Presentation::Themes::ThemeEditor::ThemeEditor;

void InitialiseTree(juce::Component& component)
{
    if (auto* programComponent = dynamic_cast<pz::View::PryxComponentT<juce::Component>*>(&component))
        programComponent->Initialise();
    for (auto* child : component.getChildren())
        InitialiseTree(*child);
}

void BM_OpenThemeEditor(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    pz::View::Presentation::PryxSharedLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    pz::View::Presentation::Themes::ColorScheme::GetInstance().Rebuild();
    int children = 0;
    for (auto _ : state)
    {
        auto editor = std::make_shared<ThemeEditor>();
        editor->setSize(650, 700);
        InitialiseTree(*editor);
        // The tree reports its selection after the current message: the inspector fills then.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        children = editor->getNumChildComponents();
        benchmark::DoNotOptimize(children);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
BENCHMARK(BM_OpenThemeEditor)->Unit(benchmark::kMillisecond);
} // namespace
