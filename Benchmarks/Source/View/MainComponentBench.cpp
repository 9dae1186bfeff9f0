// The main window's content: building every docked view when it first reaches the desktop, and
// saving and loading the global layout kept in the settings.
#include "Config/IAppConfig.h"
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"
#include "View/Docking/MainDockingContainers.h"
#include "View/MainComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
// Once for the process: the X11 layer keeps its atoms from the first display connection, and the
// settings must never reach the real home.
void InitialiseOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("pryx-bench", "", false);
    for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
    {
        const auto folder = home.getChildFile(name);
        folder.createDirectory();
        ::setenv(name, folder.getFullPathName().toRawUTF8(), 1);
    }
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(gui);
    pryx::GetAppConfig()->Init();
}

void BM_MainComponentOnInit(benchmark::State& state)
{
    InitialiseOnce();
    pz::View::Presentation::PryxSharedLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    pryx::GetAppConfig()->SetGlobalViewLayout("");
    {
        juce::Component window;
        window.setBounds(0, 0, 1920, 1040);
        window.setVisible(true);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        for (auto _ : state)
        {
            state.PauseTiming();
            auto main = std::make_unique<pryx::View::MainComponent>();
            main->setBounds(window.getLocalBounds());
            state.ResumeTiming();
            // Reaching a window with a peer runs onInit.
            window.addAndMakeVisible(*main);
            state.PauseTiming();
            if (!main->IsInitialised())
                state.SkipWithError("the main component did not initialise");
            main.reset();
            state.ResumeTiming();
        }
    }
    pryx::GetAppConfig()->SetGlobalViewLayout("");
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
BENCHMARK(BM_MainComponentOnInit)->Unit(benchmark::kMillisecond);

void BM_GlobalViewLayoutSaveAndLoad(benchmark::State& state)
{
    InitialiseOnce();
    pz::View::Presentation::PryxSharedLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    {
        juce::Component window;
        window.setBounds(0, 0, 1920, 1040);
        window.setVisible(true);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        pryx::View::MainComponent main;
        main.setBounds(window.getLocalBounds());
        window.addAndMakeVisible(main);
        auto& config = *pryx::GetAppConfig();
        auto& container = *main.GetGlobalContainer();
        const bool save = state.range(0) == 0;
        pryx::View::SaveGlobalViewLayout(config, container);
        for (auto _ : state)
        {
            const bool ok = save ? pryx::View::SaveGlobalViewLayout(config, container)
                                 : pryx::View::LoadGlobalViewLayout(config, container);
            if (!ok)
                state.SkipWithError("the layout did not exchange");
        }
        state.SetLabel(save ? "save" : "load");
        window.removeChildComponent(&main);
    }
    pryx::GetAppConfig()->SetGlobalViewLayout("");
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
BENCHMARK(BM_GlobalViewLayoutSaveAndLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
