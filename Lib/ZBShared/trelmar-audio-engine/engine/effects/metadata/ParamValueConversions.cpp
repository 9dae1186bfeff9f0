#include "effects/metadata/ParamValueConversions.h"

#include "core/ErrorReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace
{
bool hasDisplayRange (const FloatParamMetadata& meta)
{
    // NaN bounds compare unequal, which counts as a display range.
    return meta.displayMin != meta.displayMax;
}

// Below the low end gives the low end, above the high end the high end; unlike
// std::clamp this stays defined for a broken range whose ends are swapped.
double clampTo (double value, double low, double high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

double convertToNormValue (double value, const FloatParamMetadata& meta)
{
    if (value <= meta.minVal)
        return 0.0;
    if (value >= meta.maxVal)
        return 1.0;

    double norm;
    if (meta.scale == "lin")
    {
        norm = (value - meta.minVal) / (meta.maxVal - meta.minVal);
    }
    else
    {
        ZB_ASSERT_AS (meta.scale == "lin" || meta.scale == "log", "meta.scale == \"lin\" || meta.scale == \"log\"",
                      "convertToNormValue", " ");
        norm = std::log (value / meta.minVal) / std::log (meta.maxVal / meta.minVal);
    }
    return clampTo (norm, 0.0, 1.0);
}

double convertFromNormValue (double norm, const FloatParamMetadata& meta)
{
    if (norm <= 0.0)
        return meta.minVal;
    if (norm >= 1.0)
        return meta.maxVal;

    double value;
    if (meta.scale == "lin")
    {
        value = meta.minVal + (meta.maxVal - meta.minVal) * norm;
    }
    else
    {
        ZB_ASSERT_AS (meta.scale == "lin" || meta.scale == "log", "meta.scale == \"lin\" || meta.scale == \"log\"",
                      "convertFromNormValue", " ");
        value = meta.minVal * std::pow (meta.maxVal / meta.minVal, norm);
    }
    return clampTo (value, meta.minVal, meta.maxVal);
}

double getUnitBasedScaling (const FloatParamMetadata& paramMeta)
{
    if (paramMeta.displayUnit.empty() || paramMeta.unit == paramMeta.displayUnit)
        return 1.0;

    double scaling = 1.0;
    if (paramMeta.unit == "s" && paramMeta.displayUnit == "ms")
        scaling = 1000.0;
    else if (paramMeta.unit == "ms" && paramMeta.displayUnit == "s")
        scaling = 0.001;
    else if (paramMeta.unit.empty() && paramMeta.displayUnit == "%")
        scaling = 100.0;
    else
    {
        ZB_ASSERT (false, "getUnitBasedScaling", "Unknown scaling. slug:%s, unit:%s, displayUnit:%s ",
                   paramMeta.slug.c_str(), paramMeta.unit.c_str(), paramMeta.displayUnit.c_str());
        return 1.0;
    }

    ZB_ASSERT_AS (scaling == 1.0 || (paramMeta.displayMin == 0 && paramMeta.displayMax == 0),
                  "scaling == 1.0 || (paramMeta.displayMin == 0 && paramMeta.displayMax == 0)", "getUnitBasedScaling",
                  "If there's unit-based scaling, displayMin/Max shouldn't be specified. slug:%s, unit:%s, "
                  "displayUnit:%s, displayMin:%lf, displayMax:%lf ", paramMeta.slug.c_str(), paramMeta.unit.c_str(),
                  paramMeta.displayUnit.c_str(), paramMeta.displayMin, paramMeta.displayMax);
    return scaling;
}

double convertToDisplayValue (double value, const FloatParamMetadata& meta)
{
    if (hasDisplayRange (meta))
        return meta.displayMin + convertToNormValue (value, meta) * (meta.displayMax - meta.displayMin);
    return value * getUnitBasedScaling (meta);
}

double convertFromDisplayValue (double displayValue, const FloatParamMetadata& meta)
{
    if (hasDisplayRange (meta))
        return convertFromNormValue ((displayValue - meta.displayMin) / (meta.displayMax - meta.displayMin), meta);
    return displayValue / getUnitBasedScaling (meta);
}

double applyStep (double value, const FloatParamMetadata& meta)
{
    if (meta.step != 0.0)
    {
        const double display = convertToDisplayValue (value, meta);
        value = convertFromDisplayValue (std::round (display / meta.step) * meta.step, meta);
    }
    if (!ZB_ASSERT_AS (!std::isnan (value), "!isnan(value)", "applyStep", " "))
        return value;
    return clampTo (value, meta.minVal, meta.maxVal);
}

std::optional<float> parseNumber (std::string_view text)
{
    const size_t size = text.size();
    for (size_t start = 0; start < size; ++start)
    {
        size_t pos = start;
        if (text[pos] == '+' || text[pos] == '-')
            ++pos;
        const size_t intStart = pos;
        while (pos < size && isDigit (text[pos]))
            ++pos;
        size_t end = pos > intStart ? pos : 0;
        if (pos < size && text[pos] == '.')
        {
            size_t frac = pos + 1;
            while (frac < size && isDigit (text[frac]))
                ++frac;
            if (frac > pos + 1)
                end = frac;
        }
        if (end == 0)
            continue;

        // from_chars reads in the C locale but takes no leading '+'.
        size_t numberStart = text[start] == '+' ? start + 1 : start;
        float result = 0.0f;
        const auto [ptr, ec] = std::from_chars (text.data() + numberStart, text.data() + end, result);
        (void) ptr;
        if (ec != std::errc())
            return std::nullopt;
        return result;
    }
    return std::nullopt;
}
