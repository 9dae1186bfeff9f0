#include "Model/AutomationCollection.h"

#include "Includes/UlvoPersistTools.h"
#include "Model/IAutomationRecordingServices.h"
#include "Time/ITimeManager.h"
#include "UlvoPersistLog.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/AutomationCollection";
constexpr const char* PersistName = "pryx::AutomationCollection::Persist";
// Kind, type, both indices and two empty byte strings.
constexpr uint64_t MinimumUPIDBytes = 4 * 4 + 4 + 4;

// The render takes the collection's lock only if it is free at once.
class ScopedTryRead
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

bool HasParameterOf(const Automation& automation)
{
    return automation.GetParameter() != nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
bool AutomationChangeMap::Append(int64_t time, const ParameterChange& change)
{
    if (entries.size() == entries.capacity())
    {
        ++dropped;
        return false;
    }
    const auto it = std::upper_bound(entries.begin(), entries.end(), time,
                                     [](int64_t t, const Entry& e) { return t < e.time; });
    entries.insert(it, Entry { time, change });
    return true;
}

size_t AutomationChangeMap::CountTimes() const noexcept
{
    size_t count = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (i == 0 || entries[i].time != entries[i - 1].time)
            ++count;
    return count;
}

std::vector<ParameterChange> AutomationChangeMap::ChangesAt(int64_t time) const
{
    std::vector<ParameterChange> out;
    for (const auto& e : entries)
        if (e.time == time)
            out.push_back(e.change);
    return out;
}

// ---------------------------------------------------------------------------------------------
AutomationCollection::AutomationCollection(const AutomationCollection& other)
    : pz::Utils::Broadcaster<EAutomationCollectionChangeHint>(),
      IProcessorParameter::AsyncListener(),
      pz::UlvoPersist::UlvoPersistObject<AutomationCollection>()
{
    const juce::ScopedWriteLock ownLock(lock);
    const juce::ScopedReadLock otherLock(other.lock);
    automations.reserve(other.automations.size());
    for (const auto& a : other.automations)
    {
        auto copy = std::make_shared<Automation>();
        *copy = *a;
        automations.push_back(std::move(copy));
    }
    parameters = other.parameters;
}

AutomationCollection::~AutomationCollection()
{
    for (auto& entry : parameters)
        if (entry.parameter != nullptr)
            entry.parameter->RemoveAsyncListener(this);
    const juce::ScopedWriteLock writeLock(lock);
    automations.clear();
    parameters.clear();
}

int32_t AutomationCollection::RegisterParameter(std::shared_ptr<IProcessorParameter> parameter)
{
    if (parameter == nullptr)
        return 1;
    const UPID& id = parameter->GetUPID();
    auto entry = std::find_if(parameters.begin(), parameters.end(),
                              [&id](const ParameterEntry& e) { return e.upid.Equals(id, true); });
    if (entry == parameters.end())
    {
        parameters.push_back(ParameterEntry { id, parameter });
    }
    else
    {
        if (entry->parameter != nullptr)
            entry->parameter->RemoveAsyncListener(this);
        entry->upid = id;
        entry->parameter = parameter;
    }

    for (const auto& a : GetAutomations())
        if (a->GetUPID().Equals(id, true))
            a->ReattachParameter(parameter);

    parameter->AddAsyncListener(this);
    return 0;
}

bool AutomationCollection::HasParameter(const UPID& upid) const
{
    return std::any_of(parameters.begin(), parameters.end(), [&upid](const ParameterEntry& e) { return e.upid == upid; });
}

int32_t AutomationCollection::AddAutomation(const Automation& automation)
{
    if (!HasParameterOf(automation))
        return 1;
    const UPID id = automation.GetUPID();
    if (!HasParameter(id))
        return 9;
    auto copy = std::make_shared<Automation>();
    *copy = automation;
    copy->Bind();
    {
        const juce::ScopedWriteLock writeLock(lock);
        automations.push_back(std::move(copy));
    }
    BroadcastBlocking(EAutomationCollectionChangeHint::AutomationAdded, id);
    return 0;
}

int32_t AutomationCollection::AddAutomationForParameter(std::shared_ptr<IProcessorParameter> parameter)
{
    if (parameter == nullptr)
        return 1;
    const UPID id = parameter->GetUPID();
    if (!HasParameter(id))
        return 9;
    auto automation = std::make_shared<Automation>(std::move(parameter));
    {
        const juce::ScopedWriteLock writeLock(lock);
        automations.push_back(std::move(automation));
    }
    BroadcastBlocking(EAutomationCollectionChangeHint::AutomationAdded, id);
    return 0;
}

int32_t AutomationCollection::UpdateAutomation(const Automation& automation)
{
    if (!HasParameterOf(automation))
        return 1;
    const UPID id = automation.GetUPID();
    std::shared_ptr<Automation> existing;
    {
        const juce::ScopedReadLock readLock(lock);
        existing = FindLocked(id);
    }
    if (existing == nullptr)
        return AddAutomation(automation);
    // The automation guards its own envelope; the list itself does not change.
    *existing = automation;
    existing->Bind();
    BroadcastBlocking(EAutomationCollectionChangeHint::AutomationAdded, id);
    return 0;
}

int32_t AutomationCollection::RemoveAutomation(const UPID& upid)
{
    std::shared_ptr<Automation> removed;
    {
        const juce::ScopedWriteLock writeLock(lock);
        const auto it = std::find_if(automations.begin(), automations.end(),
                                     [&upid](const auto& a) { return a->GetUPID() == upid; });
        if (it == automations.end())
            return 9;
        removed = std::move(*it);
        automations.erase(it);
    }
    // Released outside the lock: the last reference unbinds from the parameter.
    removed.reset();
    BroadcastBlocking(EAutomationCollectionChangeHint::AutomationRemoved, upid);
    return 0;
}

std::shared_ptr<Automation> AutomationCollection::FindLocked(const UPID& upid) const
{
    const auto it = std::find_if(automations.begin(), automations.end(), [&upid](const auto& a) { return a->GetUPID() == upid; });
    return it != automations.end() ? *it : nullptr;
}

std::shared_ptr<Automation> AutomationCollection::FindAutomation(const UPID& upid) const
{
    const juce::ScopedReadLock readLock(lock);
    return FindLocked(upid);
}

bool AutomationCollection::IsRecording(const UPID& upid) const
{
    const auto a = FindAutomation(upid);
    return a != nullptr && a->IsRecording();
}

std::vector<std::shared_ptr<Automation>> AutomationCollection::GetAutomations() const
{
    const juce::ScopedReadLock readLock(lock);
    return automations;
}

size_t AutomationCollection::GetNumAutomations() const
{
    const juce::ScopedReadLock readLock(lock);
    return automations.size();
}

// ---------------------------------------------------------------------------------------------
void AutomationCollection::CollectParameterChanges(int64_t from, int64_t to, AutomationChangeMap& out)
{
    const ScopedTryRead readLock(lock);
    if (!readLock.Entered())
        return;
    out.Clear();
    auto& scratch = out.GetScratch();
    for (const auto& a : automations)
    {
        scratch.Clear();
        a->GetParameterChanges(scratch, from, to);
        for (size_t i = 0; i < scratch.Size(); ++i)
            out.Append(scratch[i].time, scratch[i].change);
    }
}

void AutomationCollection::CollectCurrentValues(int64_t time, AutomationChangeMap& out)
{
    const ScopedTryRead readLock(lock);
    if (!readLock.Entered())
        return;
    out.Clear();
    for (const auto& a : automations)
        if (!a->IsBypassed())
            out.Append(time, a->GetCurrentValue(time));
}

void AutomationCollection::ShiftAutomationTimes(int64_t delta)
{
    if (delta == 0)
        return;
    for (const auto& a : GetAutomations())
    {
        AutomationPoints list = a->GetNodes();
        for (auto& node : list)
            node.time += delta;
        a->SetNodes(list);
        a->Broadcast(EAutomationChangeHint::NodesChanged, a->GetUPID());
    }
}

// ---------------------------------------------------------------------------------------------
void AutomationCollection::onParameterEditing(const UPID& upid, int kind, double plainValue)
{
    constexpr int GestureStarted = 1;
    constexpr int32_t MidiControllerKind = 4;
    if (kind != GestureStarted)
        return;
    const auto entry = std::find_if(parameters.begin(), parameters.end(), [&upid](const ParameterEntry& e) { return e.upid == upid; });
    if (entry == parameters.end() || entry->parameter == nullptr || FindAutomation(upid) != nullptr)
        return;
    // MIDI controllers are recorded by their clip.
    const auto parameter = entry->parameter;
    if (upid.kind == MidiControllerKind || parameter->GetAutomationMode() != IProcessorParameter::AutomationModeWrite)
        return;
    const auto services = GetAutomationRecordingServices();
    if (services == nullptr || services->IsPerformingUndoRedo())
        return;
    const ITimeManager* clock = services->GetTimeSource();
    if (clock == nullptr || !clock->IsTransportPlaying())
        return;
    const juce::Uuid trackId = services->GetTrackOfCollection(*this);
    if (trackId.isNull())
        return;

    services->BeginRecordingTransaction();
    const int64_t now = clock->GetNowTime().GetUTicks();
    Automation created(parameter);
    // While the hand is on the control the new envelope must not move it.
    const bool touching = parameter->IsGestureActive();
    if (touching)
        created.SetBypassed(true);
    created.AddNode(now, parameter->ToNormalised(plainValue), 1.0, false);
    if (!services->HasTrackLane(trackId, upid))
        services->PerformAddTrackLane(trackId, upid);
    if (!services->PerformAddTrackAutomation(trackId, created))
        return;
    const auto live = services->FindTrackAutomation(trackId, upid);
    if (live == nullptr)
        return;
    // The end of the touch gives the envelope back the bypass state it had before: off.
    if (touching)
        parameter->setEditingAutomation(live);
    live->StartRecordingNow();
}

pz::Result AutomationCollection::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, PersistName, __LINE__);
        return pz::Result_Error;
    }
    if (!ddx.IsSaving())
        return LoadBody(ddx);

    {
        const juce::ScopedReadLock readLock(lock);
        int64_t count = static_cast<int64_t>(automations.size());
        ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, PersistName);
        for (const auto& a : automations)
            ULVO_RETURN_IF_FAILED(ddx.Xfer(a.get()), SourcePath, PersistName);
    }
    int64_t parameterCount = static_cast<int64_t>(parameters.size());
    ULVO_RETURN_IF_FAILED(ddx.Xfer(parameterCount), SourcePath, PersistName);
    for (auto entry : parameters)
        ULVO_RETURN_IF_FAILED(PersistUPID(entry.upid, ddx), SourcePath, PersistName);
    return pz::Result_Success;
}

pz::Result AutomationCollection::LoadBody(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    // Everything is read first, so a damaged chunk leaves the collection as it was; a count the
    // remaining bytes cannot hold is damage, checked before anything is allocated.
    int64_t count = 0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, PersistName);
    if (!pz::UlvoPersist::CountFits(ddx.GetStream(), count, pz::UlvoPersist::ChunkHeaderSize))
    {
        pz::Error::LogResult(pz::Result_BadRead, SourcePath, PersistName, __LINE__);
        return pz::Result_BadRead;
    }
    std::vector<std::shared_ptr<Automation>> loaded;
    loaded.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
    {
        Automation temporary;
        ULVO_RETURN_IF_FAILED(ddx.Xfer(temporary), SourcePath, PersistName);
        auto copy = std::make_shared<Automation>();
        *copy = temporary;
        loaded.push_back(std::move(copy));
    }

    int64_t parameterCount = 0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(parameterCount), SourcePath, PersistName);
    if (!pz::UlvoPersist::CountFits(ddx.GetStream(), parameterCount, MinimumUPIDBytes))
    {
        pz::Error::LogResult(pz::Result_BadRead, SourcePath, PersistName, __LINE__);
        return pz::Result_BadRead;
    }
    std::vector<UPID> ids;
    ids.reserve(static_cast<size_t>(parameterCount));
    for (int64_t i = 0; i < parameterCount; ++i)
    {
        UPID id;
        ULVO_RETURN_IF_FAILED(PersistUPID(id, ddx), SourcePath, PersistName);
        ids.push_back(std::move(id));
    }

    for (auto& id : ids)
        if (!HasParameter(id))
            parameters.push_back(ParameterEntry { std::move(id), nullptr });
    std::vector<UPID> added;
    added.reserve(loaded.size());
    {
        const juce::ScopedWriteLock writeLock(lock);
        for (auto& a : loaded)
        {
            added.push_back(a->GetUPID());
            automations.push_back(std::move(a));
        }
    }
    for (const auto& id : added)
        BroadcastBlocking(EAutomationCollectionChangeHint::AutomationAdded, id);
    return pz::Result_Success;
}

pz::Result AutomationCollection::OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (ddx.IsSaving())
        return pz::Result_Success;
    for (const auto& a : GetAutomations())
        if (a->GetParameter() != nullptr && !a->IsBound())
            a->Bind();
    return pz::Result_Success;
}
} // namespace pryx
