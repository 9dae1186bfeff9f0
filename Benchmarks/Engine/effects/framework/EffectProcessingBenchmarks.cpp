// Block processing cost of the effect base and of a chain, with the base's own stages only
// (pass-through effects), so that the framework's overhead per block is what is measured.
#include "effects/framework/EffectChain.h"
#include "effects/framework/WebEffect.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/Localisation.h"

#include "Engine/effects/common/EngineResources.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
const char* kMetadata = R"({
  "effects": { "bench": { "slug": "bench", "name": "Bench", "subTitle": "-", "description": "-",
    "params": {
      "a": { "type": "float", "name": "A", "default": 0.5, "min": 0.0, "max": 1.0, "scale": "lin", "step": 0.01 },
      "b": { "type": "float", "name": "B", "default": 0.5, "min": 0.0, "max": 1.0, "scale": "lin", "step": 0.01 },
      "m": { "type": "enum", "name": "M", "default": "x", "display": { "enumType": "Dropdown" },
             "values": [ { "slug": "x", "name": "X" }, { "slug": "y", "name": "Y" } ] } } } },
  "effectsUI": { "maxEffectsPerChain": 8,
                 "effects": { "bench": { "name": "Bench", "subTitle": "-", "rows": [ { "params": [ "a", "b", "m" ] } ] } } },
  "presets": { "p": { "slug": "p", "name": "P", "description": "-", "packs": [], "effects": [ { "slug": "bench" } ] } },
  "recommended": {}
})";

bool installMetadata()
{
    static const bool installed = [] {
        const std::string texts = engine_resources::readEngineResource ("localisation.json");
        if (locStringTable.empty() && ! loadLocStringTableFromString (texts, "localisation.json").ok)
            return false;
        auto manager = std::make_shared<EffectMetadataManager> (false, "");
        return manager->initializeFromString (kMetadata).ok && WebEffect::setEffectMetadataManager (manager).ok;
    }();
    return installed;
}

std::vector<float> signal (int frames)
{
    std::vector<float> block ((size_t) frames * 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.25f * (float) ((i % 17) + 1) / 17.0f;
    return block;
}
} // namespace

static void BM_WebEffectProcess (benchmark::State& state)
{
    if (! installMetadata())
    {
        state.SkipWithError ("metadata not loaded");
        return;
    }
    const int frames = (int) state.range (0);
    auto effect = WebEffect::createEffect ("bench", 48000, 2, true);
    const auto input = signal (frames);
    auto block = input;
    bool flip = false;
    for (auto _ : state)
    {
        flip = ! flip;
        effect->setFloatParamValue ("a", flip ? 0.25 : 0.75); // one change handed on per block
        std::copy (input.begin(), input.end(), block.begin());
        effect->process (block.data(), (uint32_t) frames);
        benchmark::DoNotOptimize (block.data());
    }
    state.SetItemsProcessed (state.iterations() * frames);
}
BENCHMARK (BM_WebEffectProcess)->Arg (32)->Arg (512);

static void BM_EffectChainProcessHalfWet (benchmark::State& state)
{
    if (! installMetadata())
    {
        state.SkipWithError ("metadata not loaded");
        return;
    }
    const int frames = (int) state.range (0);
    EffectChain chain (2);
    chain.init (48000, true);
    for (int i = 0; i < 4; ++i)
        chain.addEffect ("bench", i);
    chain.setMix (0.5f);
    const auto input = signal (frames);
    auto block = input;
    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), block.begin());
        chain.process (block.data(), frames);
        benchmark::DoNotOptimize (block.data());
    }
    state.SetItemsProcessed (state.iterations() * frames);
}
BENCHMARK (BM_EffectChainProcessHalfWet)->Arg (32)->Arg (512);
