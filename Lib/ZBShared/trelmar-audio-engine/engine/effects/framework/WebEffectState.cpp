#include "effects/framework/WebEffect.h"

#include "core/ErrorReport.h"
#include "transport/Transport.h"
#include "core/MusicUtils.h"

#include <map>

namespace
{
using MigrationTable = std::map<std::string, std::map<std::string, std::map<std::string, std::string>>>;

// Enum values of older saved states and the choice slugs that replaced them.
const MigrationTable& enumValueMigrations()
{
    static const MigrationTable table {
        { "cabinet",
          { { "irType",
              { { "orangeClassic", "orangeClassicShort" },
                { "ampegAxis", "ampegAxisShort" },
                { "mesaCab", "mesaCabShort" },
                { "tweedCab", "tweedCabShort" } } } } },
        { "zaveVovuv",
          { { "tonic",
              { { "tonic_Db", "tonic_Cs_Db" },
                { "tonic_Eb", "tonic_Ds_Eb" },
                { "tonic_Gb", "tonic_Fs_Gb" },
                { "tonic_Ab", "tonic_Gs_Ab" },
                { "tonic_B", "tonic_B_Cb" },
                { "tonic_none", "tonic_undefined" } } },
            { "scale", { { "scale_none", "scale_undefined" }, { "scale_blues", "scale_minor_blues" } } } } },
    };
    return table;
}
} // namespace

void migrateEnumValue (const std::string& effectSlug, const std::string& paramSlug, std::string& value)
{
    const auto& table = enumValueMigrations();
    const auto effectIt = table.find (effectSlug);
    if (effectIt == table.end())
        return;
    const auto paramIt = effectIt->second.find (paramSlug);
    if (paramIt == effectIt->second.end())
        return;
    const auto valueIt = paramIt->second.find (value);
    if (valueIt != paramIt->second.end())
        value = valueIt->second;
}

zb::EffectData WebEffect::getState()
{
    zb::EffectData data;
    for (const auto& p : getFloatParams())
    {
        auto& param = static_cast<FloatParam&> (*p);
        zb::FloatParamData entry;
        entry.slug = param.getSlug();
        if (const auto transport = copyTransport())
        {
            for (const auto& pt : param.getAutomationCurve())
                entry.automation.push_back ({ zb::MusicUtils::ticksToSecs (pt.position, transport->getTicksPerQuarter(),
                                                                           transport->getTempo()),
                                              pt.value });
        }
        const auto requested = param.getRequestedValue();
        entry.value = (! entry.automation.empty() && requested.has_value()) ? *requested : param.get();
        data.floatParams.push_back (std::move (entry));
    }
    for (const auto& p : getEnumParams())
        data.enumParams.push_back ({ p->getSlug(), p->get() });
    for (const auto& p : getBoolParams())
        data.boolParams.push_back ({ p->getSlug(), p->get() });

    data.slug = metadata.slug;
    data.bypass = isBypassed();
    data.uniqueId = uniqueId;
    return data;
}

void WebEffect::setState (const zb::EffectData& state)
{
    ZB_ASSERT_AS (state.slug == metadata.slug, "state.slug == metadata.slug", "WebEffect::setState",
                  "State data not compatible with this effect. state.slug:%s, metadata.slug:%s ", state.slug.c_str(),
                  metadata.slug.c_str());

    setBypass (state.bypass);

    for (const auto& f : state.floatParams)
    {
        const auto param = getFloatParam (f.slug);
        if (param == nullptr || ! param->isVisible())
            continue;
        const auto transport = copyTransport();
        if (transport != nullptr)
        {
            std::vector<zb::CurvePoint> curve;
            curve.reserve (f.automation.size());
            for (const auto& pt : f.automation)
                curve.push_back ({ zb::MusicUtils::secsToTicks (pt.position, transport->getTicksPerQuarter(),
                                                                transport->getTempo()),
                                   pt.value });
            param->setAutomationCurve (curve);
        }
        (void) param->set (f.value);
        if (transport != nullptr && param->hasAutomation())
        {
            const auto& meta = param->metaRef();
            double v = param->getAutomationValueAt (transport->getPlayPositionTicks());
            if (v < meta.minVal)
                v = meta.minVal;
            if (v > meta.maxVal)
                v = meta.maxVal;
            param->setValueDirect (v);
            param->applyChange();
        }
    }

    for (const auto& e : state.enumParams)
    {
        const auto param = getEnumParam (e.slug);
        if (param == nullptr || ! param->isVisible())
            continue;
        std::string value = e.value;
        migrateEnumValue (state.slug, e.slug, value);
        const auto result = setEnumParamValue (e.slug, value);
        ZB_ASSERT_AS (result.ok, "result.ok", "WebEffect::setState",
                      "param->set() failed. effect:%s, param:%s, value:%s ", state.slug.c_str(), e.slug.c_str(),
                      value.c_str());
    }

    for (const auto& b : state.boolParams)
    {
        const auto param = getBoolParam (b.slug);
        if (param == nullptr || ! param->isVisible())
            continue;
        const auto result = setBoolParamValue (b.slug, b.value);
        ZB_ASSERT_AS (result.ok, "result.ok", "WebEffect::setState",
                      "param->set() failed. effect:%s, param:%s, value:%d ", state.slug.c_str(), b.slug.c_str(),
                      b.value ? 1 : 0);
    }

    if (! state.uniqueId.empty())
        uniqueId = state.uniqueId;
}
