// The browser's plug-in index: where each catalog entry is filed, which shared names count as
// ambiguous, and how tag edits and removals keep the columns in step.
#include "PryxShared/TestFolders.h"

#include "Controller/PluginCatalog.h"
#include "Controller/Plugins/PluginIndex.h"
#include "PryxShared/Media/PryxTagCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

namespace pryx::test::plugin_index
{
struct Row
{
    const char* name;
    const char* format;
    const char* manufacturer;
    const char* category;
    bool instrument;
    bool sharedContainer;
    const char* file;
    int uniqueId;
};

PryxPluginDescription Make(const Row& s)
{
    PryxPluginDescription d;
    d.name = s.name;
    d.pluginFormatName = s.format;
    d.manufacturerName = s.manufacturer;
    d.category = s.category;
    d.isInstrument = s.instrument;
    d.hasSharedContainer = s.sharedContainer;
    d.fileOrIdentifier = s.file;
    d.uniqueId = s.uniqueId;
    return d;
}

std::vector<juce::String> Names(const PluginIndex::EntrySet& set)
{
    std::vector<juce::String> names;
    for (const auto& e : set)
        names.push_back(e->name + "@" + e->fileOrIdentifier);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PluginIndexAmbiguity, SharedNamesByKindAndOrder)
{
    // Each case adds the entries in order, each in a batch of its own, and asks about the name.
    const Row outsideFx { "Echo", "VST3", "Other Maker", "Fx", false, false, "/echo.vst3", 1 };
    const Row builtInFx { "Echo", "Trelmar", "Trelmar", "Fx|Delay", false, false, "Trelmar/Trelmar/echo", 2 };
    const Row builtInPreset { "Echo", "Trelmar", "Trelmar", "Preset", false, false, "Trelmar/x/echo", 3 };
    const Row quarlonPreset { "Echo", "VST", "Quarlon", "Preset", false, false, "/q/echo.so", 4 };
    const Row instrument { "Echo", "VST3", "Other Maker", "Synth", true, false, "/echo-synth.vst3", 5 };
    const Row instrument2 { "Echo", "VST", "Third", "Synth", true, false, "/echo2.so", 6 };
    const Row chain { "Echo", "ZBPreset", "Trelmar", "Preset", false, true, "Trelmar/ZBPreset/echo", 7 };
    const Row chain2 { "Echo", "ZBPreset", "Trelmar", "Preset", false, true, "Trelmar/ZBPreset/echo2", 8 };
    const Row sameAgain { "Echo", "VST3", "Other Maker", "Fx", false, false, "/echo.vst3", 1 };
    struct Case
    {
        const char* what;
        std::vector<Row> added;
        bool ambiguous;
    };
    const std::vector<Case> cases {
        { "outside maker, then built-in", { outsideFx, builtInFx }, true },
        { "built-in, then outside maker", { builtInFx, outsideFx }, true },
        { "a built-in preset entry does not count", { builtInPreset, outsideFx }, false },
        { "nor one of the other house", { quarlonPreset, outsideFx }, false },
        { "but it does when added after", { outsideFx, builtInPreset }, true },
        { "instrument and effect", { instrument, outsideFx }, false },
        { "effect and instrument", { outsideFx, instrument }, false },
        { "two instruments", { instrument, instrument2 }, true },
        { "two chains", { chain, chain2 }, true },
        { "a chain after an effect", { outsideFx, chain }, false },
        { "the same plug-in twice", { outsideFx, sameAgain }, false },
        { "three effects share one entry", { outsideFx, builtInFx, quarlonPreset, Row { "Echo", "VST", "M", "Fx", false, false, "/e3.so", 9 } }, true },
    };
    for (const auto& c : cases)
    {
        PluginIndex index;
        for (const auto& row : c.added)
            index.AddBatch({ Make(row) }, nullptr, juce::String(row.format) == "ZBPreset" ? PluginIndex::FunctionChain : 0);
        const auto filed = index.GetPlugins(PluginIndex::ColumnNumberOfNames, "Echo");
        ASSERT_FALSE(filed.empty()) << c.what;
        for (const auto& entry : filed)
            EXPECT_EQ(index.HasAmbiguousName(entry), c.ambiguous) << c.what;
    }
}

class PluginIndexTest : public testing::Test
{
protected:
    juce::File folder = pryx_test::FreshFolder("plugin_index");
    pz::Media::PryxTagCollection tags { "Plugins", folder.getChildFile("PluginTags.json") };
    juce::Uuid drums = tags.AddTag("Drums", 0xff000000u);
    juce::Uuid star = pz::Media::PryxTagCollection::FavouritesTagId;
    PluginCatalog catalog;
    PluginIndex index;

    void Add(const Row& row, const juce::String& tagText = {})
    {
        auto d = Make(row);
        d.assets.tags = tagText;
        ASSERT_TRUE(catalog.AddPlugin(d));
    }
};

TEST_F(PluginIndexTest, EntriesAreFiledUnderFunctionTagsMakerFormatAndName)
{
    Add({ "Kick", "VST3", "Drum Co", "Instrument", true, false, "/kick.vst3", 1 }, drums.toString() + "|" + star.toString());
    Add({ "Warm Vocal", "ZBPreset", "Trelmar", "Preset", false, true, "Trelmar/ZBPreset/warmVocal", 2 });
    Add({ "Loose Preset", "ZBPreset", "Trelmar", "Preset", false, false, "Trelmar/ZBPreset/loose", 3 });
    Add({ "Bass Track", "ZBTemplate", "Me", "Template", true, true, "/t/bass.qok", 4 });
    Add({ "Comp", "Trelmar", "Trelmar", "Fx", false, false, "Trelmar/Trelmar/compressor", 5 }, "ffffffffffffffffffffffffffffffff");
    index.Rebuild(catalog, &tags);

    using I = PluginIndex;
    EXPECT_EQ(Names(index.GetPlugins(I::ColumnFunction, "Instrument")), (std::vector<juce::String> { "Kick@/kick.vst3" }));
    EXPECT_EQ(Names(index.GetPlugins(I::ColumnFunction, "Chain")), (std::vector<juce::String> { "Warm Vocal@Trelmar/ZBPreset/warmVocal" }));
    // Without the shared container a preset entry is an effect.
    EXPECT_EQ(Names(index.GetPlugins(I::ColumnFunction, "Effect")),
              (std::vector<juce::String> { "Comp@Trelmar/Trelmar/compressor", "Loose Preset@Trelmar/ZBPreset/loose" }));
    EXPECT_EQ(Names(index.GetPlugins(I::ColumnFunction, "Template")), (std::vector<juce::String> { "Bass Track@/t/bass.qok" }));
    EXPECT_EQ(Names(index.GetPlugins(I::ColumnTag, "Drums")), (std::vector<juce::String> { "Kick@/kick.vst3" }));
    EXPECT_EQ(Names(index.GetPlugins(I::ColumnTagAlso, "Drums")), (std::vector<juce::String> { "Kick@/kick.vst3" }));
    // A tag the collection does not know is filed under the empty label.
    EXPECT_EQ(Names(index.GetPlugins(I::ColumnTag, "")), (std::vector<juce::String> { "Comp@Trelmar/Trelmar/compressor" }));
    EXPECT_EQ(index.GetPlugins(I::ColumnManufacturer, "Trelmar").size(), 3u);
    EXPECT_EQ(index.GetPlugins(I::ColumnFormat, "ZBPreset").size(), 2u);
    EXPECT_EQ(index.GetPlugins(99, "Kick").size(), 1u);
    EXPECT_TRUE(index.GetPlugins(I::ColumnFormat, "AU").empty());

    // The browser never offers the built-in preset and template formats as plug-in formats.
    std::vector<std::string> formats;
    for (const auto& [key, set] : index.GetFormats())
        formats.push_back(key);
    EXPECT_EQ(formats, (std::vector<std::string> { "Trelmar", "VST3" }));

    // A template sitting under "Template" is still told by its instrument flag.
    const auto chain = *index.GetPlugins(I::ColumnFunction, "Chain").begin();
    const auto templ = *index.GetPlugins(I::ColumnFunction, "Template").begin();
    EXPECT_EQ(index.GetFunctionLabel(chain), "Chain");
    EXPECT_EQ(index.GetFunctionLabel(templ), "Instrument");
    EXPECT_EQ(index.CountFavourites(tags), 1u);

    // The index holds copies: the catalog changing later does not reach them.
    catalog.ClearPlugins();
    EXPECT_EQ(index.GetPlugins(I::ColumnNumberOfNames, "Kick").size(), 1u);
}

TEST_F(PluginIndexTest, RebuildingWithoutClearFilesNothingTwiceButCountsAgain)
{
    Add({ "A", "VST3", "M", "Fx", false, false, "/a.vst3", 1 }, drums.toString());
    Add({ "B", "VST3", "M", "Fx", false, false, "/b.vst3", 2 });
    index.Rebuild(catalog, &tags);
    index.Rebuild(catalog, &tags);
    EXPECT_EQ(index.GetTotal(), 4u);
    EXPECT_EQ(index.GetPlugins(PluginIndex::ColumnManufacturer, "M").size(), 2u);
    EXPECT_EQ(index.GetPlugins(PluginIndex::ColumnTag, "Drums").size(), 1u);

    // Clear empties the columns; the total stays, and a rebuild fills them again.
    index.Clear();
    EXPECT_TRUE(index.GetPlugins(PluginIndex::ColumnManufacturer, "M").empty());
    EXPECT_EQ(index.GetTotal(), 4u);
    index.Rebuild(catalog, &tags);
    EXPECT_EQ(index.GetPlugins(PluginIndex::ColumnManufacturer, "M").size(), 2u);
}

TEST_F(PluginIndexTest, TagEditsAndRemovalKeepTheColumnsInStep)
{
    const auto bass = tags.AddTag("Bass", 0xff000000u);
    Add({ "Kick", "VST3", "Drum Co", "Fx", false, false, "/kick.vst3", 1 }, drums.toString() + "|" + star.toString() + "|" + bass.toString());
    Add({ "Snare", "VST3", "Drum Co", "Fx", false, false, "/snare.vst3", 2 }, star.toString());
    index.Rebuild(catalog, &tags);
    const auto kick = *index.GetPlugins(PluginIndex::ColumnNumberOfNames, "Kick").begin();
    ASSERT_TRUE(index.IsFavourite(kick, tags));

    struct Step
    {
        juce::Uuid removed;
        bool favouriteAfter;
        size_t favourites;
    };
    const Step steps[] = { { drums, true, 2 }, { bass, true, 2 }, { star, false, 1 } };
    for (const auto& step : steps)
    {
        index.RemoveTag(kick, step.removed, &tags);
        EXPECT_EQ(index.IsFavourite(kick, tags), step.favouriteAfter) << tags.GetTagLabel(step.removed);
        EXPECT_EQ(index.CountFavourites(tags), step.favourites) << tags.GetTagLabel(step.removed);
    }
    EXPECT_TRUE(index.GetPlugins(PluginIndex::ColumnTag, "Drums").empty());

    // Filing it under its new tags again.
    kick->assets.tags = bass.toString();
    index.AddTagsOf(kick, &tags);
    EXPECT_EQ(index.GetPlugins(PluginIndex::ColumnTag, "Bass").count(kick), 1u);

    // Removal goes by file and unique id; the name only finds the candidates.
    auto other = Make({ "Kick", "VST3", "Drum Co", "Fx", false, false, "/other.vst3", 1 });
    index.Remove({ other });
    EXPECT_EQ(index.GetPlugins(PluginIndex::ColumnNumberOfNames, "Kick").size(), 1u);
    auto renamedElsewhere = Make({ "Kick", "VST", "Someone", "Synth", true, false, "/kick.vst3", 1 });
    index.Remove({ renamedElsewhere });
    EXPECT_TRUE(index.GetPlugins(PluginIndex::ColumnNumberOfNames, "Kick").empty());
    EXPECT_EQ(index.GetPlugins(PluginIndex::ColumnManufacturer, "Drum Co").size(), 1u);
    EXPECT_EQ(index.GetPlugins(PluginIndex::ColumnTag, "Bass").count(kick), 0u);
    // Added again later, it is filed anew rather than skipped as already present.
    index.AddBatch({ renamedElsewhere }, &tags, 0);
    EXPECT_EQ(index.GetPlugins(PluginIndex::ColumnFunction, "Instrument").size(), 1u);
}

TEST_F(PluginIndexTest, AmbiguityQueryNeverWaitsForAnotherThread)
{
    Add({ "Echo", "VST3", "A", "Fx", false, false, "/a.vst3", 1 });
    Add({ "Echo", "VST3", "B", "Fx", false, false, "/b.vst3", 2 });
    index.Rebuild(catalog, &tags);
    const auto echo = *index.GetPlugins(PluginIndex::ColumnNumberOfNames, "Echo").begin();
    ASSERT_TRUE(index.HasAmbiguousName(echo));

    std::promise<void> held, release;
    std::thread holder([&] {
        const std::lock_guard guard(index.GetLock());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_FALSE(index.HasAmbiguousName(echo));
    release.set_value();
    holder.join();
    EXPECT_TRUE(index.HasAmbiguousName(echo));
}
} // namespace pryx::test::plugin_index
