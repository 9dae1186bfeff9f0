#include "MetadataTestSupport.h"

#include "effects/metadata/EffectMetadataManager.h"

#include <limits>

using namespace metadata_test;
using zb::EffectData;

namespace
{
EffectData withFloats (std::vector<zb::FloatParamData> floats)
{
    return EffectData { "fx", false, std::move (floats), {}, {}, "" };
}

TEST (EffectDataComparison, EqualityRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* label;
        EffectData a;
        EffectData b;
        bool compareAutomation;
        bool equal;
        uint64_t reports;
    } cases[] = {
        { "within tolerance", withFloats ({ { "x", 0.5, {} } }), withFloats ({ { "x", 0.5001, {} } }), false, true, 0 },
        { "beyond tolerance", withFloats ({ { "x", 0.5, {} } }), withFloats ({ { "x", 0.5002, {} } }), false, false, 0 },
        { "NaN equals nothing", withFloats ({ { "x", nan, {} } }), withFloats ({ { "x", nan, {} } }), false, false, 0 },
        { "unique ids ignored", EffectData { "fx", false, {}, {}, {}, "a" }, EffectData { "fx", false, {}, {}, {}, "b" }, false, true, 0 },
        { "bypass differs", EffectData { "fx", true }, EffectData { "fx", false }, false, false, 0 },
        { "automation ignored", withFloats ({ { "x", 1, { { 0, 1 } } } }), withFloats ({ { "x", 1, {} } }), false, true, 0 },
        { "automation compared", withFloats ({ { "x", 1, { { 0, 1 } } } }), withFloats ({ { "x", 1, {} } }), true, false, 0 },
        { "count differs", withFloats ({ { "x", 1, {} } }), withFloats ({}), false, false, 1 },
        { "order differs", withFloats ({ { "x", 1, {} }, { "y", 1, {} } }), withFloats ({ { "y", 1, {} }, { "x", 1, {} } }), false, true, 2 },
        { "enum values", EffectData { "fx", false, {}, { { "m", "a" } } }, EffectData { "fx", false, {}, { { "m", "b" } } }, false, false, 0 },
        { "bool values", EffectData { "fx", false, {}, {}, { { "b", true } } }, EffectData { "fx", false, {}, {}, { { "b", false } } }, false, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ReportCounter reports;
        EXPECT_EQ (EffectMetadataManager::effectDataEqual (c.a, c.b, c.compareAutomation), c.equal);
        EXPECT_EQ (reports.count(), c.reports);
    }
}

TEST (EffectDataComparison, MismatchesAreReportedForTheSharedPositionsOnly)
{
    const std::vector<EffectData> chainA { withFloats ({ { "x", 1, {} } }), EffectData { "other" }, EffectData { "third" } };
    const std::vector<EffectData> chainB { withFloats ({ { "y", 1, {} } }), EffectData { "changed" } };
    ReportCounter reports;
    EffectMetadataManager::checkForMismatch (chainA, chainB);
    EXPECT_EQ (reports.count(), 3u);  // length, parameter slug, effect slug
}

TEST (EffectDataComparison, CompletionFillsDefaultsAndDropsUnknownParameters)
{
    EffectMetadataManager::MetadataState state;
    EffectMetadata meta;
    meta.slug = "fx";
    meta.floatParams = { FloatParamMetadata { "b", "B", true, true, 2.0 }, FloatParamMetadata { "a", "A", true, true, 1.0 } };
    meta.boolParams = { BoolParamMetadata { "on", "On", true, false, true } };
    state.effects["fx"] = meta;

    const auto complete = EffectMetadataManager::completeEffectData (
        state, EffectData { "fx", true, { { "b", 5.0, { { 0, 1 } } }, { "zzz", 9.0, {} } }, {}, {}, "id" });
    ASSERT_EQ (complete.floatParams.size(), 2u);
    EXPECT_EQ (complete.floatParams[0].slug, "a");
    EXPECT_EQ (complete.floatParams[0].value, 1.0);
    EXPECT_EQ (complete.floatParams[1].value, 5.0);
    EXPECT_EQ (complete.floatParams[1].automation.size(), 1u);
    ASSERT_EQ (complete.boolParams.size(), 1u);
    EXPECT_TRUE (complete.boolParams[0].value);
    EXPECT_TRUE (complete.bypass);
    EXPECT_TRUE (complete.uniqueId.empty());

    const EffectData unknown { "nothing", false, { { "q", 1, {} } }, {}, {}, "id" };
    EXPECT_EQ (EffectMetadataManager::completeEffectData (state, unknown), unknown);
}
} // namespace
