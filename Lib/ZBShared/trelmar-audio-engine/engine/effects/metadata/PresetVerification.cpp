#include "core/ErrorReport.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/ParamValueConversions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
const char* const kFunction = "EffectMetadataManager::verifyPresets";
constexpr size_t kMinPresetsPerPack = 3;

bool isPresetVisible (const PresetMetadata& preset)
{
    return !preset.packs.empty() && preset.packs.front() != "mastering" && preset.packs.front() != "aux-channels";
}

bool anyGroupLists (const std::vector<GroupMetadata>& groups, const std::string& slug)
{
    for (const auto& group : groups)
        if (std::find (group.slugs.begin(), group.slugs.end(), slug) != group.slugs.end())
            return true;
    return false;
}

template <typename Params>
auto findParam (const Params& params, const std::string& slug)
{
    return std::find_if (params.begin(), params.end(), [&slug] (const auto& p) { return p.slug == slug; });
}

void verifyEntry (const EffectMetadataManager::MetadataState& state, const std::string& presetSlug,
                  const PresetMetadata& preset, zb::EffectData& data)
{
    const auto effectIter = state.effects.find (data.slug);
    if (!ZB_ASSERT_AS (effectIter != state.effects.end(), "effectIter != state->effects.end()", kFunction,
                       "Preset '%s' refers to unknown effect '%s'", presetSlug.c_str(), data.slug.c_str()))
        return;
    const EffectMetadata& effectMeta = effectIter->second;

    const bool presetVisible = isPresetVisible (preset);
    const char* firstPack = preset.packs.empty() ? "" : preset.packs.front().c_str();
    const bool effectInAnyGroup = anyGroupLists (state.effectGroups, data.slug);
    ZB_ASSERT_AS (!presetVisible || effectInAnyGroup, "!presetVisible || effectInAnyGroup", kFunction,
                  "Visible preset uses effect that's not in any group. preset:%s (%s), effect:%s (%s), pack:%s",
                  presetSlug.c_str(), preset.name.c_str(), data.slug.c_str(), effectMeta.name.c_str(), firstPack);
    ZB_ASSERT_AS (!presetVisible || effectMeta.visible, "!presetVisible || effectMeta.visible", kFunction,
                  "Visible preset uses non-visible effect. preset:%s (%s), effect:%s (%s), pack:%s", presetSlug.c_str(),
                  preset.name.c_str(), data.slug.c_str(), effectMeta.name.c_str(), firstPack);

    for (auto& value : data.floatParams)
    {
        const auto it = findParam (effectMeta.floatParams, value.slug);
        if (it == effectMeta.floatParams.end())
        {
            ZB_ASSERT (false, kFunction, "Preset's effect data has unknown float param. presetSlug:%s, effectSlug:%s, paramID:%s",
                       presetSlug.c_str(), data.slug.c_str(), value.slug.c_str());
            continue;
        }
        const FloatParamMetadata& floatMeta = *it;
        ZB_ASSERT_AS (value.value >= floatMeta.minVal && value.value <= floatMeta.maxVal,
                      "data.value >= floatMeta.minVal && data.value <= floatMeta.maxVal", kFunction,
                      "Preset value out-of-range. preset:%s, effect:%s, param:%s, value:%lf, minVal:%lf, maxVal:%lf",
                      presetSlug.c_str(), data.slug.c_str(), value.slug.c_str(), value.value, floatMeta.minVal,
                      floatMeta.maxVal);
        const double valueWithStep = applyStep (value.value, floatMeta);
        ZB_ASSERT_AS (std::fabs (valueWithStep - value.value) < 1e-6 || floatMeta.displayMin != floatMeta.displayMax,
                      "fabs(valueWithStep-data.value) < 1e-6 || floatMeta.displayMin != floatMeta.displayMax",
                      kFunction,
                      "Preset value doesn't correspond to step. preset:%s, effect:%s, paramSlug:%s, value:%lf, "
                      "valueWithStep:%lf", presetSlug.c_str(), data.slug.c_str(), value.slug.c_str(), value.value,
                      valueWithStep);
        value.value = valueWithStep;
        ZB_ASSERT_AS (floatMeta.visible == true || floatMeta.defaultVal == value.value,
                      "floatMeta.visible == true || floatMeta.defaultVal == data.value", kFunction,
                      "Hidden parameter doesn't use param's default (see SOUND-1697). preset:%s, effect:%s, "
                      "paramSlug:%s, value:%lf, defaultVal:%lf",
                      presetSlug.c_str(), data.slug.c_str(), value.slug.c_str(), value.value, floatMeta.defaultVal);
    }

    for (const auto& value : data.enumParams)
    {
        const auto it = findParam (effectMeta.enumParams, value.slug);
        if (it == effectMeta.enumParams.end())
        {
            ZB_ASSERT (false, kFunction, "Preset's effect data has unknown enum param. presetSlug:%s, effectSlug:%s, paramID:%s",
                       presetSlug.c_str(), data.slug.c_str(), value.slug.c_str());
            continue;
        }
        const EnumParamMetadata& enumMeta = *it;
        const auto choiceIt = findParam (enumMeta.choices, value.value);
        ZB_ASSERT_AS (choiceIt != enumMeta.choices.end(), "choiceIt != enumMeta.choices.end()", kFunction,
                      "Preset '%s' effect '%s' param '%s' using unknown value '%s'", presetSlug.c_str(),
                      data.slug.c_str(), value.slug.c_str(), value.value.c_str());
        ZB_ASSERT_AS (enumMeta.visible == true || enumMeta.defaultVal == value.value,
                      "enumMeta.visible == true || enumMeta.defaultVal == data.value", kFunction,
                      "Hidden parameter doesn't use param's default (see SOUND-1697). preset:%s, effect:%s, "
                      "paramSlug:%s, value:%s, defaultVal:%s",
                      presetSlug.c_str(), data.slug.c_str(), value.slug.c_str(), value.value.c_str(),
                      enumMeta.defaultVal.c_str());
    }

    for (const auto& value : data.boolParams)
    {
        const auto it = findParam (effectMeta.boolParams, value.slug);
        if (!ZB_ASSERT_AS (it != effectMeta.boolParams.end(), "it != effectMeta.boolParams.end()", kFunction,
                           "Preset's effect data has unknown bool param. presetSlug:%s, effectSlug:%s, paramID:%s",
                           presetSlug.c_str(), data.slug.c_str(), value.slug.c_str()))
            continue;
        const BoolParamMetadata& boolMeta = *it;
        ZB_ASSERT_AS (boolMeta.visible == true || boolMeta.defaultVal == value.value,
                      "boolMeta.visible == true || boolMeta.defaultVal == data.value", kFunction,
                      "Hidden parameter doesn't use param's default (see SOUND-1697). preset:%s, effect:%s, "
                      "paramSlug:%s, value:%d, defaultVal:%d",
                      presetSlug.c_str(), data.slug.c_str(), value.slug.c_str(), value.value ? 1 : 0,
                      boolMeta.defaultVal ? 1 : 0);
    }
}

// The number after "_v"; false when none can be read or it does not fit.
bool readVersion (const std::string& text, int32_t& version)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol (begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    version = static_cast<int32_t> (value);
    return true;
}
} // namespace

zb::Result EffectMetadataManager::verifyPresets (std::shared_ptr<MetadataState>& statePtr)
{
    MetadataState& st = *statePtr;

    // Stage 1: every preset chain against the effect descriptions; float values are repaired.
    for (auto& [presetSlug, preset] : st.presets)
    {
        for (auto& entry : preset.effects)
        {
            try
            {
                verifyEntry (st, presetSlug, preset, entry);
            }
            catch (const std::exception&)
            {
                ZB_ASSERT (false, kFunction, "Exception thrown while verifying preset %s", presetSlug.c_str());
                return zb::Result (false, -1, std::string());
            }
        }
    }

    // Stage 2: packs need enough presets.
    std::map<std::string, std::set<std::string>> packMembers;
    for (const auto& [slug, preset] : st.presets)
        for (const auto& pack : preset.packs)
            packMembers[pack].insert (slug);
    const std::set<std::string> ignoredPacks { "aux-channels", "experimental" };
    std::string packErrors;
    for (const auto& [pack, members] : packMembers)
    {
        if (ignoredPacks.count (pack) > 0 || members.size() >= kMinPresetsPerPack)
            continue;
        if (!packErrors.empty())
            packErrors += "\n";
        packErrors += "'" + pack + "' has less than " + std::to_string (kMinPresetsPerPack) + " presets:";
        for (const auto& member : members)
            packErrors += " " + member;
    }
    ZB_ASSERT_AS (packErrors.empty(), "packErrors.empty()", kFunction, "Errors in one or more packs:\n%s",
                  packErrors.c_str());

    // Stage 3: presets offered by groups and recommended lists.
    std::set<std::string> listedPresets;
    for (const auto& group : st.presetGroups)
        listedPresets.insert (group.slugs.begin(), group.slugs.end());
    for (const auto& [type, slugs] : st.recommendedPresets)
    {
        ZB_ASSERT_AS (!type.empty(), "!type.empty()", kFunction, "Suppressing unused variable warning");
        listedPresets.insert (slugs.begin(), slugs.end());
    }
    std::map<std::string, std::string> nameToSlugMap;
    for (const auto& slug : listedPresets)
    {
        const auto it = st.presets.find (slug);
        if (!ZB_ASSERT_AS (it != st.presets.end(), "it != state->presets.end()", kFunction,
                           "Visible preset not in presets:%s", slug.c_str()))
            continue;
        const std::string& name = it->second.name;
        ZB_ASSERT_AS (nameToSlugMap.count (name) == 0, "nameToSlugMap.count(name) == 0", kFunction,
                      "Multiple visible presets have same name. name:%s, slugs:%s, %s", name.c_str(),
                      nameToSlugMap.count (name) ? nameToSlugMap[name].c_str() : "", slug.c_str());
        nameToSlugMap[name] = slug;
    }

    // Stage 4: slugs and version suffixes.
    std::map<std::string, std::pair<std::string, int32_t>> versions;
    for (const auto& [key, presetMetadata] : st.presets)
    {
        const std::string& slug = key;
        ZB_ASSERT_AS (slug == presetMetadata.slug, "slug == presetMetadata.slug", kFunction,
                      "Map key should match slug in metadata");
        int32_t version = 1;
        const auto p = key.find ("_v");
        if (p != std::string::npos)
        {
            int32_t parsed = 1;
            if (readVersion (key.substr (p + 2), parsed))
                version = parsed;
            else
                ZB_ASSERT (false, kFunction, "stoi() exception? slug:%s", key.c_str());
            ZB_ASSERT_AS (version > 1, "version > 1", kFunction, "Version number expected only from v2. slug:%s",
                          key.c_str());
        }
        versions[key] = { p == std::string::npos ? key : key.substr (0, p), version };
    }
    std::map<std::string, int32_t> latestVersions;
    for (const auto& [key, baseAndVersion] : versions)
    {
        ZB_ASSERT_AS (!key.empty(), "!key.empty()", kFunction, "Suppressing unused variable warning");
        auto& latest = latestVersions[baseAndVersion.first];
        latest = std::max (latest, baseAndVersion.second);
    }

    // Stage 5: only the newest version of a preset is offered.
    static const std::set<std::string> expectedVisiblePresetNotLatest {
        "highVox", "ambientClean", "classicDrive", "classicTremolo", "cymbalSparkle",
        "drumFuzz", "heavyBass", "kitChorus", "shoeGaze", "warmSaturation",
    };
    for (const auto& slug : listedPresets)
    {
        const auto it = versions.find (slug);
        if (it == versions.end())
            continue;
        const auto& [baseSlug, version] = it->second;
        const int32_t latestVersion = latestVersions[baseSlug];
        const bool okIfNotLatest = version == latestVersion || expectedVisiblePresetNotLatest.count (baseSlug) > 0;
        ZB_ASSERT_AS (okIfNotLatest, "okIfNotLatest", kFunction,
                      "Visible preset not latest version, slug:%s, latestVersion:%d; if this is ok, add base slug to "
                      "expectedVisiblePresetNotLatest.", slug.c_str(), latestVersion);
    }
    return zb::Result::success();
}
