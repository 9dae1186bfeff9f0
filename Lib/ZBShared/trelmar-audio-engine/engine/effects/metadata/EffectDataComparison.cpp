#include "core/ErrorReport.h"
#include "core/ValueChecks.h"
#include "effects/metadata/EffectMetadataManager.h"

#include <algorithm>

namespace
{
constexpr double kValueTolerance = 1e-4;

bool near (double a, double b)
{
    return approximatelyEqual (a, b, kValueTolerance);
}

template <typename Data>
void sortBySlug (std::vector<Data>& list)
{
    std::stable_sort (list.begin(), list.end(), [] (const Data& a, const Data& b) { return a.slug < b.slug; });
}

template <typename Data>
const Data* findBySlug (const std::vector<Data>& list, const std::string& slug)
{
    for (const auto& item : list)
        if (item.slug == slug)
            return &item;
    return nullptr;
}

} // namespace

void EffectMetadataManager::checkForMismatch (const std::vector<zb::EffectData>& chainA,
                                              const std::vector<zb::EffectData>& chainB)
{
    const char* const function = "EffectMetadataManager::checkForMismatch";
    ZB_ASSERT_AS (chainA.size() == chainB.size(), "chainA.size() == chainB.size()", function, "Length mismatch");

    const size_t count = std::min (chainA.size(), chainB.size());
    for (size_t effectIdx = 0; effectIdx < count; ++effectIdx)
    {
        ZB_ASSERT_AS (chainA[effectIdx].slug == chainB[effectIdx].slug,
                      "chainA[effectIdx].slug == chainB[effectIdx].slug", function, "Slug mismatch");

        const size_t numFloat = std::min (chainA[effectIdx].floatParams.size(), chainB[effectIdx].floatParams.size());
        for (size_t paramIdx = 0; paramIdx < numFloat; ++paramIdx)
            ZB_ASSERT_AS (chainA[effectIdx].floatParams[paramIdx].slug == chainB[effectIdx].floatParams[paramIdx].slug,
                          "chainA[effectIdx].floatParams[paramIdx].slug == "
                          "chainB[effectIdx].floatParams[paramIdx].slug",
                          function, "Param slug mismatch order");

        const size_t numEnum = std::min (chainA[effectIdx].enumParams.size(), chainB[effectIdx].enumParams.size());
        for (size_t paramIdx = 0; paramIdx < numEnum; ++paramIdx)
            ZB_ASSERT_AS (chainA[effectIdx].enumParams[paramIdx].slug == chainB[effectIdx].enumParams[paramIdx].slug,
                          "chainA[effectIdx].enumParams[paramIdx].slug == chainB[effectIdx].enumParams[paramIdx].slug",
                          function, "Param slug mismatch order");

        const size_t numBool = std::min (chainA[effectIdx].boolParams.size(), chainB[effectIdx].boolParams.size());
        for (size_t paramIdx = 0; paramIdx < numBool; ++paramIdx)
            ZB_ASSERT_AS (chainA[effectIdx].boolParams[paramIdx].slug == chainB[effectIdx].boolParams[paramIdx].slug,
                          "chainA[effectIdx].boolParams[paramIdx].slug == chainB[effectIdx].boolParams[paramIdx].slug",
                          function, "Param slug mismatch order");
    }
}

bool EffectMetadataManager::effectDataEqual (const zb::EffectData& effectDataA, const zb::EffectData& effectDataB,
                                             bool compareAutomation)
{
    const char* const function = "EffectMetadataManager::effectDataEqual";
    if (effectDataA.slug != effectDataB.slug || effectDataA.bypass != effectDataB.bypass)
        return false;

    if (!ZB_ASSERT_AS (effectDataA.floatParams.size() == effectDataB.floatParams.size(),
                       "effectDataA.floatParams.size() == effectDataB.floatParams.size()", function,
                       "Mismatch in number of floatParams. slug:%s, A:%d, B:%d", effectDataA.slug.c_str(),
                       static_cast<int> (effectDataA.floatParams.size()),
                       static_cast<int> (effectDataB.floatParams.size())))
        return false;
    for (size_t i = 0; i < effectDataA.floatParams.size(); ++i)
    {
        const auto& paramDataA = effectDataA.floatParams[i];
        const auto& paramDataB = effectDataB.floatParams[i];
        ZB_ASSERT_AS (paramDataA.slug == paramDataB.slug, "paramDataA.slug == paramDataB.slug", function,
                      "Mismatched slugs. i:%d, paramDataA.slug:%s, paramDataB:%s", static_cast<int> (i),
                      paramDataA.slug.c_str(), paramDataB.slug.c_str());
        if (!near (paramDataA.value, paramDataB.value))
            return false;
        if (compareAutomation)
        {
            if (paramDataA.automation.size() != paramDataB.automation.size())
                return false;
            for (size_t p = 0; p < paramDataA.automation.size(); ++p)
                if (!near (paramDataA.automation[p].position, paramDataB.automation[p].position)
                    || !near (paramDataA.automation[p].value, paramDataB.automation[p].value))
                    return false;
        }
    }

    if (!ZB_ASSERT_AS (effectDataA.enumParams.size() == effectDataB.enumParams.size(),
                       "effectDataA.enumParams.size() == effectDataB.enumParams.size()", function,
                       "Mismatch in number of enumParams. slug:%s, A:%d, B:%d", effectDataA.slug.c_str(),
                       static_cast<int> (effectDataA.enumParams.size()),
                       static_cast<int> (effectDataB.enumParams.size())))
        return false;
    for (size_t i = 0; i < effectDataA.enumParams.size(); ++i)
    {
        const auto& paramDataA = effectDataA.enumParams[i];
        const auto& paramDataB = effectDataB.enumParams[i];
        ZB_ASSERT_AS (paramDataA.slug == paramDataB.slug, "paramDataA.slug == paramDataB.slug", function,
                      "Mismatched slugs. i:%d, paramDataA.slug:%s, paramDataB:%s", static_cast<int> (i),
                      paramDataA.slug.c_str(), paramDataB.slug.c_str());
        if (paramDataA.value != paramDataB.value)
            return false;
    }

    if (!ZB_ASSERT_AS (effectDataA.boolParams.size() == effectDataB.boolParams.size(),
                       "effectDataA.boolParams.size() == effectDataB.boolParams.size()", function,
                       "Mismatch in number of boolParams. slug:%s, A:%d, B:%d", effectDataA.slug.c_str(),
                       static_cast<int> (effectDataA.boolParams.size()),
                       static_cast<int> (effectDataB.boolParams.size())))
        return false;
    for (size_t i = 0; i < effectDataA.boolParams.size(); ++i)
    {
        const auto& paramDataA = effectDataA.boolParams[i];
        const auto& paramDataB = effectDataB.boolParams[i];
        ZB_ASSERT_AS (paramDataA.slug == paramDataB.slug, "paramDataA.slug == paramDataB.slug", function,
                      "Mismatched slugs. i:%d, paramDataA.slug:%s, paramDataB:%s", static_cast<int> (i),
                      paramDataA.slug.c_str(), paramDataB.slug.c_str());
        if (paramDataA.value != paramDataB.value)
            return false;
    }
    return true;
}

zb::EffectData EffectMetadataManager::completeEffectData (const MetadataState& state, const zb::EffectData& effectData)
{
    const auto it = state.effects.find (effectData.slug);
    if (it == state.effects.end())
        return effectData;
    const EffectMetadata& meta = it->second;

    zb::EffectData complete;
    complete.slug = effectData.slug;
    complete.bypass = effectData.bypass;

    for (const auto& paramMeta : meta.floatParams)
    {
        if (const auto* given = findBySlug (effectData.floatParams, paramMeta.slug))
            complete.floatParams.push_back ({ paramMeta.slug, given->value, given->automation });
        else
            complete.floatParams.push_back ({ paramMeta.slug, paramMeta.defaultVal, {} });
    }
    for (const auto& paramMeta : meta.enumParams)
    {
        const auto* given = findBySlug (effectData.enumParams, paramMeta.slug);
        complete.enumParams.push_back ({ paramMeta.slug, given ? given->value : paramMeta.defaultVal });
    }
    for (const auto& paramMeta : meta.boolParams)
    {
        const auto* given = findBySlug (effectData.boolParams, paramMeta.slug);
        complete.boolParams.push_back ({ paramMeta.slug, given ? given->value : paramMeta.defaultVal });
    }
    sortBySlug (complete.floatParams);
    sortBySlug (complete.enumParams);
    sortBySlug (complete.boolParams);
    return complete;
}

bool EffectMetadataManager::effectChainsEqual (const MetadataState& state,
                                               const std::vector<zb::EffectData>& chainA,
                                               const std::vector<zb::EffectData>& chainB,
                                               bool compareAutomation)
{
    if (chainA.size() != chainB.size())
        return false;
    for (size_t i = 0; i < chainA.size(); ++i)
        if (chainA[i].slug != chainB[i].slug || chainA[i].bypass != chainB[i].bypass)
            return false;
    for (size_t i = 0; i < chainA.size(); ++i)
        if (!effectDataEqual (completeEffectData (state, chainA[i]), completeEffectData (state, chainB[i]), compareAutomation))
            return false;
    return true;
}
