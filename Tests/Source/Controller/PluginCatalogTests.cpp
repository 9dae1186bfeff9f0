// The plug-in catalog: the two files byte for byte, what a load restores, which changes mark which
// file for saving, and what happens to damaged or unwritable files.
#include "PryxShared/TestFolders.h"

#include "Controller/PluginCatalog.h"
#include "PryxShared/Platform/ProcessInfo.h"

#include <gtest/gtest.h>

namespace pryx::test::plugin_catalog
{
juce::String Bytes(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()), static_cast<int>(block.getSize()));
}

PryxPluginDescription MakePlugin(const juce::String& name, const juce::String& file, int32_t uniqueId)
{
    PryxPluginDescription d;
    d.name = d.descriptiveName = name;
    d.pluginFormatName = "VST3";
    d.category = "Fx";
    d.manufacturerName = "Pryx Tests";
    d.version = "1.0";
    d.fileOrIdentifier = file;
    d.uniqueId = uniqueId;
    d.numInputChannels = d.numOutputChannels = 2;
    return d;
}

class PluginCatalogTest : public testing::Test
{
protected:
    juce::File folder = pryx_test::FreshFolder("plugin_catalog");
    juce::File catalogFile = folder.getChildFile("PluginCatalog.xml");
    juce::File assetsFile = folder.getChildFile("PluginAssets.xml");
    PluginCatalog catalog;
};

TEST_F(PluginCatalogTest, FilesAreWrittenInTheFrameworkFormWithWrappedAttributes)
{
    auto gain = MakePlugin("Gain", "/p/Gain.vst3", 0x1234abcd);
    gain.lastFileModTime = juce::Time(16);
    gain.scanProcessArchitecture = 0;
    gain.slug = "gain";
    gain.assets.tags = "0123456789abcdef0123456789abcdef";
    gain.assets.isVisible = false;
    gain.assets.scaleFactor = 1.5;
    ASSERT_TRUE(catalog.AddPlugin(gain));
    ASSERT_TRUE(catalog.AddQuarantined(juce::String::fromUTF8("/p/B\xc3\xa4" "d.so------VST")));
    ASSERT_TRUE(catalog.Save(catalogFile, assetsFile));

    EXPECT_EQ(Bytes(catalogFile),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
              "<PLUGINCATALOG>\r\n"
              "  <PLUGIN name=\"Gain\" format=\"VST3\" category=\"Fx\" manufacturer=\"Pryx Tests\"\r\n"
              "          version=\"1.0\" file=\"/p/Gain.vst3\" uniqueId=\"1234abcd\" isInstrument=\"0\"\r\n"
              "          fileTime=\"10\" infoUpdateTime=\"0\" numInputs=\"2\" numOutputs=\"2\"\r\n"
              "          isShell=\"0\" hasARAExtension=\"0\" uid=\"0\" scanProcessArchitecture=\"0\"\r\n"
              "          slug=\"gain\"/>\r\n"
              "  <QUARANTINED id=\"/p/B&#228;d.so------VST\"/>\r\n"
              "</PLUGINCATALOG>\r\n");
    // Exactly 60 columns of attributes do not wrap yet; the next one does.
    EXPECT_EQ(Bytes(assetsFile),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
              "<ASSETCATALOG>\r\n"
              "  <ASSETS pluginId=\"1234abcd\" tags=\"0123456789abcdef0123456789abcdef\" isDPIAware=\"1\"\r\n"
              "          isVisible=\"0\" scaleFactor=\"1.5\" trackTemplateType=\"0\"/>\r\n"
              "</ASSETCATALOG>\r\n");
}

TEST_F(PluginCatalogTest, SaveAndLoadRestoreEveryFieldAndLeaveNothingToSave)
{
    auto synth = MakePlugin("Synth", "/p/Synth.vst3", -5);
    synth.descriptiveName = "A synth";
    synth.isInstrument = true;
    synth.deprecatedUid = 77;
    synth.lastFileModTime = juce::Time(1700000000123);
    synth.scanProcessArchitecture = 1;
    synth.zbSynthType = "FMSynth";
    synth.assets.tags = "aa|bb";
    synth.assets.isDPIAware = false;
    synth.assets.trackTemplateType = 2;
    ASSERT_TRUE(catalog.AddPlugin(synth));
    ASSERT_TRUE(catalog.AddPlugin(MakePlugin("Gain", "/p/Gain.vst3", 1)));
    const auto accented = juce::String::fromUTF8("/home/j\xc3\xb8rn/\xe6\x97\xa5\xe6\x9c\xac.vst3------VST3");
    ASSERT_TRUE(catalog.AddQuarantined(accented));
    ASSERT_TRUE(catalog.Save(catalogFile, assetsFile));
    EXPECT_FALSE(catalog.IsChanged());

    PluginCatalog reread;
    ASSERT_TRUE(reread.Load(catalogFile, assetsFile));
    EXPECT_FALSE(reread.IsChanged());
    EXPECT_EQ(reread.GetQuarantined(), juce::StringArray(accented));
    const auto plugins = reread.GetPlugins();
    ASSERT_EQ(plugins.size(), 2u);
    const auto& s = plugins[0];
    EXPECT_EQ(s.name, "Synth");
    EXPECT_EQ(s.descriptiveName, "A synth");
    EXPECT_TRUE(s.isInstrument);
    EXPECT_EQ(s.uniqueId, -5);
    EXPECT_EQ(s.deprecatedUid, 77);
    EXPECT_EQ(s.lastFileModTime.toMilliseconds(), 1700000000123);
    EXPECT_EQ(s.scanProcessArchitecture, 1);
    EXPECT_EQ(s.zbSynthType, "FMSynth");
    EXPECT_EQ(s.slug, "");
    EXPECT_EQ(s.assets.tags, "aa|bb");
    EXPECT_FALSE(s.assets.isDPIAware);
    EXPECT_EQ(s.assets.trackTemplateType, 2);
    EXPECT_EQ(s.assetFormat, "VST3");
    EXPECT_EQ(s.assetManufacturer, "Pryx Tests");
    EXPECT_EQ(s.assetFile, "/p/Synth.vst3");
    EXPECT_EQ(plugins[1].name, "Gain");

    // Nothing changed: nothing is written, not even over a file that was removed meanwhile.
    catalogFile.deleteFile();
    EXPECT_TRUE(reread.Save(catalogFile, assetsFile));
    EXPECT_FALSE(catalogFile.exists());
}

TEST_F(PluginCatalogTest, OnlyTheFlaggedFileIsWritten)
{
    const auto gain = MakePlugin("Gain", "/p/Gain.vst3", 1);
    struct Case
    {
        const char* what;
        std::function<void(PluginCatalog&)> change;
        bool catalogWritten;
        bool assetsWritten;
    };
    const std::vector<Case> cases {
        { "quarantine", [](PluginCatalog& c) { c.AddQuarantined("/x.so------VST"); }, true, false },
        { "unquarantine", [](PluginCatalog& c) { c.RemoveQuarantined("/q.so------VST"); }, true, false },
        { "assets", [&](PluginCatalog& c) { PluginAssets a; a.isVisible = false; c.SetPluginAssets(gain, a); }, false, true },
        { "new entry", [](PluginCatalog& c) { c.AddPlugin(MakePlugin("Other", "/p/O.vst3", 2)); }, true, true },
        // An overwrite with other assets must still reach the asset file (a changed tag).
        { "overwrite", [&](PluginCatalog& c) { auto g = gain; g.assets.tags = "ff"; c.AddPlugin(g); }, true, true },
        { "remove", [&](PluginCatalog& c) { c.RemovePlugin(gain); }, true, true },
        { "unknown assets", [](PluginCatalog& c) { c.SetPluginAssets(MakePlugin("N", "/n", 9), {}); }, false, false },
        { "unknown quarantine", [](PluginCatalog& c) { c.RemoveQuarantined("/nothing"); }, false, false },
    };
    for (const auto& c : cases)
    {
        PluginCatalog fresh;
        fresh.AddPlugin(gain);
        fresh.AddQuarantined("/q.so------VST");
        catalogFile.deleteFile();
        assetsFile.deleteFile();
        ASSERT_TRUE(fresh.Save(catalogFile, assetsFile));
        catalogFile.deleteFile();
        assetsFile.deleteFile();
        c.change(fresh);
        EXPECT_TRUE(fresh.Save(catalogFile, assetsFile)) << c.what;
        EXPECT_EQ(catalogFile.existsAsFile(), c.catalogWritten) << c.what;
        EXPECT_EQ(assetsFile.existsAsFile(), c.assetsWritten) << c.what;
    }
}

TEST_F(PluginCatalogTest, ReadingFillsAssetsAndArchitectureByTheirRules)
{
    const auto plugins = juce::parseXML(R"(<PLUGINCATALOG>
        <PLUGIN name="A" format="VST" file="/a.so" uniqueId="a"/>
        <PLUGIN name="B" format="VST" file="/b.so" uniqueId="b" scanProcessArchitecture="1"/>
        <PLUGIN name="C" format="VST" file="/c.so" uniqueId="c"/>
        <PLUGIN name="" format="VST" file="/nameless.so" uniqueId="d"/>
        <OTHER name="E" file="/e.so"/>
        <quarantined id="/q.so------VST"/>
        <PLUGIN name="A again" format="VST" file="/a.so" uniqueId="a"/>
      </PLUGINCATALOG>)");
    // Two elements for b: the first counts. c has none. a's element lacks isDPIAware.
    const auto assets = juce::parseXML(R"(<assetcatalog>
        <ASSETS pluginId="0x0a" tags="t" isVisible="0"/>
        <ASSETS pluginId="b" tags="first" isDPIAware="1" scaleFactor="2" trackTemplateType="4"/>
        <ASSETS pluginId="b" tags="second"/>
        <OTHER pluginId="c" tags="never"/>
      </assetcatalog>)");
    ASSERT_TRUE(catalog.ReadPluginCatalog(*plugins, *assets));
    EXPECT_FALSE(catalog.IsChanged());
    EXPECT_EQ(catalog.GetQuarantined(), juce::StringArray("/q.so------VST"));

    const auto entries = catalog.GetPlugins();
    ASSERT_EQ(entries.size(), 3u); // the nameless one is refused, "A again" overwrote "A"
    struct Expect
    {
        const char* name;
        const char* tags;
        bool dpiAware;
        bool visible;
        double scale;
        int templateType;
        int architecture;
    };
    const int own = pz::Platform::ProcessInfo::IsEmulated() ? 1 : 0;
    const Expect expected[] = {
        { "A again", "t", false, false, 1.0, 0, own },
        { "B", "first", true, true, 2.0, 4, 1 },
        { "C", "", true, true, 1.0, 0, own },
    };
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = expected[i];
        EXPECT_EQ(entries[i].name, e.name);
        EXPECT_EQ(entries[i].assets.tags, e.tags) << e.name;
        EXPECT_EQ(entries[i].assets.isDPIAware, e.dpiAware) << e.name;
        EXPECT_EQ(entries[i].assets.isVisible, e.visible) << e.name;
        EXPECT_EQ(entries[i].assets.scaleFactor, e.scale) << e.name;
        EXPECT_EQ(entries[i].assets.trackTemplateType, e.templateType) << e.name;
        EXPECT_EQ(entries[i].scanProcessArchitecture, e.architecture) << e.name;
    }
}

TEST_F(PluginCatalogTest, WrongRootsLeaveTheCatalogEmpty)
{
    const auto plugins = juce::parseXML(R"(<PLUGINCATALOG><PLUGIN name="A" file="/a" uniqueId="1"/><QUARANTINED id="q"/></PLUGINCATALOG>)");
    const auto assets = juce::parseXML("<ASSETCATALOG/>");
    const auto wrong = juce::parseXML("<KNOWNPLUGINS/>");
    for (const auto& [pluginRoot, assetRoot] : { std::pair { wrong.get(), assets.get() }, std::pair { plugins.get(), wrong.get() } })
    {
        catalog.AddPlugin(MakePlugin("Kept?", "/k", 3));
        catalog.AddQuarantined("/old------VST");
        EXPECT_FALSE(catalog.ReadPluginCatalog(*pluginRoot, *assetRoot));
        EXPECT_EQ(catalog.GetNumPlugins(), 0u);
        EXPECT_TRUE(catalog.GetQuarantined().isEmpty());
    }
}

TEST_F(PluginCatalogTest, DamagedOrMissingFilesAreHandledWithoutLoss)
{
    catalog.AddPlugin(MakePlugin("Gain", "/p/Gain.vst3", 1));
    ASSERT_TRUE(catalog.Save(catalogFile, assetsFile));
    const auto goodCatalog = Bytes(catalogFile);

    // No files at all: nothing to load, nothing touched.
    PluginCatalog none;
    none.AddQuarantined("/held------VST");
    EXPECT_FALSE(none.Load(folder.getChildFile("missing.xml"), folder.getChildFile("missing2.xml")));
    EXPECT_EQ(none.GetQuarantined().size(), 1);

    // A missing asset file costs only the assets; the asset file is written again on the next save.
    assetsFile.deleteFile();
    PluginCatalog withoutAssets;
    ASSERT_TRUE(withoutAssets.Load(catalogFile, assetsFile));
    EXPECT_EQ(withoutAssets.GetNumPlugins(), 1u);
    EXPECT_TRUE(withoutAssets.IsAssetCatalogChanged());
    EXPECT_FALSE(withoutAssets.IsPluginCatalogChanged());
    ASSERT_TRUE(withoutAssets.Save(catalogFile, assetsFile));
    EXPECT_TRUE(assetsFile.existsAsFile());

    // An asset file that is there but cannot be read fails the load: saving defaults over it later
    // would lose the user's settings.
    const auto folderInstead = folder.getChildFile("AssetsFolder.xml");
    ASSERT_TRUE(folderInstead.createDirectory());
    PluginCatalog unreadable;
    EXPECT_FALSE(unreadable.Load(catalogFile, folderInstead));
    EXPECT_EQ(unreadable.GetNumPlugins(), 0u);
    EXPECT_FALSE(unreadable.IsChanged());

    // A damaged catalog is kept aside as ".bad" with its bytes, and the catalog starts empty.
    const juce::String damaged = goodCatalog.dropLastCharacters(20);
    ASSERT_TRUE(catalogFile.replaceWithText(damaged, false, false, nullptr));
    PluginCatalog fromDamaged;
    EXPECT_FALSE(fromDamaged.Load(catalogFile, assetsFile));
    EXPECT_EQ(fromDamaged.GetNumPlugins(), 0u);
    EXPECT_FALSE(catalogFile.exists());
    EXPECT_EQ(Bytes(folder.getChildFile("PluginCatalog.xml.bad")), damaged);
}

TEST_F(PluginCatalogTest, AFailedWriteKeepsTheOldFileAndTheFlag)
{
    catalog.AddPlugin(MakePlugin("Gain", "/p/Gain.vst3", 1));
    ASSERT_TRUE(catalog.Save(catalogFile, assetsFile));
    const auto before = Bytes(catalogFile);

    catalog.AddQuarantined("/q------VST");
    // A folder in place of the asset file: the catalog file is written, the asset one fails.
    catalog.SetAssetCatalogChanged(true);
    const auto blocked = folder.getChildFile("blocked");
    ASSERT_TRUE(blocked.getChildFile("inside").create());
    EXPECT_FALSE(catalog.Save(catalogFile, blocked));
    EXPECT_FALSE(catalog.IsPluginCatalogChanged());
    EXPECT_TRUE(catalog.IsAssetCatalogChanged());
    EXPECT_NE(Bytes(catalogFile), before);

    // The catalog file's own failure leaves both flags raised.
    catalog.AddQuarantined("/r------VST");
    EXPECT_FALSE(catalog.Save(blocked, assetsFile));
    EXPECT_TRUE(catalog.IsPluginCatalogChanged());
    EXPECT_TRUE(catalog.IsAssetCatalogChanged());
    EXPECT_TRUE(catalog.Save(catalogFile, assetsFile));
    EXPECT_FALSE(catalog.IsChanged());
}

TEST_F(PluginCatalogTest, IdentityDecidesWhatIsAddedReplacedAndRemoved)
{
    const auto gain = MakePlugin("Gain", "/p/Gain.vst3", 1);
    EXPECT_TRUE(catalog.AddPlugin(gain));
    auto renamed = gain;
    renamed.name = "Gain 2";
    EXPECT_FALSE(catalog.AddPlugin(renamed)); // same file and ids: overwritten
    ASSERT_EQ(catalog.GetNumPlugins(), 1u);
    EXPECT_EQ(catalog.GetPlugins()[0].name, "Gain 2");

    auto otherId = gain;
    otherId.uniqueId = 2;
    EXPECT_TRUE(catalog.AddPlugin(otherId));
    auto otherCase = gain;
    otherCase.fileOrIdentifier = "/P/Gain.vst3";
    EXPECT_TRUE(catalog.AddPlugin(otherCase));
    auto nameless = gain;
    nameless.name = "";
    EXPECT_FALSE(catalog.AddPlugin(nameless));
    EXPECT_EQ(catalog.GetNumPlugins(), 3u);
    EXPECT_TRUE(catalog.HasPluginWithId(2));
    EXPECT_FALSE(catalog.HasPluginWithId(5));


    // Removing goes by identity, whatever the name.
    catalog.RemovePlugin(gain);
    const auto left = catalog.GetPlugins();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].uniqueId, 2);
    EXPECT_EQ(left[1].fileOrIdentifier, "/P/Gain.vst3");
}

TEST_F(PluginCatalogTest, QuarantinedTextsStandOnceAndTextsXmlCannotHoldAreRefused)
{
    EXPECT_TRUE(catalog.AddQuarantined("/a.so------VST"));
    EXPECT_FALSE(catalog.AddQuarantined("/a.so------VST"));
    EXPECT_TRUE(catalog.AddQuarantined("/A.so------VST"));
    EXPECT_FALSE(catalog.AddQuarantined("/bell\x07.so------VST"));
    EXPECT_TRUE(catalog.RemoveQuarantined("/a.so------VST"));
    EXPECT_FALSE(catalog.RemoveQuarantined("/a.so------VST"));

    // A plug-in reporting a control character in its name is kept, without it, and the file stays
    // readable.
    auto odd = MakePlugin("Odd\x01Name", "/p/Odd.vst3", 4);
    odd.manufacturerName = "Line\nBreak";
    ASSERT_TRUE(catalog.AddPlugin(odd));
    ASSERT_TRUE(catalog.Save(catalogFile, assetsFile));
    PluginCatalog reread;
    ASSERT_TRUE(reread.Load(catalogFile, assetsFile));
    ASSERT_EQ(reread.GetNumPlugins(), 1u);
    EXPECT_EQ(reread.GetPlugins()[0].name, "OddName");
    EXPECT_EQ(reread.GetPlugins()[0].manufacturerName, "Line\nBreak");
    EXPECT_EQ(reread.GetQuarantined(), juce::StringArray("/A.so------VST"));
}

TEST(PluginCatalogOrder, SortsByNameThenFileThenId)
{
    const auto a = MakePlugin("Alpha", "/z", 1);
    const auto b = MakePlugin("Alpha", "/z", 2);
    const auto c = MakePlugin("alpha", "/a", 1);
    EXPECT_TRUE(PluginCatalog::ComparePlugins(a, b));
    EXPECT_FALSE(PluginCatalog::ComparePlugins(b, a));
    EXPECT_TRUE(PluginCatalog::ComparePlugins(b, c)); // with case: capitals first
    EXPECT_FALSE(PluginCatalog::ComparePlugins(a, a));
}

TEST(PluginTags, ParseSplitAndJoin)
{
    PluginAssets assets;
    const juce::String one = "0123456789abcdef0123456789abcdef";
    const juce::String two = "ffffffffffffffffffffffffffffffff";
    assets.tags = two + "|\"" + one + "\"||12";
    const auto ids = assets.ParsePluginTags();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_TRUE(ids.count(juce::Uuid(one)) == 1);
    EXPECT_TRUE(ids.count(juce::Uuid(two)) == 1);
    // A short token fills the first bytes; the rest stays zero.
    EXPECT_TRUE(ids.count(juce::Uuid("12000000000000000000000000000000")) == 1);

    assets.tags = "b|\"a|c\"|b";
    EXPECT_EQ(assets.SplitPluginTags(), (std::set<juce::String> { "b", "\"a|c\"" }));

    assets.JoinPluginTagIds({ juce::Uuid(two), juce::Uuid(one) });
    EXPECT_EQ(assets.tags, one + "|" + two);
    assets.JoinPluginTagIds({});
    EXPECT_EQ(assets.tags, "");
}
} // namespace pryx::test::plugin_catalog
