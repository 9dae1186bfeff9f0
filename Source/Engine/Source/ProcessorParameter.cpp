#include "Engine/Source/ProcessorParameter.h"

#include "Model/Automation.h"
#include "UlvoPersistLog.h"

#include <juce_events/juce_events.h>

// The listener lists are called through member pointers: JUCE's callback form keeps a local
// iterator in the list, which GCC 12 reports as a dangling pointer.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/ProcessorParameter";

constexpr int32_t TypeGain = 0;
constexpr int32_t TypePan = 1;
constexpr int32_t TypeSwitch = 2;
constexpr int32_t TypeSwitchAlt = 6;
constexpr int32_t TypeTempo = 11;

// Lets a gain range start at 0 on a logarithmic scale.
constexpr double GainOffset = 0.085;
// One hundredth of a tempo position per 0.01 bpm over 20..300.
constexpr double TempoPositionPerBpm = 0.0035714285714285713;
constexpr double TempoMinimum = 20.0;

constexpr double NudgeStep = 0.025;
constexpr double GainFloorDb = -100.0;
constexpr double SilentGain = 0.001;

bool IsSwitchType(int32_t type) noexcept { return type == TypeSwitch || type == TypeSwitchAlt; }
double OffsetFor(int32_t type) noexcept { return type == TypeGain ? GainOffset : 0.0; }
double ToSinglePrecision(double x) noexcept { return static_cast<double>(static_cast<float>(x)); }
double RoundToHundredths(double x) noexcept { return std::round(x * 100.0) / 100.0; }

std::string Format(const char* format, double x)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, x);
    return buffer;
}

// The leading single-precision number of the text: white space skipped, trailing text ignored,
// infinity and NaN spellings accepted; false without a number or outside the float range.
bool ReadLeadingFloat(const std::string& text, double& out)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const float n = std::strtof(begin, &end);
    if (end == begin || errno == ERANGE)
        return false;
    out = static_cast<double>(n);
    return true;
}

double PositionFor(const ProcessorParameterInfo& info, int32_t type, double x)
{
    if (type == TypeTempo)
        return std::clamp((RoundToHundredths(x) - TempoMinimum) * TempoPositionPerBpm, 0.0, 1.0);
    const double o = OffsetFor(type);
    const double lo = info.minimum + o;
    const double hi = info.maximum + o;
    const double p = info.IsLinear() ? (x + o - lo) / (hi - lo) : std::log((x + o) / lo) / std::log(hi / lo);
    // NaN (an empty range, a bad log range) gives 0.
    return ToSinglePrecision(p > 1.0 ? 1.0 : (p >= 0.0 ? p : 0.0));
}

double ValueFor(const ProcessorParameterInfo& info, int32_t type, double p)
{
    if (type == TypeTempo)
        return RoundToHundredths(p / TempoPositionPerBpm + TempoMinimum);
    p = std::clamp(p, 0.0, 1.0);
    const double o = OffsetFor(type);
    const double lo = info.minimum + o;
    const double hi = info.maximum + o;
    const double h = info.IsLinear() ? (hi - lo) * p + lo : lo * std::pow(hi / lo, p);
    const double r = ToSinglePrecision(h) - o;
    if (r > info.maximum)
        return info.maximum;
    if (r < info.minimum)
        return info.minimum;
    return r;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// ProcessorParameterBase

ProcessorParameterBase::ProcessorParameterBase(UPID id, ProcessorParameterInfo description)
    : upid(std::move(id)), info(std::move(description))
{
    // The project-wide automation state is not kept yet, so new parameters start in mode 1.
}

ProcessorParameterBase::~ProcessorParameterBase() = default;

void ProcessorParameterBase::setInfo(ProcessorParameterInfo newInfo) { info = std::move(newInfo); }

void ProcessorParameterBase::setAutomationMode(int mode)
{
    automationMode.store(mode, std::memory_order_relaxed);
    notifyAutomationMode(mode);
}

void ProcessorParameterBase::toggleAutomationMode()
{
    const int mode = getAutomationMode();
    if (mode == AutomationModeWrite)
        setAutomationMode(AutomationModeRead);
    else if (mode == AutomationModeRead)
        setAutomationMode(AutomationModeWrite);
}

void ProcessorParameterBase::startEditing(std::shared_ptr<Automation> automation)
{
    // An earlier gesture whose deferred end has not run yet ends now, so its lane gets its bypass
    // flag back before this gesture remembers the flag.
    if (finishRequestMs.load() != 0)
        finishEditing(false);

    editingState.store(EditingStarted);
    editingAutomation = std::move(automation);
    automationBypassedBefore = 0;
    if (editingAutomation != nullptr)
    {
        automationBypassedBefore = editingAutomation->IsBypassed() ? 1 : 0;
        editingAutomation->SetBypassed(true);
    }
    postEditingNotice(EditingStarted);
}

void ProcessorParameterBase::finishEditing(bool deferred)
{
    if (deferred)
    {
        finishRequestMs.store(currentTimeMillis());
        return;
    }
    finishRequestMs.store(0);
    editingState.store(EditingFinished);
    if (auto automation = std::exchange(editingAutomation, nullptr))
        automation->SetBypassed(automationBypassedBefore != 0);
    postEditingNotice(EditingFinished);
}

void ProcessorParameterBase::setEditingAutomation(std::shared_ptr<Automation> automation)
{
    editingAutomation = std::move(automation);
}

void ProcessorParameterBase::addAsyncListener(AsyncListener* listener)
{
    if (listener != nullptr)
        asyncListeners.add(listener);
}

void ProcessorParameterBase::removeAsyncListener(AsyncListener* listener) { asyncListeners.remove(listener); }

bool ProcessorParameterBase::notifyEditing(int state)
{
    if (asyncDelivering.exchange(true))
        return true;
    // Listeners see the lane as it was before the gesture bypassed it.
    const auto automation = editingAutomation;
    const bool bypassedNow = automation != nullptr && automation->IsBypassed();
    if (automation != nullptr)
        automation->SetBypassed(automationBypassedBefore != 0);
    const double current = getValue();
    asyncListeners.call(&AsyncListener::onParameterEditing, upid, state, current);
    if (automation != nullptr)
        automation->SetBypassed(bypassedNow);
    asyncDelivering.store(false);
    return true;
}

void ProcessorParameterBase::notifyAutomationMode(int mode)
{
    asyncListeners.call(&AsyncListener::onParameterAutomationModeChanged, upid, mode);
}

bool ProcessorParameterBase::dispatchAsync()
{
    const int64_t request = finishRequestMs.load();
    const bool finishDue = request >= 1 && currentTimeMillis() - request > FinishDelayMs;
    // Cleared before delivering, so a change another thread makes meanwhile stays pending; a
    // change a listener makes during the delivery is not marked (see markAsyncPending).
    if (!asyncPending.exchange(false, std::memory_order_acq_rel))
    {
        if (finishDue)
            finishEditing(false);
        return false;
    }
    asyncDeliveryThread.store(juce::Thread::getCurrentThreadId(), std::memory_order_release);
    const double current = getValue();
    asyncListeners.call(&AsyncListener::onParameterValueChanged, upid, current);
    asyncDeliveryThread.store(nullptr, std::memory_order_release);
    if (finishDue)
        finishEditing(false);
    return true;
}

void ProcessorParameterBase::addAudioThreadListener(AudioThreadListener* listener)
{
    if (listener != nullptr)
        audioThreadListeners.add(listener);
}

void ProcessorParameterBase::removeAudioThreadListener(AudioThreadListener* listener)
{
    audioThreadListeners.remove(listener);
}

bool ProcessorParameterBase::dispatchAudioThread()
{
    if (!isAudioThreadPending() || audioThreadDelivering.exchange(true))
        return true;
    audioThreadPending.store(false, std::memory_order_release);
    const double current = getValue();
    audioThreadListeners.call(&AudioThreadListener::onParameterValueChanged, upid, current);
    audioThreadDelivering.store(false);
    return true;
}

void ProcessorParameterBase::addSyncListener(SyncListener* listener)
{
    if (listener != nullptr)
        syncListeners.add(listener);
}

void ProcessorParameterBase::removeSyncListener(SyncListener* listener) { syncListeners.remove(listener); }

bool ProcessorParameterBase::notifySync()
{
    deliverSync();
    return true;
}

void ProcessorParameterBase::markAsyncPending() noexcept
{
    if (asyncDeliveryThread.load(std::memory_order_acquire) == juce::Thread::getCurrentThreadId())
        return;
    asyncPending.store(true, std::memory_order_release);
}

void ProcessorParameterBase::deliverSync()
{
    // A change made while the list is being delivered (from a listener, or from another thread) is
    // dropped for this route rather than queued.
    if (syncDelivering.exchange(true))
        return;
    const double current = getValue();
    syncListeners.call(&SyncListener::onParameterValueChanged, upid, current);
    syncDelivering.store(false);
}

int64_t ProcessorParameterBase::currentTimeMillis() const { return juce::Time::currentTimeMillis(); }

void ProcessorParameterBase::postEditingNotice(int state)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->hasStopMessageBeenSent())
        return;
    // The notice may run after the parameter is gone; it holds only a weak reference.
    std::weak_ptr<ProcessorParameterBase> weak = weak_from_this();
    if (weak.expired())
        return;
    juce::MessageManager::callAsync(
        [weak = std::move(weak), state]
        {
            if (auto parameter = weak.lock())
                parameter->notifyEditing(state);
        });
}

pz::Result ProcessorParameterBase::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::ProcessorParameterBase::ObjectPersist";
    if (version != 0)
        return pz::Result_NotImpl;

    double position = ddx.IsSaving() ? getNormalizedValue() : 0.0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(position), SourcePath, fn);
    int32_t mode = getAutomationMode();
    ULVO_RETURN_IF_FAILED(ddx.Xfer(mode), SourcePath, fn);
    if (!ddx.IsSaving())
    {
        // Applied once both fields are read, so a cut-off chunk changes nothing.
        setNormalizedValue(position, NotifyNone);
        automationMode.store(mode, std::memory_order_relaxed);
        if (mode != AutomationModeRead && mode != AutomationModeWrite)
        {
            pz::Error::LogResult(pz::Result_OutOfRange, SourcePath, fn, __LINE__);
            return pz::Result_OutOfRange;
        }
    }
    return pz::Result_Success;
}

// ---------------------------------------------------------------------------------------------
// TemplatedProcessorParameter

template <typename T>
TemplatedProcessorParameter<T>::TemplatedProcessorParameter(UPID id, ProcessorParameterInfo description, T initialValue)
    : ProcessorParameterBase(std::move(id), std::move(description)), value(initialValue)
{
}

template <typename T>
void TemplatedProcessorParameter<T>::setNormalizedValue(double position, int flags)
{
    if (std::isnan(position))
    {
        setValue(getInfo().defaultValue, flags);
        return;
    }
    // Also turns -0 into 0.
    setValue(normalizedToValue(std::clamp(position, 0.0, 1.0) + 0.0), flags);
}

template <typename T>
double TemplatedProcessorParameter<T>::getNormalizedValue() const
{
    return valueToNormalized(getValue());
}

template <typename T>
bool TemplatedProcessorParameter<T>::nudge(bool up)
{
    if (nudgeFunction)
        return nudgeFunction(*this, up);
    const double d = up ? 1.0 : -1.0;
    const int32_t type = getUPID().type;
    if (type == TypeGain)
    {
        const double current = getValue();
        const double g = std::max(current > 0.0 ? 20.0 * std::log10(current) : GainFloorDb, GainFloorDb);
        double next = g + d > GainFloorDb ? std::pow(10.0, (g + d) * 0.05) : 0.0;
        if (next < SilentGain)
            next = 0.0;
        setValue(next, NotifyAll);
    }
    else if (IsSwitchType(type))
    {
        setNormalizedValue(up ? 1.0 : 0.0, NotifyAll);
    }
    else
    {
        setNormalizedValue(getNormalizedValue() + NudgeStep * d, NotifyAll);
    }
    return true;
}

template <typename T>
double TemplatedProcessorParameter<T>::valueToNormalized(double x) const
{
    return PositionFor(getInfo(), getUPID().type, x);
}

template <typename T>
double TemplatedProcessorParameter<T>::normalizedToValue(double position) const
{
    return ValueFor(getInfo(), getUPID().type, position);
}

template <typename T>
std::string TemplatedProcessorParameter<T>::valueToText(double x) const
{
    if (valueToTextFunction)
        return valueToTextFunction(x);
    const auto& description = getInfo();
    const std::string unit = description.unit.toStdString();
    switch (const int32_t type = getUPID().type)
    {
        case TypeGain:
            if (x <= SilentGain)
                return "-inf" + unit;
            if (x >= description.maximum - SilentGain)
                return Format("%.0f", std::floor(20.0 * std::log10(description.maximum))) + unit;
            return Format("%.1f", 20.0 * std::log10(x)) + unit;
        case TypePan:
        {
            if (std::abs(x) < 0.01)
                return "C";
            const auto percent = static_cast<long long>(std::nearbyint(std::abs(x) * 100.0));
            return std::to_string(percent) + (x < 0.0 ? "L" : "R");
        }
        default:
            if (IsSwitchType(type))
                return x != 0.0 ? "On" : "Off";
            return Format("%.2f", x) + unit;
    }
}

template <typename T>
bool TemplatedProcessorParameter<T>::textToValue(const std::string& text, double& out) const
{
    if (textToValueFunction)
    {
        out = textToValueFunction(text);
        return true;
    }
    double n = 0.0;
    if (!ReadLeadingFloat(text, n))
        return false;
    const auto& description = getInfo();
    const int32_t type = getUPID().type;
    if (type == TypeGain)
    {
        const double g = std::pow(10.0, n * 0.05);
        out = g > description.maximum ? description.maximum : std::max(description.minimum, g);
    }
    else if (type == TypePan)
    {
        const double percent = std::clamp(std::nearbyint(n), -100.0, 100.0);
        out = normalizedToValue((percent + 100.0) / 200.0);
    }
    else if (IsSwitchType(type))
    {
        out = n == 0.0 ? description.minimum : description.maximum;
    }
    else if (type == TypeTempo)
    {
        // The display shows the plain tempo, so the text reads back as one.
        out = RoundToHundredths(n);
    }
    else
    {
        out = n;
    }
    return true;
}

template <typename T>
void TemplatedProcessorParameter<T>::notify(int flags)
{
    if ((flags & NotifySync) != 0)
        deliverSync();
    if ((flags & NotifyAsync) != 0)
        markAsyncPending();
    if ((flags & NotifyAudioThread) != 0)
        markAudioThreadPending();
}

template <typename T>
void TemplatedProcessorParameter<T>::storeValue(T newValue, int flags)
{
    if (value.load(std::memory_order_acquire) == newValue)
        return;
    value.exchange(newValue, std::memory_order_acq_rel);
    notify(flags);
}

template class TemplatedProcessorParameter<double>;
template class TemplatedProcessorParameter<int>;
template class TemplatedProcessorParameter<bool>;

// ---------------------------------------------------------------------------------------------
// Kinds

ProcessorParameterDouble::ProcessorParameterDouble(UPID id, ProcessorParameterInfo description)
    : ProcessorParameterDouble(std::move(id), description, description.defaultValue)
{
}

ProcessorParameterDouble::ProcessorParameterDouble(UPID id, ProcessorParameterInfo description, double initialValue)
    : TemplatedProcessorParameter<double>(std::move(id), std::move(description), initialValue)
{
}

void ProcessorParameterDouble::setValue(double x, int flags)
{
    const auto& description = getInfo();
    if (std::isnan(x))
        x = description.defaultValue;
    storeValue(x > description.maximum ? description.maximum : std::max(description.minimum, x), flags);
}

namespace
{
double IntBound(double bound) noexcept
{
    return std::clamp(std::trunc(bound), static_cast<double>(std::numeric_limits<int>::min()),
                      static_cast<double>(std::numeric_limits<int>::max()));
}

int IntFromDefault(double defaultValue) noexcept
{
    return std::isnan(defaultValue) ? 0 : static_cast<int>(IntBound(defaultValue));
}
} // namespace

ProcessorParameterInt::ProcessorParameterInt(UPID id, ProcessorParameterInfo description)
    : TemplatedProcessorParameter<int>(std::move(id), description, IntFromDefault(description.defaultValue))
{
}

void ProcessorParameterInt::setValue(double x, int flags)
{
    const auto& description = getInfo();
    if (std::isnan(x))
        x = description.defaultValue;
    // Ties to even under the default rounding mode.
    const double rounded = std::nearbyint(x);
    const double lower = IntBound(description.minimum);
    const double upper = IntBound(description.maximum);
    const double clamped = rounded > upper ? upper : std::max(rounded, lower);
    if (std::isnan(clamped))
        return;
    storeValue(static_cast<int>(clamped), flags);
}

ProcessorParameterBool::ProcessorParameterBool(UPID id, ProcessorParameterInfo description)
    : TemplatedProcessorParameter<bool>(std::move(id), description, description.defaultValue != 0.0)
{
}

void ProcessorParameterBool::setValue(double x, int flags)
{
    if (std::isnan(x))
        x = getInfo().defaultValue;
    storeValue(x > 0.5, flags);
}

void ProcessorParameterBool::setNormalizedValue(double position, int flags) { setValue(position, flags); }

ProcessorParameterNormalized::ProcessorParameterNormalized(UPID id, ProcessorParameterInfo description)
    : TemplatedProcessorParameter<double>(std::move(id), description,
                                          std::isnan(description.defaultValue)
                                              ? 0.0
                                              : std::clamp(description.defaultValue, 0.0, 1.0))
{
}

void ProcessorParameterNormalized::setNormalizedValue(double position, int flags) { setValue(position, flags); }

void ProcessorParameterNormalized::setValue(double x, int flags)
{
    if (std::isnan(x))
        x = getInfo().defaultValue;
    if (std::isnan(x))
        return;
    storeValue(std::clamp(x, 0.0, 1.0) + 0.0, flags);
}

// ---------------------------------------------------------------------------------------------
// ProcessorParameter

namespace
{
ProcessorParameterInfo NamedInfo(juce::String name, double defaultValue)
{
    ProcessorParameterInfo info;
    info.name = std::move(name);
    info.defaultValue = defaultValue;
    return info;
}
} // namespace

ProcessorParameter::ProcessorParameter(UPID id, juce::String name, double initialValue)
    : ProcessorParameterDouble(std::move(id), NamedInfo(std::move(name), initialValue), initialValue)
{
}

ProcessorParameter::ProcessorParameter(UPID id, ProcessorParameterInfo description, double initialValue)
    : ProcessorParameterDouble(std::move(id), std::move(description), initialValue)
{
}

void ProcessorParameter::setValue(double x, int flags)
{
    storeValue(std::isnan(x) ? getInfo().defaultValue : x, flags);
}

double ProcessorParameter::valueToNormalized(double x) const
{
    const auto& description = getInfo();
    const double range = description.maximum - description.minimum;
    return range > 0.0 ? std::clamp((x - description.minimum) / range, 0.0, 1.0) : 0.0;
}

double ProcessorParameter::normalizedToValue(double position) const
{
    const auto& description = getInfo();
    return description.minimum + std::clamp(position, 0.0, 1.0) * (description.maximum - description.minimum);
}

void ProcessorParameter::notify(int flags)
{
    ProcessorParameterDouble::notify(flags);
    if (!juce::MessageManager::existsAndIsCurrentThread())
        return;
    if ((flags & NotifyAsync) != 0)
        dispatchAsync();
    if ((flags & NotifyAudioThread) != 0)
        dispatchAudioThread();
}

void ProcessorParameter::postEditingNotice(int state)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        notifyEditing(state);
    else
        ProcessorParameterDouble::postEditingNotice(state);
}
} // namespace pryx
