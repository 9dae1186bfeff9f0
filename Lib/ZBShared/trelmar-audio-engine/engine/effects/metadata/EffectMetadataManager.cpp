#include "effects/metadata/EffectMetadataManager.h"

#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "effects/framework/EffectRegistry.h"
#include "effects/metadata/Localisation.h"
#include "effects/metadata/MetadataJson.h"
#include "resources/ResourceManager.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

using nlohmann::json;
using namespace metadata_json;

namespace
{
const char* const kFunction = "EffectMetadataManager::initializeFromString";

bool isEmptyJson (const json& value)
{
    return value.is_null() || (value.is_structured() && value.empty());
}

GroupMetadata readGroup (const json& group, const char* listKey)
{
    GroupMetadata g;
    g.slug = textOr (group, "slug");
    g.name = textOr (group, "name");
    g.description = textOr (group, "description");
    if (has (group, listKey))
        g.slugs = group.at (listKey).get<std::vector<std::string>>();
    return g;
}

bool readTextFile (const std::filesystem::path& path, std::string& text)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

std::vector<std::filesystem::path> jsonFilesIn (const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator (folder, ec))
        if (entry.path().extension() == ".json")
            files.push_back (entry.path());
    return files;
}
} // namespace

EffectMetadataManager::EffectMetadataManager (bool showHiddenOption, const std::string& locale)
    : state (std::make_shared<MetadataState>()), showHidden (showHiddenOption)
{
    localeText = locale;
    currentLanguage = languageFromLocale();
}

EffectMetadataManager::~EffectMetadataManager() = default;

std::shared_ptr<EffectMetadataManager> EffectMetadataManager::createWithOption()
{
    auto manager = std::make_shared<EffectMetadataManager> (false, std::string());
    manager->resetToDefaultMetadata();
    return manager;
}

std::shared_ptr<EffectMetadataManager> EffectMetadataManager::create()
{
    zb::notice ("AudioEngine: EffectMetadataManager::create() is deprecated. Please use createWithOption() instead.\n");
    return createWithOption();
}

zb::Result EffectMetadataManager::resetToDefaultMetadata()
{
    std::string text;
    auto result = ResourceManager::getResourceAsString ("effects.json", text);
    if (!result.ok)
        return result;

    result = initializeFromString (text);
    if (!result.ok)
        return result;

    loadBundledIndividualEffectMetadata (true);

    if (ResourceManager::hasResource ("groups.json"))
    {
        std::string groups;
        result = ResourceManager::getResourceAsString ("groups.json", groups);
        if (ZB_ASSERT_AS (result.ok, "result.ok", "EffectMetadataManager::resetToDefaultMetadata",
                          "Couldn't get groups.json from ResourceManager "))
        {
            result = setEffectGroups (groups);
            if (!result.ok)
                zb::notice ("AudioEngine: #### EffectMetadataManager::resetToDefaultMetadata(): setEffectGroups() failed. "
                            "error:%d, msg:%s",
                            result.errorCode, result.message.c_str());
        }
    }
    return zb::Result::success();
}

zb::Result EffectMetadataManager::initializeFromString (const std::string& metadataString)
{
    if (metadataString.empty())
        return zb::Result (false, -1, "metadataString is empty ");

    auto locResult = loadLocStringTable();
    if (!locResult.ok)
        return locResult;
    ZB_ASSERT_AS (!locStringTable.empty(), "!locStringTable.empty()", kFunction,
                  "Localization string table not initialized. ");

    auto newState = std::make_shared<MetadataState>();
    try
    {
        const json document = metadata_json::parse (metadataString);
        if (isEmptyJson (document))
            return ZB_METADATA_FAILURE ("Empty json, giving up. metadataString:%s ", metadataString.c_str());

        const bool isFullDocument = has (document, "presets") && (has (document, "types") || has (document, "recommended"));
        if (!isFullDocument)
            return addMetadataForOneEffect (metadataString);

        newState->version = "Unknown";
        for (const char* key : { "_VERSION", "VERSION", "_version", "version" })
            if (hasStringField (document, key))
                newState->version = document.at (key).get<std::string>();

        if (!has (document, "effects"))
            return ZB_METADATA_FAILURE ("Missing 'effects' key, giving up. metadataString:%s ", metadataString.c_str());
        if (!has (document, "effectsUI"))
            return ZB_METADATA_FAILURE ("Missing 'effectsUI' key, giving up. metadataString:%s ", metadataString.c_str());
        const json& effectsUI = document.at ("effectsUI");
        if (!has (effectsUI, "effects"))
            return ZB_METADATA_FAILURE ("Missing 'effectsUI.effects' key, giving up. metadataString:%s ",
                                        metadataString.c_str());
        const json& effects = document.at ("effects");
        if (effects.empty())
            return ZB_METADATA_FAILURE ("'effects' key is empty, giving up. metadataString:%s ", metadataString.c_str());

        if (ZB_ASSERT_AS (effectsUI.contains ("maxEffectsPerChain"), "effectsUI.contains(\"maxEffectsPerChain\")",
                          kFunction, "effectsUI.maxEffectPerChain missing? "))
        {
            // A number no 32-bit integer can hold is a wrong kind of value, like a text.
            const double limit = effectsUI.at ("maxEffectsPerChain").get<double>();
            if (!(limit >= INT32_MIN && limit <= INT32_MAX))
                throw std::out_of_range ("maxEffectsPerChain out of range");
            maxEffectsPerChain = effectsUI.at ("maxEffectsPerChain").get<int32_t>();
        }

        if (ZB_ASSERT_AS (effectsUI.contains ("groups"), "effectsUI.contains(\"groups\")", kFunction,
                          "effectsUI.groups missing? "))
        {
            std::string previousGroup;
            for (const auto& group : effectsUI.at ("groups"))
            {
                const bool valid = group.is_object() && group.contains ("slug") && group["slug"].is_string()
                                   && group.contains ("name") && group["name"].is_string()
                                   && group.contains ("effects") && group["effects"].is_array();
                // An invalid group is left out: its members cannot be trusted.
                if (!ZB_ASSERT_AS (valid,
                                   "group.contains(\"slug\") && group[\"slug\"].is_string() && "
                                   "group.contains(\"name\") && group[\"name\"].is_string() && "
                                   "group.contains(\"effects\") && group[\"effects\"].is_array()",
                                   kFunction,
                                   "group has missing or invalid slug, name, and/or effects. previousGroup:%s ",
                                   previousGroup.c_str()))
                    continue;
                newState->effectGroups.push_back (readGroup (group, "effects"));
                previousGroup = newState->effectGroups.back().slug;
            }
        }

        if (has (document, "presetsUI") && has (document.at ("presetsUI"), "group"))
            for (const auto& group : document.at ("presetsUI").at ("group"))
                newState->presetGroups.push_back (readGroup (group, "presets"));

        const json& uiEffects = effectsUI.at ("effects");
        for (const auto& item : effects.items())
        {
            const json& effect = item.value();
            if (!has (effect, "slug"))
                return ZB_METADATA_FAILURE ("effect doesn't have 'slug' field. metadataString:%s ", metadataString.c_str());
            const std::string slug = effect.at ("slug").get<std::string>();
            parseEffect (*newState, effect, memberOrNull (uiEffects, slug.c_str()));
        }

        const json& presets = document.at ("presets");
        if (presets.empty())
            return ZB_METADATA_FAILURE ("'presets' key is empty, giving up. metadataString:%s ", metadataString.c_str());
        for (const auto& preset : presets)
            parsePreset (*newState, preset);

        const json& recommended = has (document, "types") ? document.at ("types") : document.at ("recommended");
        for (const auto& item : recommended.items())
            newState->recommendedPresets.emplace (item.key(), item.value().get<std::vector<std::string>>());

        addRegisteredMetadataToState (*newState);

        for (const auto& [slug, effectMeta] : newState->effects)
        {
            bool effectInAnyGroup = false;
            for (const auto& group : newState->effectGroups)
                for (const auto& member : group.slugs)
                    effectInAnyGroup = effectInAnyGroup || member == slug;
            ZB_ASSERT_AS (!effectMeta.visible || effectInAnyGroup, "!effectMeta.visible || effectInAnyGroup", kFunction,
                          "Effect 'visible' but not in any group, effect:%s (%s) ", slug.c_str(),
                          effectMeta.name.c_str());
        }
    }
    catch (const std::exception&)
    {
        return ZB_METADATA_FAILURE ("Exception thrown while parsing. metadataString:%s ", metadataString.c_str());
    }

    auto verified = verifyPresets (newState);
    if (!verified.ok)
        return verified;

    auto installed = setNewState (newState);
    if (installed.ok)
        loadBundledIndividualEffectMetadata (false);
    return installed;
}

zb::Result EffectMetadataManager::initializeFromPath (const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!ZB_ASSERT_AS (fs::exists (path, ec), "exists(path)", "EffectMetadataManager::initializeFromPath",
                       "Path does not exist. path:%s ", path.c_str()))
        return zb::Result (false, -1, std::string());

    if (!fs::is_directory (path, ec))
    {
        std::string text;
        if (!readTextFile (path, text))
            return ZB_METADATA_FAILURE ("Unable to read file. path:%s ", path.c_str());
        return initializeFromString (text);
    }

    auto newState = std::make_shared<MetadataState>();
    newState->version = "Unknown, from path " + path;

    fs::path base (path);
    if (fs::exists (base / "effects", ec))
        base /= "effects";

    const fs::path metadataPath = base / "metadata";
    if (!fs::is_directory (metadataPath, ec))
        return ZB_METADATA_FAILURE ("Not a directory. metadataPath:%s ", metadataPath.string().c_str());

    // Files that are not JSON, or of the wrong shape, fail the whole load.
    try
    {
        for (const auto& file : jsonFilesIn (metadataPath))
        {
            const std::string slugFromFileName = file.stem().string();
            std::string text;
            if (!readTextFile (file, text))
                return ZB_METADATA_FAILURE ("Unable to read file. path:%s ", file.string().c_str());
            const json document = metadata_json::parse (text);
            const json& effect = memberOrNull (document, slugFromFileName.c_str());
            const std::string slugFromEffect = textOr (effect, "slug");
            if (!ZB_ASSERT_AS (slugFromFileName == slugFromEffect, "slugFromFileName == slugFromEffect",
                               "EffectMetadataManager::initializeFromPath",
                               "File name doesn't match slug. slugFromFileName:%s, slug:%s ", slugFromFileName.c_str(),
                               slugFromEffect.c_str()))
                continue;
            parseEffect (*newState, effect, memberOrNull (effect, "display"));
        }

        const fs::path presetsPath = base / "presets";
        if (!fs::is_directory (presetsPath, ec))
            return ZB_METADATA_FAILURE ("Not a directory. presetsPath:%s ", presetsPath.string().c_str());

        for (const auto& file : jsonFilesIn (presetsPath))
        {
            const std::string slugBase = file.stem().string();
            std::string text;
            if (!readTextFile (file, text))
                return ZB_METADATA_FAILURE ("Unable to read file. path:%s ", file.string().c_str());
            const json obj = metadata_json::parse (text);
            ZB_ASSERT_AS (obj.is_array(), "obj.is_array()", "EffectMetadataManager::initializeFromPath",
                          "Preset file expected to be array. path:%s ", file.string().c_str());
            for (const auto& preset : obj)
            {
                const std::string slug = parsePreset (*newState, preset);
                ZB_ASSERT_AS (slug.size() >= slugBase.size() && slug.compare (0, slugBase.size(), slugBase) == 0,
                              "slug.size() >= slugBase.size() && "
                              "strncmp(slug.c_str(), slugBase.c_str(), slugBase.size()) == 0",
                              "EffectMetadataManager::initializeFromPath",
                              "Slug/slugbase mismatch. slug:%s, slugBase:%s ", slug.c_str(), slugBase.c_str());
            }
        }
    }
    catch (const std::exception& e)
    {
        return ZB_METADATA_FAILURE ("Exception thrown while reading metadata folder. path:%s, what:%s ", path.c_str(),
                                    e.what());
    }

    auto verified = verifyPresets (newState);
    if (!verified.ok)
        return verified;
    return setNewState (newState);
}

zb::Result EffectMetadataManager::setEffectGroups (const std::string& groupsJson)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    try
    {
        const json groups = metadata_json::parse (groupsJson);
        if (!groups.is_array())
            return zb::Result (false, -1, "Expected array. Giving up.");

        state->effectGroups.clear();
        for (const auto& group : groups)
        {
            if (!group.is_object())
                throw std::runtime_error ("group is not an object");
            state->effectGroups.push_back (readGroup (group, "effects"));
        }
    }
    catch (const std::exception&)
    {
        return zb::Result (false, -1, "Exception in setEffectGroups()");
    }
    return setNewState (state);
}

zb::Result EffectMetadataManager::addMetadataForOneEffect (const std::string& metadataString)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    auto result = addMetadataForOneEffect (metadataString, *state);
    if (!result.ok)
        return result;
    auto installed = setNewState (state);
    return zb::Result (true, installed.errorCode, result.message);
}

zb::Result EffectMetadataManager::setNewState (std::shared_ptr<MetadataState>& newState)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    zb::Result result (true, 0, std::string());
    if (!state->effects.empty())
    {
        std::ostringstream notice;
        notice << "EffectMetadataManager was already initialised!  You are updating effect metadata\n"
               << "FROM: version:" << state->version << " (numEffects:" << state->effects.size()
               << ", numPresets:" << state->presets.size() << ")\n"
               << "TO: version:" << newState->version << " (numEffects:" << newState->effects.size()
               << ", numPresets:" << newState->presets.size() << ")\n";
        result = zb::Result (true, 1, notice.str());
    }
    // A partial change passes the installed state itself: nothing to swap.
    if (newState != state)
        std::swap (state, newState);
    return result;
}

void EffectMetadataManager::addRegisteredMetadataToState (MetadataState& target)
{
    for (const auto& text : EffectRegistry::getInstance().getRegisteredMetadata())
    {
        auto result = addMetadataForOneEffect (text, target);
        ZB_ASSERT_AS (result.ok, "result.ok", "EffectMetadataManager::addRegisteredMetadataToState",
                      "Failed to add registeredMetadata, error:%d, msg:%s ", result.errorCode, result.message.c_str());
    }
}

void EffectMetadataManager::loadBundledIndividualEffectMetadata (bool all)
{
    for (const auto& name : ResourceManager::getResourceNamesWithExtension ("json"))
    {
        const auto dot = name.rfind ('.');
        if (dot == std::string::npos || name.substr (dot + 1) != "json" || name.rfind ("oneKnob", 0) == 0)
            continue;
        if (name == "effects.json" || name == "groups.json" || name == "presets.json" || name == "localisation.json")
            continue;
        if (!all && isEffectAvailable (name.substr (0, dot)))
            continue;

        std::string text;
        auto read = ResourceManager::getResourceAsString (name, text);
        if (!read.ok)
        {
            zb::notice ("AudioEngine: #### EffectMetadataManager::loadBundledIndividualEffectMetadata(): error retrieving "
                        "%s from ResourceMap. error: %d, msg: %s\n",
                        name.c_str(), read.errorCode, read.message.c_str());
            continue;
        }
        auto added = addMetadataForOneEffect (text);
        if (!added.ok)
            zb::notice ("AudioEngine: #### EffectMetadataManager::loadBundledIndividualEffectMetadata(): error parsing "
                        "resource:%s, error: %d, msg: %s\n",
                        name.c_str(), added.errorCode, added.message.c_str());
    }
}

std::string EffectMetadataManager::getVersion()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return state->version;
}
