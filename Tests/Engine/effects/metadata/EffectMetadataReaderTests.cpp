#include "MetadataTestSupport.h"

#include "effects/metadata/EffectMetadataManager.h"

using namespace metadata_test;
using nlohmann::json;
using State = EffectMetadataManager::MetadataState;

namespace
{
json floatParam (double defaultVal, double minVal, double maxVal, double step)
{
    return { { "name", "Level" }, { "type", "float" }, { "default", defaultVal }, { "min", minVal },
             { "max", maxVal },   { "scale", "lin" },  { "step", step },          { "description", "d" } };
}

json effectWith (const json& params)
{
    return { { "slug", "fx" }, { "description", "d" }, { "params", params } };
}

json uiWith (const json& rowParams)
{
    return { { "name", "Fx" }, { "subTitle", "Sub" }, { "rows", json::array ({ { { "params", rowParams } } }) } };
}

class EffectMetadataReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureLocalisationLoaded(); }
    State state;
};

TEST_F (EffectMetadataReaderTest, SlugRulesDecideWhetherAnythingIsStored)
{
    ReportCounter reports;
    EXPECT_EQ (EffectMetadataManager::parseEffect (state, json { { "name", "X" } }, json()), "");
    EXPECT_EQ (EffectMetadataManager::parseEffect (state, json { { "slug", "" } }, json()), "");
    EXPECT_EQ (reports.count(), 2u);
    EXPECT_EQ (EffectMetadataManager::parseEffect (state, json { { "slug", "gater" }, { "params", 5 } }, json()),
               "skipping gater effect");
    EXPECT_EQ (reports.count(), 2u);
    EXPECT_TRUE (state.effects.empty());
}

TEST_F (EffectMetadataReaderTest, UiTextsWinAndRowsNameEachVisibleParameterOnce)
{
    auto effect = effectWith ({ { "b", floatParam (0, 0, 1, 0.1) }, { "a", floatParam (0, 0, 1, 0.1) } });
    effect["name"] = "Effect name";
    auto ui = uiWith (json::array ({ "b", { { "slug", "a" } }, "b" }));

    ReportCounter reports;
    EXPECT_EQ (EffectMetadataManager::parseEffect (state, effect, ui), "fx");
    EXPECT_EQ (reports.count(), 1u);  // "b" twice
    const auto& meta = state.effects.at ("fx");
    EXPECT_EQ (meta.name, "Fx");
    EXPECT_EQ (meta.displayParamOrder, (std::vector<std::string> { "b", "a" }));
    EXPECT_EQ (meta.floatParams[0].slug, "a");  // sorted by slug
    EXPECT_TRUE (meta.visible);
}

TEST_F (EffectMetadataReaderTest, ParameterRulesAreReportedAndValuesRepaired)
{
    const struct
    {
        const char* label;
        json param;
        uint64_t reports;
        double storedDefault;
        double storedStep;
    } cases[] = {
        { "valid", floatParam (0.3, 0, 1, 0.1), 0, 0.30000000000000004, 0.1 },
        { "default off the step", floatParam (0.27, 0, 1, 0.1), 1, 0.30000000000000004, 0.1 },
        { "no step", [] { auto p = floatParam (0.5, 0, 1, 0); p.erase ("step"); return p; }(), 0, 0.5, 1e-6 },
        { "step not a power of ten", floatParam (0.5, 0, 1, 0.5), 1, 0.5, 0.5 },
        { "negative step", floatParam (0.5, 0, 1, -1), 1, 0.5, 1e-6 },
        { "default out of range", floatParam (5, 0, 1, 0.1), 1, 1.0, 0.1 },
        { "percent unit below one", [] { auto p = floatParam (0.5, 0, 1, 0.1); p["unit"] = "%"; return p; }(), 1, 0.5, 0.1 },
        { "half a display range", [] { auto p = floatParam (0.5, 0, 1, 0.1); p["displayMin"] = 10; return p; }(), 2, 0.5, 0.1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        State local;
        ReportCounter reports;
        EffectMetadataManager::parseEffect (local, effectWith ({ { "level", c.param } }), uiWith (json::array ({ "level" })));
        EXPECT_EQ (reports.count(), c.reports);
        const auto& meta = local.effects.at ("fx").floatParams.at (0);
        EXPECT_NEAR (meta.defaultVal, c.storedDefault, 1e-12);
        EXPECT_NEAR (meta.step, c.storedStep, 1e-15);
    }
}

TEST_F (EffectMetadataReaderTest, EnumAndBoolParametersAreRead)
{
    const json params = {
        { "mode", { { "name", "Mode" }, { "type", "enum" }, { "default", "b" }, { "description", "d" },
                    { "values", json::array ({ { { "slug", "a" }, { "name", "A" }, { "activeParams", { { "level", false } } } },
                                               { { "slug", "b" }, { "name", "B" }, { "description", "Bee" } } }) },
                    { "display", { { "enumType", "SegmentedControl" } } } } },
        { "on", { { "name", "On" }, { "type", "bool" }, { "default", true }, { "description", "d" } } },
        { "odd", { { "name", "Odd" }, { "type", "int" }, { "default", 1 }, { "visible", false } } },
    };
    ReportCounter reports;
    EffectMetadataManager::parseEffect (state, effectWith (params), uiWith (json::array ({ "mode", "on" })));
    EXPECT_EQ (reports.count(), 2u);  // the unknown type, twice
    const auto& meta = state.effects.at ("fx");
    ASSERT_EQ (meta.enumParams.size(), 1u);
    EXPECT_EQ (meta.enumParams[0].enumType, "SegmentedControl");
    EXPECT_EQ (meta.enumParams[0].defaultVal, "b");
    ASSERT_EQ (meta.enumParams[0].choices.size(), 2u);
    EXPECT_EQ (meta.enumParams[0].choices[0].activeParams->at ("level"), false);
    EXPECT_EQ (meta.enumParams[0].choices[1].description, "Bee");
    ASSERT_EQ (meta.boolParams.size(), 1u);
    EXPECT_TRUE (meta.boolParams[0].defaultVal);
    EXPECT_TRUE (meta.floatParams.empty());
}

TEST_F (EffectMetadataReaderTest, WrongJsonKindsThrowAndStoreNothing)
{
    for (const json& effect : { json { { "slug", "fx" }, { "visible", 1 } }, json { { "slug", "fx" }, { "name", 5 } },
                                effectWith ({ { "level", [] { auto p = floatParam (0, 0, 1, 0.1); p["min"] = "0"; return p; }() } }) })
    {
        State local;
        EXPECT_THROW (EffectMetadataManager::parseEffect (local, effect, json()), json::type_error) << effect.dump();
        EXPECT_TRUE (local.effects.empty());
    }
}

TEST_F (EffectMetadataReaderTest, PreviewInformationIsBorrowedFromAnEarlierRecord)
{
    auto ui = uiWith (json::array ({ "level" }));
    ui["previewImage"] = { { "url", "fx.png" }, { "height", 90 }, { "width", 70 } };
    const auto effect = effectWith ({ { "level", floatParam (0, 0, 1, 0.1) } });
    EffectMetadataManager::parseEffect (state, effect, ui);
    EffectMetadataManager::parseEffect (state, effect, json());
    const auto& meta = state.effects.at ("fx");
    EXPECT_EQ (meta.previewImageURL, "fx.png");
    EXPECT_EQ (meta.previewImageHeight, 90);
    EXPECT_EQ (meta.previewImageWidth, 70);
    EXPECT_TRUE (meta.displayParamOrder.empty());
}

TEST_F (EffectMetadataReaderTest, SingleEffectTextsAreReadByKey)
{
    const json text = { { "fx", [] { auto e = effectWith ({ { "level", floatParam (0, 0, 1, 0.1) } }); e["display"] = uiWith (json::array ({ "level" })); return e; }() } };
    auto result = EffectMetadataManager::addMetadataForOneEffect (text.dump(), state);
    EXPECT_TRUE (result.ok);
    EXPECT_EQ (result.message, "fx");
    EXPECT_EQ (state.effects.count ("fx"), 1u);

    ReportCounter reports;
    json misnamed = text;
    misnamed["other"] = misnamed["fx"];
    result = EffectMetadataManager::addMetadataForOneEffect (misnamed.dump(), state);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (reports.count(), 1u);

    result = EffectMetadataManager::addMetadataForOneEffect ("not json", state);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Exception thrown while parsing. metadataString:not json ");
    EXPECT_TRUE (EffectMetadataManager::addMetadataForOneEffect ("{}", state).ok);
}
} // namespace
