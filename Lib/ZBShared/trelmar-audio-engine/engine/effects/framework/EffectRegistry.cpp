#include "effects/framework/EffectRegistry.h"

#include "core/ErrorReport.h"
#include "effects/delay/DelayEffectsRegistration.h"
#include "effects/distortion/DistortionEffectsRegistration.h"
#include "effects/dynamics/DynamicsEffectsRegistration.h"
#include "effects/eq/EqEffectsRegistration.h"
#include "effects/modulation/ModulationEffectsRegistration.h"
#include "effects/reverb/ReverbEffectsRegistration.h"
#include "effects/utility/UtilityEffectsRegistration.h"
#include "effects/framework/WebEffect.h"

#include <cstring>
#include <mutex>

namespace
{
// The built-in effect classes, one registration function per family. A described slug without a
// creator here gives the pass-through placeholder effect.
std::vector<EffectRegistry::Entry> builtInEntries()
{
    std::vector<EffectRegistry::Entry> entries;
    addUtilityEffects (entries);
    addEqEffects (entries);
    addDynamicsEffects (entries);
    addDelayEffects (entries);
    addReverbEffects (entries);
    addModulationEffects (entries);
    addDistortionEffects (entries);
    return entries;
}

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

EffectRegistry& EffectRegistry::getInstance()
{
    std::lock_guard<std::mutex> lock (registryMutex());
    static EffectRegistry registry (builtInEntries());
    return registry;
}

EffectRegistry::EffectRegistry (const std::vector<Entry>& entries)
{
    for (const auto& entry : entries)
        creatorMap.emplace (entry.first, entry.second); // the first entry for a slug wins
}

bool EffectRegistry::registerEffect (const char* slug, const Creator& creator, const char* metadata)
{
    if (! ZB_ASSERT_AS (slug != nullptr && strlen (slug) > 0, "slug != nullptr && strlen(slug) > 0",
                        "EffectRegistry::registerEffect", "slug cannot be nullptr or empty string"))
        return false;
    if (! ZB_ASSERT_AS (metadata == nullptr || strlen (metadata) > 0, "metadata == nullptr || strlen(metadata) > 0",
                        "EffectRegistry::registerEffect", "If specified, metadata must be non-empty"))
        return false;
    if (! ZB_ASSERT_AS (creator != nullptr || metadata != nullptr, "creator != nullptr || metadata != nullptr",
                        "EffectRegistry::registerEffect",
                        "If neither creator nor metadata is specfied, this method does nothing"))
        return false;

    if (creator == nullptr)
    {
        (void) registerEffectMetadata (slug, metadata);
        return true;
    }
    if (! ZB_ASSERT_AS (creatorMap.count (slug) == 0, "creatorMap.count(slug) == 0", "EffectRegistry::registerEffect",
                        "Creator already registered for '%s'", slug))
        return false;

    creatorMap.emplace (slug, creator);
    if (metadata != nullptr)
        (void) registerEffectMetadata (slug, metadata);
    return true;
}

bool EffectRegistry::registerEffectMetadata (const char* slug, const char* metadata)
{
    if (! ZB_ASSERT_AS (slug != nullptr && strlen (slug) > 0, "slug != nullptr && strlen(slug) > 0",
                        "EffectRegistry::registerEffectMetadata", "slug should be non-empty string"))
        return false;
    if (! ZB_ASSERT_AS (metadata != nullptr && strlen (metadata) > 0, "metadata != nullptr && strlen(metadata) > 0",
                        "EffectRegistry::registerEffectMetadata", "metadata should be non-empty string"))
        return false;
    registeredMetadata.emplace_back (metadata);
    return true;
}

EffectRegistry::Creator EffectRegistry::getCreator (const std::string& slug) const
{
    const auto it = creatorMap.find (slug);
    return it != creatorMap.end() ? it->second : Creator();
}
