// One 32-frame stereo block at 48 kHz through each built-in level, stereo, filter and dynamics effect,
// with the shipped metadata and a running sine (so the effect never sleeps on silence).
#include "effects/framework/WebEffect.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/Localisation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string readResource (const std::string& name)
{
    const auto relative = std::filesystem::path ("Lib") / "ZBShared" / "trelmar-audio-engine" / "resources" / name;
    auto path = std::filesystem::path (__FILE__).parent_path() / ".." / ".." / ".." / ".." / relative;
    if (! std::filesystem::exists (path))
    {
        for (auto dir = std::filesystem::current_path(); ! dir.empty(); dir = dir.parent_path())
        {
            if (std::filesystem::exists (dir / relative))
            {
                path = dir / relative;
                break;
            }
            if (dir == dir.parent_path())
                break;
        }
    }
    std::ifstream in (path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool installShippedMetadata()
{
    static const bool installed = [] {
        if (locStringTable.empty() && ! loadLocStringTableFromString (readResource ("localisation.json"), "localisation.json").ok)
            return false;
        auto manager = std::make_shared<EffectMetadataManager> (false, "");
        return manager->initializeFromString (readResource ("effects.json")).ok
               && WebEffect::setEffectMetadataManager (manager).ok;
    }();
    return installed;
}

void BM_BuiltInEffectBlock (benchmark::State& state, const char* slug)
{
    if (! installShippedMetadata())
    {
        state.SkipWithError ("metadata not loaded");
        return;
    }
    auto effect = WebEffect::createEffect (slug, 48000, 2, true);
    if (effect == nullptr || ! effect->isReal())
    {
        state.SkipWithError ("effect not available");
        return;
    }
    // 64 blocks of a 441 Hz sine, cycled.
    constexpr int kBlocks = 64;
    std::vector<float> source (kBlocks * 32 * 2);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = 0.7f * (float) std::sin (2.0 * M_PI * 441.0 * (double) (i / 2) / 48000.0);
    std::vector<float> block (64);
    int b = 0;
    for (auto _ : state)
    {
        std::copy (source.begin() + b * 64, source.begin() + b * 64 + 64, block.begin());
        effect->process (block.data(), 32);
        benchmark::DoNotOptimize (block.data());
        b = (b + 1) % kBlocks;
    }
    state.SetItemsProcessed (state.iterations() * 32);
}
} // namespace

BENCHMARK_CAPTURE (BM_BuiltInEffectBlock, gain, "gain");
BENCHMARK_CAPTURE (BM_BuiltInEffectBlock, gain2, "gain2");
BENCHMARK_CAPTURE (BM_BuiltInEffectBlock, polarity, "polarity");
BENCHMARK_CAPTURE (BM_BuiltInEffectBlock, midSide, "midSide");
BENCHMARK_CAPTURE (BM_BuiltInEffectBlock, channelUtil, "channelUtil");
BENCHMARK_CAPTURE (BM_BuiltInEffectBlock, msSpreader, "msSpreader");
BENCHMARK_CAPTURE (BM_BuiltInEffectBlock, filter, "filter");
BENCHMARK_CAPTURE (BM_BuiltInEffectBlock, threeBandEq, "threeBandEq");
BENCHMARK_CAPTURE (BM_BuiltInEffectBlock, threeBandEq2, "threeBandEq2");
BENCHMARK_CAPTURE (BM_BuiltInEffectBlock, compressor, "compressor");
BENCHMARK_CAPTURE (BM_BuiltInEffectBlock, cleanLimiter, "cleanLimiter");
