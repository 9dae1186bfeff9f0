#pragma once

// The pieces every processor of the processing graph is made of: parameters, routing and pins.
// Only what the track model uses today; the processing itself comes with the engine core.
#include "Model/UPID.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

#include <atomic>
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

// Where a pin's signal goes (output pins) or comes from (input pins).
class RoutingInfo
{
public:
    const juce::Uuid& GetTargetId() const noexcept { return targetId; }
    void SetTargetId(const juce::Uuid& id) { targetId = id; }
    bool HasTargetId() const noexcept { return !targetId.isNull(); }
    int64_t GetTargetProcessorId() const noexcept { return targetProcessorId; }
    void SetTargetProcessorId(int64_t id) noexcept { targetProcessorId = id; }
    int32_t GetChannel() const noexcept { return channel; }
    void SetChannel(int32_t value) noexcept { channel = value; }
    bool IsMono() const noexcept { return mono; }
    void SetMono(bool value) noexcept { mono = value; }
    int32_t GetTargetInputPin() const noexcept { return targetInputPin; }
    void SetTargetInputPin(int32_t pin) noexcept { targetInputPin = pin; }
    const juce::Uuid& GetSendId() const noexcept { return sendId; }

private:
    juce::Uuid targetId = juce::Uuid::null();
    int64_t targetProcessorId = -1;
    int32_t channel = 0;
    bool mono = false;
    int32_t targetInputPin = 0;
    juce::Uuid sendId = juce::Uuid::null();
};

class ProcessorPin
{
public:
    explicit ProcessorPin(bool withRouting) : routing(withRouting ? std::make_shared<RoutingInfo>() : nullptr) {}

    std::shared_ptr<RoutingInfo> GetRoutingInfo() const { return routing; }

private:
    std::shared_ptr<RoutingInfo> routing;
};

class Processor
{
public:
    Processor(int64_t processorId, const juce::Uuid& uniqueId, int inputPins, int outputPins);
    virtual ~Processor() = default;

    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    int64_t GetProcessorId() const noexcept { return processorId; }
    const juce::Uuid& GetUniqueId() const noexcept { return uniqueId; }
    void SetUniqueId(const juce::Uuid& id) { uniqueId = id; }
    const juce::String& GetName() const noexcept { return name; }
    void SetName(const juce::String& newName) { name = newName; }

    int GetNumInputPins() const noexcept { return static_cast<int>(inputPins.size()); }
    int GetNumOutputPins() const noexcept { return static_cast<int>(outputPins.size()); }
    ProcessorPin* GetInputPin(int index) const;
    ProcessorPin* GetOutputPin(int index) const;

    // Its own automatable parameters.
    virtual std::vector<std::shared_ptr<IProcessorParameter>> GetParameters() const { return {}; }
    std::shared_ptr<IProcessorParameter> FindParameter(const UPID& upid, bool ignoreDisplayText) const;
    // Applies parameter changes that are still pending; the stand-in applies them at once.
    virtual void FlushParameterChanges() {}

protected:
    // Adds an output pin with routing and answers its index.
    int AddOutputPin();

private:
    const int64_t processorId;
    juce::Uuid uniqueId;
    juce::String name;
    std::vector<std::unique_ptr<ProcessorPin>> inputPins;
    std::vector<std::unique_ptr<ProcessorPin>> outputPins;
};
} // namespace pryx
