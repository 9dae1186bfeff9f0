#pragma once

// Describes the audio engine library's built-in effects and preset chains as plug-ins, so the
// catalog, the browser and the track code treat them like hosted plug-ins. Owns the process's
// effect metadata manager and installs it for the engine's effects. Sound banks (built-in
// instruments) are not part of this build: instrument look-ups find nothing.
#include "Controller/Plugins/PryxPluginDescription.h"
#include "PryxShared/Utils/Result.h"

#include "effects/metadata/EffectData.h"
#include "effects/metadata/PresetMetadata.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class EffectMetadataManager;

namespace pryx
{
struct PluginCatalog;
class IBuiltInPresetServices;

class ZBPluginManager
{
public:
    // Kinds of MakeBuiltInSourceEntry.
    enum BuiltInSourceKind : int32_t
    {
        SourceKind_Effect = 0,
        SourceKind_Instrument = 1,
        SourceKind_Preset = 2,
        SourceKind_TrackTemplate = 3,
        SourceKind_InstrumentOrEffect = 4
    };

    static constexpr const char* EffectFormat = "Trelmar";
    static constexpr const char* PresetFormat = "ZBPreset";
    static constexpr const char* TemplateFormat = "ZBTemplate";
    static constexpr const char* BuiltInVersion = "v4.3";

    // What the manager reads from the running program; tests give their own.
    struct Environment
    {
        // The application's engine-version-changed flag (read at each use).
        std::function<bool()> engineVersionChanged;
        // The "IncludeHiddenTrelmarEffects" setting.
        std::function<bool()> includeHiddenEffects;
        // The plug-in catalog; without one no catalog entry is ever found.
        PluginCatalog* catalog = nullptr;
        // Makes the metadata manager at Initialise.
        std::function<std::shared_ptr<EffectMetadataManager>()> makeMetadataManager;
    };

    // A preset chain's effects: descriptions and the matching effect data, in chain order.
    struct PresetEffects
    {
        std::vector<PryxPluginDescription> descriptions;
        std::vector<zb::EffectData> effects;
    };

    // The running program's flag, settings, catalog and the shipped metadata.
    static Environment ProgramEnvironment();

    ZBPluginManager();
    explicit ZBPluginManager(Environment environment);
    ~ZBPluginManager();

    ZBPluginManager(const ZBPluginManager&) = delete;
    ZBPluginManager& operator=(const ZBPluginManager&) = delete;

    // Once, right after construction.
    void Initialise();

    std::shared_ptr<EffectMetadataManager> GetEffectMetadataManager() const { return metadataManager; }

    // ---- Effects ----------------------------------------------------------------------------
    // The effects that belong in the catalog: those in a group, and "reverb" in any case.
    juce::StringArray GetEffectSlugs();
    juce::StringArray GetEffectGroupNames(const juce::String& slug);
    std::vector<GroupMetadata> GetEffectGroups();
    // "Fx", then "|" and each group name of the effect.
    juce::String GetEffectCategory(const juce::String& slug);
    pz::Result MakeEffectDescription(PryxPluginDescription& description, const juce::String& slug);
    // 9 for an effect that belongs to a group.
    pz::Result MakeHiddenEffectDescription(PryxPluginDescription& description, const juce::String& slug);

    // ---- Presets ----------------------------------------------------------------------------
    juce::StringArray GetPresetSlugs() const;
    pz::Result MakePresetDescription(PryxPluginDescription& description, const juce::String& slug);
    // Always 0; effects that cannot be described are left out.
    pz::Result GetPresetEffects(PresetEffects& out, const PryxPluginDescription& preset);

    // ---- Look-up ----------------------------------------------------------------------------
    // The catalog's entry of the built-in, else a description made for it (effects only). 4 for a
    // kind outside 0 to 4, 9 when nothing holds the slug; the description is then left untouched.
    pz::Result MakeBuiltInSourceEntry(PryxPluginDescription& description, const juce::String& slug, int32_t kind);
    bool NeedsRefresh(const PryxPluginDescription& description) const;
    bool IsAvailable(const PryxPluginDescription& description);

    static juce::String GetEffectIdentifier(const juce::String& slug);
    static juce::String GetPresetIdentifier(const juce::String& slug);
    // The display name of a content category key; the key itself when the table lacks it.
    static juce::String GetCategoryDisplayName(const juce::String& key);

private:
    bool IsEngineVersionChanged() const;
    bool IncludeHiddenEffects() const;
    bool IsGrouped(const juce::String& slug);
    // No sound banks in this build: every instrument look-up finds nothing.
    pz::Result MakeInstrumentDescriptionForSlug(PryxPluginDescription& description, const juce::String& slug);

    Environment environment;
    std::shared_ptr<EffectMetadataManager> metadataManager;
    // Preset slug -> the category keys it is filed under, in the order Initialise met them.
    std::map<juce::String, juce::StringArray> presetCategories;
    std::mutex groupLock;
    std::vector<GroupMetadata> groupCache;
};

// The program's built-in preset services over a plug-in manager (answers 9 once it is gone).
std::shared_ptr<IBuiltInPresetServices> MakeBuiltInPresetServices(std::weak_ptr<ZBPluginManager> manager);
} // namespace pryx
