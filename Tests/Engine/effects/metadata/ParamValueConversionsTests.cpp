#include "MetadataTestSupport.h"

#include "effects/metadata/ParamValueConversions.h"

#include <cmath>
#include <limits>

using namespace metadata_test;

namespace
{
FloatParamMetadata makeMeta (double minVal, double maxVal, const char* scale, const char* unit = "",
                             const char* displayUnit = "", double displayMin = 0, double displayMax = 0, double step = 0)
{
    FloatParamMetadata meta;
    meta.slug = "p";
    meta.minVal = minVal;
    meta.maxVal = maxVal;
    meta.scale = scale;
    meta.unit = unit;
    meta.displayUnit = displayUnit;
    meta.displayMin = displayMin;
    meta.displayMax = displayMax;
    meta.step = step;
    return meta;
}

struct ConversionCase
{
    const char* label;
    FloatParamMetadata meta;
    double plain;
    double norm;
    double display;
};

TEST (ParamValueConversions, PlainNormalisedAndDisplayFormsAgree)
{
    const ConversionCase cases[] = {
        { "lin middle", makeMeta (-60, 60, "lin", "dB"), 0.0, 0.5, 0.0 },
        { "log geometric middle", makeMeta (20, 20000, "log", "Hz"), std::sqrt (20.0 * 20000.0), 0.5, std::sqrt (20.0 * 20000.0) },
        { "seconds shown in ms", makeMeta (0, 1, "lin", "s", "ms"), 0.25, 0.25, 250.0 },
        { "fraction shown in percent", makeMeta (0, 1, "lin", "", "%"), 0.5, 0.5, 50.0 },
        { "display range on log scale", makeMeta (20, 20000, "log", "Hz", "", 0, 10), std::sqrt (20.0 * 20000.0), 0.5, 5.0 },
        { "range ends", makeMeta (30, 12000, "log", "Hz"), 30.0, 0.0, 30.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ReportCounter reports;
        EXPECT_NEAR (convertToNormValue (c.plain, c.meta), c.norm, 1e-9);
        EXPECT_NEAR (convertFromNormValue (c.norm, c.meta), c.plain, 1e-6 * std::max (1.0, std::fabs (c.plain)));
        EXPECT_NEAR (convertToDisplayValue (c.plain, c.meta), c.display, 1e-9 * std::max (1.0, std::fabs (c.display)));
        EXPECT_NEAR (convertFromDisplayValue (c.display, c.meta), c.plain, 1e-6 * std::max (1.0, std::fabs (c.plain)));
        EXPECT_EQ (reports.count(), 0u);
    }
}

TEST (ParamValueConversions, OutOfRangeValuesLandOnTheEnds)
{
    const auto meta = makeMeta (20, 20000, "log", "Hz");
    EXPECT_EQ (convertToNormValue (-5, meta), 0.0);  // no logarithm of a negative number
    EXPECT_EQ (convertToNormValue (1e9, meta), 1.0);
    EXPECT_EQ (convertFromNormValue (-0.2, meta), 20.0);
    EXPECT_EQ (convertFromNormValue (1.7, meta), 20000.0);
}

TEST (ParamValueConversions, UnknownUnitPairIsReportedAndShownUnscaled)
{
    ReportCounter reports;
    EXPECT_EQ (convertToDisplayValue (3.0, makeMeta (0, 10, "lin", "dB", "Hz")), 3.0);
    EXPECT_EQ (reports.count(), 1u);
    EXPECT_EQ (convertToDisplayValue (3.0, makeMeta (0, 10, "lin", "dB", "")), 3.0);
    EXPECT_EQ (reports.count(), 1u);
}

struct StepCase
{
    const char* label;
    FloatParamMetadata meta;
    double value;
    double expected;
};

TEST (ParamValueConversions, ApplyStepSnapsOnTheDisplayGridAndClamps)
{
    const StepCase cases[] = {
        { "plain grid", makeMeta (0, 1, "lin", "", "", 0, 0, 0.1), 0.27, 0.30000000000000004 },
        { "halves away from zero", makeMeta (0, 100, "lin", "", "", 0, 0, 1), 12.5, 13.0 },
        { "negative halves away from zero", makeMeta (-100, 100, "lin", "", "", 0, 0, 1), -12.5, -13.0 },
        { "clamped after snapping", makeMeta (0, 100, "lin", "", "", 0, 0, 1), 120.0, 100.0 },
        { "grid of the display range", makeMeta (0, 100, "lin", "", "", 0, 10, 0.1), 12.34, 12.0 },
        { "top of the display range", makeMeta (0, 100, "lin", "", "", 0, 10, 0.1), 99.99, 100.0 },
        { "milliseconds", makeMeta (0.001, 1, "lin", "s", "ms", 0, 0, 1), 0.0184, 0.018 },
        { "step zero only clamps", makeMeta (0, 1, "lin"), 1.7, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_NEAR (applyStep (c.value, c.meta), c.expected, 1e-12);
    }
}

TEST (ParamValueConversions, ApplyStepReportsNaNAndKeepsIt)
{
    ReportCounter reports;
    const double snapped = applyStep (std::numeric_limits<double>::quiet_NaN(), makeMeta (0, 1, "lin", "", "", 0, 0, 0.1));
    EXPECT_TRUE (std::isnan (snapped));
    EXPECT_EQ (reports.count(), 1u);
}

TEST (ParamValueConversions, ParseNumberTakesTheFirstNumber)
{
    const struct
    {
        const char* text;
        std::optional<float> expected;
    } cases[] = {
        { "-12.5 dB", -12.5f }, { "50%", 50.0f }, { "1,5", 1.0f }, { "x.25", 0.25f },
        { "3.", 3.0f },         { "+7", 7.0f },   { "+", std::nullopt }, { "", std::nullopt },
        { "abc", std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (parseNumber (c.text), c.expected);
    }
}
} // namespace
