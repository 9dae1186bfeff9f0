#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/MetadataJson.h"

#include <algorithm>
#include <climits>

using nlohmann::json;
using namespace metadata_json;

namespace
{
const char* const kFunction = "EffectMetadataManager::parseEffect";

// The text of the UI object's key, else of the effect's, else empty with a notice.
std::string uiOrEffectText (const json& effect, const json& effectUI, const char* key, const std::string& slug)
{
    if (has (effectUI, key))
        return effectUI.at (key).get<std::string>();
    if (has (effect, key))
        return effect.at (key).get<std::string>();
    zb::notice ("AudioEngine: #### Effect is missing '%s'. slug:%s\n", key, slug.c_str());
    return {};
}

void printSlugSet (const char* label, const std::set<std::string>& slugs)
{
    std::string line (label);
    for (const auto& s : slugs)
        line += s + " ";
    line += "\n";
    zb::writeNotice (zb::NoticeKind::notice, line.c_str());
}

template <typename Param>
void sortBySlug (std::vector<Param>& params)
{
    std::stable_sort (params.begin(), params.end(), [] (const Param& a, const Param& b) { return a.slug < b.slug; });
}

// A picture size; values no 32-bit integer can hold count as missing (0).
int32_t sizeOr0 (const json& previewImage, const char* key)
{
    if (!has (previewImage, key))
        return 0;
    const json& value = previewImage.at (key);
    if (!value.is_number())
        return value.get<int32_t>();  // throws the type error
    const double number = value.get<double>();
    if (!(number >= INT32_MIN && number <= INT32_MAX))
        return 0;
    return value.get<int32_t>();
}

std::optional<EffectDisplay> readEffectDisplay (const json& effectUI)
{
    if (!has (effectUI, "effectDisplay"))
        return std::nullopt;
    const json& d = effectUI.at ("effectDisplay");
    for (const char* key : { "accentColor", "unitsColor", "disabledUnitsColor", "backgroundAccentColor",
                             "categoryBackgroundColor", "backgroundColor", "unselectedInfoIconColor",
                             "descriptionColor", "knobColor", "knobOuterRingColor", "knobOuterRingBackgroundColor" })
        if (!hasStringField (d, key))
            return std::nullopt;

    EffectDisplay display;
    if (hasStringField (d, "backgroundImageURL"))
        display.backgroundImageURL = d.at ("backgroundImageURL").get<std::string>();
    display.knobTickColor = textOr (d, "knobTickColor");
    display.accentColor = d.at ("accentColor").get<std::string>();
    display.unitsColor = d.at ("unitsColor").get<std::string>();
    display.disabledUnitsColor = d.at ("disabledUnitsColor").get<std::string>();
    display.backgroundAccentColor = d.at ("backgroundAccentColor").get<std::string>();
    display.categoryBackgroundColor = d.at ("categoryBackgroundColor").get<std::string>();
    display.backgroundColor = d.at ("backgroundColor").get<std::string>();
    display.unselectedInfoIconColor = d.at ("unselectedInfoIconColor").get<std::string>();
    display.descriptionColor = d.at ("descriptionColor").get<std::string>();
    display.knobColor = d.at ("knobColor").get<std::string>();
    display.knobOuterRingColor = d.at ("knobOuterRingColor").get<std::string>();
    display.knobOuterRingBackgroundColor = d.at ("knobOuterRingBackgroundColor").get<std::string>();
    return display;
}
} // namespace

bool hasStringField (const json& value, const char* key)
{
    return value.is_object() && value.contains (key) && value.at (key).is_string();
}

std::string EffectMetadataManager::parseEffect (MetadataState& state, const json& effect, const json& effectUI)
{
    if (!ZB_ASSERT_AS (has (effect, "slug"), "effect.contains(\"slug\")", kFunction, "Missing slug"))
        return {};
    const std::string slug = effect.at ("slug").get<std::string>();
    if (!ZB_ASSERT_AS (!slug.empty(), "!slug.empty()", kFunction, "Empty `slug` field in json"))
        return {};

    // The shipped metadata still carries the retired gater.
    if (slug == "gater")
        return "skipping gater effect";

    EffectMetadata meta;
    meta.slug = slug;
    meta.visible = boolOr (effect, "visible", true);
    meta.name = uiOrEffectText (effect, effectUI, "name", slug);
    meta.subTitle = uiOrEffectText (effect, effectUI, "subTitle", slug);
    meta.description = resolveString (uiOrEffectText (effect, effectUI, "description", slug));

    const std::string effectType = has (effectUI, "type") ? effectUI.at ("type").get<std::string>() : textOr (effect, "type");
    ZB_ASSERT_AS (effectType.empty(), "effectType.empty()", kFunction,
                  "Ah! 'type' really does exist. See effect slug %s", slug.c_str());
    meta.type = effectType;

    std::set<std::string> visibleParams;
    const json& params = memberOrNull (effect, "params");
    if (params.is_object())
        for (const auto& item : params.items())
            parseParam (slug, meta.visible, item.key(), item.value(), meta.floatParams, meta.enumParams,
                        meta.boolParams, visibleParams);

    if (effectUI.is_null())
    {
        zb::notice ("AudioEngine: #### Effect is missing 'effectUI'. slug:%s\n", slug.c_str());
    }
    else
    {
        ZB_ASSERT_AS (has (effectUI, "name"), "effectUI.contains(\"name\")", kFunction,
                      "effectUI should have 'name' field. slug:%s.", slug.c_str());
        ZB_ASSERT_AS (has (effectUI, "subTitle"), "effectUI.contains(\"subTitle\")", kFunction,
                      "Effect's 'display' object should have 'subtitle' field. slug:%s.", slug.c_str());
        ZB_ASSERT_AS (has (effectUI, "rows"), "effectUI.contains(\"rows\")", kFunction,
                      "Effect's 'display' object should have 'rows' field. slug:%s.", slug.c_str());

        std::set<std::string> displayParams;
        // A UI description that is not an object has no rows to read: the library throws.
        const json& rows = effectUI.is_object() ? memberOrNull (effectUI, "rows") : effectUI.at ("rows");
        if (rows.is_array())
        {
            for (const auto& row : rows)
            {
                if (!ZB_ASSERT_AS (has (row, "params"), "row.contains(\"params\")", kFunction,
                                   "Each item in 'rows' must have 'params'. slug:%s.", slug.c_str()))
                    continue;
                for (const auto& item : row.at ("params"))
                {
                    const std::string paramSlug = item.is_object() ? textOr (item, "slug") : item.get<std::string>();
                    if (!ZB_ASSERT_AS (displayParams.count (paramSlug) == 0, "displayParams.count(paramSlug) == 0",
                                       kFunction, "Duplicate param in display row. slug:%s, param:%s", slug.c_str(),
                                       paramSlug.c_str()))
                    {
                        zb::notice ("AudioEngine: #### EffectMetadataManager::parseEffect() Duplicate param in display "
                                    "row. slug:%s, param:%s\n",
                                    slug.c_str(), paramSlug.c_str());
                        continue;
                    }
                    displayParams.insert (paramSlug);
                    meta.displayParamOrder.push_back (paramSlug);
                }
            }
        }

        if (visibleParams != displayParams)
        {
            zb::notice ("#### Visible params don't match display params. slug:%s\n", slug.c_str());
            printSlugSet ("     visible: ", visibleParams);
            printSlugSet ("     display: ", displayParams);
            ZB_ASSERT_AS (visibleParams == displayParams, "visibleParams == displayParams", kFunction,
                          "Visible params don't match display params? slug:%s", slug.c_str());
        }

        if (has (effectUI, "previewImage"))
        {
            const json& previewImage = effectUI.at ("previewImage");
            ZB_ASSERT_AS (has (previewImage, "url"), "previewImage.contains(\"url\")", kFunction,
                          "Missing previewImage 'url'. slug:%s", slug.c_str());
            meta.previewImageURL = textOr (previewImage, "url");
            ZB_ASSERT_AS (has (previewImage, "height"), "previewImage.contains(\"height\")", kFunction,
                          "Missing previewImage 'height'. slug:%s", slug.c_str());
            meta.previewImageHeight = sizeOr0 (previewImage, "height");
            ZB_ASSERT_AS (has (previewImage, "width"), "previewImage.contains(\"width\")", kFunction,
                          "Missing previewImage 'width'. slug:%s", slug.c_str());
            meta.previewImageWidth = sizeOr0 (previewImage, "width");

            ZB_ASSERT_AS (!meta.previewImageURL.empty(), "!previewImageURL.empty()", kFunction,
                          "Empty previewImageURL? slug:%s", slug.c_str());
            ZB_ASSERT_AS (meta.previewImageHeight > 0, "previewImageHeight > 0", kFunction,
                          "previewImageHeight:%d, slug:%s", meta.previewImageHeight, slug.c_str());
            ZB_ASSERT_AS (meta.previewImageWidth > 0, "previewImageWidth > 0", kFunction,
                          "previewImageWidth:%d, slug:%s", meta.previewImageWidth, slug.c_str());
        }
        meta.effectDisplay = readEffectDisplay (effectUI);
    }

    sortBySlug (meta.floatParams);
    sortBySlug (meta.enumParams);
    sortBySlug (meta.boolParams);

    const auto lacksPreview = [&meta] {
        return meta.previewImageURL.empty() || meta.previewImageHeight < 1 || meta.previewImageWidth < 1;
    };

    const auto stored = state.effects.find (slug);
    if (stored != state.effects.end())
    {
        if (meta.visible)
            zb::notice ("AudioEngine: #### Overriding metadata for slug:%s\n", slug.c_str());
        if (lacksPreview())
        {
            if (meta.visible)
                zb::notice ("AudioEngine: #### Using previewImage info from previously-loaded metadata for slug:%s\n",
                            slug.c_str());
            meta.previewImageURL = stored->second.previewImageURL;
            meta.previewImageHeight = stored->second.previewImageHeight;
            meta.previewImageWidth = stored->second.previewImageWidth;
        }
    }

    if (lacksPreview())
    {
        if (meta.visible)
            zb::notice ("AudioEngine: #### EffectMetadataManager::parseEffect() Missing previewImage info. slug:%s, "
                        "previewImageURL:%s, previewImageHeight:%d, previewImageWidth:%d\n",
                        slug.c_str(), meta.previewImageURL.c_str(), meta.previewImageHeight, meta.previewImageWidth);
        meta.previewImageHeight = 112;
        meta.previewImageWidth = 80;
    }

    meta.isNew = false;
    state.effects[slug] = std::move (meta);
    return slug;
}

zb::Result EffectMetadataManager::addMetadataForOneEffect (const std::string& metadataString, MetadataState& state)
{
    try
    {
        const auto parsed = metadata_json::parse (metadataString);
        std::string lastSlug;
        if (parsed.is_structured())
        {
            for (const auto& entry : parsed.items())
            {
                const json& item = entry.value();
                const std::string slug = textOr (item, "slug");
                if (!ZB_ASSERT_AS (entry.key() == slug, "item.key() == slug",
                                   "EffectMetadataManager::addMetadataForOneEffect",
                                   "key doesn't match slug. key:%s, slug:%s", entry.key().c_str(), slug.c_str()))
                    return zb::Result (false, -1, std::string());
                if (!ZB_ASSERT_AS (has (item, "display"), "effect.contains(\"display\")",
                                   "EffectMetadataManager::addMetadataForOneEffect", "No 'display' object"))
                    return zb::Result (false, -1, std::string());
                parseEffect (state, item, item.at ("display"));
                lastSlug = slug;
            }
        }
        return zb::Result (true, 0, lastSlug);
    }
    catch (const std::exception&)
    {
        return ZB_METADATA_FAILURE ("Exception thrown while parsing. metadataString:%s ", metadataString.c_str());
    }
}
