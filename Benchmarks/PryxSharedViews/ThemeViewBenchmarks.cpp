// A theme change reaching a full screen of views: ApplyTheme over 500 shown components, then the
// repaint of the whole 1920 x 1080 window into a software image. The window stays off the desktop
// (JUCE's X11 layer does not survive being started twice in one process, and every benchmark run
// starts it), so it is told of the change the way ApplyTheme tells each desktop window.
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

// 25 x 20 cells: labels of every style, and themed panels drawing with a theme colour.
class ThemedPanel : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
        g.setColour(findColour(juce::Label::outlineColourId));
        g.drawRect(getLocalBounds());
    }
};

struct Screen
{
    Screen()
    {
        root.setBounds(0, 0, 1920, 1080);
        root.setOpaque(true);
        const int columns = 25, rows = 20, w = 1920 / columns, h = 1080 / rows;
        for (int i = 0; i < columns * rows; ++i)
        {
            std::unique_ptr<juce::Component> c;
            if (i % 2 == 0)
                c = std::make_unique<Components::Label>("Track " + juce::String(i), 1 + (i / 2) % 16);
            else
                c = std::make_unique<ThemedPanel>();
            c->setBounds(i % columns * w, i / columns * h, w - 2, h - 2);
            root.addAndMakeVisible(*c);
            children.push_back(std::move(c));
        }
        root.setVisible(true);
    }

    juce::Component root;
    std::vector<std::unique_ptr<juce::Component>> children;
};

void BM_ApplyThemeAndRepaint500(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui; // per run: JUCE shuts down before the statics go
    Presentation::PryxSharedLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    {
        Screen screen;
        juce::Image image(juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
        auto& scheme = Presentation::Themes::ColorScheme::GetInstance();
        const juce::Colour accents[] = { juce::Colour(0xff3080ffu), juce::Colour(0xffff8030u) };
        int turn = 0;
        for (auto _ : state)
        {
            // An accent edit the way the theme editor makes it, then the full repaint.
            scheme.SetPaletteColour(10008, accents[turn++ & 1], false);
            scheme.Rebuild();
            lookAndFeel.ApplyTheme();
            screen.root.sendLookAndFeelChange();
            juce::Graphics g(image);
            screen.root.paintEntireComponent(g, false);
            benchmark::DoNotOptimize(image.getPixelAt(5, 5));
        }
        scheme.SetPaletteColour(10008, std::nullopt, false);
        scheme.Rebuild();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
BENCHMARK(BM_ApplyThemeAndRepaint500)->Unit(benchmark::kMillisecond);

// The same screen repainted without a theme change: the share of the figure above that is painting.
void BM_Repaint500(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Presentation::PryxSharedLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    {
        Screen screen;
        juce::Image image(juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            juce::Graphics g(image);
            screen.root.paintEntireComponent(g, false);
            benchmark::DoNotOptimize(image.getPixelAt(5, 5));
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
BENCHMARK(BM_Repaint500)->Unit(benchmark::kMillisecond);
} // namespace
