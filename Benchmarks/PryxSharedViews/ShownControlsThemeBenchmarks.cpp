// A theme change reaching a full screen of shared controls in a window on the desktop: the look
// and feel takes the new colours, its own walk over the windows tells them, and the whole screen is
// drawn again into a software image. Unlike the label-and-panel screen, icon buttons and knobs.
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/Knob.h"
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace
{
using namespace pz::View;

void BM_ApplyThemeShownButtonsLabelsKnobs500(benchmark::State& state)
{
    // Once for the process: the X11 layer keeps its atoms from the first display connection.
    // As in a program without an application object (the test programs' set-up).
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(gui);
    Presentation::PryxSharedLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    {
        juce::Component screen;
        screen.setOpaque(true);
        screen.setBounds(0, 0, 1920, 1080);
        // Buttons, labels and knobs in turn, on a grid of 25 by 20 cells of 76 by 54 pixels.
        std::vector<std::unique_ptr<juce::Component>> parts;
        for (int i = 0; i < 500; ++i)
        {
            std::unique_ptr<juce::Component> part;
            switch (i % 3)
            {
                case 0: part = std::make_unique<Components::Button>(1 + i % 21); break;
                case 1: part = std::make_unique<Components::Label>("Label " + juce::String(i), 1 + i % 16); break;
                default:
                {
                    auto knob = std::make_unique<Components::Knob>();
                    knob->setValue(0.3, juce::dontSendNotification);
                    part = std::move(knob);
                }
            }
            part->setBounds((i % 25) * 76 + 4, (i / 25) * 54 + 4, 68, 46);
            screen.addAndMakeVisible(*part);
            parts.push_back(std::move(part));
        }
        screen.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        if (screen.getPeer() == nullptr)
        {
            state.SkipWithError("no display: run under xvfb-run");
            juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
            return;
        }

        auto& scheme = Presentation::Themes::ColorScheme::GetInstance();
        const juce::Colour accents[] = { juce::Colour(0xff33affeu), juce::Colour(0xffe0307fu) };
        juce::Image image(juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
        int turn = 0;
        for (auto _ : state)
        {
            scheme.SetPaletteColour(10008, accents[++turn % 2], false);
            scheme.Rebuild();
            lookAndFeel.ApplyTheme();
            juce::Graphics g(image);
            screen.paintEntireComponent(g, true);
        }
        scheme.ResetToDefaults(false);
        screen.removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
BENCHMARK(BM_ApplyThemeShownButtonsLabelsKnobs500)->Unit(benchmark::kMillisecond);
} // namespace
