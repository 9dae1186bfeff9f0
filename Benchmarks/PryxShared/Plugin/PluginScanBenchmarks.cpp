// One plug-in file examined in a scanner process of its own, process start and end included.
#include "PryxShared/Plugin/PryxPluginScanner.h"
#include "PryxShared/Plugin/PryxVST3PluginFormat.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
juce::File BenchProgramFolder()
{
    if (const char* dir = std::getenv("PRYX_BIN_DIR"))
        return juce::File(dir);
    return juce::File(PRYX_DEFAULT_BIN_DIR);
}

class CountingScanner : public pz::plugin::PryxPluginScanner
{
public:
    using PryxPluginScanner::PryxPluginScanner;
    void OnScanning(juce::String) override {}
    void OnDescriptionFound(const juce::PluginDescription&) override { ++descriptions; }
    void OnScanFailed(const juce::String&, const juce::String&) override { failed = true; }
    void OnLaunchFailed() override { failed = true; }
    int descriptions = 0;
    bool failed = false;
};

void ScanFiles(benchmark::State& state, const juce::File& program, const juce::String& file, int expected)
{
    pz::plugin::PryxVST3PluginFormat format;
    for (auto _ : state)
    {
        CountingScanner scanner(program, format, file, nullptr);
        scanner.Run();
        if (scanner.failed || scanner.descriptions != expected)
        {
            state.SkipWithError("the scan did not describe the file");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// The scripted stand-in: what the link and the coordinator cost per file.
void BM_ScanRoundTripFakeScanner(benchmark::State& state)
{
    ScanFiles(state, BenchProgramFolder().getChildFile("PryxFakePluginScan"), "/plugins/two-xml.vst3", 2);
}
BENCHMARK(BM_ScanRoundTripFakeScanner)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real scanner on the in-tree gain plug-in: adds JUCE's start-up and loading the bundle.
void BM_ScanRoundTripRealScanner(benchmark::State& state)
{
    ScanFiles(state, BenchProgramFolder().getChildFile("PryxPluginScan"),
              BenchProgramFolder().getChildFile("TestPlugins/PryxTestGain.vst3").getFullPathName(), 1);
}
BENCHMARK(BM_ScanRoundTripRealScanner)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
