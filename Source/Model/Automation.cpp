#include "Model/Automation.h"

#include "Includes/UlvoPersistTools.h"
#include "Model/IAutomationRecordingServices.h"
#include "Time/ITimeManager.h"
#include "UlvoPersistLog.h"

#include <algorithm>
#include <cmath>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/Automation";
constexpr const char* PersistName = "pryx::Automation::Persist";
constexpr int64_t QuarterUTicks = 960000000;
constexpr int32_t AutomationNotification = 7;

// Envelopes saved while the empty id was all zeros carry 0, 0, 0, 0 and no texts. No parameter
// has that id (a strip's "Volume" shares the numbers but has a display text), so it reads as the
// empty id and stays the tempo envelope instead of matching "Volume" when parameters register.
bool IsOldEmptyId(const UPID& id) noexcept
{
    return id.Equals(UPID(0, 0, 0, 0), false);
}

int32_t UpperIndex(const AutomationPoints& list, int64_t t) noexcept
{
    const auto it = std::upper_bound(list.begin(), list.end(), t,
                                     [](int64_t time, const AutomationPoint& p) { return time < p.time; });
    return static_cast<int32_t>(it - list.begin());
}

int32_t LowerIndex(const AutomationPoints& list, int64_t t) noexcept
{
    const auto it = std::lower_bound(list.begin(), list.end(), t,
                                     [](const AutomationPoint& p, int64_t time) { return p.time < time; });
    return static_cast<int32_t>(it - list.begin());
}
} // namespace

// ---------------------------------------------------------------------------------------------
bool AutomationChangeList::Insert(int64_t time, const UPID& upid, double value)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), time,
                                     [](const Entry& e, int64_t t) { return e.time < t; });
    if (it != entries.end() && it->time == time)
        return false;
    if (entries.size() == entries.capacity())
    {
        ++dropped;
        return false;
    }
    entries.insert(it, Entry { time, ParameterChange { upid, value } });
    return true;
}

const AutomationChangeList::Entry* AutomationChangeList::Find(int64_t time) const noexcept
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), time,
                                     [](const Entry& e, int64_t t) { return e.time < t; });
    return it != entries.end() && it->time == time ? &*it : nullptr;
}

// ---------------------------------------------------------------------------------------------
class Automation::ScopedTryRead
{
public:
    explicit ScopedTryRead(const juce::ReadWriteLock& l) noexcept : rw(l), entered(l.tryEnterRead()) {}
    ~ScopedTryRead()
    {
        if (entered)
            rw.exitRead();
    }
    bool Entered() const noexcept { return entered; }

private:
    const juce::ReadWriteLock& rw;
    const bool entered;
};

Automation::Automation()
{
    // The lock's reader list shrinks its storage on the first release; let that happen here
    // rather than in the first rendered block.
    lock.enterRead();
    lock.exitRead();
    Reset();
}

Automation::Automation(std::shared_ptr<IProcessorParameter> parameterToUse) : Automation()
{
    AttachParameter(std::move(parameterToUse));
}

Automation::~Automation()
{
    if (bound)
        Unbind();
}

Automation& Automation::operator=(const Automation& other)
{
    if (this == &other)
        return *this;
    // Reset forgets the binding; leave the old parameter first so it keeps no pointer to us.
    if (bound)
        Unbind();
    Reset();
    upid = other.upid;
    parameter = other.parameter;
    kindClass = other.kindClass;
    step = other.step;
    sampledMode = other.sampledMode;
    parameterStepped.store(other.parameterStepped.load());
    parameterDefault.store(other.parameterDefault.load());
    {
        const juce::ScopedReadLock otherLock(other.lock);
        const juce::ScopedWriteLock ownLock(lock);
        nodes = other.nodes;
        recordedNodes = other.recordedNodes;
    }
    recording.store(other.recording.load());
    lastValue = other.lastValue;
    bypassed.store(other.bypassed.load());
    timeSource.store(other.timeSource.load());
    if (other.bound && !bound)
        Bind();
    return *this;
}

int32_t Automation::AttachParameter(std::shared_ptr<IProcessorParameter> parameterToUse)
{
    if (parameter != nullptr || parameterToUse == nullptr)
        return 1;
    parameter = std::move(parameterToUse);
    upid = parameter->GetUPID();
    if (!bound)
        Bind();
    return 0;
}

int32_t Automation::ReattachParameter(std::shared_ptr<IProcessorParameter> parameterToUse)
{
    if (parameterToUse == nullptr || !parameterToUse->GetUPID().Equals(upid, true))
        return 1;
    if (bound)
        Unbind();
    parameter = std::move(parameterToUse);
    upid = parameter->GetUPID();
    Bind();
    return 0;
}

void Automation::Bind()
{
    if (bound || parameter == nullptr)
        return;
    RefreshFromParameter();
    parameter->AddAsyncListener(this);
    kindClass = KindClassOf(upid);
    bound = true;
}

void Automation::Unbind()
{
    if (!bound)
        return;
    if (parameter != nullptr)
        parameter->RemoveAsyncListener(this);
    RefreshFromParameter();
    bound = false;
}

void Automation::Reset()
{
    cursor.store(0);
    bound = false;
    recording.store(false);
    curveRange = juce::NormalisableRange<double>(1.0, 20.0, 0.1, 0.5, false);
}

int32_t Automation::KindClassOf(const UPID& id) noexcept
{
    if (id.IsEmpty())
        return 3;
    if (id.kind == 4)
        return 2;
    if (id.kind == 5 || id.kind == 6 || id.kind == 11)
        return 1;
    return 0;
}

void Automation::RefreshFromParameter()
{
    const auto p = parameter;
    if (p == nullptr)
        return;
    sampledMode = !(upid.kind == 3 && upid.index2 >= 0);
    lastValue = p->GetNormalisedValue();

    const auto description = p->GetDescription();
    double s = description.step / (description.maximum - description.minimum);
    s = std::isnan(s) ? 0.0 : std::clamp(s, 0.0, 1.0);
    step = s > 0.0 ? s : 0.001;
    parameterStepped.store(description.isOnOff != 0);
    parameterDefault.store(p->ToNormalised(description.defaultValue));

    const juce::ScopedWriteLock writeLock(lock);
    for (auto& node : nodes)
    {
        node.value = std::isnan(node.value) ? node.value : std::clamp(node.value, 0.0, 1.0);
        node.output = Quantise(node.value);
    }
}

double Automation::Quantise(double x) const noexcept
{
    if (!(step > 0.0))
        return x;
    const double c = std::clamp(x, 0.0, 1.0);
    return std::round(c / step) * step;
}

double Automation::Interpolate(const AutomationPoint& a, const AutomationPoint& b, int64_t t) noexcept
{
    if (a.time == b.time || a.time >= t)
        return a.output;
    const double d = b.output - a.output;
    const double c = a.curve;
    const double e = std::abs(c);
    double result;
    if (e != 1.0)
    {
        const double u = static_cast<double>(t - a.time) / static_cast<double>(b.time - a.time);
        result = c < 0.0 ? a.output + d * (1.0 - std::pow(1.0 - u, e)) : a.output + d * std::pow(u, e);
    }
    else
    {
        result = a.output + (d / static_cast<double>(b.time - a.time)) * static_cast<double>(t - a.time);
    }
    return std::isnan(result) ? 0.0 : result;
}

const ITimeManager* Automation::Clock() const
{
    if (const auto* source = timeSource.load())
        return source;
    // Without a clock of its own an envelope follows the program's.
    const auto services = GetAutomationRecordingServices();
    return services != nullptr ? services->GetTimeSource() : nullptr;
}

int64_t Automation::Now() const
{
    const auto* source = Clock();
    return source != nullptr ? source->GetNowTime().GetUTicks() : 0;
}

bool Automation::IsPlaying() const
{
    const auto* source = Clock();
    return source != nullptr && source->IsTransportPlaying();
}

void Automation::ApplyValueAtNow()
{
    const auto p = parameter;
    if (p == nullptr || IsPlaying())
        return;
    // Our own push is no movement of the control: a recording pass must not record it.
    const juce::ScopedValueSetter<bool> pushing(applyingValue, true);
    p->SetNormalisedValue(GetValueAt(Now()), AutomationNotification);
}

void Automation::SetBypassed(bool shouldBeBypassed)
{
    bypassed.store(shouldBeBypassed);
    Broadcast(EAutomationChangeHint::BypassChanged, upid);
}

// ---------------------------------------------------------------------------------------------
// Reads

double Automation::GetValueAt(int64_t t, bool firstOfEqual) const
{
    const auto p = parameter;
    const juce::ScopedReadLock readLock(lock);
    if (nodes.empty() && p != nullptr)
        return p->GetNormalisedValue();
    double v = ValueFromNodes(nodes, t, firstOfEqual);
    if (std::isnan(v) && p != nullptr)
        v = parameterDefault.load();
    return v;
}

double Automation::ValueFromNodes(const AutomationPoints& list, int64_t t, bool firstOfEqual) const
{
    if (list.empty())
        return parameter != nullptr ? parameterDefault.load() : 0.0;
    const int32_t n = UpperIndex(list, t);
    if (n == 0)
        return list.front().output;
    if (n == static_cast<int32_t>(list.size()))
        return list.back().output;
    const auto& p = list[static_cast<size_t>(n - 1)];
    if (t != p.time)
        return parameterStepped.load() ? p.output : Interpolate(p, list[static_cast<size_t>(n)], t);
    if (firstOfEqual)
        return list[static_cast<size_t>(LowerIndex(list, t))].output;
    return p.output;
}

AutomationPoint Automation::GetNode(int32_t index) const
{
    const juce::ScopedReadLock readLock(lock);
    if (index < 0 || index >= static_cast<int32_t>(nodes.size()))
        return AutomationPoint {};
    return nodes[static_cast<size_t>(index)];
}

AutomationPoints Automation::GetNodes() const
{
    const juce::ScopedReadLock readLock(lock);
    return nodes;
}

int32_t Automation::GetNumNodes() const
{
    const juce::ScopedReadLock readLock(lock);
    return static_cast<int32_t>(nodes.size());
}

bool Automation::HasNodesInRange(int64_t from, int64_t to) const
{
    const juce::ScopedReadLock readLock(lock);
    const int32_t i = LowerIndex(nodes, from);
    return i < static_cast<int32_t>(nodes.size()) && nodes[static_cast<size_t>(i)].time < to;
}

Automation::IndexPair Automation::GetNodeIndexRange(int64_t from, int64_t to) const
{
    const juce::ScopedReadLock readLock(lock);
    const int32_t count = static_cast<int32_t>(nodes.size());
    int32_t first = LowerIndex(nodes, from);
    if (count == 0 || first >= count || nodes[static_cast<size_t>(first)].time > to)
        return { -1, -1 };
    if (nodes[static_cast<size_t>(first)].time == from)
        first = UpperIndex(nodes, from) - 1;
    int32_t last = UpperIndex(nodes, to) - 1;
    if (nodes[static_cast<size_t>(last)].time == to)
        last = LowerIndex(nodes, to);
    return { first, last };
}

Automation::IndexPair Automation::FindNodeIndexRange(int64_t from, int64_t to, bool startExclusive, bool endExclusive) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto startOk = [&](int64_t t) { return startExclusive ? t > from : t >= from; };
    const auto endOk = [&](int64_t t) { return endExclusive ? t < to : t <= to; };
    const int32_t count = static_cast<int32_t>(nodes.size());
    for (int32_t i = 0; i < count; ++i)
    {
        if (!startOk(nodes[static_cast<size_t>(i)].time) || !endOk(nodes[static_cast<size_t>(i)].time))
            continue;
        int32_t last = i;
        while (last + 1 < count && endOk(nodes[static_cast<size_t>(last + 1)].time))
            ++last;
        return { i, last };
    }
    return { -1, -1 };
}

Automation::IndexPair Automation::GetNeighbourIndices(int64_t from, int64_t to) const
{
    const juce::ScopedReadLock readLock(lock);
    const int32_t count = static_cast<int32_t>(nodes.size());
    from = std::max<int64_t>(from, 0);
    int32_t p = UpperIndex(nodes, from);
    const int32_t f = (count == 0 || p == 0) ? 0 : p - 1;
    IndexPair result { f, f };
    if (to < 0)
        to = from;
    if (to == from)
    {
        int32_t j = f;
        while (j < count)
        {
            const int64_t d = nodes[static_cast<size_t>(j)].time;
            if (from < d && (j == f || j == count - 1 || nodes[static_cast<size_t>(j + 1)].time != d))
                break;
            ++j;
            result.second = j;
        }
        result.second = std::min(j, count - 1);
        return result;
    }
    int32_t i = f;
    for (;;)
    {
        ++i;
        if (p >= count || nodes[static_cast<size_t>(p)].time >= to)
            break;
        ++p;
    }
    result.second = std::min(i, count - 1);
    return result;
}

int32_t Automation::SampleToVector(std::vector<Sample>& out, int64_t from, int64_t to, int64_t sampleStep) const
{
    out.clear();
    if (to - from >= 1 && sampleStep >= 1)
        out.reserve(static_cast<size_t>((to - from) / sampleStep));
    const juce::ScopedReadLock readLock(lock);
    if (nodes.empty())
        return 0;
    if (nodes.size() == 1)
    {
        out.emplace_back(0, nodes.front().output);
        return 1;
    }
    // A step below one micro-tick would never reach the end.
    if (sampleStep < 1)
        return 0;
    double last = -1.0;
    for (int64_t t = from; t < to; t += sampleStep)
    {
        const double v = GetValueAt(t);
        if (v != last || std::isnan(v) || std::isnan(last))
        {
            out.emplace_back(t, v);
            last = v;
        }
    }
    return static_cast<int32_t>(out.size());
}

// ---------------------------------------------------------------------------------------------
// Render path

int32_t Automation::FirstIndexAfter(int64_t t) const noexcept
{
    return UpperIndex(nodes, t);
}

void Automation::RepositionCursor(int64_t from) noexcept
{
    const int32_t count = static_cast<int32_t>(nodes.size());
    const int32_t c = cursor.load();
    const bool current = (c < count && c >= 0 && from < nodes[static_cast<size_t>(c)].time)
                      || (c >= count && (count == 0 || from >= nodes.back().time));
    if (!current)
        cursor.store(FirstIndexAfter(from));
}

void Automation::GetParameterChanges(AutomationChangeList& out, int64_t from, int64_t to)
{
    // Binding registers listeners, which the audio thread must not do: owners bind on attach.
    if (!bound || parameter == nullptr)
        return;
    const ScopedTryRead readLock(lock);
    if (!readLock.Entered() || nodes.empty())
        return;
    RepositionCursor(from);
    if (bypassed.load())
    {
        out.Insert(from, upid, parameter->GetNormalisedValue());
        return;
    }
    if (sampledMode)
        FillSampledMode(out, from, to);
    else
        FillPointMode(out, from, to);
}

void Automation::FillPointMode(AutomationChangeList& out, int64_t from, int64_t to)
{
    const int32_t count = static_cast<int32_t>(nodes.size());
    int32_t c = cursor.load();
    while (from < to && c < count)
    {
        const auto& n = nodes[static_cast<size_t>(c)];
        if (n.time >= to)
            break;
        out.Insert(n.time, upid, n.output);
        ++c;
    }
    cursor.store(c);
}

void Automation::FillSampledMode(AutomationChangeList& out, int64_t from, int64_t to)
{
    const int32_t count = static_cast<int32_t>(nodes.size());
    if (count == 1)
    {
        out.Insert(from, upid, nodes.front().output);
        return;
    }
    const bool stepped = parameterStepped.load();
    int64_t a = from;
    double last = -1.0;
    int32_t c = cursor.load();
    const auto emit = [&](double v) {
        if (v != last)
        {
            out.Insert(a, upid, v);
            last = v;
        }
    };
    while (a < to)
    {
        if (c == 0)
        {
            emit(nodes.front().output);
            const int64_t m = std::min(to, a + QuarterUTicks);
            if (m >= nodes.front().time)
            {
                a = nodes.front().time;
                c = 1;
            }
            else
            {
                a = m;
            }
        }
        else if (c >= count)
        {
            emit(nodes.back().output);
            a = std::min(to, a + QuarterUTicks);
        }
        else
        {
            const auto& p = nodes[static_cast<size_t>(c - 1)];
            const auto& n = nodes[static_cast<size_t>(c)];
            double v;
            if (p.time == n.time || step > std::abs(p.output - n.output))
                v = n.output;
            else if (a == p.time || stepped)
                v = p.output;
            else
                v = Interpolate(p, n, a);
            if (std::isnan(v))
                v = std::max(last, 0.0);
            if (step > 0.0)
                v = Quantise(v);
            emit(v);
            a = std::min(to, a + QuarterUTicks);
            while (c < count && a >= nodes[static_cast<size_t>(c)].time)
            {
                a = nodes[static_cast<size_t>(c)].time;
                ++c;
            }
        }
    }
    cursor.store(c);
}

ParameterChange Automation::GetCurrentValue(int64_t t)
{
    const auto p = parameter;
    if (!bound || p == nullptr)
        return ParameterChange { upid, 0.0 };
    const ScopedTryRead readLock(lock);
    if (!readLock.Entered())
        return ParameterChange { upid, p->GetNormalisedValue() };
    RepositionCursor(t);
    return ParameterChange { upid, GetValueAt(t) };
}

// ---------------------------------------------------------------------------------------------
// Edits

int64_t Automation::AddNode(int64_t t, double value, double curve, bool afterEqual)
{
    if (std::isnan(value))
        return -1;
    int64_t index;
    {
        const juce::ScopedWriteLock writeLock(lock);
        auto& target = recording.load() ? recordedNodes : nodes;
        index = afterEqual ? UpperIndex(target, t) : LowerIndex(target, t);
        target.insert(target.begin() + index, AutomationPoint { t, value, Quantise(value), curve });
    }
    ApplyValueAtNow();
    Broadcast(EAutomationChangeHint::NodeAdded, index);
    return index;
}

bool Automation::InsertNodeAt(int32_t index, const AutomationPoint& node, bool merge)
{
    if (recording.load())
        return false;
    bool inserted = true;
    {
        const juce::ScopedWriteLock writeLock(lock);
        const int32_t count = static_cast<int32_t>(nodes.size());
        index = std::clamp(index, 0, count);
        auto* existing = index < count ? &nodes[static_cast<size_t>(index)] : nullptr;
        if (merge && existing != nullptr && node.time == existing->time && step > std::abs(existing->output - node.output))
        {
            existing->value = node.output;
            existing->output = node.output;
            existing->curve = node.curve;
            inserted = false;
        }
        else
        {
            nodes.insert(nodes.begin() + index, node);
        }
    }
    ApplyValueAtNow();
    Broadcast(EAutomationChangeHint::NodeAdded, index);
    return inserted;
}

void Automation::RemoveNode(int32_t index)
{
    if (recording.load())
        return;
    {
        const juce::ScopedWriteLock writeLock(lock);
        if (index < 0 || index >= static_cast<int32_t>(nodes.size()))
            return;
        nodes.erase(nodes.begin() + index);
    }
    ApplyValueAtNow();
    Broadcast(EAutomationChangeHint::NodeRemoved, index);
}

void Automation::SetNodeValues(int32_t index, double output, double value)
{
    if (recording.load())
        return;
    {
        const juce::ScopedWriteLock writeLock(lock);
        if (index < 0 || index >= static_cast<int32_t>(nodes.size()))
            return;
        nodes[static_cast<size_t>(index)].output = output;
        nodes[static_cast<size_t>(index)].value = value;
    }
    ApplyValueAtNow();
    Broadcast(EAutomationChangeHint::NodeChanged, index);
}

void Automation::SetNodeCurve(int32_t index, double curve)
{
    if (recording.load())
        return;
    {
        const juce::ScopedWriteLock writeLock(lock);
        if (index < 0 || index >= static_cast<int32_t>(nodes.size()))
            return;
        nodes[static_cast<size_t>(index)].curve = curve;
    }
    ApplyValueAtNow();
    Broadcast(EAutomationChangeHint::NodeChanged, index);
}

double Automation::CurveFromHandle(double handle) const
{
    const double h = std::clamp(handle, 0.0, 1.0);
    if (h <= 0.5)
        return -curveRange.convertFrom0to1((0.5 - h) * 2.0);
    return curveRange.convertFrom0to1((h - 0.5) * 2.0);
}

void Automation::SetNodeCurveFromHandle(int32_t index, double handle, bool notify)
{
    if (recording.load())
        return;
    {
        const juce::ScopedWriteLock writeLock(lock);
        if (index < 0 || index >= static_cast<int32_t>(nodes.size()))
            return;
        nodes[static_cast<size_t>(index)].curve = CurveFromHandle(handle);
    }
    ApplyValueAtNow();
    if (notify)
        Broadcast(EAutomationChangeHint::NodeChanged, index);
}

int32_t Automation::MoveNode(int32_t index, int64_t t, double value, bool keepHeld)
{
    if (recording.load())
        return -1;
    int32_t i = index;
    {
        const juce::ScopedWriteLock writeLock(lock);
        if (i < 0 || i >= static_cast<int32_t>(nodes.size()))
            return i;
        const int64_t target = t <= 0 ? 0 : t;
        auto& node = nodes[static_cast<size_t>(i)];
        const int64_t old = node.time;
        node.time = target;
        node.value = value;
        node.output = Quantise(value);

        if (target < old)
        {
            if (!keepHeld)
                while (!heldAfter.empty() && heldAfter.back().time >= target)
                {
                    const auto held = heldAfter.back();
                    heldAfter.pop_back();
                    InsertNodeAt(i + 1, held, false);
                }
            while (i > 0 && target < nodes[static_cast<size_t>(i - 1)].time)
            {
                heldBefore.insert(heldBefore.begin(), nodes[static_cast<size_t>(i - 1)]);
                RemoveNode(i - 1);
                --i;
            }
        }
        else if (target > old)
        {
            if (!keepHeld)
                while (!heldBefore.empty() && heldBefore.front().time <= target)
                {
                    const auto held = heldBefore.front();
                    heldBefore.erase(heldBefore.begin());
                    InsertNodeAt(i, held, false);
                    ++i;
                }
            while (i + 1 < static_cast<int32_t>(nodes.size()) && nodes[static_cast<size_t>(i + 1)].time < target)
            {
                heldAfter.push_back(nodes[static_cast<size_t>(i + 1)]);
                RemoveNode(i + 1);
            }
        }
    }
    ApplyValueAtNow();
    Broadcast(EAutomationChangeHint::NodeMoved, i);
    return i;
}

int32_t Automation::MoveNodes(int32_t first, int32_t last, int64_t dt, double dv)
{
    if (recording.load())
        return -1;
    int32_t shift = 0;
    {
        const juce::ScopedWriteLock writeLock(lock);
        if (first < 0 || last < first || last >= static_cast<int32_t>(nodes.size()))
            return 0;
        const auto moveBy = [&](int32_t j) {
            const auto n = nodes[static_cast<size_t>(j)];
            return MoveNode(j, n.time + dt, n.value + dv, true);
        };
        if (dt < 0)
        {
            const int32_t r = moveBy(first);
            shift = r - first;
            for (int32_t j = r + 1; j <= last + shift && j < static_cast<int32_t>(nodes.size()); ++j)
                moveBy(j);
            const int32_t end = last + shift;
            while (!heldAfter.empty() && heldAfter.back().time >= nodes[static_cast<size_t>(end)].time)
            {
                const auto held = heldAfter.back();
                heldAfter.pop_back();
                InsertNodeAt(end + 1, held, false);
            }
        }
        else
        {
            shift = moveBy(last) - last;
            for (int32_t j = last - 1; j >= first; --j)
                moveBy(j);
            while (!heldBefore.empty() && heldBefore.front().time <= nodes[static_cast<size_t>(first + shift)].time)
            {
                const auto held = heldBefore.front();
                heldBefore.erase(heldBefore.begin());
                InsertNodeAt(first + shift, held, false);
                ++shift;
            }
        }
    }
    ApplyValueAtNow();
    Broadcast(EAutomationChangeHint::NodesChanged, std::pair<int, int>(first + shift, last + shift));
    return shift;
}

Automation::IndexPair Automation::ReplaceNodesInRange(const AutomationPoints& list)
{
    if (list.empty())
        return { -1, -1 };
    IndexPair result;
    {
        const juce::ScopedWriteLock writeLock(lock);
        const int64_t s = list.front().time;
        const int64_t e = list.back().time;
        const double vs = GetValueAt(s);
        const double ve = GetValueAt(e);

        for (int32_t i = static_cast<int32_t>(nodes.size()) - 1; i >= 0; --i)
        {
            const int64_t t = nodes[static_cast<size_t>(i)].time;
            if (s < t && t < e)
                RemoveNode(i);
        }

        const int32_t firstAtS = LowerIndex(nodes, s);
        const int32_t endAtS = UpperIndex(nodes, s);
        const bool atStart = endAtS > firstAtS;
        if (endAtS - firstAtS > 1)
            nodes.erase(nodes.begin() + firstAtS + 1, nodes.begin() + endAtS);
        const int32_t firstAtE = LowerIndex(nodes, e);
        const int32_t endAtE = UpperIndex(nodes, e);
        const bool atEnd = endAtE > firstAtE;
        if (endAtE - firstAtE > 1)
            nodes.erase(nodes.begin() + firstAtE, nodes.begin() + endAtE - 1);

        AutomationPoints c = list;
        if (atEnd)
            c.erase(c.begin() + LowerIndex(c, c.back().time) + 1, c.end());
        size_t next = 0;
        if (atStart)
            next = static_cast<size_t>(UpperIndex(c, c.front().time) - 1);

        const auto& r = c[next];
        int32_t k;
        if (vs == r.output || atStart)
        {
            k = static_cast<int32_t>(AddNode(r.time, r.output, r.curve, true));
            ++next;
        }
        else
        {
            k = static_cast<int32_t>(AddNode(r.time, vs, 1.0, true));
        }
        result.first = k;
        for (; next < c.size(); ++next)
            if (InsertNodeAt(k + 1, c[next], true))
                ++k;
        if (!atEnd && !(step > std::abs(ve - c.back().output)))
            if (InsertNodeAt(k + 1, AutomationPoint { c.back().time, ve, ve, 1.0 }, true))
                ++k;
        result.second = k;
    }
    Broadcast(EAutomationChangeHint::NodesChanged, std::pair<int, int>(result.first, result.second));
    return result;
}

void Automation::SetNodes(const AutomationPoints& list)
{
    {
        const juce::ScopedWriteLock writeLock(lock);
        nodes = list;
    }
    ApplyValueAtNow();
}

void Automation::ClearNodes()
{
    const juce::ScopedWriteLock writeLock(lock);
    nodes.clear();
}

std::shared_ptr<Automation> Automation::CopyRange(int64_t from, int64_t to) const
{
    from = std::max<int64_t>(from, 0);
    if (to <= from)
        to = from + 1;
    auto copy = std::make_shared<Automation>();
    *copy = *this;
    const double valueAtFrom = GetValueAt(from);
    const double valueAtTo = GetValueAt(to, true);

    // Edited on the private list: the copy must not push its values into the shared parameter.
    const juce::ScopedWriteLock writeLock(copy->lock);
    auto& list = copy->nodes;
    const int32_t afterTo = UpperIndex(list, to);
    if (afterTo + 1 < static_cast<int32_t>(list.size()))
        list.erase(list.begin() + afterTo + 1, list.end());
    if (LowerIndex(list, from) == UpperIndex(list, from))
        list.insert(list.begin() + LowerIndex(list, from), AutomationPoint { from, valueAtFrom, copy->Quantise(valueAtFrom), 1.0 });
    if (LowerIndex(list, to) == UpperIndex(list, to))
        list.insert(list.begin() + LowerIndex(list, to), AutomationPoint { to, valueAtTo, copy->Quantise(valueAtTo), 1.0 });
    // Nodes before the range would land at negative times; the boundary node already holds
    // their effect.
    list.erase(list.begin(), list.begin() + LowerIndex(list, from));
    for (auto& node : list)
        node.time -= from;
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Recording

void Automation::StartRecording(int64_t t)
{
    const juce::ScopedWriteLock writeLock(lock);
    recording.store(true);
    const int32_t firstAtOrAfter = LowerIndex(nodes, t);
    const int32_t end = std::min<int32_t>(firstAtOrAfter + 1, static_cast<int32_t>(nodes.size()));
    recordedNodes.assign(nodes.begin(), nodes.begin() + end);
}

void Automation::StartRecordingNow()
{
    StartRecording(Now());
    Broadcast(EAutomationChangeHint::RecordingStarted);
}

void Automation::StopRecording()
{
    AutomationPoints list;
    {
        const juce::ScopedWriteLock writeLock(lock);
        list = BuildRecordedNodes(Now());
        recording.store(false);
    }
    Broadcast(EAutomationChangeHint::RecordingStopped);
    PerformEdit(list);
}

AutomationPoints Automation::BuildRecordedNodes(int64_t end)
{
    const juce::ScopedWriteLock writeLock(lock);
    if (end < 0)
        end = recordedNodes.empty() ? 0 : recordedNodes.back().time;
    const int32_t p = UpperIndex(nodes, end);
    // A pass started by the transport carries the following node of the old envelope; when the
    // pass ends before it, it comes back with the tail below and must not sit before `end`.
    while (!recordedNodes.empty() && recordedNodes.back().time > end)
        recordedNodes.pop_back();
    if (!recordedNodes.empty())
    {
        const auto tail = recordedNodes.back();
        if (tail.time < end)
            recordedNodes.push_back(AutomationPoint { end, tail.output, tail.output, 1.0 });
        if (p < static_cast<int32_t>(nodes.size()))
        {
            const double b = ValueFromNodes(nodes, end, false);
            if (b != recordedNodes.back().output)
                recordedNodes.push_back(AutomationPoint { end, b, b, 1.0 });
        }
    }
    AutomationPoints result = std::move(recordedNodes);
    recordedNodes.clear();
    result.insert(result.end(), nodes.begin() + p, nodes.end());
    return result;
}

void Automation::PerformEdit(const AutomationPoints& list)
{
    // With the program's services the edit is an undoable action in the pass's transaction. Without
    // them, while an undo or redo runs, or when the action is refused, the list is written back
    // directly so that nothing recorded is lost.
    if (auto services = GetAutomationRecordingServices(); services != nullptr && !services->IsPerformingUndoRedo())
    {
        services->BeginRecordingTransaction();
        if (services->PerformAutomationEdit(*this, list))
            return;
    }
    SetNodes(list);
}

// ---------------------------------------------------------------------------------------------
// Notifications

void Automation::TransportStart()
{
    const int64_t now = Now();
    {
        const juce::ScopedReadLock readLock(lock);
        cursor.store(FirstIndexAfter(now));
    }
    const auto p = parameter;
    if (p == nullptr || p->GetAutomationMode() != IProcessorParameter::AutomationModeWrite)
        return;
    lastValue = GetValueAt(now);
    if (p->IsGestureActive())
        StartRecordingNow();
}

void Automation::TransportStop()
{
    if (recording.load())
        StopRecording();
}

void Automation::TransportTimeSet(int64_t previousUTicks, int64_t newUTicks)
{
    const auto p = parameter;
    if (recording.load())
    {
        AutomationPoints list = BuildRecordedNodes(previousUTicks);
        const double x = p != nullptr ? p->GetNormalisedValue() : 0.0;
        list.insert(list.begin() + UpperIndex(list, newUTicks), AutomationPoint { newUTicks, x, Quantise(x), 1.0 });
        PerformEdit(list);
        StartRecording(newUTicks);
    }
    else if (!bypassed.load() && p != nullptr)
    {
        p->SetNormalisedValue(GetValueAt(newUTicks), AutomationNotification);
    }
    const juce::ScopedReadLock readLock(lock);
    cursor.store(FirstIndexAfter(newUTicks));
}

void Automation::onParameterValueChanged(const UPID& id, double)
{
    const auto p = parameter;
    if (p == nullptr || applyingValue || !id.Equals(upid, false) || !recording.load())
        return;
    const double x = p->GetNormalisedValue();
    AddNode(Now(), x, 1.0, true);
    lastValue = x;
}

void Automation::onParameterEditing(const UPID& id, int kind, double)
{
    const auto p = parameter;
    if (p == nullptr || !id.Equals(upid, false))
        return;
    if (kind == 1)
    {
        if (p->GetAutomationMode() != IProcessorParameter::AutomationModeWrite || !IsPlaying())
            return;
        auto services = GetAutomationRecordingServices();
        if (services != nullptr)
        {
            if (services->IsPerformingUndoRedo())
                return;
            services->BeginRecordingTransaction();
        }
        const int64_t now = Now();
        const double v = GetValueAt(now);
        AutomationPoints list = GetNodes();
        list.insert(list.begin() + LowerIndex(list, now), AutomationPoint { now, v, Quantise(v), 1.0 });
        PerformEdit(list);
        StartRecordingNow();
    }
    else if (kind == 2 && recording.load())
    {
        StopRecording();
    }
}

// ---------------------------------------------------------------------------------------------
// Persistence

pz::Result Automation::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, PersistName, __LINE__);
        return pz::Result_Error;
    }
    ULVO_RETURN_IF_FAILED(ddx.Xfer(kindClass), SourcePath, PersistName);
    ULVO_RETURN_IF_FAILED(PersistUPID(upid, ddx), SourcePath, PersistName);
    if (!ddx.IsSaving() && IsOldEmptyId(upid))
        upid = UPID();
    ULVO_RETURN_IF_FAILED(ddx.Xfer(step), SourcePath, PersistName);

    if (ddx.IsSaving())
    {
        const AutomationPoints copy = GetNodes();
        int64_t count = static_cast<int64_t>(copy.size());
        ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, PersistName);
        for (auto node : copy)
        {
            ULVO_RETURN_IF_FAILED(ddx.Xfer(node.time), SourcePath, PersistName);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(node.output), SourcePath, PersistName);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(node.value), SourcePath, PersistName);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(node.curve), SourcePath, PersistName);
        }
        bool isBypassed = bypassed.load();
        ULVO_RETURN_IF_FAILED(ddx.Xfer(isBypassed), SourcePath, PersistName);
        return pz::Result_Success;
    }

    int64_t count = 0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, PersistName);
    uint64_t left = 0;
    if (ddx.GetStream() != nullptr)
        ULVO_RETURN_IF_FAILED(pz::UlvoPersist::BytesLeft(*ddx.GetStream(), &left), SourcePath, PersistName);
    // Each node takes 32 bytes; a count the chunk cannot hold is corrupt.
    if (count < 0 || static_cast<uint64_t>(count) > left / sizeof(AutomationPoint))
    {
        pz::Error::LogResult(pz::Result_BadRead, SourcePath, PersistName, __LINE__);
        return pz::Result_BadRead;
    }
    AutomationPoints loaded;
    loaded.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
    {
        AutomationPoint node;
        ULVO_RETURN_IF_FAILED(ddx.Xfer(node.time), SourcePath, PersistName);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(node.output), SourcePath, PersistName);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(node.value), SourcePath, PersistName);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(node.curve), SourcePath, PersistName);
        // The lookups rely on ascending times.
        if (!loaded.empty() && node.time < loaded.back().time)
        {
            pz::Error::LogResult(pz::Result_BadRead, SourcePath, PersistName, __LINE__);
            return pz::Result_BadRead;
        }
        loaded.push_back(node);
    }
    bool isBypassed = false;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(isBypassed), SourcePath, PersistName);
    {
        const juce::ScopedWriteLock writeLock(lock);
        nodes.insert(nodes.end(), loaded.begin(), loaded.end());
    }
    bypassed.store(isBypassed);
    return pz::Result_Success;
}
} // namespace pryx
