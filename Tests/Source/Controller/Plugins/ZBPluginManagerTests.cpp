#include "Controller/PluginCatalog.h"
#include "Controller/PluginController.h"
#include "Controller/Plugins/PryxPluginDescription.h"
#include "Controller/Plugins/ZBPluginManager.h"
#include "Controller/PryxController.h"
#include "Engine/Source/NativeDSPProcessor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Model/BusTrack.h"
#include "Model/IBuiltInPresetServices.h"
#include "../../Model/TrackTestSupport.h"

#include "effects/framework/WebEffect.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "resources/ResourceManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace pryx::test
{
namespace
{
// The shipped metadata with content categories of the test's own: one preset under two keys of
// the same display name, one under keys of two names.
std::shared_ptr<EffectMetadataManager> MakeFixtureMetadata()
{
    std::string text;
    if (!ResourceManager::getResourceAsString("effects.json", text).ok)
        return nullptr;
    auto document = nlohmann::json::parse(text);
    document["types"]["drum-kit"] = { "masterLoud" };
    document["types"]["drum-machine"] = { "masterLoud" };
    document["types"]["piano"] = { "masterWarm" };
    document["types"]["synth-piano"] = { "masterWarm" };
    auto manager = std::make_shared<EffectMetadataManager>(false, std::string());
    if (!manager->initializeFromString(document.dump()).ok)
        return nullptr;
    return manager;
}

// Each test installs its own manager process-wide; the next test (and the engine's built-in
// effects) get the shipped metadata back.
struct ZBPluginManagerFixture : ::testing::Test
{
    PluginCatalog catalog;
    bool engineVersionChanged = false;
    bool includeHidden = false;
    bool withMetadata = true;
    std::shared_ptr<zb::EffectMetadataManager> previousInstalled = WebEffect::getEffectMetadataManager();

    ~ZBPluginManagerFixture() override
    {
        WebEffect::setEffectMetadataManager(previousInstalled != nullptr ? previousInstalled : EffectMetadataManager::createWithOption());
    }

    std::shared_ptr<ZBPluginManager> MakeManager()
    {
        ZBPluginManager::Environment environment;
        environment.engineVersionChanged = [this] { return engineVersionChanged; };
        environment.includeHiddenEffects = [this] { return includeHidden; };
        environment.catalog = &catalog;
        environment.makeMetadataManager = [this]() -> std::shared_ptr<EffectMetadataManager> {
            return withMetadata ? MakeFixtureMetadata() : nullptr;
        };
        auto manager = std::make_shared<ZBPluginManager>(std::move(environment));
        manager->Initialise();
        return manager;
    }

    void AddToCatalog(const PryxPluginDescription& description)
    {
        ASSERT_TRUE(catalog.AddPlugin(description));
    }
};

juce::StringArray SlugsOf(const std::vector<PryxPluginDescription>& descriptions)
{
    juce::StringArray slugs;
    for (const auto& description : descriptions)
        slugs.add(description.slug);
    return slugs;
}
} // namespace

TEST(PryxPluginDescription, DefaultsAndCopiesAreIndependent)
{
    PryxPluginDescription original;
    EXPECT_EQ(original.assets.tagSeparators, "|");
    EXPECT_EQ(original.assets.scaleFactor, 1.0);
    EXPECT_TRUE(original.assets.isDPIAware);
    EXPECT_TRUE(original.assets.isVisible);
    EXPECT_EQ(original.scanProcessArchitecture, -1);
    EXPECT_EQ(original.uniqueId, 0);

    original.name = "Echo";
    original.slug = "echo";
    original.assets.tags = "a|b";
    PryxPluginDescription copy = original;
    copy.name = "Other";
    copy.slug = "other";
    copy.assets.tags = "c";
    EXPECT_EQ(original.name, "Echo");
    EXPECT_EQ(original.slug, "echo");
    EXPECT_EQ(original.assets.tags, "a|b");

    // The catalog's identity: differing only in name is the same plug-in, in uniqueId not.
    copy = original;
    copy.name = "Renamed";
    EXPECT_TRUE(copy.isDuplicateOf(original));
    copy.uniqueId = 5;
    EXPECT_FALSE(copy.isDuplicateOf(original));
}

TEST(PryxPluginDescription, BuiltInIdentityNumberIsStable)
{
    juce::PluginDescription reverb;
    reverb.pluginFormatName = "Trelmar";
    reverb.name = "ZRV-200";
    reverb.fileOrIdentifier = "Trelmar/Trelmar/reverb";
    // Catalog files keep these numbers: they must not change between builds or runs.
    EXPECT_EQ(ComputeBuiltInUniqueId(reverb), 867203758);

    juce::PluginDescription preset;
    preset.pluginFormatName = "ZBPreset";
    preset.name = "Shared Reverb";
    preset.fileOrIdentifier = "Trelmar/ZBPreset/sharedReverb";
    EXPECT_EQ(ComputeBuiltInUniqueId(preset), 1775733657);

    // Made while the ids are 0: a numbered description gives the same number again; other fields
    // do not count, the name does.
    reverb.uniqueId = 867203758;
    reverb.deprecatedUid = 12;
    reverb.category = "Fx";
    reverb.lastFileModTime = juce::Time(123456);
    EXPECT_EQ(ComputeBuiltInUniqueId(reverb), 867203758);
    reverb.name = "Reverb";
    EXPECT_NE(ComputeBuiltInUniqueId(reverb), 867203758);
}

TEST_F(ZBPluginManagerFixture, PresetDescriptionsCarryTheirDisplayCategories)
{
    auto manager = MakeManager();
    ASSERT_NE(manager->GetEffectMetadataManager(), nullptr);

    struct Case
    {
        const char* slug;
        const char* category;
    };
    const std::vector<Case> cases {
        { "masterLoud", "Drums" },                // "drum-kit" and "drum-machine": one name, once
        { "masterWarm", "Keyboards|Synthesizers" }, // "piano" and "synth-piano"
        { "warmVocal", "Vocals" },
        { "sharedReverb", "Send Bus" },
        { "none", "" }, // filed under no key
    };
    for (const auto& c : cases)
    {
        PryxPluginDescription description;
        ASSERT_EQ(manager->MakePresetDescription(description, c.slug), pz::Result_Success) << c.slug;
        EXPECT_EQ(description.category, c.category) << c.slug;
        EXPECT_EQ(description.slug, c.slug);
        EXPECT_EQ(description.fileOrIdentifier, juce::String("Trelmar/ZBPreset/") + c.slug);
        EXPECT_EQ(description.uniqueId, ComputeBuiltInUniqueId(description)) << c.slug;
    }

    PryxPluginDescription shared;
    const auto before = juce::Time::getCurrentTime().toMilliseconds();
    ASSERT_EQ(manager->MakePresetDescription(shared, "sharedReverb"), pz::Result_Success);
    EXPECT_EQ(shared.pluginFormatName, "ZBPreset");
    EXPECT_EQ(shared.manufacturerName, "Trelmar");
    EXPECT_EQ(shared.version, "v4.3");
    EXPECT_EQ(shared.name, "Shared Reverb");
    EXPECT_FALSE(shared.descriptiveName.isEmpty());
    EXPECT_TRUE(shared.hasSharedContainer);
    EXPECT_FALSE(shared.isInstrument);
    EXPECT_EQ(shared.numInputChannels, 2);
    EXPECT_EQ(shared.numOutputChannels, 2);
    EXPECT_EQ(shared.uniqueId, 1775733657);
    EXPECT_GE(shared.lastFileModTime.toMilliseconds(), before);

    // Only presets filed under a category are listed, in key order.
    const auto slugs = manager->GetPresetSlugs();
    EXPECT_TRUE(slugs.contains("masterLoud") && slugs.contains("sharedReverb") && slugs.contains("warmVocal"));
    EXPECT_FALSE(slugs.contains("none"));
    auto sorted = slugs;
    sorted.sort(false);
    EXPECT_EQ(slugs, sorted);

    PryxPluginDescription untouched;
    untouched.name = "keep";
    EXPECT_EQ(manager->MakePresetDescription(untouched, "noSuchPreset"), pz::Result_NotFound);
    EXPECT_EQ(untouched.name, "keep");
}

TEST_F(ZBPluginManagerFixture, EffectsAreListedByGroupAndDescribedOnDemand)
{
    auto manager = MakeManager();

    PryxPluginDescription compressor;
    ASSERT_EQ(manager->MakeEffectDescription(compressor, "compressor"), pz::Result_Success);
    EXPECT_EQ(compressor.pluginFormatName, "Trelmar");
    EXPECT_EQ(compressor.category, "Fx|Dynamics");
    EXPECT_EQ(compressor.fileOrIdentifier, "Trelmar/Trelmar/compressor");
    EXPECT_FALSE(compressor.hasSharedContainer);
    EXPECT_FALSE(compressor.name.isEmpty());

    PryxPluginDescription reverb;
    ASSERT_EQ(manager->MakeEffectDescription(reverb, "reverb"), pz::Result_Success);
    EXPECT_EQ(reverb.name, "ZRV-200");
    EXPECT_TRUE(reverb.descriptiveName.isNotEmpty() && !reverb.descriptiveName.startsWith("@{"));
    EXPECT_EQ(reverb.category, "Fx");
    EXPECT_EQ(reverb.uniqueId, 867203758);

    // Grouped effects and "reverb" are listed; an effect outside every group is not, yet is
    // described on demand when the catalog lacks it. A grouped effect the catalog lacks is not.
    const auto slugs = manager->GetEffectSlugs();
    EXPECT_TRUE(slugs.contains("compressor"));
    EXPECT_TRUE(slugs.contains("reverb"));
    EXPECT_FALSE(slugs.contains("gain"));
    PryxPluginDescription made;
    EXPECT_EQ(manager->MakeBuiltInSourceEntry(made, "gain", ZBPluginManager::SourceKind_Effect), pz::Result_Success);
    EXPECT_EQ(made.slug, "gain");
    EXPECT_EQ(manager->MakeHiddenEffectDescription(made, "gain"), pz::Result_Success);
    EXPECT_EQ(manager->MakeHiddenEffectDescription(made, "compressor"), pz::Result_NotFound);

    struct Case
    {
        const char* slug;
        int32_t kind;
        pz::Result expected;
    };
    const std::vector<Case> withoutCatalog {
        { "compressor", ZBPluginManager::SourceKind_Effect, pz::Result_NotFound },
        { "compressor", ZBPluginManager::SourceKind_InstrumentOrEffect, pz::Result_NotFound },
        { "reverb", ZBPluginManager::SourceKind_InstrumentOrEffect, pz::Result_Success },
        { "sharedReverb", ZBPluginManager::SourceKind_Preset, pz::Result_NotFound },
        { "reverb", ZBPluginManager::SourceKind_Instrument, pz::Result_NotFound },
        { "reverb", ZBPluginManager::SourceKind_TrackTemplate, pz::Result_NotFound },
        { "reverb", 5, pz::Result_Param },
        { "reverb", -1, pz::Result_Param },
    };
    for (const auto& c : withoutCatalog)
    {
        PryxPluginDescription description;
        description.name = "keep";
        EXPECT_EQ(manager->MakeBuiltInSourceEntry(description, c.slug, c.kind), c.expected) << c.slug << " kind " << c.kind;
        if (c.expected != pz::Result_Success)
        {
            EXPECT_EQ(description.name, "keep") << c.slug << " kind " << c.kind;
        }
    }

    // Catalog entries are copied as they stand, matched by slug and format.
    compressor.assets.tags = "from catalog";
    AddToCatalog(compressor);
    PryxPluginDescription preset;
    ASSERT_EQ(manager->MakePresetDescription(preset, "sharedReverb"), pz::Result_Success);
    preset.assets.tags = "preset from catalog";
    AddToCatalog(preset);
    PryxPluginDescription found;
    ASSERT_EQ(manager->MakeBuiltInSourceEntry(found, "compressor", ZBPluginManager::SourceKind_Effect), pz::Result_Success);
    EXPECT_EQ(found.assets.tags, "from catalog");
    ASSERT_EQ(manager->MakeBuiltInSourceEntry(found, "sharedReverb", ZBPluginManager::SourceKind_Preset), pz::Result_Success);
    EXPECT_EQ(found.assets.tags, "preset from catalog");
    EXPECT_EQ(manager->MakeBuiltInSourceEntry(found, "sharedReverb", ZBPluginManager::SourceKind_Effect), pz::Result_Success);
    EXPECT_EQ(found.pluginFormatName, "Trelmar") << "an ungrouped slug is described as an effect, not the preset entry";
}

TEST_F(ZBPluginManagerFixture, HiddenEffectsAreListedWhenTheSettingIsOn)
{
    includeHidden = true;
    auto manager = MakeManager();
    EXPECT_TRUE(manager->GetEffectSlugs().contains("gain"));
    PryxPluginDescription gain;
    ASSERT_EQ(manager->MakeEffectDescription(gain, "gain"), pz::Result_Success);
    EXPECT_TRUE(manager->IsAvailable(gain));
}

TEST_F(ZBPluginManagerFixture, PresetEffectsFollowTheChainOrder)
{
    auto manager = MakeManager();
    // The catalog lists them in another order than the preset's chain.
    for (const char* slug : { "vevaruz", "compressor", "threeBandEq2" })
    {
        PryxPluginDescription description;
        ASSERT_EQ(manager->MakeEffectDescription(description, slug), pz::Result_Success);
        AddToCatalog(description);
    }
    PryxPluginDescription warmVocal;
    ASSERT_EQ(manager->MakePresetDescription(warmVocal, "warmVocal"), pz::Result_Success);
    ZBPluginManager::PresetEffects effects;
    EXPECT_EQ(manager->GetPresetEffects(effects, warmVocal), pz::Result_Success);
    EXPECT_EQ(SlugsOf(effects.descriptions), juce::StringArray({ "threeBandEq2", "compressor", "vevaruz" }));
    ASSERT_EQ(effects.effects.size(), 3u);
    EXPECT_EQ(effects.effects[0].slug, "threeBandEq2");
    EXPECT_EQ(effects.effects[2].slug, "vevaruz");
    EXPECT_FALSE(effects.effects[1].floatParams.empty());

    // An effect that cannot be described is skipped; the model's look-up then refuses the preset
    // rather than give a shorter chain.
    catalog.RemovePlugin(catalog.GetPlugins().front());
    ZBPluginManager::PresetEffects partial;
    manager->GetPresetEffects(partial, warmVocal);
    EXPECT_EQ(SlugsOf(partial.descriptions), juce::StringArray({ "threeBandEq2", "compressor" }));
    EXPECT_EQ(partial.effects.size(), 2u);

    auto services = MakeBuiltInPresetServices(manager);
    std::vector<juce::PluginDescription> looked;
    EXPECT_EQ(services->GetPresetEffects("warmVocal", looked), pz::Result_NotFound);
    EXPECT_EQ(services->GetPresetEffects("noSuchPreset", looked), pz::Result_NotFound);
    ASSERT_EQ(services->GetPresetEffects("sharedReverb", looked), pz::Result_Success);
    ASSERT_EQ(looked.size(), 1u);
    EXPECT_EQ(looked[0].fileOrIdentifier, "Trelmar/Trelmar/reverb");

    manager.reset();
    EXPECT_EQ(services->GetPresetEffects("sharedReverb", looked), pz::Result_NotFound);
}

TEST_F(ZBPluginManagerFixture, AvailabilityAndRefreshOfBuiltInEntries)
{
    auto manager = MakeManager();
    PryxPluginDescription reverb, compressor, gain, preset, missingPreset, noSlug, hosted;
    ASSERT_EQ(manager->MakeEffectDescription(reverb, "reverb"), pz::Result_Success);
    ASSERT_EQ(manager->MakeEffectDescription(compressor, "compressor"), pz::Result_Success);
    ASSERT_EQ(manager->MakeEffectDescription(gain, "gain"), pz::Result_Success);
    ASSERT_EQ(manager->MakePresetDescription(preset, "sharedReverb"), pz::Result_Success);
    missingPreset = preset;
    missingPreset.slug = "gone";
    noSlug = reverb;
    noSlug.slug = "";
    hosted.pluginFormatName = "VST3";
    hosted.slug = "reverb";

    struct Case
    {
        const char* label;
        const PryxPluginDescription* description;
        bool available;
        bool refreshOnNewEngine;
    };
    const std::vector<Case> cases {
        { "reverb outside every group", &reverb, true, true },
        { "grouped effect", &compressor, true, true },
        { "hidden effect", &gain, false, true },
        { "preset", &preset, true, true },
        { "unknown preset", &missingPreset, false, true },
        { "effect without slug", &noSlug, false, true },
        { "hosted plug-in", &hosted, false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(manager->IsAvailable(*c.description), c.available) << c.label;
        engineVersionChanged = false;
        EXPECT_FALSE(manager->NeedsRefresh(*c.description)) << c.label;
        engineVersionChanged = true;
        EXPECT_EQ(manager->NeedsRefresh(*c.description), c.refreshOnNewEngine) << c.label;
    }
}

TEST_F(ZBPluginManagerFixture, WithoutMetadataNothingIsDescribed)
{
    withMetadata = false;
    auto manager = MakeManager();
    EXPECT_EQ(manager->GetEffectMetadataManager(), nullptr);
    EXPECT_TRUE(manager->GetEffectSlugs().isEmpty());
    EXPECT_TRUE(manager->GetPresetSlugs().isEmpty());
    PryxPluginDescription description;
    EXPECT_EQ(manager->MakeEffectDescription(description, "reverb"), pz::Result_NotFound);
    EXPECT_EQ(manager->MakePresetDescription(description, "sharedReverb"), pz::Result_NotFound);
    description.pluginFormatName = "ZBPreset";
    description.slug = "sharedReverb";
    EXPECT_FALSE(manager->IsAvailable(description));
}

// A bus whose chain holds the effects of the shipped "sharedReverb" goes to the online format without a mix-down.
TEST_F(ZBPluginManagerFixture, SharedReverbBusTransfersWithoutMixdown)
{
    auto manager = MakeManager();
    const auto installed = MakeBuiltInPresetServices(manager);
    SetBuiltInPresetServices(installed);
    const std::unique_ptr<const IBuiltInPresetServices, void (*)(const IBuiltInPresetServices*)> uninstall(
        installed.get(), [](const IBuiltInPresetServices* services) { ResetBuiltInPresetServicesIf(services); });

    TrackFixture base;
    auto bus = std::make_shared<BusTrack>(base.graph, base.services);
    bus->SetVolume(1.000005);
    bus->SetPan(0.0);
    auto chain = bus->GetMixer()->CreateChain();
    PryxPluginDescription reverb;
    ASSERT_EQ(manager->MakeBuiltInSourceEntry(reverb, "reverb", ZBPluginManager::SourceKind_Effect), pz::Result_Success);
    // An effect made from its slug carries the catalog's identity of the effect.
    auto effect = std::make_shared<NativeDSPProcessor>(base.engine);
    ASSERT_TRUE(effect->CreateFromIdentifier("reverb", false));
    EXPECT_EQ(effect->GetDescription().fileOrIdentifier, reverb.fileOrIdentifier);
    EXPECT_EQ(effect->GetDescription().uniqueId, reverb.uniqueId);
    EXPECT_EQ(effect->GetSlug(), "reverb");
    chain->InsertEffects({ effect });
    EXPECT_TRUE(bus->CanTransferWithoutMixdown(false, false));
    bus->SetVolume(0.9);
    EXPECT_FALSE(bus->CanTransferWithoutMixdown(false, false));
}
// The plug-in controller owns an initialised manager with the shipped metadata and offers its
// presets to the model while it exists.
TEST_F(ZBPluginManagerFixture, PluginControllerOffersTheShippedPresetsWhileItLives)
{
    PryxController owner;
    std::vector<juce::PluginDescription> effects;
    {
        PluginController plugins(owner);
        const auto manager = plugins.GetPluginManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->GetEffectMetadataManager(), nullptr);
        EXPECT_TRUE(manager->GetPresetSlugs().contains("sharedReverb"));
        ASSERT_EQ(GetBuiltInPresetServices()->GetPresetEffects("sharedReverb", effects), pz::Result_Success);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0].fileOrIdentifier, "Trelmar/Trelmar/reverb");
        EXPECT_EQ(effects[0].uniqueId, 867203758);
    }
    effects.clear();
    EXPECT_EQ(GetBuiltInPresetServices()->GetPresetEffects("sharedReverb", effects), pz::Result_NotFound);
    EXPECT_TRUE(effects.empty());
}
} // namespace pryx::test
