#include "MetadataTestSupport.h"

#include "Engine/core/NoticeCapture.h"

#include "effects/metadata/EffectMetadataManager.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <cstdlib>

using namespace metadata_test;
using nlohmann::json;

namespace
{
// A small full document: one visible effect in a group, one hidden effect,
// three presets in one pack.
json smallDocument()
{
    return json::parse (R"({
      "version": "1.0",
      "effects": {
        "echo": { "slug": "echo", "description": "Echo.", "params": {
            "time":  { "name": "Time", "type": "float", "default": 0.5, "min": 0, "max": 1, "scale": "lin", "step": 0.1, "description": "Time." },
            "mode":  { "name": "Mode", "type": "enum", "default": "a", "values": [ {"slug": "a", "name": "A"}, {"slug": "b", "name": "B"} ], "description": "Mode." },
            "hold":  { "name": "Hold", "type": "bool", "default": false, "description": "Hold." },
            "trim":  { "name": "Trim", "type": "float", "default": 2, "min": 0, "max": 10, "scale": "lin", "step": 1, "visible": false } } },
        "helper": { "slug": "helper", "visible": false, "description": "Helper.", "params": {
            "level": { "name": "Level", "type": "float", "default": 0, "min": -10, "max": 10, "scale": "lin", "step": 1, "description": "Level." } } }
      },
      "effectsUI": {
        "maxEffectsPerChain": 12,
        "groups": [ { "slug": "main", "name": "Main", "effects": ["echo"] } ],
        "effects": {
          "echo": { "name": "Echo", "subTitle": "Delay", "rows": [ { "params": ["time", {"slug": "mode"}] }, { "params": ["hold"] } ],
                    "previewImage": { "url": "echo.png", "height": 100, "width": 60 } },
          "helper": { "name": "Helper", "subTitle": "Utility", "rows": [ { "params": ["level"] } ] }
        }
      },
      "presets": {
        "one":   { "slug": "one",   "name": "One",   "description": "d", "packs": ["voice"], "effects": [ { "slug": "echo", "params": { "time": 0.2 } } ] },
        "two":   { "slug": "two",   "name": "Two",   "description": "d", "packs": ["voice"], "effects": [ { "slug": "echo", "params": { "time": 0.3 } } ] },
        "three": { "slug": "three", "name": "Three", "description": "d", "packs": ["voice"], "effects": [ { "slug": "echo", "params": { "time": 0.4 } } ] }
      },
      "types": { "voice": ["one", "two", "three"] }
    })");
}

class EffectMetadataManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureLocalisationLoaded(); }

    EffectMetadataManager manager { false, "" };
};

TEST_F (EffectMetadataManagerTest, BuiltInDocumentLoadsWithoutReports)
{
    ReportCounter reports;
    const auto result = manager.initializeFromString (readResourceFile ("effects.json"));
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (result.errorCode, 0);
    EXPECT_EQ (reports.count(), 0u);
    EXPECT_EQ (manager.getVersion(), "10.2.31");
    EXPECT_EQ (manager.getMaxEffectsPerChain(), 20);
    EXPECT_GE (manager.getNumEffects(), 19);
    EXPECT_FALSE (manager.isEffectAvailable ("gater"));
    EXPECT_GT (manager.getNumPresets(), 0);
    EXPECT_FALSE (manager.getEffectGroups().empty());

    // Every visible effect is offered in some group.
    for (const auto& slug : manager.getEffectSlugs())
    {
        if (manager.getMetadataForEffectIncludingNonVisible (slug).visible)
        {
            EXPECT_FALSE (manager.isEffectUngrouped (slug)) << slug;
        }
    }
}

TEST_F (EffectMetadataManagerTest, BuiltInDefaultsSitOnTheirSteps)
{
    ASSERT_TRUE (manager.initializeFromString (readResourceFile ("effects.json")).ok);
    const auto document = json::parse (readResourceFile ("effects.json"));
    for (const auto& effect : document.at ("effects"))
    {
        const auto meta = manager.getMetadataForEffectIncludingNonVisible (effect.at ("slug").get<std::string>());
        for (const auto& param : meta.floatParams)
        {
            const double written = effect.at ("params").at (param.slug).at ("default").get<double>();
            // The finest step (1e-6 of the display value) may move a default a hair.
            EXPECT_NEAR (param.defaultVal, written, 1e-6 * std::max (1.0, std::fabs (written))) << meta.slug << "." << param.slug;
        }
    }
}

TEST_F (EffectMetadataManagerTest, CreateWithOptionLoadsTheBundledMetadata)
{
    ReportCounter reports;
    const auto created = EffectMetadataManager::createWithOption();
    EXPECT_EQ (created->getVersion(), "10.2.31");
    // The packed document is the one in the source tree.
    EXPECT_EQ (created->getNumPresets(), static_cast<int32_t> (json::parse (readResourceFile ("effects.json")).at ("presets").size()));
    EXPECT_EQ (created->getMaxEffectsPerChain(), 20);
    EXPECT_EQ (reports.count(), 0u);
}

TEST_F (EffectMetadataManagerTest, BundledMetadataLoadsWithoutANoticeAndEveryEffectHasItsPreview)
{
    zbtest::NoticeCapture notices;
    const auto created = EffectMetadataManager::createWithOption();
    ASSERT_NE (created, nullptr);
    for (const auto& text : notices.take())
        ADD_FAILURE() << "engine text: " << text.text;

    const auto slugs = created->getEffectSlugs();
    ASSERT_FALSE (slugs.empty());
    for (const auto& slug : slugs)
    {
        const auto meta = created->getMetadataForEffectIncludingNonVisible (slug);
        EXPECT_FALSE (meta.previewImageURL.empty()) << slug;
        EXPECT_GT (meta.previewImageHeight, 0) << slug;
        EXPECT_GT (meta.previewImageWidth, 0) << slug;
    }
}

TEST_F (EffectMetadataManagerTest, SecondFullLoadReplacesTheStateAndSaysSo)
{
    ASSERT_TRUE (manager.initializeFromString (smallDocument().dump()).ok);
    EXPECT_EQ (manager.getMaxEffectsPerChain(), 12);

    auto next = smallDocument();
    next["version"] = "2.0";
    const auto result = manager.initializeFromString (next.dump());
    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.errorCode, 1);
    EXPECT_EQ (result.message,
               "EffectMetadataManager was already initialised!  You are updating effect metadata\n"
               "FROM: version:1.0 (numEffects:2, numPresets:3)\n"
               "TO: version:2.0 (numEffects:2, numPresets:3)\n");
    EXPECT_EQ (manager.getVersion(), "2.0");
}

TEST_F (EffectMetadataManagerTest, MalformedDocumentsFailAndKeepTheInstalledState)
{
    ASSERT_TRUE (manager.initializeFromString (smallDocument().dump()).ok);

    auto noSlug = smallDocument();
    noSlug["effects"]["echo"].erase ("slug");
    auto wrongKind = smallDocument();
    wrongKind["effects"]["echo"]["params"]["time"]["min"] = "zero";
    auto noPresets = smallDocument();
    noPresets["presets"] = json::object();

    const struct
    {
        std::string text;
        std::string messageStart;
    } cases[] = {
        { "", "metadataString is empty " },
        { "{}", "Empty json, giving up. metadataString:{}" },
        { "{\"effects\": [", "Exception thrown while parsing. metadataString:" },
        { "[1, 2", "Exception thrown while parsing. metadataString:" },
        { noSlug.dump(), "effect doesn't have 'slug' field." },
        { wrongKind.dump(), "Exception thrown while parsing." },
        { noPresets.dump(), "'presets' key is empty, giving up." },
        { std::string (100000, '[') + std::string (100000, ']'), "Exception thrown while parsing. metadataString:" },
        { std::string (R"({"presets":{},"types":{},"effectsUI":{}, "pad":")") + std::string (5000, 'x') + "\"}",
          "Missing 'effects' key, giving up." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substr (0, 60));
        const auto result = manager.initializeFromString (c.text);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.errorCode, -1);
        EXPECT_EQ (result.message.rfind (c.messageStart, 0), 0u) << result.message.substr (0, 120);
        EXPECT_LE (result.message.size(), 2023u);
    }
    EXPECT_EQ (manager.getVersion(), "1.0");
    EXPECT_EQ (manager.getNumEffects(), 2);
}

TEST_F (EffectMetadataManagerTest, EffectRecordsCarryTheirDescriptions)
{
    ASSERT_TRUE (manager.initializeFromString (smallDocument().dump()).ok);
    const auto echo = manager.getMetadataForEffectIncludingNonVisible ("echo");
    EXPECT_EQ (echo.name, "Echo");
    EXPECT_EQ (echo.subTitle, "Delay");
    EXPECT_EQ (echo.displayParamOrder, (std::vector<std::string> { "time", "mode", "hold" }));
    ASSERT_EQ (echo.floatParams.size(), 2u);
    EXPECT_EQ (echo.floatParams[0].slug, "time");
    EXPECT_EQ (echo.floatParams[1].slug, "trim");
    EXPECT_EQ (echo.previewImageURL, "echo.png");
    EXPECT_EQ (echo.previewImageHeight, 100);

    // The public record leaves out the hidden parameter.
    const auto shown = manager.getMetadataForEffect ("echo");
    ASSERT_EQ (shown.floatParams.size(), 1u);
    EXPECT_EQ (shown.floatParams[0].slug, "time");

    const auto helper = manager.getMetadataForEffect ("helper");
    EXPECT_FALSE (helper.visible);
    EXPECT_EQ (helper.previewImageHeight, 112);
    EXPECT_EQ (helper.previewImageWidth, 80);

    ReportCounter reports;
    EXPECT_TRUE (manager.getMetadataForEffect ("nothing").slug.empty());
    EXPECT_EQ (reports.count(), 1u);
}

TEST_F (EffectMetadataManagerTest, VerificationRepairsPresetValuesAndReportsThem)
{
    auto document = smallDocument();
    document["presets"]["one"]["effects"][0]["params"]["time"] = 0.27;   // off the step
    document["presets"]["two"]["effects"][0]["params"]["time"] = 1.5;    // out of range and off the step
    document["presets"]["three"]["effects"][0]["params"]["trim"] = 2.0;  // hidden parameter at its default

    ReportCounter reports;
    ASSERT_TRUE (manager.initializeFromString (document.dump()).ok);
    EXPECT_EQ (reports.count(), 3u);

    EXPECT_NEAR (manager.getMetadataForPreset ("one").effects[0].floatParams[0].value, 0.3, 1e-12);
    EXPECT_EQ (manager.getMetadataForPreset ("two").effects[0].floatParams[0].value, 1.0);
    // The hidden value stays stored but is not handed out.
    const auto three = manager.getMetadataForPreset ("three");
    ASSERT_EQ (three.effects[0].floatParams.size(), 1u);
    EXPECT_EQ (three.effects[0].floatParams[0].slug, "time");
}

TEST_F (EffectMetadataManagerTest, PresetChecksAreReportedButTheLoadGoesOn)
{
    auto document = smallDocument();
    document["presets"]["three"]["packs"] = json::array ({ "voice", "drums" });     // pack of one
    document["presets"]["two"]["effects"][0]["slug"] = "unknownEffect";           // no description
    document["presets"]["one"]["effects"][0]["params"]["mode"] = "zzz";          // no such choice
    document["presets"]["dup"] = document["presets"]["three"];                   // duplicate slug, same chain

    ReportCounter reports;
    ASSERT_TRUE (manager.initializeFromString (document.dump()).ok);
    // identical chain + duplicate slug + pack + unknown effect + unknown choice
    EXPECT_EQ (reports.count(), 5u);
    EXPECT_EQ (manager.getNumPresets(), 3);
}

TEST_F (EffectMetadataManagerTest, ChainsCompareAfterCompletionFromTheirDescriptions)
{
    ASSERT_TRUE (manager.initializeFromString (smallDocument().dump()).ok);
    using zb::EffectData;
    const EffectData implicitDefaults { "echo", false, {}, {}, {}, "" };
    const EffectData explicitDefaults { "echo", false, { { "trim", 2.0, {} }, { "time", 0.50005, {} }, { "unknown", 9.0, {} } },
                                        { { "mode", "a" } }, { { "hold", false } }, "other-id" };
    const EffectData changed { "echo", false, { { "time", 0.5002, {} } }, {}, {}, "" };
    const EffectData bypassed { "echo", true, {}, {}, {}, "" };

    ReportCounter reports;
    EXPECT_TRUE (manager.effectChainsEqual ({ implicitDefaults }, { explicitDefaults }, false));
    EXPECT_FALSE (manager.effectChainsEqual ({ implicitDefaults }, { changed }, false));
    EXPECT_FALSE (manager.effectChainsEqual ({ implicitDefaults }, { bypassed }, false));
    EXPECT_FALSE (manager.effectChainsEqual ({ implicitDefaults }, { implicitDefaults, implicitDefaults }, false));
    EXPECT_TRUE (manager.effectChainsEqual ({}, {}, false));
    EXPECT_EQ (reports.count(), 0u);

    EXPECT_EQ (manager.findMatchingPresets ({ EffectData { "echo", false, { { "time", 0.3, {} } }, {}, {}, "" } }),
               (std::vector<std::string> { "two" }));
}

TEST_F (EffectMetadataManagerTest, QueriesFollowTheVisibilityRules)
{
    ASSERT_TRUE (manager.initializeFromString (smallDocument().dump()).ok);
    EXPECT_EQ (manager.getRecommendedPresets ("voice"), (std::vector<std::string> { "one", "two", "three" }));
    EXPECT_TRUE (manager.getRecommendedPresets ("drums").empty());
    EXPECT_FALSE (manager.isPresetUnlisted ("one"));
    EXPECT_TRUE (manager.isEffectUngrouped ("helper"));
    EXPECT_TRUE (manager.hasMetadataForAllEffects ({}));
    EXPECT_FALSE (manager.hasMetadataForAllEffects ({ zb::EffectData { "echo" }, zb::EffectData { "nothing" } }));

    auto groups = manager.getEffectGroups();
    ASSERT_EQ (groups.size(), 1u);
    EXPECT_EQ (groups[0].slugs, (std::vector<std::string> { "echo" }));

    manager.setShowHidden (true);
    groups = manager.getEffectGroups();
    ASSERT_EQ (groups.size(), 2u);
    EXPECT_EQ (groups[1].slug, "invisible");
    EXPECT_EQ (groups[1].name, "[Invisible ]");
    EXPECT_EQ (groups[1].slugs, (std::vector<std::string> { "helper" }));
}

TEST_F (EffectMetadataManagerTest, GroupsCanBeReplacedAsJson)
{
    ASSERT_TRUE (manager.initializeFromString (smallDocument().dump()).ok);
    EXPECT_FALSE (manager.setEffectGroups ("{}").ok);
    EXPECT_EQ (manager.setEffectGroups ("{}").message, "Expected array. Giving up.");
    EXPECT_EQ (manager.setEffectGroups ("[1]").message, "Exception in setEffectGroups()");

    const auto result = manager.setEffectGroups (R"([{"slug":"all","name":"All","effects":["echo","helper"]}])");
    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.errorCode, 1);
    EXPECT_FALSE (manager.isEffectUngrouped ("helper"));
}
} // namespace

namespace
{
// A metadata folder made by the test, removed when it ends.
class ScopedFolder
{
public:
    ScopedFolder()
    {
        char pattern[] = "/tmp/zbmetaXXXXXX";
        path = mkdtemp (pattern);
    }
    ~ScopedFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all (path, ec);
    }
    void write (const std::filesystem::path& relative, const std::string& text) const
    {
        std::filesystem::create_directories ((path / relative).parent_path());
        std::ofstream (path / relative) << text;
    }
    std::filesystem::path path;
};

TEST_F (EffectMetadataManagerTest, FolderLayoutIsReadThroughAnEffectsSubfolder)
{
    const auto document = smallDocument();
    ScopedFolder folder;
    for (const char* slug : { "echo", "helper" })
    {
        auto effect = document["effects"][slug];
        effect["display"] = document["effectsUI"]["effects"][slug];
        folder.write (std::filesystem::path ("effects") / "metadata" / (std::string (slug) + ".json"),
                      json { { slug, effect } }.dump());
    }
    json presets = json::array();
    for (const auto& item : document["presets"].items())
        presets.push_back (item.value());
    folder.write ("effects/presets/t.json", presets.dump());  // "two" and "three" start with "t"; "one" does not

    ReportCounter reports;
    const auto result = manager.initializeFromPath (folder.path.string());
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (manager.getVersion(), "Unknown, from path " + folder.path.string());
    EXPECT_EQ (manager.getNumEffects(), 2);
    EXPECT_EQ (manager.getNumPresets(), 3);
    EXPECT_EQ (manager.getMaxEffectsPerChain(), 8);
    // "one" does not begin with "t"; a folder has no groups, so each visible preset's effect is ungrouped.
    EXPECT_EQ (reports.count(), 4u);
}

TEST_F (EffectMetadataManagerTest, MissingOrBrokenFoldersFail)
{
    ReportCounter reports;
    auto result = manager.initializeFromPath ("/nonexistent/zbmeta/folder");
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "");
    EXPECT_EQ (reports.count(), 1u);

    ScopedFolder folder;
    folder.write ("metadata/fx.json", "{ not json");
    std::filesystem::create_directories (folder.path / "presets");
    result = manager.initializeFromPath (folder.path.string());
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (manager.getNumEffects(), 0);
}

TEST_F (EffectMetadataManagerTest, OneEffectCanBeAddedToTheInstalledState)
{
    ASSERT_TRUE (manager.initializeFromString (smallDocument().dump()).ok);
    auto effect = smallDocument()["effects"]["helper"];
    effect["slug"] = "extra";
    effect["display"] = smallDocument()["effectsUI"]["effects"]["helper"];
    const auto result = manager.addMetadataForOneEffect (json { { "extra", effect } }.dump());
    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.errorCode, 1);
    EXPECT_EQ (result.message, "extra");
    EXPECT_TRUE (manager.isEffectAvailable ("extra"));
    EXPECT_EQ (manager.getNumPresets(), 3);

    // A document without recommended lists is single-effect metadata.
    auto single = json { { "another", effect } };
    single["another"]["slug"] = "another";
    single["presets"] = json::object();
    EXPECT_FALSE (manager.initializeFromString (single.dump()).ok);  // "presets" has no "slug"
}
} // namespace

namespace
{
TEST_F (EffectMetadataManagerTest, HiddenPresetsAreGatheredIntoSyntheticGroups)
{
    auto document = smallDocument();
    const auto addPreset = [&document] (const std::string& slug, const char* pack, double time) {
        document["presets"][slug] = { { "slug", slug }, { "name", "P " + slug }, { "description", "d" },
                                      { "packs", json::array ({ pack }) },
                                      { "effects", json::array ({ { { "slug", "echo" }, { "params", { { "time", time } } } } }) } };
    };
    addPreset ("base", "experimental", 0.5);
    addPreset ("base_v2", "experimental", 0.6);
    addPreset ("base_v3", "experimental", 0.7);
    addPreset ("vfxOne", "experimental", 0.8);
    addPreset ("vfxMaster", "mastering", 0.9);
    document["presets"]["none"] = { { "slug", "none" }, { "name", "None" }, { "description", "d" }, { "packs", json::array() },
                                    { "effects", json::array() } };
    document["presetsUI"]["group"] = json::array ({
        { { "slug", "voice" }, { "name", "Voice" }, { "presets", { "one", "two", "three" } } },
        { { "slug", "new" }, { "name", "New" }, { "presets", { "two" } } },
        { { "slug", "empty" }, { "name", "Empty" }, { "presets", json::array() } },
    });
    ASSERT_TRUE (manager.initializeFromString (document.dump()).ok);

    auto groups = manager.getPresetGroups();
    ASSERT_EQ (groups.size(), 1u);
    EXPECT_EQ (groups[0].slug, "voice");
    EXPECT_TRUE (manager.getMetadataForPreset ("two").isNew);
    EXPECT_FALSE (manager.getMetadataForPreset ("one").isNew);
    EXPECT_TRUE (manager.isPresetUnlisted ("base"));

    manager.setShowHidden (true);
    groups = manager.getPresetGroups();
    ASSERT_EQ (groups.size(), 4u);
    EXPECT_EQ (groups[1].name, "[VFX]");
    EXPECT_EQ (groups[1].slugs, (std::vector<std::string> { "vfxOne" }));
    EXPECT_EQ (groups[2].name, "[Mastering]");
    EXPECT_EQ (groups[2].slugs, (std::vector<std::string> { "vfxMaster" }));
    EXPECT_EQ (groups[3].name, "[Invisible]");
    EXPECT_EQ (groups[3].slugs, (std::vector<std::string> { "base_v3" }));
}
} // namespace

namespace
{
TEST_F (EffectMetadataManagerTest, VersionSuffixesOfPresetSlugsAreChecked)
{
    auto document = smallDocument();
    const auto addPreset = [&document] (const std::string& slug, const char* pack, double time) {
        document["presets"][slug] = { { "slug", slug }, { "name", "P " + slug }, { "description", "d" },
                                      { "packs", json::array ({ pack }) },
                                      { "effects", json::array ({ { { "slug", "echo" }, { "params", { { "time", time } } } } }) } };
    };
    addPreset ("one_v2", "voice", 0.6);     // makes the listed "one" an old version
    addPreset ("x_vz", "experimental", 0.7); // no number after "_v"
    addPreset ("y_v1", "experimental", 0.8); // versions start at 2

    ReportCounter reports;
    ASSERT_TRUE (manager.initializeFromString (document.dump()).ok);
    EXPECT_EQ (reports.count(), 4u);
}
} // namespace

namespace
{
TEST_F (EffectMetadataManagerTest, QueriesSeeWholeStatesWhileLoadsRun)
{
    const auto first = smallDocument();
    auto second = smallDocument();
    second["version"] = "2.0";
    second["effects"]["echo"]["params"].erase ("hold");
    second["effectsUI"]["effects"]["echo"]["rows"][1]["params"] = json::array ({ "time" });
    second["effectsUI"]["effects"]["echo"]["rows"][0]["params"] = json::array ({ "mode" });
    const std::string texts[] = { first.dump(), second.dump() };
    ASSERT_TRUE (manager.initializeFromString (texts[0]).ok);

    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 };
    std::thread reader ([&] {
        while (!done.load())
        {
            const auto version = manager.getVersion();
            const auto echo = manager.getMetadataForEffect ("echo");
            const auto preset = manager.getMetadataForPreset ("one");
            if (echo.slug != "echo" || preset.slug != "one" || (version != "1.0" && version != "2.0"))
                ++torn;
        }
    });
    for (int i = 0; i < 40; ++i)
        manager.initializeFromString (texts[i % 2]);
    done = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0);
}
} // namespace
