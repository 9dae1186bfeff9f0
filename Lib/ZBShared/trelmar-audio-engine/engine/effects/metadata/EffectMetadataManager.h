#pragma once

#include "effects/metadata/IEffectMetadataManager.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Holds the effect, preset and group metadata. A load builds a fresh
// MetadataState privately and installs it whole, so queries never see a
// half-built state; every query copies what it returns under the lock.
class EffectMetadataManager : public zb::EffectMetadataManager
{
public:
    struct MetadataState
    {
        std::string version;
        std::map<std::string, EffectMetadata> effects;
        std::map<std::string, PresetMetadata> presets;
        std::map<std::string, std::vector<std::string>> recommendedPresets;
        std::vector<GroupMetadata> effectGroups;
        std::vector<GroupMetadata> presetGroups;
    };

    // Sets the process-wide locale text and current language.
    EffectMetadataManager (bool showHiddenOption, const std::string& locale);
    ~EffectMetadataManager() override;

    // A manager with the built-in metadata loaded (empty when that load fails).
    static std::shared_ptr<EffectMetadataManager> createWithOption();
    // Deprecated: prints a notice and calls createWithOption().
    static std::shared_ptr<EffectMetadataManager> create();

    // Loading
    zb::Result resetToDefaultMetadata() override;
    zb::Result initializeFromString (const std::string& metadataString) override;
    zb::Result initializeFromPath (const std::string& path) override;
    zb::Result setEffectGroups (const std::string& groupsJson) override;
    zb::Result addMetadataForOneEffect (const std::string& metadataString) override;
    std::string getVersion() override;

    // Queries
    int32_t getMaxEffectsPerChain() override;
    std::vector<std::string> getEffectSlugs() override;
    int32_t getNumEffects() override;
    std::vector<GroupMetadata> getEffectGroups() override;
    void setShowHidden (bool showHidden) override;
    EffectMetadata getMetadataForEffect (const std::string& effectSlug) override;
    std::vector<std::string> getPresetSlugs() override;
    int32_t getNumPresets() override;
    std::vector<GroupMetadata> getPresetGroups() override;
    std::vector<std::string> getRecommendedPresets (const std::string& kind) override;
    PresetMetadata getMetadataForPreset (const std::string& presetSlug) override;
    bool hasMetadataForPreset (const std::string& presetSlug) override;
    bool isPresetUnlisted (const std::string& presetSlug) override;
    bool isEffectAvailable (const std::string& effectSlug) override;
    bool isEffectUngrouped (const std::string& effectSlug) override;
    bool hasMetadataForAllEffects (const std::vector<zb::EffectData>& chain) override;
    bool effectChainsEqual (const std::vector<zb::EffectData>& chainA,
                            const std::vector<zb::EffectData>& chainB,
                            bool compareAutomation) override;

    EffectMetadata getMetadataForEffectIncludingNonVisible (const std::string& effectSlug);

    // Slugs of the installed presets whose chain equals the given one.
    std::vector<std::string> findMatchingPresets (const std::vector<zb::EffectData>& chain);

    // Installs a built state; the caller's pointer comes back holding the
    // previous one. Code 1 with a notice when effects were replaced.
    zb::Result setNewState (std::shared_ptr<MetadataState>& newState);

    // Adds the metadata texts registered with the effect registry.
    void addRegisteredMetadataToState (MetadataState& state);

    // Adds built-in single-effect metadata resources; with all clear, only
    // those whose slug is not known yet.
    void loadBundledIndividualEffectMetadata (bool all);

    // --- Readers (no lock; the target state belongs to the caller) ---

    // Reads one effect and its UI description (null when none) into the state.
    // Returns the slug; throws the JSON library's type error on a value of the
    // wrong kind.
    static std::string parseEffect (MetadataState& state, const nlohmann::json& effect, const nlohmann::json& effectUI);

    // Reads a single-effect text (an object keyed by effect slug) into the state.
    static zb::Result addMetadataForOneEffect (const std::string& metadataString, MetadataState& state);

    // Reads one preset object into the state; returns its slug.
    static std::string parsePreset (MetadataState& state, const nlohmann::json& presetJson);

    static std::vector<std::string> findMatchingPresets (const MetadataState& state,
                                                         const std::vector<zb::EffectData>& chain);

    // Checks presets against the descriptions and snaps every preset float
    // value to its step and range.
    static zb::Result verifyPresets (std::shared_ptr<MetadataState>& state);

    // --- Comparison ---
    static void checkForMismatch (const std::vector<zb::EffectData>& chainA, const std::vector<zb::EffectData>& chainB);
    static bool effectDataEqual (const zb::EffectData& effectDataA, const zb::EffectData& effectDataB, bool compareAutomation);
    // The entry with every described parameter present (defaults filled in),
    // undescribed ones dropped, each list sorted by slug.
    static zb::EffectData completeEffectData (const MetadataState& state, const zb::EffectData& effectData);
    static bool effectChainsEqual (const MetadataState& state,
                                   const std::vector<zb::EffectData>& chainA,
                                   const std::vector<zb::EffectData>& chainB,
                                   bool compareAutomation);

    // "@{key}" -> the localised text; any other text unchanged.
    static std::string resolveString (const std::string& text);

private:
    std::recursive_mutex mutex;
    std::atomic<int32_t> maxEffectsPerChain { 8 };
    std::shared_ptr<MetadataState> state;
    std::atomic<bool> showHidden { false };
};

// True when the value is an object holding the key with a JSON string.
bool hasStringField (const nlohmann::json& value, const char* key);
inline bool hasStringField (const nlohmann::json& value, const std::string& key)
{
    return hasStringField (value, key.c_str());
}

bool isValidEnumType (const std::string& enumType);
bool onlyDigits (const std::string& text);

// Reads one entry of an effect's "params" into the matching list.
void parseParam (const std::string& slug,
                 bool effectVisible,
                 const std::string& paramSlug,
                 const nlohmann::json& param,
                 std::vector<FloatParamMetadata>& floatParams,
                 std::vector<EnumParamMetadata>& enumParams,
                 std::vector<BoolParamMetadata>& boolParams,
                 std::set<std::string>& visibleParams);
