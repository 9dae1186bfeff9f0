#pragma once

// Parameters of the processors: their description, the interface the model reaches them through,
// and a plain parameter whose value any thread may read.
#include "Model/UPID.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace pryx
{
// How a parameter's plain values are laid out; plain values map linearly onto 0..1.
struct ProcessorParameterInfo
{
    juce::String name;
    double minimum = 0.0;
    double maximum = 1.0;
    double defaultValue = 0.0;
    double step = 0.0;
    juce::String unit;
    juce::String scale = "lin";
    bool onOff = false;
    bool isFinal = false;
    // Values that do not glide: switches and discrete choices.
    bool stepped = false;
};

class IProcessorParameter
{
public:
    // Receives value changes and touch gestures of a parameter on the message thread.
    class AsyncListener
    {
    public:
        virtual ~AsyncListener() = default;
        virtual void OnParameterValueChanged(const UPID& upid) = 0;
        // kind 1: the user starts touching the control, 2: the touch ends.
        virtual void OnParameterGesture(const UPID& upid, int32_t kind, double plainValue) = 0;
    };

    static constexpr int32_t AutomationModeWrite = 2;

    virtual ~IProcessorParameter() = default;
    virtual const UPID& GetUPID() const = 0;
    virtual juce::String GetName() const = 0;
    virtual double GetValue() const = 0;
    virtual void SetValue(double value, bool notify) = 0;

    virtual ProcessorParameterInfo GetDescription() const { return {}; }
    double ToNormalised(double plain) const
    {
        const auto d = GetDescription();
        const double range = d.maximum - d.minimum;
        return range > 0.0 ? juce::jlimit(0.0, 1.0, (plain - d.minimum) / range) : 0.0;
    }
    double FromNormalised(double normalised) const
    {
        const auto d = GetDescription();
        return d.minimum + juce::jlimit(0.0, 1.0, normalised) * (d.maximum - d.minimum);
    }
    double GetNormalisedValue() const { return ToNormalised(GetValue()); }
    // NaN restores the default; notificationCode says who set it (7: automation).
    void SetNormalisedValue(double normalised, int32_t notificationCode)
    {
        juce::ignoreUnused(notificationCode);
        SetValue(std::isnan(normalised) ? GetDescription().defaultValue : FromNormalised(normalised), true);
    }

    virtual int32_t GetAutomationMode() const { return 0; }
    virtual void SetAutomationMode(int32_t) {}
    virtual bool IsGestureActive() const { return false; }
    virtual void AddAsyncListener(AsyncListener*) {}
    virtual void RemoveAsyncListener(AsyncListener*) {}
};

// A parameter whose value any thread may read while the message thread sets it. Listeners and
// gestures belong to the message thread.
class ProcessorParameter final : public IProcessorParameter
{
public:
    ProcessorParameter(UPID id, juce::String parameterName, double initialValue)
        : upid(std::move(id)), name(std::move(parameterName)), value(initialValue)
    {
        info.name = name;
        info.defaultValue = initialValue;
    }
    ProcessorParameter(UPID id, ProcessorParameterInfo description, double initialValue)
        : upid(std::move(id)), name(description.name), value(initialValue), info(std::move(description))
    {
    }

    const UPID& GetUPID() const override { return upid; }
    juce::String GetName() const override { return name; }
    double GetValue() const override { return value.load(std::memory_order_acquire); }
    void SetValue(double newValue, bool notify) override
    {
        value.store(newValue, std::memory_order_release);
        if (notify && juce::MessageManager::existsAndIsCurrentThread())
            for (auto* l : std::vector<AsyncListener*>(asyncListeners))
                l->OnParameterValueChanged(upid);
    }

    ProcessorParameterInfo GetDescription() const override { return info; }
    int32_t GetAutomationMode() const override { return mode.load(); }
    void SetAutomationMode(int32_t newMode) override { mode.store(newMode); }
    bool IsGestureActive() const override { return gestureState.load() == 1; }
    void AddAsyncListener(AsyncListener* l) override
    {
        if (l != nullptr && std::find(asyncListeners.begin(), asyncListeners.end(), l) == asyncListeners.end())
            asyncListeners.push_back(l);
    }
    void RemoveAsyncListener(AsyncListener* l) override
    {
        asyncListeners.erase(std::remove(asyncListeners.begin(), asyncListeners.end(), l), asyncListeners.end());
    }

    // Touch of the parameter's control (message thread).
    void BeginGesture() { SetGesture(1); }
    void EndGesture() { SetGesture(2); }

private:
    void SetGesture(int32_t kind)
    {
        gestureState.store(kind);
        for (auto* l : std::vector<AsyncListener*>(asyncListeners))
            l->OnParameterGesture(upid, kind, GetValue());
    }

    const UPID upid;
    const juce::String name;
    std::atomic<double> value;
    ProcessorParameterInfo info;
    std::atomic<int32_t> mode { 0 };
    std::atomic<int32_t> gestureState { 0 };
    std::vector<AsyncListener*> asyncListeners;
};
} // namespace pryx
