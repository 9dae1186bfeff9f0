// A docking layout with 20 frames, run as a window resize runs it: every frame and view moves.
#include "PryxShared/View/Docking/DockingContainer.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace
{
using namespace pz::View::Docking;

class BenchView : public pz::View::PryxComponentT<juce::Component>, public IDockableComponent
{
public:
    juce::Uuid GetTypeId() const override { return {}; }
    juce::Uuid GetViewId() const override { return {}; }
    juce::String GetTitle() const override { return "View"; }
    bool HasTitleBar() const override { return true; }
    bool IsResizable() const override { return true; }
    DockPosition GetDefaultDockPosition() const override { return DockPosition::Fill; }
    bool CanDockAt(DockPosition) const override { return true; }
    int32_t GetDockOrder(DockPosition) const override { return 0; }
    bool CanCollapse() const override { return true; }
    bool CanClose() override { return true; }
};

void BM_DockingLayoutTwentyFrames(benchmark::State& state)
{
    // Once for the process: the X11 layer keeps its atoms from the first display connection.
    // As in a program without an application object (the test programs' set-up).
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(gui);
    pz::View::Presentation::PryxSharedLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    {
        juce::Component window;
        window.setBounds(0, 0, 1920, 1080);
        DockingContainer container;
        container.setBounds(window.getLocalBounds());
        window.addAndMakeVisible(container);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);

        const DockPosition positions[] = { DockPosition::Left, DockPosition::Top, DockPosition::Right,
                                           DockPosition::Bottom };
        std::vector<std::shared_ptr<BenchView>> views;
        for (int i = 0; i < 20; ++i)
        {
            views.push_back(std::make_shared<BenchView>());
            views.back()->setSize(30, 20);
            container.AddDockableComponent(views.back().get(), i == 19 ? DockPosition::Fill : positions[i % 4]);
        }
        if (container.GetEntries().size() != 20 || !container.IsInitialised())
            state.SkipWithError("the container did not initialise");

        int width = 1920;
        for (auto _ : state)
        {
            width = width == 1920 ? 1900 : 1920;
            container.setSize(width, 1080);
        }
        state.counters["passes"] = container.GetLastLayoutPassCount();
        container.RemoveAll();
        window.removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
BENCHMARK(BM_DockingLayoutTwentyFrames)->Unit(benchmark::kMicrosecond);
} // namespace
