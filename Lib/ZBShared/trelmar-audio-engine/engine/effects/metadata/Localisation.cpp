#include "effects/metadata/Localisation.h"

#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/MetadataJson.h"
#include "resources/ResourceManager.h"

#include <nlohmann/json.hpp>

#include <set>

const std::string defaultLanguage = "en";
std::string localeText;
std::string currentLanguage = "en";
LocStringTable locStringTable;

namespace
{
const char* const kLocalisationFile = "localisation.json";

bool isReference (const std::string& text)
{
    return text.size() >= 3 && text[0] == '@' && text[1] == '{' && text.back() == '}';
}

bool lookupIn (const std::string& language, const std::string& key, std::string& out)
{
    const auto languageIt = locStringTable.find (language);
    if (languageIt == locStringTable.end())
        return false;
    const auto it = languageIt->second.find (key);
    if (it == languageIt->second.end())
        return false;
    out = it->second;
    return true;
}
} // namespace

std::string languageFromLocale()
{
    if (localeText.empty())
        return defaultLanguage;

    std::string language = localeText.substr (0, 2);
    for (char& c : language)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');

    if (language.size() == 2 && language[0] >= 'a' && language[0] <= 'z' && language[1] >= 'a' && language[1] <= 'z')
        return language;
    return defaultLanguage;
}

bool lookupLocString (const std::string& key, std::string& out)
{
    return lookupIn (currentLanguage, key, out) || lookupIn (defaultLanguage, key, out);
}

zb::Result sanityCheckLocalisation (const nlohmann::json& localisation)
{
    if (!localisation.is_object() || !localisation.contains (defaultLanguage))
        return zb::Result (false, -1,
                           zb::formatCLocale ("Localization file does not contain default language \"%s\" ",
                                              defaultLanguage.c_str()));

    // A parsed object cannot hold a key twice, but keep the rule explicit.
    std::set<std::string> languages;
    for (const auto& item : localisation.items())
        if (!languages.insert (item.key()).second)
            return zb::Result (false, -1, "Localization file contains duplicate languages ");
    return zb::Result::success();
}

zb::Result loadLocStringTableFromString (const std::string& text, const std::string& fileName)
{
    if (!locStringTable.empty())
        return zb::Result::success();

    try
    {
        const auto localisation = metadata_json::parse (text);
        if (localisation.is_null() || (localisation.is_structured() && localisation.empty()))
            return zb::Result (false, -1, zb::formatCLocale ("Empty json, giving up. file:%s ", fileName.c_str()));

        auto check = sanityCheckLocalisation (localisation);
        if (!check.ok)
        {
            zb::notice ("Error in sanity check: %s\n", check.message.c_str());
            return check;
        }

        std::vector<std::string> languages { defaultLanguage };
        if (currentLanguage != defaultLanguage && localisation.contains (currentLanguage))
            languages.push_back (currentLanguage);

        LocStringTable loaded;
        for (const auto& language : languages)
            for (const auto& item : localisation.at (language).items())
                loaded[language][item.key()] = item.value().get<std::string>();

        // Built aside and installed whole, so a failed load leaves no half table behind
        // that later loads would take as complete.
        LocStringTable resolved;
        for (const auto& [language, texts] : loaded)
        {
            for (const auto& [key, value] : texts)
            {
                if (!isReference (value))
                {
                    resolved[language][key] = value;
                    continue;
                }
                const auto placeholder = texts.find (value);
                if (placeholder == texts.end())
                    return zb::Result (false, -1,
                                       zb::formatCLocale ("Unable to find placeholder var:%s ", value.c_str()));
                resolved[language][key] = placeholder->second;
            }
        }
        locStringTable = std::move (resolved);
    }
    catch (const std::exception&)
    {
        return zb::Result (false, -1,
                           zb::formatCLocale ("Exception thrown while parsing. file:%s ", fileName.c_str()));
    }
    return zb::Result::success();
}

zb::Result loadLocStringTable()
{
    if (!locStringTable.empty())
        return zb::Result::success();

    std::string text;
    auto read = ResourceManager::getResourceAsString (kLocalisationFile, text);
    if (!read.ok)
        return read;
    return loadLocStringTableFromString (text, kLocalisationFile);
}

std::string EffectMetadataManager::resolveString (const std::string& text)
{
    if (!isReference (text))
        return text;

    const std::string key = text.substr (2, text.size() - 3);
    std::string value;
    if (!lookupLocString (key, value))
    {
        ZB_ASSERT (false, "EffectMetadataManager::resolveString",
                   "Unable to find value for key: %s in localization string tables. ", key.c_str());
        return {};
    }

    if (isReference (value))
    {
        std::string resolved;
        if (lookupLocString (value, resolved))
            return resolved;
        ZB_ASSERT (false, "EffectMetadataManager::resolveString",
                   "Unable to find value for key: %s in localization string tables. ", value.c_str());
        return {};
    }
    return value;
}
