#include "core/ValueChecks.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace
{
constexpr double kTolerance = 1e-6;

bool nearWhole(double q)
{
    if (!std::isfinite(q))
        return false;
    return std::fabs(std::round(q) - q) < kTolerance;
}
} // namespace

bool isPowerOf10(double x)
{
    if (!(x > 0.0))
        return false;
    return nearWhole(std::log10(x));
}

bool isMultiple(double a, double b)
{
    if (b == 0.0)
        return false;
    return nearWhole(a / b);
}

bool isNumericParamValue(const std::string& value, const std::string& effectSlug, const std::string& paramSlug,
                         double& out)
{
    int points = 0;
    bool anyDigit = false;
    for (char c : value)
    {
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            anyDigit = true;
        else
            return false;
    }
    if (points > 1 || !anyDigit)
        return false;
    if ((effectSlug == "compr1176" && paramSlug == "ratio") || (effectSlug == "dimensionD" && paramSlug == "preset"))
        return false;

    // from_chars does not accept a trailing point ("3."): parse the text without it.
    std::string_view text(value);
    if (text.back() == '.')
        text.remove_suffix(1);
    float parsed = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    out = static_cast<double>(parsed);
    return true;
}

zb::Result parseJsonPoints(const nlohmann::json& jsonPoints, std::vector<std::pair<double, double>>& points)
{
    points.clear();
    if (!jsonPoints.is_array())
        return zb::Result(false, -1, "jsonPoints must be an array");
    if (jsonPoints.empty())
        return zb::Result::success();

    try
    {
        const nlohmann::json& first = jsonPoints.front();
        if (first.is_array())
        {
            for (const auto& element : jsonPoints)
            {
                // at() refuses short elements instead of reading past them
                const double x = element.at(0).get<double>();
                const double y = element.at(1).get<double>();
                points.emplace_back(x, y);
            }
        }
        else if (first.is_number())
        {
            for (size_t i = 0; i + 1 < jsonPoints.size(); i += 2)
                points.emplace_back(jsonPoints[i].get<double>(), jsonPoints[i + 1].get<double>());
        }
        else
        {
            static const std::pair<const char*, const char*> keyPairs[] = {
                { "position", "value" }, { "time", "value" }, { "p", "v" }, { "x", "y" }
            };
            const std::pair<const char*, const char*>* chosen = nullptr;
            if (first.is_object())
            {
                for (const auto& pair : keyPairs)
                {
                    if (first.contains(pair.first) && first.contains(pair.second))
                    {
                        chosen = &pair;
                        break;
                    }
                }
            }
            if (chosen == nullptr)
                return zb::Result(false, -1, "Curve is array of objects, but not with any known keys for x and y values");
            for (const auto& element : jsonPoints)
                points.emplace_back(element.at(chosen->first).get<double>(), element.at(chosen->second).get<double>());
        }
    }
    catch (const std::exception&)
    {
        return zb::Result(false, -1, "Exception while parsing of jsonPoints");
    }
    return zb::Result::success();
}

bool approximatelyEqual(double a, double b, double tolerance)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    return tolerance >= std::fabs(a - b);
}
