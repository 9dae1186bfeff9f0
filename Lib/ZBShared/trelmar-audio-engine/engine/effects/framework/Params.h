#pragma once

#include "effects/framework/LiveEffect.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class WebEffect;

// Base of an effect's parameter objects. Values are atomics: the application sets them on its
// threads while the effect reads them on the audio thread; a change is handed on once, when the
// effect's processing asks hasChanged().
class BaseParam
{
public:
    BaseParam (const char* typeText, std::string slug, const std::shared_ptr<WebEffect>& ownerEffect);
    virtual ~BaseParam() = default;

    virtual std::string getSlug() const = 0;
    virtual std::string getName() const = 0;
    virtual std::string getType() const { return type; }
    virtual bool isActive() const { return active.load (std::memory_order_relaxed); }
    virtual bool hasAutomation() const = 0;
    virtual bool isVisible() const = 0;
    virtual double setNormValue (double norm) = 0;
    virtual double getNormValue() const = 0;
    virtual void setFromString (const std::string& text) = 0;
    virtual std::string getAsString() const = 0;
    virtual void resetToDefault() = 0;
    virtual std::unordered_map<std::string, bool> getActiveParams() const { return {}; }
    virtual bool hasChanged() = 0;

    // Hands a pending change to the owning effect at once; true when there was one.
    bool applyChange();

    // The value recorded by the last hasChanged(), as the text setParam receives. Does not allocate
    // once `out` has the capacity.
    virtual void writePrevValueText (std::string& out) const = 0;

    const std::string& slugRef() const noexcept { return paramSlug; }
    const std::string& typeRef() const noexcept { return type; }
    std::shared_ptr<WebEffect> getOwner() const { return owner.lock(); }
    void setActive (bool isActiveNow) noexcept { active.store (isActiveNow, std::memory_order_relaxed); }

protected:
    const std::string type;
    const std::string paramSlug;
    std::atomic<bool> active { true };
    std::weak_ptr<WebEffect> owner;
};

int getNumDecimals (double step);

// What every parameter kind answers from its description. The public interface and BaseParam both
// ask for these, so they are answered once here for both.
template <typename Interface, typename Metadata>
class DescribedParam : public Interface, public BaseParam
{
public:
    std::string getSlug() const override { return meta.slug; }
    std::string getName() const override { return meta.name; }
    std::string getDescription() const override { return meta.description; }
    bool isActive() const override { return BaseParam::isActive(); }
    bool isVisible() const override { return meta.visible; }
    Metadata getMetadata() const override { return meta; }

protected:
    DescribedParam (const char* typeText, Metadata&& metadata, const std::shared_ptr<WebEffect>& ownerEffect)
        : BaseParam (typeText, metadata.slug, ownerEffect), meta (std::move (metadata))
    {
    }

    const Metadata meta;
};

class FloatParam : public DescribedParam<zb::FloatParam, FloatParamMetadata>
{
public:
    FloatParam (FloatParamMetadata&& metadata, const std::shared_ptr<WebEffect>& ownerEffect);

    bool hasAutomation() const override { return curveNotEmpty.load (std::memory_order_acquire); }
    zb::Result setDisplayValue (const std::string& text) override;
    std::string getDisplayValue() const override;
    std::string getDisplayUnit() const override { return meta.displayUnit; }
    bool hasFractionalStep() const override { return meta.step < 1.0; }
    void setAutomationCurve (const std::vector<zb::CurvePoint>& points) override;
    std::vector<zb::CurvePoint> getAutomationCurve() const override;
    double setNormValue (double norm) override;
    double getNormValue() const override;
    void resetToDefault() override;
    std::string getDisplayValueWithUnit() const override;
    zb::Result set (double v) override;
    double get() const override { return value.load (std::memory_order_acquire); }

    void setFromString (const std::string& text) override;
    std::string getAsString() const override;
    bool hasChanged() override;
    void writePrevValueText (std::string& out) const override;

    void cleanupAutomationCurve();
    // Value of the curve at a time in transport ticks, linear in the normalised domain.
    // An empty curve gives the current value.
    double getAutomationValueAt (double ticks) const;

    // Direct access for the effect: automation and applied states write the value without step
    // snapping or refusal; the state keeps what the user last asked for.
    void setValueDirect (double v) noexcept { value.store (v, std::memory_order_release); }
    std::optional<double> getRequestedValue() const;
    const FloatParamMetadata& metaRef() const noexcept { return meta; }

private:
    void lockCurve() const;
    void unlockCurve() const;
    static void clampCurve (std::vector<zb::CurvePoint>& curve, const FloatParamMetadata& meta);

    std::atomic<double> requestedValue { 0.0 };
    std::atomic<bool> hasRequestedValue { false };
    std::atomic<double> value;
    std::atomic<double> prevValue;
    const int numDecimals;

    // The curve is replaced on a control thread and read on the audio thread; the spin lock is held
    // only for the swap and for one evaluation.
    std::vector<zb::CurvePoint> automationCurve;
    std::atomic<bool> curveNotEmpty { false };
    mutable std::atomic<bool> curveLock { false };
};

class EnumParam : public DescribedParam<zb::EnumParam, EnumParamMetadata>
{
public:
    EnumParam (EnumParamMetadata&& metadata, const std::shared_ptr<WebEffect>& ownerEffect);

    bool hasAutomation() const override { return false; }
    std::string getEnumType() const override { return meta.enumType; }
    std::vector<EnumChoice> getChoices() const override { return meta.choices; }
    zb::Result set (const std::string& choiceSlug) override;
    std::string get() const override { return valueText (index.load (std::memory_order_acquire)); }
    double setNormValue (double norm) override;
    double getNormValue() const override;
    void resetToDefault() override;
    std::string getDisplayValue() const override;

    void setFromString (const std::string& text) override;
    std::string getAsString() const override { return get(); }
    std::unordered_map<std::string, bool> getActiveParams() const override;
    bool hasChanged() override;
    void writePrevValueText (std::string& out) const override;

private:
    // The value is held as the index of its choice, so it crosses threads as one atomic word.
    // kDefaultIndex stands for a described default that names no choice.
    static constexpr int kDefaultIndex = -1;
    int findChoice (const std::string& slug) const;
    const std::string& valueText (int choiceIndex) const;

    std::map<std::string, std::string> slugChoiceMap;
    std::atomic<int> index;
    std::atomic<int> prevIndex;
};

class BoolParam : public DescribedParam<zb::BoolParam, BoolParamMetadata>
{
public:
    BoolParam (BoolParamMetadata&& metadata, const std::shared_ptr<WebEffect>& ownerEffect);

    bool hasAutomation() const override { return false; }
    zb::Result set (bool v) override;
    bool get() const override { return value.load (std::memory_order_acquire); }
    double setNormValue (double norm) override;
    double getNormValue() const override { return get() ? 1.0 : 0.0; }
    void resetToDefault() override { value.store (meta.defaultVal, std::memory_order_release); }

    void setFromString (const std::string& text) override;
    std::string getAsString() const override { return get() ? "true" : "false"; }
    bool hasChanged() override;
    void writePrevValueText (std::string& out) const override;

private:
    std::atomic<bool> value;
    std::atomic<bool> prevValue;
};
