// How long a settings read takes on another thread while the settings file is being written.
#include "Config/AppConfig.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
// The benchmark never touches the real home: every folder the settings use is a fresh temporary one.
juce::File IsolatedRoot()
{
    static const juce::File root = [] {
        auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pryx-bench");
        folder.deleteRecursively();
        for (const auto& [name, sub] : { std::pair { "HOME", "home" }, std::pair { "XDG_CONFIG_HOME", "config" },
                                         std::pair { "XDG_DATA_HOME", "data" }, std::pair { "XDG_CONFIG_DIRS", "etc" },
                                         std::pair { "XDG_DATA_DIRS", "share" } })
        {
            folder.getChildFile(sub).createDirectory();
            ::setenv(name, folder.getChildFile(sub).getFullPathName().toRawUTF8(), 1);
        }
        std::atexit([] { juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pryx-bench").deleteRecursively(); });
        return folder;
    }();
    return root;
}

// A settings file of realistic size: a few hundred keys, some long ones.
std::unique_ptr<pryx::AppConfig> StartedConfig()
{
    IsolatedRoot();
    auto config = std::make_unique<pryx::AppConfig>();
    config->Init();
    for (int i = 0; i < 300; ++i)
        config->SetTimelinePlayheadFollowing(i, (i % 2) == 0);
    config->SetWindowState(std::string(4000, 'w'));
    config->Save();
    return config;
}

void BM_GetterIdle(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto config = StartedConfig();
    for (auto _ : state)
        benchmark::DoNotOptimize(config->GetEngineThreadMode());
    config->Exit();
}
BENCHMARK(BM_GetterIdle);

void BM_GetterWhileSaving(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto config = StartedConfig();
    std::atomic<bool> running { true };
    std::atomic<int64_t> saves { 0 };
    std::thread saver([&] {
        int n = 0;
        while (running)
        {
            config->SetUpdateCheckOstra(++n);
            config->Save();
            ++saves;
        }
    });

    for (auto _ : state)
        benchmark::DoNotOptimize(config->GetEngineThreadMode());

    running = false;
    saver.join();
    state.counters["saves"] = static_cast<double>(saves.load());
    config->Exit();
}
BENCHMARK(BM_GetterWhileSaving)->UseRealTime();
} // namespace
