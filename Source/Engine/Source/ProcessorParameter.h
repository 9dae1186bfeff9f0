#pragma once

// Processor parameters: one plain value inside a described range, its 0..1 position and display
// text, three listener routes (sync at once; audio-thread and async when the owner dispatches),
// edit gestures that bypass the parameter's automation lane, and the "prmb" chunk.
#include "Engine/Source/ProcessorParameterInfo.h"
#include "Model/UPID.h"
#include "PryxPersistObject.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pryx
{
class Automation;
class ProcessorParameterGroup;

class IProcessorParameter
{
public:
    // Notification flags passed with every value change. User changes pass all three, loading none.
    static constexpr int NotifyNone = 0;
    static constexpr int NotifyAsync = 1;
    static constexpr int NotifySync = 2;
    static constexpr int NotifyAudioThread = 4;
    static constexpr int NotifyAll = NotifyAsync | NotifySync | NotifyAudioThread;

    // Automation modes; mode 2 arms the parameter's lane for recording.
    static constexpr int32_t AutomationModeRead = 1;
    static constexpr int32_t AutomationModeWrite = 2;

    // Editing states passed to AsyncListener::onParameterEditing.
    static constexpr int EditingStarted = 1;
    static constexpr int EditingFinished = 2;

    // Called at once on the thread that changes the value.
    class SyncListener
    {
    public:
        virtual ~SyncListener() = default;
        virtual void onParameterValueChanged(const UPID& upid, double value) = 0;
    };

    // Called where the owner runs dispatchAudioThread (a render thread or the message thread).
    class AudioThreadListener
    {
    public:
        virtual ~AudioThreadListener() = default;
        virtual void onParameterValueChanged(const UPID& upid, double value) = 0;
    };

    // Called on the message thread: values from dispatchAsync, editing from posted notices, the
    // automation mode on the thread that sets it.
    class AsyncListener
    {
    public:
        virtual ~AsyncListener() = default;
        virtual void onParameterValueChanged(const UPID& upid, double value) = 0;
        virtual void onParameterAutomationModeChanged(const UPID& upid, int mode) { juce::ignoreUnused(upid, mode); }
        virtual void onParameterEditing(const UPID& upid, int state, double value)
        {
            juce::ignoreUnused(upid, state, value);
        }
    };

    using NudgeFunction = std::function<bool(IProcessorParameter& parameter, bool up)>;
    using ValueToTextFunction = std::function<std::string(double value)>;
    using TextToValueFunction = std::function<double(const std::string& text)>;

    virtual ~IProcessorParameter() = default;

    virtual void setNormalizedValue(double position, int flags) = 0;
    virtual double getNormalizedValue() const = 0;
    virtual void setValue(double value, int flags) = 0;
    virtual double getValue() const = 0;
    // One step up or down, notified as a user change; answers what a nudge hook answers, else true.
    virtual bool nudge(bool up) = 0;
    virtual void setNudgeFunction(NudgeFunction function) = 0;
    virtual double valueToNormalized(double value) const = 0;
    virtual double normalizedToValue(double position) const = 0;
    virtual std::string valueToText(double value) const = 0;
    // False when the text holds no number (and no hook is installed); value is then untouched.
    virtual bool textToValue(const std::string& text, double& value) const = 0;
    virtual void setValueToTextFunction(ValueToTextFunction function) = 0;
    virtual void setTextToValueFunction(TextToValueFunction function) = 0;
    virtual const ProcessorParameterInfo& getInfo() const = 0;
    virtual void setInfo(ProcessorParameterInfo info) = 0;
    virtual const UPID& getUPID() const = 0;
    virtual void setUPID(const UPID& upid) = 0;
    virtual void setGroup(ProcessorParameterGroup* group) = 0;
    virtual ProcessorParameterGroup* getGroup() const = 0;
    virtual bool hasGroup() const = 0;
    virtual void setAutomationMode(int mode) = 0;
    virtual int getAutomationMode() const = 0;
    virtual bool isAutomationModeTwo() const = 0;
    virtual void toggleAutomationMode() = 0;
    // A user gesture: bypasses the automation's lane until the gesture finishes.
    virtual void startEditing(std::shared_ptr<Automation> automation) = 0;
    // Deferred: only records the time; dispatchAsync finishes the gesture 500 ms later.
    virtual void finishEditing(bool deferred) = 0;
    virtual bool isEditing() const = 0;
    virtual void setEditingAutomation(std::shared_ptr<Automation> automation) = 0;
    virtual bool isFinishPending() const = 0;
    virtual void addAsyncListener(AsyncListener* listener) = 0;
    virtual void removeAsyncListener(AsyncListener* listener) = 0;
    virtual bool notifyEditing(int state) = 0;
    virtual void notifyAutomationMode(int mode) = 0;
    // Delivers a pending async notification (message thread); false when none was pending.
    virtual bool dispatchAsync() = 0;
    virtual void addAudioThreadListener(AudioThreadListener* listener) = 0;
    virtual void removeAudioThreadListener(AudioThreadListener* listener) = 0;
    // Delivers a pending audio-thread notification; never allocates or locks.
    virtual bool dispatchAudioThread() = 0;
    virtual void addSyncListener(SyncListener* listener) = 0;
    virtual void removeSyncListener(SyncListener* listener) = 0;
    virtual bool notifySync() = 0;

    // The names the model reaches parameters by.
    const UPID& GetUPID() const { return getUPID(); }
    juce::String GetName() const { return getInfo().name; }
    double GetValue() const { return getValue(); }
    void SetValue(double value, bool notify) { setValue(value, notify ? NotifyAll : NotifyNone); }
    const ProcessorParameterInfo& GetDescription() const { return getInfo(); }
    double ToNormalised(double plain) const { return valueToNormalized(plain); }
    double FromNormalised(double normalised) const { return normalizedToValue(normalised); }
    double GetNormalisedValue() const { return getNormalizedValue(); }
    // NaN restores the default plain value.
    void SetNormalisedValue(double normalised, int32_t notificationFlags)
    {
        setNormalizedValue(normalised, notificationFlags);
    }
    int32_t GetAutomationMode() const { return getAutomationMode(); }
    void SetAutomationMode(int32_t mode) { setAutomationMode(mode); }
    bool IsGestureActive() const { return isEditing(); }
    void BeginGesture(std::shared_ptr<Automation> automation) { startEditing(std::move(automation)); }
    void EndGesture(bool deferred) { finishEditing(deferred); }
    void AddAsyncListener(AsyncListener* listener) { addAsyncListener(listener); }
    void RemoveAsyncListener(AsyncListener* listener) { removeAsyncListener(listener); }
};

// Identity, description, listener lists, automation mode, edit gestures, group link and the
// "prmb" chunk (normalised position, automation mode).
class ProcessorParameterBase : public IProcessorParameter,
                               public IPersistObjectOwner,
                               public std::enable_shared_from_this<ProcessorParameterBase>
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("prmb");
    // A deferred finish older than this ends the gesture at the following dispatchAsync.
    static constexpr int64_t FinishDelayMs = 500;

    ProcessorParameterBase(UPID upid, ProcessorParameterInfo info);
    ~ProcessorParameterBase() override;
    ProcessorParameterBase(const ProcessorParameterBase&) = delete;
    ProcessorParameterBase& operator=(const ProcessorParameterBase&) = delete;

    const ProcessorParameterInfo& getInfo() const override { return info; }
    void setInfo(ProcessorParameterInfo newInfo) override;
    const UPID& getUPID() const override { return upid; }
    void setUPID(const UPID& newUpid) override { upid = newUpid; }
    void setGroup(ProcessorParameterGroup* newGroup) override { group = newGroup; }
    ProcessorParameterGroup* getGroup() const override { return group; }
    bool hasGroup() const override { return group != nullptr; }

    void setAutomationMode(int mode) override;
    int getAutomationMode() const override { return automationMode.load(std::memory_order_relaxed); }
    bool isAutomationModeTwo() const override { return getAutomationMode() == AutomationModeWrite; }
    void toggleAutomationMode() override;

    void startEditing(std::shared_ptr<Automation> automation) override;
    void finishEditing(bool deferred) override;
    bool isEditing() const override { return editingState.load() == EditingStarted; }
    void setEditingAutomation(std::shared_ptr<Automation> automation) override;
    bool isFinishPending() const override { return finishRequestMs.load() != 0; }

    void addAsyncListener(AsyncListener* listener) override;
    void removeAsyncListener(AsyncListener* listener) override;
    bool notifyEditing(int state) override;
    void notifyAutomationMode(int mode) override;
    bool dispatchAsync() override;
    void addAudioThreadListener(AudioThreadListener* listener) override;
    void removeAudioThreadListener(AudioThreadListener* listener) override;
    bool dispatchAudioThread() override;
    void addSyncListener(SyncListener* listener) override;
    void removeSyncListener(SyncListener* listener) override;
    bool notifySync() override;

    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &persistObject; }
    // Version 0 only (2 otherwise); a stored automation mode other than 1 or 2 is kept and answers 13.
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

protected:
    // Milliseconds since the epoch; gestures measure their deferred end with it.
    virtual int64_t currentTimeMillis() const;
    // Hands notifyEditing (state) to the message thread; nothing when there is none or it is stopping.
    virtual void postEditingNotice(int state);

    // For the value kinds: mark the deferred routes pending and run the sync route.
    // Not for a change made by an async listener while dispatchAsync delivers.
    void markAsyncPending() noexcept;
    void markAudioThreadPending() noexcept { audioThreadPending.store(true, std::memory_order_release); }
    bool isAsyncPending() const noexcept { return asyncPending.load(std::memory_order_acquire); }
    bool isAudioThreadPending() const noexcept { return audioThreadPending.load(std::memory_order_acquire); }
    void deliverSync();

private:
    UPID upid;
    ProcessorParameterInfo info;

    juce::ListenerList<AsyncListener> asyncListeners;
    std::atomic<bool> asyncDelivering { false };
    juce::ListenerList<AudioThreadListener> audioThreadListeners;
    std::atomic<bool> audioThreadDelivering { false };
    juce::ListenerList<SyncListener> syncListeners;
    std::atomic<bool> syncDelivering { false };

    std::atomic<int32_t> automationMode { AutomationModeRead };
    std::atomic<int32_t> editingState { EditingFinished };
    std::atomic<int64_t> finishRequestMs { 0 };
    std::shared_ptr<Automation> editingAutomation;
    uint8_t automationBypassedBefore = 0;
    ProcessorParameterGroup* group = nullptr;

    std::atomic<bool> asyncPending { false };
    std::atomic<juce::Thread::ThreadID> asyncDeliveryThread { nullptr };
    std::atomic<bool> audioThreadPending { false };

    PryxPersistObject<ProcessorParameterBase, ChunkId, 0, 0> persistObject { *this };
};

// The stored value of kind T (read and written atomically), the hooks, and the mapping, text and
// notification operations, which follow the UPID's type: 0 gain (offset 0.085, decibels), 1 pan
// ("C", "50L"), 2 and 6 switches ("On"/"Off"), 11 tempo (20..300), others plain numbers.
template <typename T>
class TemplatedProcessorParameter : public ProcessorParameterBase
{
public:
    TemplatedProcessorParameter(UPID upid, ProcessorParameterInfo info, T initialValue);

    void setNormalizedValue(double position, int flags) override;
    double getNormalizedValue() const override;
    bool nudge(bool up) override;
    void setNudgeFunction(NudgeFunction function) override { nudgeFunction = std::move(function); }
    double valueToNormalized(double value) const override;
    double normalizedToValue(double position) const override;
    std::string valueToText(double value) const override;
    bool textToValue(const std::string& text, double& value) const override;
    void setValueToTextFunction(ValueToTextFunction function) override { valueToTextFunction = std::move(function); }
    void setTextToValueFunction(TextToValueFunction function) override { textToValueFunction = std::move(function); }

    // Runs the routes the flags ask for: sync at once, the deferred ones marked pending.
    virtual void notify(int flags);

protected:
    T loadValue() const noexcept { return value.load(std::memory_order_acquire); }
    // Stores and notifies unless the value is unchanged.
    void storeValue(T newValue, int flags);

private:
    std::atomic<T> value;
    ValueToTextFunction valueToTextFunction;
    TextToValueFunction textToValueFunction;
    NudgeFunction nudgeFunction;
};

extern template class TemplatedProcessorParameter<double>;
extern template class TemplatedProcessorParameter<int>;
extern template class TemplatedProcessorParameter<bool>;

class ProcessorParameterDouble : public TemplatedProcessorParameter<double>
{
public:
    ProcessorParameterDouble(UPID upid, ProcessorParameterInfo info);

    // NaN takes the default; clamped to the range; no step rounding.
    void setValue(double value, int flags) override;
    double getValue() const override { return loadValue(); }

protected:
    ProcessorParameterDouble(UPID upid, ProcessorParameterInfo info, double initialValue);
};

class ProcessorParameterInt : public TemplatedProcessorParameter<int>
{
public:
    ProcessorParameterInt(UPID upid, ProcessorParameterInfo info);

    // Rounded half to even, then clamped to the range's bounds truncated to integers.
    void setValue(double value, int flags) override;
    double getValue() const override { return static_cast<double>(loadValue()); }
};

class ProcessorParameterBool : public TemplatedProcessorParameter<bool>
{
public:
    ProcessorParameterBool(UPID upid, ProcessorParameterInfo info);

    // True above 0.5.
    void setValue(double value, int flags) override;
    double getValue() const override { return loadValue() ? 1.0 : 0.0; }
    // The position is the value.
    void setNormalizedValue(double position, int flags) override;
};

// A parameter whose plain value is its position 0..1.
class ProcessorParameterNormalized : public TemplatedProcessorParameter<double>
{
public:
    ProcessorParameterNormalized(UPID upid, ProcessorParameterInfo info);

    void setNormalizedValue(double position, int flags) override;
    double getNormalizedValue() const override { return loadValue(); }
    void setValue(double value, int flags) override;
    double getValue() const override { return loadValue(); }
};
using ProcessorParameterNormalised = ProcessorParameterNormalized;

// A double parameter no processor owns: it delivers its deferred notifications itself when changed
// on the message thread, maps its range linearly without rounding and keeps any value it is
// given. Used by the model's stand-in owners until they move to the kinds above.
class ProcessorParameter final : public ProcessorParameterDouble
{
public:
    ProcessorParameter(UPID upid, juce::String name, double initialValue);
    ProcessorParameter(UPID upid, ProcessorParameterInfo info, double initialValue);

    void setValue(double value, int flags) override;
    double valueToNormalized(double value) const override;
    double normalizedToValue(double position) const override;
    void notify(int flags) override;

    // A touch of the parameter's control without an automation lane to bypass.
    void BeginGesture() { startEditing(nullptr); }
    void EndGesture() { finishEditing(false); }

protected:
    void postEditingNotice(int state) override;
};
} // namespace pryx
