#include "core/ErrorReport.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/MetadataJson.h"

#include <cctype>

using nlohmann::json;
using namespace metadata_json;

namespace
{
const char* const kFunction = "EffectMetadataManager::parsePreset";

zb::EffectData readPresetEffect (const std::string& presetSlug, const json& effect)
{
    zb::EffectData data;
    data.bypass = boolOr (effect, "bypass", false);
    ZB_ASSERT_AS (has (effect, "slug"), "effect.contains(\"slug\")", kFunction, "Missing slug");
    data.slug = textOr (effect, "slug");
    ZB_ASSERT_AS (!effect.contains ("automation"), "!effect.contains(\"automation\")", kFunction,
                  "Effect in preset should not have 'automation' field. slug:%s, effectSlug:%s", presetSlug.c_str(),
                  data.slug.c_str());

    const json& params = memberOrNull (effect, "params");
    if (!params.is_object())
        return data;
    for (const auto& item : params.items())
    {
        const json& value = item.value();
        if (value.is_string())
            data.enumParams.push_back ({ item.key(), value.get<std::string>() });
        else if (value.is_boolean())
            data.boolParams.push_back ({ item.key(), value.get<bool>() });
        else if (value.is_number())
            data.floatParams.push_back ({ item.key(), value.get<double>(), {} });
        else
            ZB_ASSERT (false, kFunction, "Unknown parameter value type. preset:%s, effectSlug:%s, paramID:%s",
                       presetSlug.c_str(), data.slug.c_str(), item.key().c_str());
    }
    return data;
}
} // namespace

std::string EffectMetadataManager::parsePreset (MetadataState& state, const json& preset)
{
    ZB_ASSERT_AS (preset.contains ("slug"), "preset.contains(\"slug\")", kFunction, "Missing slug");
    const std::string slug = textOr (preset, "slug");
    ZB_ASSERT_AS (!slug.empty()
                      && (islower (static_cast<unsigned char> (slug[0]))
                          || isdigit (static_cast<unsigned char> (slug[0]))),
                  "!slug.empty() && (islower(slug[0]) || isdigit(slug[0]))", kFunction, "slug:%s", slug.c_str());

    ZB_ASSERT_AS (preset.contains ("name"), "preset.contains(\"name\")", kFunction, "Missing name");
    const std::string name = textOr (preset, "name");
    ZB_ASSERT_AS (!name.empty()
                      && (isupper (static_cast<unsigned char> (name[0]))
                          || isdigit (static_cast<unsigned char> (name[0]))),
                  "!name.empty() && (isupper(name[0]) || isdigit(name[0]))", kFunction, "name:%s", name.c_str());

    ZB_ASSERT_AS (preset.contains ("description"), "preset.contains(\"description\")", kFunction,
                  "Missing description");
    const std::string description = textOr (preset, "description");
    const std::string picture = textOr (preset, "picture");

    ZB_ASSERT_AS (preset.contains ("packs"), "preset.contains(\"packs\")", kFunction, "Missing packs");
    std::vector<std::string> packs;
    if (has (preset, "packs"))
        packs = preset.at ("packs").get<std::vector<std::string>>();

    ZB_ASSERT_AS (preset.contains ("effects"), "preset.contains(\"effects\")", kFunction, "Missing effects");
    std::vector<zb::EffectData> chain;
    if (has (preset, "effects"))
        for (const auto& effect : preset.at ("effects"))
            chain.push_back (readPresetEffect (slug, effect));

    const auto matchingPresets = findMatchingPresets (state, chain);
    ZB_ASSERT_AS (matchingPresets.empty(), "matchingPresets.empty()", kFunction,
                  "Presets have identical effect chains. slug:%s, matchingPresets[0]:%s\n", slug.c_str(),
                  matchingPresets.empty() ? "" : matchingPresets[0].c_str());

    ZB_ASSERT_AS (state.presets.count (slug) == 0, "state->presets.count(slug) == 0", kFunction,
                  "Duplicate preset slug. slug:%s", slug.c_str());
    state.presets.emplace (slug, PresetMetadata { slug, name, description, picture, std::move (packs), std::move (chain), false });
    return slug;
}

std::vector<std::string> EffectMetadataManager::findMatchingPresets (const MetadataState& state,
                                                                     const std::vector<zb::EffectData>& chain)
{
    for (const auto& effect : chain)
        if (state.effects.count (effect.slug) == 0)
            return {};

    std::vector<std::string> matches;
    for (const auto& [slug, preset] : state.presets)
        if (effectChainsEqual (state, preset.effects, chain, false))
            matches.push_back (slug);
    return matches;
}

std::vector<std::string> EffectMetadataManager::findMatchingPresets (const std::vector<zb::EffectData>& chain)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return findMatchingPresets (*state, chain);
}
