#pragma once

#include "core/Result.h"
#include "effects/metadata/EffectData.h"
#include "effects/metadata/EffectMetadata.h"
#include "effects/metadata/PresetMetadata.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zb
{

// What the engine knows about its effects as data: effect descriptions,
// presets, groups and recommended presets. Every query returns copies.
class EffectMetadataManager
{
public:
    virtual ~EffectMetadataManager() = default;

    virtual Result resetToDefaultMetadata() = 0;
    virtual Result initializeFromString (const std::string& metadataString) = 0;
    virtual Result initializeFromPath (const std::string& path) = 0;
    virtual Result setEffectGroups (const std::string& groupsJson) = 0;
    virtual Result addMetadataForOneEffect (const std::string& metadataString) = 0;
    virtual std::string getVersion() = 0;

    virtual int32_t getMaxEffectsPerChain() = 0;
    virtual std::vector<std::string> getEffectSlugs() = 0;
    virtual int32_t getNumEffects() = 0;
    virtual std::vector<GroupMetadata> getEffectGroups() = 0;
    virtual void setShowHidden (bool showHidden) = 0;
    virtual EffectMetadata getMetadataForEffect (const std::string& effectSlug) = 0;
    virtual std::vector<std::string> getPresetSlugs() = 0;
    virtual int32_t getNumPresets() = 0;
    virtual std::vector<GroupMetadata> getPresetGroups() = 0;
    virtual std::vector<std::string> getRecommendedPresets (const std::string& kind) = 0;
    virtual PresetMetadata getMetadataForPreset (const std::string& presetSlug) = 0;
    virtual bool hasMetadataForPreset (const std::string& presetSlug) = 0;
    virtual bool isPresetUnlisted (const std::string& presetSlug) = 0;
    virtual bool isEffectAvailable (const std::string& effectSlug) = 0;
    virtual bool isEffectUngrouped (const std::string& effectSlug) = 0;
    virtual bool hasMetadataForAllEffects (const std::vector<EffectData>& chain) = 0;
    virtual bool effectChainsEqual (const std::vector<EffectData>& chainA,
                                    const std::vector<EffectData>& chainB,
                                    bool compareAutomation) = 0;

    // Reads the effect-chain state JSON (an array of effects, or an object
    // holding it under "effects"). Never throws: a rejected document is
    // reported and gives an empty list.
    static std::vector<EffectData> jsonToEffectData (const std::string& jsonStr, bool parseAutomation);
};

} // namespace zb
