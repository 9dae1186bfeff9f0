// Effects metadata: a full document, one effect's record, the groups and an effect-chain state, all
// from the same text; what a load accepted is then read back through the queries.
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/Localisation.h"
#include "resources/ResourceManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The queries look texts up; the shipped table is what the program has loaded by then.
    if (!loadLocStringTable().ok)
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    EffectMetadataManager manager(true, "");
    if (manager.initializeFromString(text).ok)
    {
        manager.getMaxEffectsPerChain();
        manager.getEffectGroups();
        manager.getPresetGroups();
        for (const auto& slug : manager.getEffectSlugs())
            manager.getMetadataForEffect(slug);
        for (const auto& slug : manager.getPresetSlugs())
        {
            const auto preset = manager.getMetadataForPreset(slug);
            manager.hasMetadataForAllEffects(preset.effects);
        }
    }
    manager.addMetadataForOneEffect(text);
    manager.setEffectGroups(text);
    const auto chain = zb::EffectMetadataManager::jsonToEffectData(text, true);
    manager.hasMetadataForAllEffects(chain);
    manager.effectChainsEqual(chain, chain, true);
    return 0;
}
