#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/EffectDataJson.h"
#include "effects/metadata/Localisation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
std::string readResource (const char* name)
{
    const auto path = std::filesystem::path (__FILE__).parent_path() / ".." / ".." / ".." / ".." / "Lib" / "ZBShared"
                      / "trelmar-audio-engine" / "resources" / name;
    std::ifstream in (path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The readers print notices; keep them out of the benchmark's report.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::fflush (stdout);
        saved = dup (STDOUT_FILENO);
        const int devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, STDOUT_FILENO);
        close (devNull);
    }
    ~QuietStdout()
    {
        std::fflush (stdout);
        dup2 (saved, STDOUT_FILENO);
        close (saved);
    }

private:
    int saved = -1;
};

void BM_LoadBuiltInMetadata (benchmark::State& state)
{
    if (locStringTable.empty())
        loadLocStringTableFromString (readResource ("localisation.json"), "localisation.json");
    const std::string metadata = readResource ("effects.json");
    EffectMetadataManager manager (false, "");
    QuietStdout quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize (manager.initializeFromString (metadata));
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (metadata.size()));
}
BENCHMARK (BM_LoadBuiltInMetadata)->Unit (benchmark::kMillisecond);

void BM_ChainJsonRoundTrip (benchmark::State& state)
{
    std::vector<zb::EffectData> chain;
    for (int i = 0; i < 20; ++i)
        chain.push_back ({ "effect" + std::to_string (i), false, { { "mix", 0.25 * i, {} }, { "time", 0.5, {} } },
                           { { "mode", "a" } }, { { "on", true } }, "id" });
    for (auto _ : state)
        benchmark::DoNotOptimize (zb::EffectMetadataManager::jsonToEffectData (effectDataToJsonString (chain), true));
}
BENCHMARK (BM_ChainJsonRoundTrip);
} // namespace
