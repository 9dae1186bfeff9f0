#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/EffectDataJson.h"
#include "effects/metadata/Localisation.h"
#include "resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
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

// The whole start-up load of the built-in metadata, from the packed resources: the localisation table, the
// effects document, the single-effect texts and the groups. Each iteration starts cold: a new manager and no
// localisation table, so no cached state carries over.
void BM_LoadBuiltInMetadata (benchmark::State& state)
{
    std::string effectsJson;
    if (! ResourceManager::getResourceAsString ("effects.json", effectsJson).ok || effectsJson.empty())
    {
        state.SkipWithError ("no built-in effects.json");
        return;
    }
    QuietStdout quiet;
    for (auto _ : state)
    {
        locStringTable.clear();
        EffectMetadataManager manager (false, "");
        const auto result = manager.resetToDefaultMetadata();
        if (! result.ok)
        {
            state.SkipWithError ("the built-in metadata did not load");
            break;
        }
        benchmark::DoNotOptimize (manager.getNumEffects());
        benchmark::DoNotOptimize (manager.getNumPresets());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (effectsJson.size()));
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
