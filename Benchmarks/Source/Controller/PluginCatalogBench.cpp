// Start-up cost of the plug-in catalog: loading and saving 2,000 entries (both files), then
// building the browser's index from them with tags resolved through the tag collection.
#include "Controller/PluginCatalog.h"
#include "Controller/Plugins/PluginIndex.h"
#include "PryxShared/Media/PryxTagCollection.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace pryx;

juce::File BenchFolder()
{
    auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pryx_plugin_catalog_bench");
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

void FillCatalog(PluginCatalog& catalog, pz::Media::PryxTagCollection& tags, int count)
{
    std::vector<juce::Uuid> tagIds;
    for (int i = 0; i < 20; ++i)
        tagIds.push_back(tags.AddTag("Tag " + juce::String(i), 0xff336699u));
    for (int i = 0; i < count; ++i)
    {
        PryxPluginDescription d;
        // Every tenth name repeats, so the ambiguity check has work to do.
        d.name = "Plugin " + juce::String(i % 10 == 0 ? i / 10 : i);
        d.pluginFormatName = i % 3 == 0 ? "VST" : "VST3";
        d.category = "Fx";
        d.manufacturerName = "Maker " + juce::String(i % 50);
        d.version = "1.2.3";
        d.fileOrIdentifier = "/usr/lib/vst3/Plugin" + juce::String(i) + ".vst3";
        d.uniqueId = 1000 + i;
        d.isInstrument = i % 4 == 0;
        d.numInputChannels = d.numOutputChannels = 2;
        d.lastFileModTime = juce::Time(1700000000000 + i);
        d.scanProcessArchitecture = 0;
        d.assets.JoinPluginTagIds({ tagIds[static_cast<size_t>(i) % tagIds.size()], tagIds[static_cast<size_t>(i * 7) % tagIds.size()] });
        catalog.AddPlugin(d);
    }
    for (int i = 0; i < 20; ++i)
        catalog.AddQuarantined("/usr/lib/vst/broken" + juce::String(i) + ".so------VST");
}

void BM_CatalogLoadSaveAndIndexRebuild(benchmark::State& state)
{
    const auto folder = BenchFolder();
    const auto catalogFile = folder.getChildFile("PluginCatalog.xml");
    const auto assetsFile = folder.getChildFile("PluginAssets.xml");
    pz::Media::PryxTagCollection tags("Plugins", folder.getChildFile("PluginTags.json"));
    {
        PluginCatalog seed;
        FillCatalog(seed, tags, static_cast<int>(state.range(0)));
        seed.Save(catalogFile, assetsFile);
    }
    for (auto _ : state)
    {
        PluginCatalog catalog;
        if (!catalog.Load(catalogFile, assetsFile))
            state.SkipWithError("load failed");
        catalog.SetPluginCatalogChanged(true);
        catalog.SetAssetCatalogChanged(true);
        if (!catalog.Save(catalogFile, assetsFile))
            state.SkipWithError("save failed");
        PluginIndex index;
        index.Rebuild(catalog, &tags);
        benchmark::DoNotOptimize(index.GetTotal());
    }
    folder.deleteRecursively();
}
BENCHMARK(BM_CatalogLoadSaveAndIndexRebuild)->Arg(2000)->Unit(benchmark::kMillisecond);

// The three parts apart, to see which one a regression is in.
void BM_CatalogParts(benchmark::State& state)
{
    const auto folder = BenchFolder();
    const auto catalogFile = folder.getChildFile("PluginCatalog.xml");
    const auto assetsFile = folder.getChildFile("PluginAssets.xml");
    pz::Media::PryxTagCollection tags("Plugins", folder.getChildFile("PluginTags.json"));
    PluginCatalog seed;
    FillCatalog(seed, tags, 2000);
    seed.Save(catalogFile, assetsFile);
    const auto part = state.range(0);
    for (auto _ : state)
    {
        if (part == 0)
        {
            PluginCatalog catalog;
            benchmark::DoNotOptimize(catalog.Load(catalogFile, assetsFile));
        }
        else if (part == 1)
        {
            seed.SetPluginCatalogChanged(true);
            seed.SetAssetCatalogChanged(true);
            benchmark::DoNotOptimize(seed.Save(catalogFile, assetsFile));
        }
        else
        {
            PluginIndex index;
            index.Rebuild(seed, &tags);
            benchmark::DoNotOptimize(index.GetTotal());
        }
    }
    state.SetLabel(part == 0 ? "load" : part == 1 ? "save" : "index rebuild");
    folder.deleteRecursively();
}
BENCHMARK(BM_CatalogParts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
} // namespace
