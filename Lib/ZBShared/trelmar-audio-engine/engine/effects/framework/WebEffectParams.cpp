#include "effects/framework/WebEffect.h"

#include "core/ErrorReport.h"
#include "effects/framework/NumberText.h"
#include "effects/metadata/ParamValueConversions.h"

#include <map>

std::shared_ptr<FloatParam> WebEffect::getFloatParam (const std::string& paramSlug) const
{
    const auto param = getParam (paramSlug);
    if (param == nullptr)
        return nullptr;
    if (! ZB_ASSERT_AS (param->getType() == "float", "param->getType() == \"float\"", "WebEffect::getFloatParam",
                        "Param is not a FloatParam. slug:%s, paramSlug:%s, type:%s ", metadata.slug.c_str(),
                        paramSlug.c_str(), param->typeRef().c_str()))
        return nullptr;
    auto floatParam = std::dynamic_pointer_cast<FloatParam> (param);
    ZB_ASSERT_AS (floatParam != nullptr, "floatParam != nullptr", "WebEffect::getFloatParam",
                  "Can't cast to FloatParam ");
    return floatParam;
}

std::shared_ptr<EnumParam> WebEffect::getEnumParam (const std::string& paramSlug) const
{
    const auto param = getParam (paramSlug);
    if (param == nullptr)
        return nullptr;
    if (! ZB_ASSERT_AS (param->getType() == "enum", "param->getType() == \"enum\"", "WebEffect::getEnumParam",
                        "Param is not an EnumParam. slug:%s, paramSlug:%s, type:%s ", metadata.slug.c_str(),
                        paramSlug.c_str(), param->typeRef().c_str()))
        return nullptr;
    auto enumParam = std::dynamic_pointer_cast<EnumParam> (param);
    ZB_ASSERT_AS (enumParam != nullptr, "enumParam != nullptr", "WebEffect::getEnumParam", "Can't cast to EnumParam ");
    return enumParam;
}

std::shared_ptr<BoolParam> WebEffect::getBoolParam (const std::string& paramSlug) const
{
    const auto param = getParam (paramSlug);
    if (param == nullptr)
        return nullptr;
    if (! ZB_ASSERT_AS (param->getType() == "bool", "param->getType() == \"bool\"", "WebEffect::getBoolParam",
                        "Param is not a BoolParam. slug:%s, paramSlug:%s, type:%s ", metadata.slug.c_str(),
                        paramSlug.c_str(), param->typeRef().c_str()))
        return nullptr;
    auto boolParam = std::dynamic_pointer_cast<BoolParam> (param);
    ZB_ASSERT_AS (boolParam != nullptr, "boolParam != nullptr", "WebEffect::getBoolParam", "Can't cast to BoolParam ");
    return boolParam;
}

std::vector<std::shared_ptr<zb::FloatParam>> WebEffect::getFloatParams()
{
    std::vector<std::shared_ptr<zb::FloatParam>> list;
    for (const auto& p : params)
        if (p->typeRef() == "float" && p->isVisible())
            if (auto f = std::dynamic_pointer_cast<FloatParam> (p))
                list.push_back (f);
    return list;
}

std::vector<std::shared_ptr<zb::EnumParam>> WebEffect::getEnumParams()
{
    std::vector<std::shared_ptr<zb::EnumParam>> list;
    for (const auto& p : params)
        if (p->typeRef() == "enum" && p->isVisible())
            if (auto e = std::dynamic_pointer_cast<EnumParam> (p))
                list.push_back (e);
    return list;
}

std::vector<std::shared_ptr<zb::BoolParam>> WebEffect::getBoolParams()
{
    std::vector<std::shared_ptr<zb::BoolParam>> list;
    for (const auto& p : params)
        if (p->typeRef() == "bool" && p->isVisible())
            if (auto b = std::dynamic_pointer_cast<BoolParam> (p))
                list.push_back (b);
    return list;
}

double WebEffect::getFloatParamValue (const std::string& paramSlug, bool normalised) const
{
    const auto param = getFloatParam (paramSlug);
    if (! ZB_ASSERT_AS (param != nullptr, "param != nullptr", "WebEffect::getFloatParamValue",
                        "FloatParam not found. slug:%s, paramSlug:%s ", metadata.slug.c_str(), paramSlug.c_str()))
        return 0.0;
    return normalised ? param->getNormValue() : param->get();
}

std::string WebEffect::getEnumParamValue (const std::string& paramSlug) const
{
    const auto param = getEnumParam (paramSlug);
    if (! ZB_ASSERT_AS (param != nullptr, "param != nullptr", "WebEffect::getEnumParamValue",
                        "EnumParam not found. slug:%s, paramSlug:%s ", metadata.slug.c_str(), paramSlug.c_str()))
        return {};
    return param->get();
}

bool WebEffect::getBoolParamValue (const std::string& paramSlug) const
{
    const auto param = getBoolParam (paramSlug);
    if (! ZB_ASSERT_AS (param != nullptr, "param != nullptr", "WebEffect::getBoolParamValue",
                        "BoolParam not found. slug:%s, paramSlug:%s ", metadata.slug.c_str(), paramSlug.c_str()))
        return false;
    return param->get();
}

zb::Result WebEffect::setFloatParamValue (const std::string& paramSlug, double value, bool normalised)
{
    const auto param = getFloatParam (paramSlug);
    if (param == nullptr)
        return zb::Result (false, -1,
                           zb::formatCLocale ("FloatParam not found. slug:%s, paramSlug:%s, value:%lf ",
                                              metadata.slug.c_str(), paramSlug.c_str(), value));
    if (normalised)
        (void) param->setNormValue (value);
    else
        (void) param->set (value);
    return zb::Result::success();
}

zb::Result WebEffect::setEnumParamValue (const std::string& paramSlug, const std::string& value)
{
    const auto param = getEnumParam (paramSlug);
    if (param == nullptr)
        return zb::Result (false, -1,
                           zb::formatCLocale ("EnumParam not found. slug:%s, paramSlug:%s, value:%s ",
                                              metadata.slug.c_str(), paramSlug.c_str(), value.c_str()));
    (void) param->set (value);
    return zb::Result::success();
}

zb::Result WebEffect::setBoolParamValue (const std::string& paramSlug, bool value)
{
    const auto param = getBoolParam (paramSlug);
    if (param == nullptr)
        return zb::Result (false, -1,
                           zb::formatCLocale ("BoolParam not found. slug:%s, paramSlug:%s, value:%d ",
                                              metadata.slug.c_str(), paramSlug.c_str(), value ? 1 : 0));
    (void) param->set (value);
    return zb::Result::success();
}

float WebEffect::convertFloatParamToNormValue (const std::string& paramSlug, float value) const
{
    const auto param = getFloatParam (paramSlug);
    if (param == nullptr)
        return 0.0f; // only the effect's own float slugs are expected here
    return (float) convertToNormValue ((double) value, param->metaRef());
}

std::string WebEffect::getParamAsString (const std::string& paramSlug) const
{
    const auto param = getParam (paramSlug);
    if (! ZB_ASSERT_AS (param != nullptr, "param != nullptr", "WebEffect::getParamAsString",
                        "Param not found, effectSlug:%s, paramSlug:%s ", metadata.slug.c_str(), paramSlug.c_str()))
        return {};
    return param->getAsString();
}

void WebEffect::updateActiveParamStates()
{
    std::map<std::string, bool> inactive;
    for (const auto& p : params)
    {
        for (const auto& [slug, isActiveThere] : p->getActiveParams())
        {
            auto& entry = inactive.try_emplace (slug, false).first->second;
            if (! isActiveThere)
                entry = true;
        }
    }
    for (const auto& [slug, isInactive] : inactive)
    {
        const auto param = getParam (slug);
        if (! ZB_ASSERT_AS (param != nullptr, "param != nullptr", "WebEffect::updateActiveParamStates",
                            "Can't find param %s ", slug.c_str()))
            continue;
        param->setActive (! isInactive);
    }
}

void WebEffect::syncAllParams()
{
    for (const auto& p : params)
        onParamUpdate (p->slugRef());

    for (const auto& e : getEnumParams())
        (void) e->set (e->get());

    bool anyUpdated = false;
    std::string changedSlugs;
    for (const auto& p : params)
    {
        if (! p->hasChanged())
            continue;
        if (auto owner = p->getOwner(); owner != nullptr && owner->getSampleRate() != 0)
            owner->onParamUpdate (p->slugRef());
        if (anyUpdated)
            changedSlugs += "/";
        changedSlugs += p->slugRef();
        anyUpdated = true;
    }
    ZB_ASSERT_AS (anyUpdated == false, "anyUpdated == false", "WebEffect::syncAllParams",
                  "Default values in effect metadata not mutually consistent. effect:%s, params:%s ",
                  metadata.slug.c_str(), changedSlugs.c_str());
}

zb::Result WebEffect::selectEffectParamTemplateInternal (const std::string& templateSlug)
{
    const EffectParamTemplate* chosen = nullptr;
    for (const auto& t : effectParamTemplates)
    {
        if (t.slug == templateSlug)
        {
            chosen = &t;
            break;
        }
    }
    if (chosen == nullptr)
        return zb::Result (false, -1,
                           zb::formatCLocale ("WebEffect::selectEffectParamTemplateInternal: invalid slug: %s ",
                                              templateSlug.c_str()));

    for (const auto& [slug, x] : chosen->normFloatValues)
    {
        auto r = setFloatParamValue (slug, x, true);
        if (! r.ok)
            return r;
        setParam (slug, zb::numtext::formatFixed ((double) x, 6));
    }
    for (const auto& [slug, x] : chosen->floatValues)
    {
        auto r = setFloatParamValue (slug, x, false);
        if (! r.ok)
            return r;
        setParam (slug, zb::numtext::formatFixed ((double) x, 6));
    }
    for (const auto& [slug, t] : chosen->enumValues)
    {
        auto r = setEnumParamValue (slug, t);
        if (! r.ok)
            return r;
        setParam (slug, t);
    }
    for (const auto& [slug, b] : chosen->boolValues)
    {
        auto r = setBoolParamValue (slug, b);
        if (! r.ok)
            return r;
        setParam (slug, b ? "true" : "false");
    }
    return zb::Result (true, 0, " ");
}

void WebEffect::applyPendingChanges()
{
    for (const auto& p : params)
        (void) p->applyChange();
}
