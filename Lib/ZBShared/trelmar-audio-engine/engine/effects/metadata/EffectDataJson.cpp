#include "effects/metadata/EffectDataJson.h"

#include "core/ErrorReport.h"
#include "core/ValueChecks.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/MetadataJson.h"

using nlohmann::json;

namespace
{
const char* const kFunction = "zb::EffectMetadataManager::jsonToEffectData";

// The curve stored for a parameter: null when there is none. Automation that
// is neither null nor an object makes the library throw, rejecting the document.
const json& automationFor (const json& automations, const std::string& paramSlug)
{
    static const json none;
    if (automations.is_null())
        return none;
    if (!automations.is_object())
        return automations.at (paramSlug);  // throws the type error
    const auto it = automations.find (paramSlug);
    return it == automations.end() ? none : *it;
}

zb::EffectData readEffect (const json& effect, bool parseAutomation, const std::string& jsonStr)
{
    ZB_ASSERT_AS (effect.is_object() && effect.contains ("slug"), "effect.contains(\"slug\")", kFunction,
                  "Missing 'slug'");
    zb::EffectData data;
    data.slug = effect.at ("slug").get<std::string>();
    data.bypass = effect.contains ("bypass") ? effect.at ("bypass").get<bool>() : false;

    const json automations = parseAutomation && effect.contains ("automation") ? effect.at ("automation") : json();

    if (effect.contains ("params"))
    {
        for (const auto& item : effect.at ("params").items())
        {
            const std::string& paramSlug = item.key();
            json value = item.value();

            if (value.is_string())
            {
                double number = 0.0;
                const bool isNumeric = isNumericParamValue (value.get<std::string>(), data.slug, paramSlug, number);
                if (!ZB_ASSERT_AS (!isNumeric, "!isNumeric", kFunction,
                                   "Numeric param value disguised as string. slug:%s, paramSlug:%s, value:%s",
                                   data.slug.c_str(), paramSlug.c_str(), value.get<std::string>().c_str()))
                    value = number;
            }

            if (value.is_number())
            {
                zb::FloatParamData floatData { paramSlug, value.get<double>(), {} };
                std::vector<std::pair<double, double>> points;
                parseJsonPoints (automationFor (automations, paramSlug), points);
                for (const auto& [position, pointValue] : points)
                    floatData.automation.push_back ({ position, pointValue });
                data.floatParams.push_back (std::move (floatData));
            }
            else if (value.is_string())
            {
                ZB_ASSERT_AS (automationFor (automations, paramSlug).empty(), "automations[paramSlug].empty()",
                              kFunction, "Enum param automation is not supported yet");
                data.enumParams.push_back ({ paramSlug, value.get<std::string>() });
            }
            else if (value.is_boolean())
            {
                ZB_ASSERT_AS (automationFor (automations, paramSlug).empty(), "automations[paramSlug].empty()",
                              kFunction, "Bool param automation is not supported yet");
                data.boolParams.push_back ({ paramSlug, value.get<bool>() });
            }
            else
            {
                ZB_ASSERT (false, kFunction, "Unknown param type. key:%s, value:%s, jsonStr:%s", paramSlug.c_str(),
                           value.dump().c_str(), jsonStr.c_str());
            }
        }
    }

    data.uniqueId = effect.contains ("uniqueId") ? effect.at ("uniqueId").get<std::string>() : std::string();
    return data;
}
} // namespace

std::vector<zb::EffectData> zb::EffectMetadataManager::jsonToEffectData (const std::string& jsonStr, bool parseAutomation)
{
    std::vector<zb::EffectData> result;
    if (jsonStr.empty())
        return result;

    try
    {
        const json document = metadata_json::parse (jsonStr);
        static const json noEffects = json::array();
        const json* effects = &noEffects;
        if (document.is_array())
            effects = &document;
        else if (document.is_object() && document.contains ("effects"))
            effects = &document.at ("effects");
        else if (!document.is_null() && !document.is_object())
            effects = &document.at ("effects");  // a text, number or boolean: throws the type error

        for (const auto& effect : *effects)
            result.push_back (readEffect (effect, parseAutomation, jsonStr));
    }
    catch (const json::parse_error& e)
    {
        ZB_ASSERT (false, kFunction, "Parsing exception while processing jsonStr:\nwhat: %s\n>>>>>\n%s\n<<<<<\n", e.what(),
                   jsonStr.c_str());
        result.clear();
    }
    catch (const std::exception& e)
    {
        ZB_ASSERT (false, kFunction, "Exception while processing jsonStr:\nwhat: %s\n>>>>>\n%s\n<<<<<\n", e.what(),
                   jsonStr.c_str());
        result.clear();
    }
    catch (...)
    {
        ZB_ASSERT (false, kFunction, "Unknown exception while parsing jsonStr:\n>>>>>\n%s\n<<<<<\n", jsonStr.c_str());
        result.clear();
    }
    return result;
}

json effectDataToJson (const std::vector<zb::EffectData>& effectData, bool includeUniqueId)
{
    json out = json::array();
    for (const auto& data : effectData)
    {
        json params;
        json automation;
        for (const auto& param : data.floatParams)
        {
            params[param.slug] = param.value;
            if (!param.automation.empty())
            {
                json points = json::array();
                for (const auto& point : param.automation)
                    points.push_back ({ { "position", point.position }, { "value", point.value } });
                automation[param.slug] = std::move (points);
            }
        }
        for (const auto& param : data.enumParams)
            params[param.slug] = param.value;
        for (const auto& param : data.boolParams)
            params[param.slug] = param.value;

        json object = { { "slug", data.slug }, { "bypass", data.bypass }, { "params", std::move (params) } };
        if (!automation.is_null())
            object["automation"] = std::move (automation);
        if (includeUniqueId)
            object["uniqueId"] = data.uniqueId;
        out.push_back (std::move (object));
    }
    return out;
}

std::string effectDataToJsonString (const std::vector<zb::EffectData>& effectData)
{
    return effectDataToJson (effectData, true).dump();
}
