#include "core/ErrorReport.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/Localisation.h"

#include <algorithm>

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

// Only the first group named "New" marks its members as new.
bool isListedAsNew (const std::vector<GroupMetadata>& groups, const std::string& slug)
{
    for (const auto& group : groups)
        if (group.name == "New")
            return std::find (group.slugs.begin(), group.slugs.end(), slug) != group.slugs.end();
    return false;
}

bool anyGroupLists (const std::vector<GroupMetadata>& groups, const std::string& slug)
{
    for (const auto& group : groups)
        if (std::find (group.slugs.begin(), group.slugs.end(), slug) != group.slugs.end())
            return true;
    return false;
}

template <typename Params>
void removeHidden (Params& params)
{
    params.erase (std::remove_if (params.begin(), params.end(), [] (const auto& p) { return !p.visible; }), params.end());
}

template <typename Values>
void removeIds (Values& values, const std::set<std::string>& ids)
{
    values.erase (std::remove_if (values.begin(), values.end(), [&ids] (const auto& v) { return ids.count (v.slug) > 0; }),
                  values.end());
}

void removeEmptyAndNewGroups (std::vector<GroupMetadata>& groups)
{
    groups.erase (std::remove_if (groups.begin(), groups.end(), [] (const GroupMetadata& g) { return g.slugs.empty(); }),
                  groups.end());
    groups.erase (std::remove_if (groups.begin(), groups.end(), [] (const GroupMetadata& g) { return g.name == "New"; }),
                  groups.end());
}

std::string presetFamily (const std::string& slug)
{
    const auto pos = slug.find ("_v");
    return pos == std::string::npos ? slug : slug.substr (0, pos);
}
} // namespace

int32_t EffectMetadataManager::getMaxEffectsPerChain()
{
    return maxEffectsPerChain.load();
}

std::vector<std::string> EffectMetadataManager::getEffectSlugs()
{
    Lock lock (mutex);
    std::vector<std::string> slugs;
    slugs.reserve (state->effects.size());
    for (const auto& entry : state->effects)
        slugs.push_back (entry.first);
    return slugs;
}

int32_t EffectMetadataManager::getNumEffects()
{
    Lock lock (mutex);
    return static_cast<int32_t> (state->effects.size());
}

std::vector<GroupMetadata> EffectMetadataManager::getEffectGroups()
{
    Lock lock (mutex);
    auto groups = state->effectGroups;
    for (auto& group : groups)
    {
        auto& slugs = group.slugs;
        slugs.erase (std::remove_if (slugs.begin(), slugs.end(),
                                     [this] (const std::string& slug) {
                                         return !isEffectAvailable (slug) || !getMetadataForEffect (slug).visible;
                                     }),
                     slugs.end());
    }
    removeEmptyAndNewGroups (groups);

    if (showHidden.load())
    {
        std::set<std::string> listed;
        for (const auto& group : groups)
            listed.insert (group.slugs.begin(), group.slugs.end());
        GroupMetadata invisible { "invisible", "[Invisible " + localeText + "]", std::string(), {} };
        for (const auto& slug : getEffectSlugs())
            if (listed.count (slug) == 0)
                invisible.slugs.push_back (slug);
        groups.push_back (std::move (invisible));
    }
    return groups;
}

void EffectMetadataManager::setShowHidden (bool shouldShowHidden)
{
    showHidden = shouldShowHidden;
}

EffectMetadata EffectMetadataManager::getMetadataForEffectIncludingNonVisible (const std::string& effectSlug)
{
    Lock lock (mutex);
    const auto iter = state->effects.find (effectSlug);
    if (!ZB_ASSERT_AS (iter != state->effects.end(), "iter != state->effects.end()",
                       "EffectMetadataManager::getMetadataForEffectIncludingNonVisible",
                       "No metadata for effect? effectSlug:%s", effectSlug.c_str()))
        return {};
    ZB_ASSERT_AS (iter->second.slug == effectSlug, "iter->second.slug == effectSlug",
                  "EffectMetadataManager::getMetadataForEffectIncludingNonVisible",
                  "Metadata's slug doesn't match its map key? iter->second.slug:%s, effectSlug:%s",
                  iter->second.slug.c_str(), effectSlug.c_str());
    EffectMetadata copy = iter->second;
    copy.isNew = isListedAsNew (state->effectGroups, effectSlug);
    return copy;
}

EffectMetadata EffectMetadataManager::getMetadataForEffect (const std::string& effectSlug)
{
    auto meta = getMetadataForEffectIncludingNonVisible (effectSlug);
    removeHidden (meta.floatParams);
    removeHidden (meta.enumParams);
    removeHidden (meta.boolParams);
    return meta;
}

std::vector<std::string> EffectMetadataManager::getPresetSlugs()
{
    Lock lock (mutex);
    std::vector<std::string> slugs;
    slugs.reserve (state->presets.size());
    for (const auto& entry : state->presets)
        slugs.push_back (entry.first);
    return slugs;
}

int32_t EffectMetadataManager::getNumPresets()
{
    Lock lock (mutex);
    return static_cast<int32_t> (state->presets.size());
}

std::vector<GroupMetadata> EffectMetadataManager::getPresetGroups()
{
    Lock lock (mutex);
    auto groups = state->presetGroups;
    removeEmptyAndNewGroups (groups);

    if (showHidden.load())
    {
        std::set<std::string> listedFamilies;
        for (const auto& group : groups)
            for (const auto& slug : group.slugs)
                listedFamilies.insert (presetFamily (slug));

        auto slugs = getPresetSlugs();
        std::sort (slugs.rbegin(), slugs.rend());
        std::vector<std::string> unlisted;
        std::string lastFamily;
        for (const auto& slug : slugs)
        {
            const auto family = presetFamily (slug);
            if (family == lastFamily || listedFamilies.count (family) > 0 || slug == "none")
                continue;
            unlisted.push_back (slug);
            lastFamily = family;
        }
        std::sort (unlisted.begin(), unlisted.end());

        GroupMetadata vfx { "vfx", "[VFX]", std::string(), {} };
        GroupMetadata mastering { "mastering", "[Mastering]", std::string(), {} };
        GroupMetadata invisible { "invisible", "[Invisible]", std::string(), {} };
        for (const auto& slug : unlisted)
        {
            const auto& packs = state->presets.at (slug).packs;
            if (std::find (packs.begin(), packs.end(), "mastering") != packs.end())
                mastering.slugs.push_back (slug);
            else if (slug.rfind ("vfx", 0) == 0)
                vfx.slugs.push_back (slug);
            else
                invisible.slugs.push_back (slug);
        }
        for (auto* group : { &vfx, &mastering, &invisible })
            if (!group->slugs.empty())
                groups.push_back (std::move (*group));
    }
    return groups;
}

std::vector<std::string> EffectMetadataManager::getRecommendedPresets (const std::string& kind)
{
    Lock lock (mutex);
    if (!kind.empty() && !state->recommendedPresets.empty())
    {
        const auto it = state->recommendedPresets.find (kind);
        return it == state->recommendedPresets.end() ? std::vector<std::string>() : it->second;
    }
    std::vector<std::string> slugs;
    for (const auto& [slug, preset] : state->presets)
        if (std::find (preset.packs.begin(), preset.packs.end(), kind) != preset.packs.end())
            slugs.push_back (slug);
    return slugs;
}

PresetMetadata EffectMetadataManager::getMetadataForPreset (const std::string& presetSlug)
{
    Lock lock (mutex);
    const auto iter = state->presets.find (presetSlug);
    if (!ZB_ASSERT_AS (iter != state->presets.end(), "iter != state->presets.end()",
                       "EffectMetadataManager::getMetadataForPreset", "Preset not found. presetSlug:%s",
                       presetSlug.c_str()))
        return {};
    ZB_ASSERT_AS (iter->second.slug == presetSlug, "iter->second.slug == presetSlug",
                  "EffectMetadataManager::getMetadataForPreset",
                  "Metadata's slug doesn't match its map key? iter->second.slug:%s, presetSlug:%s",
                  iter->second.slug.c_str(), presetSlug.c_str());

    PresetMetadata copy = iter->second;
    for (auto& effect : copy.effects)
    {
        const auto meta = getMetadataForEffectIncludingNonVisible (effect.slug);
        std::set<std::string> hiddenIds;
        for (const auto& p : meta.floatParams)
            if (!p.visible)
                hiddenIds.insert (p.slug);
        for (const auto& p : meta.enumParams)
            if (!p.visible)
                hiddenIds.insert (p.slug);
        for (const auto& p : meta.boolParams)
            if (!p.visible)
                hiddenIds.insert (p.slug);
        if (hiddenIds.empty())
            continue;
        removeIds (effect.floatParams, hiddenIds);
        removeIds (effect.enumParams, hiddenIds);
        removeIds (effect.boolParams, hiddenIds);
    }
    copy.isNew = isListedAsNew (state->presetGroups, presetSlug);
    return copy;
}

bool EffectMetadataManager::hasMetadataForPreset (const std::string& presetSlug)
{
    Lock lock (mutex);
    return state->presets.count (presetSlug) > 0;
}

bool EffectMetadataManager::isPresetUnlisted (const std::string& presetSlug)
{
    Lock lock (mutex);
    if (anyGroupLists (state->presetGroups, presetSlug))
        return false;
    for (const auto& [kind, slugs] : state->recommendedPresets)
        if (std::find (slugs.begin(), slugs.end(), presetSlug) != slugs.end())
            return false;
    return true;
}

bool EffectMetadataManager::isEffectAvailable (const std::string& effectSlug)
{
    Lock lock (mutex);
    return state->effects.count (effectSlug) > 0;
}

bool EffectMetadataManager::isEffectUngrouped (const std::string& effectSlug)
{
    Lock lock (mutex);
    return !anyGroupLists (state->effectGroups, effectSlug);
}

bool EffectMetadataManager::hasMetadataForAllEffects (const std::vector<zb::EffectData>& chain)
{
    Lock lock (mutex);
    for (const auto& effect : chain)
        if (!isEffectAvailable (effect.slug))
            return false;
    return true;
}

bool EffectMetadataManager::effectChainsEqual (const std::vector<zb::EffectData>& chainA,
                                               const std::vector<zb::EffectData>& chainB,
                                               bool compareAutomation)
{
    Lock lock (mutex);
    return effectChainsEqual (*state, chainA, chainB, compareAutomation);
}
