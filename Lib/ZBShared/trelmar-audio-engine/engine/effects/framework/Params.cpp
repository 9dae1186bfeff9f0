#include "effects/framework/Params.h"

#include "core/ErrorReport.h"
#include "effects/framework/NumberText.h"
#include "effects/framework/WebEffect.h"
#include "effects/metadata/ParamValueConversions.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double TINY_VAL = 1e-6;
}

//==============================================================================
BaseParam::BaseParam (const char* typeText, std::string slug, const std::shared_ptr<WebEffect>& ownerEffect)
    : type (typeText), paramSlug (std::move (slug)), owner (ownerEffect)
{
}

bool BaseParam::applyChange()
{
    if (! hasChanged())
        return false;
    if (auto effect = owner.lock(); effect != nullptr && effect->getSampleRate() != 0)
        effect->onParamUpdate (paramSlug);
    return true;
}

int getNumDecimals (double step)
{
    for (int k = 0; k <= 5; ++k)
    {
        const double r = step / std::pow (10.0, -k);
        if (std::abs (r - std::round (r)) < 1e-7)
            return k;
    }
    return 6;
}

//==============================================================================
FloatParam::FloatParam (FloatParamMetadata&& metadata, const std::shared_ptr<WebEffect>& ownerEffect)
    : DescribedParam ("float", std::move (metadata), ownerEffect),
      value (meta.defaultVal),
      prevValue (meta.defaultVal),
      numDecimals (getNumDecimals (meta.step))
{
}

zb::Result FloatParam::set (double v)
{
    requestedValue.store (v, std::memory_order_relaxed);
    hasRequestedValue.store (true, std::memory_order_release);
    if (hasAutomation())
        return zb::Result (false, -1, std::string());

    double w = applyStep (v, meta);
    if (w < meta.minVal)
        w = meta.minVal;
    else if (w > meta.maxVal)
        w = meta.maxVal;
    value.store (w, std::memory_order_release);
    return zb::Result::success();
}

std::optional<double> FloatParam::getRequestedValue() const
{
    if (! hasRequestedValue.load (std::memory_order_acquire))
        return std::nullopt;
    return requestedValue.load (std::memory_order_relaxed);
}

double FloatParam::setNormValue (double norm)
{
    (void) set (convertFromNormValue (norm, meta));
    return convertToNormValue (get(), meta);
}

double FloatParam::getNormValue() const
{
    return convertToNormValue (get(), meta);
}

zb::Result FloatParam::setDisplayValue (const std::string& text)
{
    const auto number = parseNumber (text);
    if (! number.has_value())
        return zb::Result (false, -1, std::string());
    return set (convertFromDisplayValue ((double) *number, meta));
}

std::string FloatParam::getDisplayValue() const
{
    const double d = convertToDisplayValue (get(), meta);
    const bool hasDisplayRange = ! (meta.displayMin == meta.displayMax);
    const double referenceMin = hasDisplayRange ? meta.displayMin : meta.minVal;
    std::string text = (d > 0.0 && referenceMin < 0.0) ? "+" : "";
    text += zb::numtext::formatFixed (d, numDecimals);
    return text;
}

std::string FloatParam::getDisplayValueWithUnit() const
{
    auto text = getDisplayValue();
    if (! meta.displayUnit.empty())
        text += " " + meta.displayUnit;
    return text;
}

std::string FloatParam::getAsString() const
{
    return zb::numtext::formatFixed (get(), 6);
}

void FloatParam::setFromString (const std::string& text)
{
    (void) set (zb::numtext::parseLeadingDouble (text));
}

void FloatParam::resetToDefault()
{
    (void) set (meta.defaultVal);
}

bool FloatParam::hasChanged()
{
    const double current = value.load (std::memory_order_acquire);
    const double previous = prevValue.load (std::memory_order_relaxed);
    const bool changed = ! (current == previous); // NaN always counts as changed
    prevValue.store (current, std::memory_order_relaxed);
    return changed;
}

void FloatParam::writePrevValueText (std::string& out) const
{
    zb::numtext::formatFixed (prevValue.load (std::memory_order_relaxed), 6, out);
}

void FloatParam::lockCurve() const
{
    while (curveLock.exchange (true, std::memory_order_acquire))
    {
    }
}

void FloatParam::unlockCurve() const
{
    curveLock.store (false, std::memory_order_release);
}

void FloatParam::clampCurve (std::vector<zb::CurvePoint>& curve, const FloatParamMetadata& meta)
{
    for (auto& pt : curve)
    {
        ZB_ASSERT_AS (pt.value >= meta.minVal - TINY_VAL && pt.value <= meta.maxVal + TINY_VAL,
                      "pt.value >= meta.minVal-TINY_VAL && pt.value <= meta.maxVal+TINY_VAL",
                      "FloatParam::cleanupAutomationCurve",
                      "Clamping out-of-range automation point to valid range. pt.value:%lf, meta.minVal:%lf, "
                      "meta.maxVal:%lf, meta.slug:%s ", pt.value, meta.minVal, meta.maxVal, meta.slug.c_str());
        if (pt.value < meta.minVal)
            pt.value = meta.minVal;
        else if (pt.value > meta.maxVal)
            pt.value = meta.maxVal;
    }
}

void FloatParam::setAutomationCurve (const std::vector<zb::CurvePoint>& points)
{
    std::vector<zb::CurvePoint> fresh (points);
    clampCurve (fresh, meta);
    lockCurve();
    automationCurve.swap (fresh);
    curveNotEmpty.store (! automationCurve.empty(), std::memory_order_release);
    unlockCurve();
    // the old curve is released here, outside the lock
}

void FloatParam::cleanupAutomationCurve()
{
    lockCurve();
    clampCurve (automationCurve, meta);
    unlockCurve();
}

std::vector<zb::CurvePoint> FloatParam::getAutomationCurve() const
{
    lockCurve();
    std::vector<zb::CurvePoint> copy (automationCurve);
    unlockCurve();
    return copy;
}

double FloatParam::getAutomationValueAt (double ticks) const
{
    lockCurve();
    if (automationCurve.empty())
    {
        unlockCurve();
        return get();
    }
    const auto next = std::upper_bound (automationCurve.begin(), automationCurve.end(), ticks,
                                        [] (double t, const zb::CurvePoint& pt) { return t < pt.position; });
    double result = 0.0;
    if (next == automationCurve.end())
        result = automationCurve.back().value;
    else if (next == automationCurve.begin())
        result = next->value;
    else
    {
        const auto& p = *(next - 1);
        const auto& q = *next;
        const double a = convertToNormValue (p.value, meta);
        const double b = convertToNormValue (q.value, meta);
        const double n = a + (b - a) * (ticks - p.position) / (q.position - p.position);
        result = convertFromNormValue (n, meta);
    }
    unlockCurve();
    return result;
}

//==============================================================================
EnumParam::EnumParam (EnumParamMetadata&& metadata, const std::shared_ptr<WebEffect>& ownerEffect)
    : DescribedParam ("enum", std::move (metadata), ownerEffect)
{
    for (const auto& choice : meta.choices)
        slugChoiceMap[choice.slug] = choice.name;
    const int initial = findChoice (meta.defaultVal);
    index.store (initial);
    prevIndex.store (initial);
}

int EnumParam::findChoice (const std::string& slug) const
{
    for (size_t i = 0; i < meta.choices.size(); ++i)
        if (meta.choices[i].slug == slug)
            return (int) i;
    return kDefaultIndex;
}

const std::string& EnumParam::valueText (int choiceIndex) const
{
    if (choiceIndex >= 0 && choiceIndex < (int) meta.choices.size())
        return meta.choices[(size_t) choiceIndex].slug;
    return meta.defaultVal;
}

zb::Result EnumParam::set (const std::string& choiceSlug)
{
    const int found = findChoice (choiceSlug);
    if (! ZB_ASSERT_AS (found != kDefaultIndex, "slugChoiceMap.count(value) > 0", "EnumParam::set",
                        "Value doesn't match a choice slug. value:%s ", choiceSlug.c_str()))
        return zb::Result (false, -1, "Value doesn't match any choice slug");

    index.store (found, std::memory_order_release);
    if (auto effect = owner.lock())
        effect->updateActiveParamStates();
    return zb::Result::success();
}

double EnumParam::getNormValue() const
{
    const int i = index.load (std::memory_order_acquire);
    const int n = (int) meta.choices.size();
    if (i == kDefaultIndex)
        return 1.0;
    if (n <= 1)
        return 0.0; // a single choice sits at the start
    return (double) i / (double) (n - 1);
}

double EnumParam::setNormValue (double norm)
{
    const int n = (int) meta.choices.size();
    if (n > 0)
    {
        const double x = std::clamp (norm, 0.0, 1.0);
        const int i = (int) std::round ((double) (n - 1) * x);
        (void) set (meta.choices[(size_t) std::clamp (i, 0, n - 1)].slug);
    }
    return getNormValue();
}

void EnumParam::resetToDefault()
{
    (void) set (meta.defaultVal);
}

void EnumParam::setFromString (const std::string& text)
{
    (void) set (text);
}

std::string EnumParam::getDisplayValue() const
{
    const auto current = get();
    const auto it = slugChoiceMap.find (current);
    if (it == slugChoiceMap.end())
    {
        ZB_ASSERT (false, "EnumParam::getDisplayValue", "Value doesn't match a choice slug. value:%s ", current.c_str());
        return {};
    }
    return it->second;
}

std::unordered_map<std::string, bool> EnumParam::getActiveParams() const
{
    const auto& current = valueText (index.load (std::memory_order_acquire));
    for (const auto& choice : meta.choices)
        if (choice.slug == current && choice.activeParams.has_value())
            return *choice.activeParams;
    return {};
}

bool EnumParam::hasChanged()
{
    const int current = index.load (std::memory_order_acquire);
    const bool changed = current != prevIndex.load (std::memory_order_relaxed);
    prevIndex.store (current, std::memory_order_relaxed);
    return changed;
}

void EnumParam::writePrevValueText (std::string& out) const
{
    out.assign (valueText (prevIndex.load (std::memory_order_relaxed)));
}

//==============================================================================
BoolParam::BoolParam (BoolParamMetadata&& metadata, const std::shared_ptr<WebEffect>& ownerEffect)
    : DescribedParam ("bool", std::move (metadata), ownerEffect),
      value (meta.defaultVal),
      prevValue (meta.defaultVal)
{
}

zb::Result BoolParam::set (bool v)
{
    value.store (v, std::memory_order_release);
    return zb::Result::success();
}

double BoolParam::setNormValue (double norm)
{
    value.store (norm > 0.5, std::memory_order_release);
    return getNormValue();
}

void BoolParam::setFromString (const std::string& text)
{
    value.store (text == "true" || text == "1", std::memory_order_release);
}

bool BoolParam::hasChanged()
{
    const bool current = value.load (std::memory_order_acquire);
    const bool changed = current != prevValue.load (std::memory_order_relaxed);
    prevValue.store (current, std::memory_order_relaxed);
    return changed;
}

void BoolParam::writePrevValueText (std::string& out) const
{
    out.assign (prevValue.load (std::memory_order_relaxed) ? "true" : "false");
}
