#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/ValueChecks.h"

namespace
{
TEST(ValueChecks, PowersOfTenAndMultiples)
{
    for (double x : { 1.0, 10.0, 0.1, 0.001, 1e6 })
        EXPECT_TRUE(isPowerOf10(x)) << x;
    for (double x : { 0.5, 2.0, 0.0, -10.0, std::nan("") })
        EXPECT_FALSE(isPowerOf10(x)) << x;

    EXPECT_TRUE(isMultiple(0.3, 0.1));
    EXPECT_TRUE(isMultiple(-0.6, 0.2));
    EXPECT_FALSE(isMultiple(0.35, 0.1));
    EXPECT_FALSE(isMultiple(1.0, 0.0));
}

TEST(ValueChecks, NumericParamValues)
{
    struct Case
    {
        const char* text;
        const char* effect;
        const char* param;
        bool numeric;
        double value;
    };
    const Case cases[] = {
        { "0.5", "eq", "gain", true, 0.5 },  { "12", "eq", "gain", true, 12.0 },
        { "3.", "eq", "gain", true, 3.0 },   { ".25", "eq", "gain", true, 0.25 },
        { "1.2.3", "eq", "gain", false, 0 }, { "-1", "eq", "gain", false, 0 },
        { "1e3", "eq", "gain", false, 0 },   { "abc", "eq", "gain", false, 0 },
        { "", "eq", "gain", false, 0 },      { ".", "eq", "gain", false, 0 },
        { "4", "compr1176", "ratio", false, 0 }, { "2", "dimensionD", "preset", false, 0 },
        { "4", "compr1176", "attack", true, 4.0 },
        { "999999999999999999999999999999999999999999", "eq", "gain", false, 0 },
    };
    for (const auto& c : cases)
    {
        double out = -77.0;
        EXPECT_EQ(isNumericParamValue(c.text, c.effect, c.param, out), c.numeric) << c.text;
        EXPECT_DOUBLE_EQ(out, c.numeric ? static_cast<double>(static_cast<float>(c.value)) : -77.0) << c.text;
    }
}

TEST(ValueChecks, CurveForms)
{
    using Points = std::vector<std::pair<double, double>>;
    const Points expected { { 0.0, 1.0 }, { 0.5, 2.0 } };
    for (const char* text : { R"([[0, 1], [0.5, 2]])", R"([0, 1, 0.5, 2, 7])",
                              R"([{"time": 0, "value": 1}, {"time": 0.5, "value": 2}])",
                              R"([{"p": 0, "v": 1, "x": 9, "y": 9}, {"p": 0.5, "v": 2, "x": 9, "y": 9}])" })
    {
        Points points { { 5.0, 5.0 } };
        const zb::Result r = parseJsonPoints(nlohmann::json::parse(text), points);
        EXPECT_TRUE(r.ok) << text;
        EXPECT_EQ(r.errorCode, 0);
        EXPECT_EQ(points, expected) << text;
    }

    Points points;
    EXPECT_TRUE(parseJsonPoints(nlohmann::json::array(), points).ok);
    EXPECT_TRUE(points.empty());
}

TEST(ValueChecks, CurveFailures)
{
    struct Case
    {
        const char* text;
        const char* message;
        size_t pointsLeft;
    };
    const Case cases[] = {
        { R"({"a": 1})", "jsonPoints must be an array", 0 },
        { R"(["x", "y"])", "Curve is array of objects, but not with any known keys for x and y values", 0 },
        { R"([{"a": 1}])", "Curve is array of objects, but not with any known keys for x and y values", 0 },
        { R"([[0, 1], 5])", "Exception while parsing of jsonPoints", 1 },
        { R"([[0, 1], [2]])", "Exception while parsing of jsonPoints", 1 },
        { R"([{"x": 0, "y": 1}, {"x": 2}])", "Exception while parsing of jsonPoints", 1 },
        { R"([[0, "a"]])", "Exception while parsing of jsonPoints", 0 },
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<double, double>> points;
        const zb::Result r = parseJsonPoints(nlohmann::json::parse(c.text), points);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.errorCode, -1);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(points.size(), c.pointsLeft) << c.text;
    }
}

TEST(ValueChecks, ApproximatelyEqual)
{
    EXPECT_TRUE(approximatelyEqual(1.0, 1.5, 0.5));
    EXPECT_TRUE(approximatelyEqual(1.0, 1.0, 0.0));
    EXPECT_FALSE(approximatelyEqual(1.0, 1.6, 0.5));
    EXPECT_FALSE(approximatelyEqual(std::nan(""), 1.0, 10.0));
}
} // namespace
