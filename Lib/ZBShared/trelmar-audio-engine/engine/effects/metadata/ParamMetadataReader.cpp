#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "core/ValueChecks.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/MetadataJson.h"
#include "effects/metadata/ParamValueConversions.h"

#include <cctype>

using nlohmann::json;
using namespace metadata_json;

namespace
{
const char* const kFunction = "EffectMetadataManager::parseEffect";

// Parameters that may lack a description.
bool isMissingDescriptionExempt (const std::string& slug, const std::string& paramSlug)
{
    static const std::map<std::string, std::set<std::string>> missingDescriptionExemptions {
        { "bossGE7",
          { "gainAt100Hz", "gainAt200Hz", "gainAt400Hz", "gainAt800Hz", "gainAt1600Hz", "gainAt3200Hz",
            "gainAt6400Hz" } },
    };
    const auto it = missingDescriptionExemptions.find (slug);
    return it != missingDescriptionExemptions.end() && it->second.count (paramSlug) > 0;
}

bool isSecondsMisspelt (const std::string& unit)
{
    return unit == "sec" || unit == "secs" || unit == "Sec" || unit == "Secs";
}

std::string readDescription (const std::string& slug, bool effectVisible, const std::string& paramSlug, bool visible,
                             const json& param)
{
    const std::string description = textOr (param, "description");
    if (effectVisible && visible && !isMissingDescriptionExempt (slug, paramSlug) && description.empty())
        zb::notice ("AudioEngine: #### Missing description. effect:%s, param:%s\n", slug.c_str(), paramSlug.c_str());
    return EffectMetadataManager::resolveString (description);
}

FloatParamMetadata readFloat (const std::string& slug, bool effectVisible, const std::string& paramSlug,
                              const json& param, const std::string& name, bool visible, bool automatable)
{
    FloatParamMetadata meta;
    meta.slug = paramSlug;
    meta.name = name;
    meta.visible = visible;
    meta.automatable = automatable;

    const double defaultVal = numberOr (param, "default");
    const double minVal = numberOr (param, "min");
    const double maxVal = numberOr (param, "max");
    const std::string scale = textOr (param, "scale");
    ZB_ASSERT_AS (scale == "lin" || scale == "log", "scale == \"lin\" || scale == \"log\"", kFunction,
                  "Scale should be log or lin. slug:%s, paramID:%s, scale:%s", slug.c_str(), paramSlug.c_str(),
                  scale.c_str());
    const std::string unit = textOr (param, "unit");

    ZB_ASSERT_AS (maxVal >= defaultVal && defaultVal >= minVal && maxVal > minVal,
                  "maxVal >= defaultVal && defaultVal >= minVal && maxVal > minVal", kFunction,
                  "Inconsistent range and/or default. slug:%s, paramID:%s, minVal:%lf, maxVal:%lf, defaultVal:%lf",
                  slug.c_str(), paramSlug.c_str(), minVal, maxVal, defaultVal);
    ZB_ASSERT_AS (scale != "log" || minVal > 0.001, "scale != \"log\" || minVal > 0.001", kFunction,
                  "With log scale, minVal must be strictly positive");

    double step = numberOr (param, "step");
    ZB_ASSERT_AS (step >= 0, "step >= 0", kFunction, "Step should be non-negative. step:%lf", step);
    step = std::max (step, 1e-6);
    ZB_ASSERT_AS (isPowerOf10 (step), "isPowerOf10(step)", kFunction,
                  "Step should be power of 10. slug:%s, paramID:%s, step:%lf", slug.c_str(), paramSlug.c_str(), step);

    ZB_ASSERT_AS (param.contains ("displayMin") == param.contains ("displayMax"),
                  "param.contains(\"displayMin\") == param.contains(\"displayMax\")", kFunction,
                  "Either both or neither displayMin/displayMax should be specified. slug:%s, paramSlug:%s",
                  slug.c_str(), paramSlug.c_str());
    const double displayMin = numberOr (param, "displayMin");
    const double displayMax = numberOr (param, "displayMax");
    ZB_ASSERT_AS (!param.contains ("displayMin") || displayMax > displayMin,
                  "!param.contains(\"displayMin\") || displayMax > displayMin", kFunction,
                  "If displayMin/displayMax specified, displayMax must be larger than displayMin. slug:%s, "
                  "paramSlug:%s, displayMin:%lf, displayMax:%lf", slug.c_str(), paramSlug.c_str(), displayMin,
                  displayMax);
    const std::string displayUnit = textOr (param, "displayUnit");

    ZB_ASSERT_AS (unit != "%" || (minVal >= 0.0 && maxVal > 1 && maxVal <= 100),
                  "unit != \"%\" || (minVal >= 0.0 && maxVal > 1 && maxVal <= 100)", kFunction,
                  "If unit is percent, [min,max] range should not go beyond [0,100] range. slug:%s, paramSlug:%s",
                  slug.c_str(), paramSlug.c_str());
    ZB_ASSERT_AS (displayUnit != "%" || (displayMin >= 0.0 && displayMax <= 100),
                  "displayUnit != \"%\" || (displayMin >= 0.0 && displayMax <= 100)", kFunction,
                  "If displayUnit is percent, [displayMin, displayMax] range should not go beyond [0,100]. slug:%s, "
                  "paramSlug:%s, displayMin:%lf, displayMax:%lf", slug.c_str(), paramSlug.c_str(), displayMin,
                  displayMax);
    ZB_ASSERT_AS (!param.contains ("displayStep"), "!param.contains(\"displayStep\")", kFunction,
                  "'displayStep' is not used, and should be removed from metadata. slug:%s, paramSlug:%s", slug.c_str(),
                  paramSlug.c_str());
    ZB_ASSERT_AS (unit != "sec" && unit != "secs" && unit != "Sec" && unit != "Secs",
                  "unit != \"sec\" && unit != \"secs\" && unit != \"Sec\" && unit != \"Secs\"", kFunction,
                  "Don't use 's' for seconds!! slug:%s, paramSlug:%s, unit:%s\n", slug.c_str(), paramSlug.c_str(),
                  unit.c_str());
    ZB_ASSERT_AS (!isSecondsMisspelt (displayUnit),
                  "displayUnit != \"sec\" && displayUnit != \"secs\" && "
                  "displayUnit != \"Sec\" && displayUnit != \"Secs\"",
                  kFunction, "Please use 's' for seconds!! slug:%s, paramSlug:%s, unit:%s", slug.c_str(),
                  paramSlug.c_str(), displayUnit.c_str());

    if (unit == displayUnit && displayMin == displayMax)
    {
        ZB_ASSERT_AS (isMultiple (minVal, step) && isMultiple (maxVal, step) && isMultiple (defaultVal, step),
                      "isMultiple(minVal, step) && isMultiple(maxVal, step) && isMultiple(defaultVal, step)", kFunction,
                      "minVal, maxVal, and defaultVal should be multiple of step. slug:%s, paramSlug:%s, unit:%s, "
                      "displayUnit:%s, minVal:%lf, maxVal:%lf, defaultVal:%lf, step:%lf", slug.c_str(),
                      paramSlug.c_str(), unit.c_str(), displayUnit.c_str(), minVal, maxVal, defaultVal, step);
    }
    if (displayMin != displayMax)
    {
        ZB_ASSERT_AS (isMultiple (displayMin, step) && isMultiple (displayMax, step),
                      "isMultiple(displayMin, step) && isMultiple(displayMax, step)", kFunction,
                      "displayMin/displayMax should be multiple of step. slug:%s, paramSlug:%s, displayMin:%lf, "
                      "displayMax:%lf, step:%lf\n", slug.c_str(), paramSlug.c_str(), displayMin, displayMax, step);
    }
    ZB_ASSERT_AS (unit != "%" || (minVal >= 0 && maxVal <= 100), "unit != \"%\" || (minVal >= 0 && maxVal <= 100)",
                  kFunction,
                  "If param uses percent internally, parameter range must not exceed 0 to 100. slug:%s, paramSlug:%s, "
                  "unit:%s, displayUnit:%s, minVal:%lf, maxVal:%lf", slug.c_str(), paramSlug.c_str(), unit.c_str(),
                  displayUnit.c_str(), minVal, maxVal);
    ZB_ASSERT_AS (!(unit.empty() && displayUnit == "%") || (minVal >= 0 && maxVal <= 1.0),
                  "!(unit.empty() && displayUnit == \"%\") || (minVal >= 0 && maxVal <= 1.0)", kFunction,
                  "If param uses percent for display but not internally, parameter range must not exceed 0 to 1. "
                  "slug:%s, paramSlug:%s, unit:%s, displayUnit:%s, minVal:%lf, maxVal:%lf", slug.c_str(),
                  paramSlug.c_str(), unit.c_str(), displayUnit.c_str(), minVal, maxVal);

    meta.description = readDescription (slug, effectVisible, paramSlug, visible, param);
    const json& display = memberOrNull (param, "display");
    meta.floatType = has (display, "floatType") ? display.at ("floatType").get<std::string>() : "standard";

    meta.minVal = minVal;
    meta.maxVal = maxVal;
    meta.scale = scale;
    meta.unit = unit;
    meta.step = step;
    meta.displayMin = displayMin;
    meta.displayMax = displayMax;
    meta.displayUnit = displayUnit;
    meta.defaultVal = applyStep (defaultVal, meta);
    return meta;
}

EnumParamMetadata readEnum (const std::string& slug, bool effectVisible, const std::string& paramSlug,
                            const json& param, const std::string& name, bool visible, bool automatable)
{
    EnumParamMetadata meta;
    meta.slug = paramSlug;
    meta.name = name;
    meta.visible = visible;
    meta.automatable = automatable;

    const json& values = memberOrNull (param, "values");
    if (values.is_array())
    {
        for (const auto& choiceJson : values)
        {
            EnumChoice choice;
            const std::string enumName = textOr (choiceJson, "name");
            ZB_ASSERT_AS (!enumName.empty()
                              && (enumName == "-" || isalpha (static_cast<unsigned char> (enumName[0]))
                                  || isdigit (static_cast<unsigned char> (enumName[0]))),
                          "!enumName.empty() && (enumName == \"-\" || isalpha(enumName[0]) || isdigit(enumName[0]))",
                          kFunction, "Enum name should start with letter or digit, slug:%s, paramID:%s, enumName:%s",
                          slug.c_str(), paramSlug.c_str(), enumName.c_str());
            const std::string enumSlug = textOr (choiceJson, "slug");
            ZB_ASSERT_AS (!enumSlug.empty(), "!enumSlug.empty()", kFunction,
                          "Enum slug cannot be empty. slug:%s, paramSlug:%s, enumSlug:%s", slug.c_str(),
                          paramSlug.c_str(), enumSlug.c_str());
            const bool digitsOnly = onlyDigits (enumSlug);
            ZB_ASSERT_AS (!digitsOnly || (slug == "compr1176" && paramSlug == "ratio")
                              || (slug == "dimensionD" && paramSlug == "preset"),
                          "!onlyDigits || (slug == \"compr1176\" && paramSlug == \"ratio\") || "
                          "(slug == \"dimensionD\" && paramSlug == \"preset\")",
                          kFunction, "Enum slug should never be an integer, slug:%s, paramID:%s, enumSlug:%s\n",
                          slug.c_str(), paramSlug.c_str(), enumSlug.c_str());

            choice.slug = enumSlug;
            choice.name = enumName;
            if (hasStringField (choiceJson, "description"))
                choice.description = EffectMetadataManager::resolveString (choiceJson.at ("description").get<std::string>());
            if (has (choiceJson, "activeParams") && choiceJson.at ("activeParams").is_object())
            {
                std::unordered_map<std::string, bool> activeParams;
                for (const auto& item : choiceJson.at ("activeParams").items())
                    activeParams[item.key()] = item.value().get<bool>();
                choice.activeParams = std::move (activeParams);
            }
            meta.choices.push_back (std::move (choice));
        }
    }

    meta.defaultVal = textOr (param, "default");
    const auto& choices = meta.choices;
    const auto it = std::find_if (choices.begin(), choices.end(),
                                  [&] (const EnumChoice& c) { return c.slug == meta.defaultVal; });
    ZB_ASSERT_AS (it != choices.end(), "it != choices.end()", kFunction,
                  "Default enum value not in list of valid values. paramSlug:%s, defaultVal:%s", paramSlug.c_str(),
                  meta.defaultVal.c_str());

    meta.unit = textOr (param, "unit");
    if (param.contains ("display"))
    {
        const json& display = param.at ("display");
        if (ZB_ASSERT_AS (has (display, "enumType"), "display.contains(\"enumType\")", kFunction,
                          "Missing 'enumType' for enum param. slug:%s, paramSlug:%s", slug.c_str(), paramSlug.c_str()))
            meta.enumType = display.at ("enumType").get<std::string>();
    }
    const bool validEnumType = isValidEnumType (meta.enumType);
    ZB_ASSERT_AS (validEnumType, "isValidEnumType", kFunction, "Invalid 'enumType' value: %s", meta.enumType.c_str());
    ZB_ASSERT_AS (meta.enumType != "Slide" || (choices.size() >= 2 && choices.size() <= 3),
                  "enumType != \"Slide\" || (choices.size() >= 2 && choices.size() <= 3)", kFunction,
                  "EnumParam with type 'Slide' should have either 2 or 3 choices. slug:%s, paramSlug:%s, "
                  "choices.size():%d", slug.c_str(), paramSlug.c_str(), static_cast<int> (choices.size()));

    meta.description = readDescription (slug, effectVisible, paramSlug, visible, param);
    return meta;
}
} // namespace

bool isValidEnumType (const std::string& enumType)
{
    return enumType == "Dropdown" || enumType == "Slider" || enumType == "SegmentedControl"
           || enumType == "MetaParamSelect";
}

bool onlyDigits (const std::string& text)
{
    return std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; });
}

void parseParam (const std::string& slug,
                 bool effectVisible,
                 const std::string& paramSlug,
                 const json& param,
                 std::vector<FloatParamMetadata>& floatParams,
                 std::vector<EnumParamMetadata>& enumParams,
                 std::vector<BoolParamMetadata>& boolParams,
                 std::set<std::string>& visibleParams)
{
    ZB_ASSERT_AS (has (param, "name"), "param.contains(\"name\")", kFunction, "Missing name");
    const std::string name = textOr (param, "name");
    ZB_ASSERT_AS (!name.empty()
                      && (isupper (static_cast<unsigned char> (name[0]))
                          || isdigit (static_cast<unsigned char> (name[0]))),
                  "!name.empty() && (isupper(name[0]) || isdigit(name[0]))", kFunction,
                  "Param name should start with upper case letter or digit. slug:%s, paramSlug:%s, name:%s",
                  slug.c_str(), paramSlug.c_str(), name.c_str());

    ZB_ASSERT_AS (has (param, "type"), "param.contains(\"type\")", kFunction, "Missing type");
    const std::string paramType = textOr (param, "type");
    ZB_ASSERT_AS (paramType == "float" || paramType == "enum" || paramType == "bool",
                  "paramType == \"float\" || paramType == \"enum\" || paramType == \"bool\"", kFunction,
                  "Unknown param type. slug:%s, paramSlug:%s, type:%s", slug.c_str(), paramSlug.c_str(),
                  paramType.c_str());

    const bool visible = boolOr (param, "visible", true);
    if (visible)
        visibleParams.insert (paramSlug);

    if (has (param, "readOnly"))
        zb::notice ("AudioEngine: #### EffectMetadataManager::parseEffect() readOnly property is no longer supported. "
                    "paramSlug:%s",
                    paramSlug.c_str());

    const bool automatable = boolOr (param, "automatable", paramType == "float");
    ZB_ASSERT_AS (!automatable || paramType == "float", "!automatable || paramType == \"float\"", kFunction,
                  "Non-float params cannot be automated. effect:%s, param:%s, type:%s, automatable_:%d\n", slug.c_str(),
                  paramSlug.c_str(), paramType.c_str(), 1);

    if (paramType == "float")
    {
        floatParams.push_back (readFloat (slug, effectVisible, paramSlug, param, name, visible, automatable));
    }
    else if (paramType == "enum")
    {
        enumParams.push_back (readEnum (slug, effectVisible, paramSlug, param, name, visible, automatable));
    }
    else if (paramType == "bool")
    {
        BoolParamMetadata meta;
        meta.slug = paramSlug;
        meta.name = name;
        meta.visible = visible;
        meta.automatable = automatable;
        meta.defaultVal = boolOr (param, "default", false);
        meta.description = readDescription (slug, effectVisible, paramSlug, visible, param);
        boolParams.push_back (std::move (meta));
    }
    else
    {
        ZB_ASSERT (false, kFunction, "Unknown param type. slug:%s, paramSlug:%s, type:%s", slug.c_str(),
                   paramSlug.c_str(), paramType.c_str());
    }
}
