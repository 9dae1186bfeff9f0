#include "effects/framework/Params.h"

#include <gtest/gtest.h>

namespace
{
FloatParamMetadata floatMeta (double minVal, double maxVal, double step, double defaultVal = 0.0)
{
    FloatParamMetadata meta;
    meta.slug = "f";
    meta.name = "F";
    meta.minVal = minVal;
    meta.maxVal = maxVal;
    meta.step = step;
    meta.scale = "lin";
    meta.defaultVal = defaultVal;
    return meta;
}

EnumParamMetadata threeChoices (const std::string& defaultVal)
{
    EnumParamMetadata meta;
    meta.slug = "e";
    meta.defaultVal = defaultVal;
    meta.choices = { { "a", "A", {}, {} }, { "b", "B", {}, {} }, { "c", "C", {}, {} } };
    return meta;
}
} // namespace

TEST (Params, NumDecimalsFollowTheStep)
{
    struct Case { double step; int decimals; };
    for (const auto& c : { Case { 0, 0 }, Case { 1, 0 }, Case { 0.5, 1 }, Case { 0.25, 2 }, Case { 0.001, 3 },
                           Case { 0.000001, 6 } })
        EXPECT_EQ (getNumDecimals (c.step), c.decimals) << c.step;
}

TEST (Params, FloatSetClampsAndKeepsTheRequest)
{
    FloatParam p (floatMeta (0, 100, 1), nullptr);
    EXPECT_TRUE (p.set (150).ok);
    EXPECT_DOUBLE_EQ (p.get(), 100);
    EXPECT_DOUBLE_EQ (*p.getRequestedValue(), 150);
    EXPECT_TRUE (p.hasChanged());
    EXPECT_FALSE (p.hasChanged());
    p.set (100);
    EXPECT_FALSE (p.hasChanged());

    p.setAutomationCurve ({ { 0, 10 }, { 10, 200 } }); // out of range: clamped with a report
    EXPECT_EQ (p.getAutomationCurve().back().value, 100);
    EXPECT_FALSE (p.set (5).ok);
    EXPECT_DOUBLE_EQ (p.get(), 100);
    p.setAutomationCurve ({});
    EXPECT_TRUE (p.set (5).ok);
}

TEST (Params, FloatDisplayTexts)
{
    struct Case { double minVal, maxVal, step, value; const char* text; };
    for (const auto& c : { Case { -24, 24, 0.1, 3, "+3.0" }, Case { -24, 24, 0.1, 0, "0.0" },
                           Case { -24, 24, 0.1, -3, "-3.0" }, Case { 0, 100, 1, 3, "3" } })
    {
        FloatParam p (floatMeta (c.minVal, c.maxVal, c.step), nullptr);
        p.set (c.value);
        EXPECT_EQ (p.getDisplayValue(), c.text);
    }

    auto meta = floatMeta (0, 1, 1);
    meta.displayMin = 0;
    meta.displayMax = 100;
    meta.displayUnit = "%";
    FloatParam percent (std::move (meta), nullptr);
    EXPECT_TRUE (percent.setDisplayValue ("42.4 %").ok);
    EXPECT_DOUBLE_EQ (percent.get(), 0.42);
    EXPECT_EQ (percent.getDisplayValueWithUnit(), "42 %");
    EXPECT_FALSE (percent.setDisplayValue ("abc").ok);
    EXPECT_EQ (percent.getAsString(), "0.420000");
}

TEST (Params, AutomationIsLinearInTheNormalisedDomain)
{
    FloatParam lin (floatMeta (0, 10, 0.01), nullptr);
    lin.setAutomationCurve ({ { 0, 2 }, { 100, 6 } });
    EXPECT_DOUBLE_EQ (lin.getAutomationValueAt (50), 4);
    EXPECT_DOUBLE_EQ (lin.getAutomationValueAt (-1), 2);
    EXPECT_DOUBLE_EQ (lin.getAutomationValueAt (500), 6);

    auto meta = floatMeta (100, 10000, 1);
    meta.scale = "log";
    FloatParam log (std::move (meta), nullptr);
    log.setAutomationCurve ({ { 0, 100 }, { 100, 10000 } });
    EXPECT_NEAR (log.getAutomationValueAt (50), 1000, 1e-6);
}

TEST (Params, EnumPositionsAndUnknownValues)
{
    EnumParam e (threeChoices ("a"), nullptr);
    EXPECT_DOUBLE_EQ (e.setNormValue (0.74), 0.5);
    EXPECT_EQ (e.get(), "b");
    EXPECT_DOUBLE_EQ (e.setNormValue (0.75), 1.0);
    EXPECT_EQ (e.getDisplayValue(), "C");

    testing::internal::CaptureStderr();
    const auto refused = e.set ("zzz");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ (refused.message, "Value doesn't match any choice slug");
    EXPECT_EQ (e.get(), "c");

    EnumParam odd (threeChoices ("nope"), nullptr); // a default that names no choice
    EXPECT_EQ (odd.get(), "nope");
    EXPECT_DOUBLE_EQ (odd.getNormValue(), 1.0);
    testing::internal::CaptureStderr();
    EXPECT_EQ (odd.getDisplayValue(), "");
    testing::internal::GetCapturedStderr();
}

TEST (Params, BoolTexts)
{
    BoolParamMetadata meta;
    meta.slug = "b";
    BoolParam b (std::move (meta), nullptr);
    EXPECT_DOUBLE_EQ (b.setNormValue (0.5), 0.0);
    EXPECT_DOUBLE_EQ (b.setNormValue (0.51), 1.0);
    b.setFromString ("True");
    EXPECT_FALSE (b.get());
    b.setFromString ("1");
    EXPECT_TRUE (b.get());
    EXPECT_EQ (b.getAsString(), "true");
    EXPECT_TRUE (b.applyChange()); // no owner: the change is consumed
    EXPECT_FALSE (b.applyChange());
}
