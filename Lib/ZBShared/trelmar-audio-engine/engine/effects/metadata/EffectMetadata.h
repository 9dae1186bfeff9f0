#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Descriptions of effects and their parameters as read from the metadata
// documents. All are plain values: the installed metadata state owns them and
// queries hand out copies.

struct FloatParamMetadata
{
    std::string slug;
    std::string name;
    bool visible = true;
    bool automatable = true;
    double defaultVal = 0.0;
    double minVal = 0.0;
    double maxVal = 0.0;
    std::string scale;  // "lin" or "log"
    std::string unit;
    double step = 0.0;  // in display units
    double displayMin = 0.0;
    double displayMax = 0.0;  // displayMin == displayMax: no display range
    std::string displayUnit;
    std::string description;
    std::string floatType = "standard";
};

struct EnumChoice
{
    std::string slug;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::unordered_map<std::string, bool>> activeParams;
};

struct EnumParamMetadata
{
    std::string slug;
    std::string name;
    bool visible = true;
    bool automatable = false;
    std::string defaultVal;  // slug of the default choice
    std::vector<EnumChoice> choices;
    std::string unit;
    std::string enumType = "Dropdown";
    std::string description;
};

struct BoolParamMetadata
{
    std::string slug;
    std::string name;
    bool visible = true;
    bool automatable = false;
    bool defaultVal = false;
    std::string description;
};

// Colour scheme of an effect's panel; texts are kept as written.
struct EffectDisplay
{
    std::string accentColor;
    std::string unitsColor;
    std::string disabledUnitsColor;
    std::string backgroundAccentColor;
    std::string categoryBackgroundColor;
    std::string backgroundColor;
    std::string unselectedInfoIconColor;
    std::string descriptionColor;
    std::optional<std::string> backgroundImageURL;
    std::string knobColor;
    std::string knobOuterRingColor;
    std::string knobOuterRingBackgroundColor;
    std::string knobTickColor;
};

struct EffectMetadata
{
    std::string slug;
    std::string name;
    std::string subTitle;
    std::string description;
    bool visible = false;
    std::string type;
    std::vector<std::string> displayParamOrder;
    std::vector<FloatParamMetadata> floatParams;  // ascending by slug
    std::vector<EnumParamMetadata> enumParams;    // ascending by slug
    std::vector<BoolParamMetadata> boolParams;    // ascending by slug
    std::string previewImageURL;
    int32_t previewImageHeight = 0;
    int32_t previewImageWidth = 0;
    std::optional<EffectDisplay> effectDisplay;
    bool isNew = false;
};
