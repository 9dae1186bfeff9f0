#pragma once

// The automations of one owner (a processor, a processor pin or a MIDI clip), keyed by parameter
// id, with the list of the owner's automatable parameters. The render reads every automation of
// the owner through it once per block, without waiting and without allocating.
#include "Model/Automation.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace pryx
{
enum class EAutomationCollectionChangeHint : int32_t
{
    AutomationAdded = 0,
    AutomationRemoved = 1,
};

// The merged changes of one block: ordered by time, with the changes of different parameters at
// one time kept in automation order. Storage is reserved on the message thread; the render fills
// it without allocating, and a change that does not fit is dropped and counted.
class AutomationChangeMap
{
public:
    struct Entry
    {
        int64_t time = 0;
        ParameterChange change;
    };

    explicit AutomationChangeMap(size_t capacity = 1024) : scratch(capacity) { entries.reserve(capacity); }

    void Clear() noexcept
    {
        entries.clear();
        dropped = 0;
    }
    // Appends after the changes already stored for the same time.
    bool Append(int64_t time, const ParameterChange& change);

    size_t Size() const noexcept { return entries.size(); }
    bool Empty() const noexcept { return entries.empty(); }
    const Entry& operator[](size_t i) const noexcept { return entries[i]; }
    auto begin() const noexcept { return entries.begin(); }
    auto end() const noexcept { return entries.end(); }
    // Number of distinct times.
    size_t CountTimes() const noexcept;
    // The changes stored for one time, in automation order (allocates: not for the render).
    std::vector<ParameterChange> ChangesAt(int64_t time) const;
    size_t GetDropped() const noexcept { return dropped; }

    // Where each automation writes its own changes before they are merged.
    AutomationChangeList& GetScratch() noexcept { return scratch; }

private:
    std::vector<Entry> entries;
    AutomationChangeList scratch;
    size_t dropped = 0;
};

class AutomationCollection final : public pz::Utils::Broadcaster<EAutomationCollectionChangeHint>,
                                   public IProcessorParameter::AsyncListener,
                                   public pz::UlvoPersist::UlvoPersistObject<AutomationCollection>
{
public:
    static constexpr const char* PersistClassName = "pryx::AutomationCollection";

    struct ParameterEntry
    {
        UPID upid;
        // Empty for an entry read from a file until the owner registers the parameter again.
        std::shared_ptr<IProcessorParameter> parameter;
    };

    AutomationCollection() = default;
    // Deep copy; the copy is not a listener of the parameters until they are registered with it.
    AutomationCollection(const AutomationCollection& other);
    AutomationCollection& operator=(const AutomationCollection&) = delete;
    ~AutomationCollection() override;

    // Called by the owner for each automatable parameter whenever it (re)creates it: reattaches the
    // automations of that parameter. 1 for an empty pointer.
    int32_t RegisterParameter(std::shared_ptr<IProcessorParameter> parameter);
    bool HasParameter(const UPID& upid) const;
    std::vector<ParameterEntry> GetParameters() const { return parameters; }

    // 1 when the automation has no parameter, 9 when its id is not a registered parameter.
    int32_t AddAutomation(const Automation& automation);
    // 1 for an empty pointer, 9 when the parameter is not registered.
    int32_t AddAutomationForParameter(std::shared_ptr<IProcessorParameter> parameter);
    // Replaces the envelope of the automation with the same id, or adds it. 1 without parameter.
    int32_t UpdateAutomation(const Automation& automation);
    // 9 when there is no automation for the id.
    int32_t RemoveAutomation(const UPID& upid);
    std::shared_ptr<Automation> FindAutomation(const UPID& upid) const;
    bool HasAutomation(const UPID& upid) const { return FindAutomation(upid) != nullptr; }
    bool IsRecording(const UPID& upid) const;
    std::vector<std::shared_ptr<Automation>> GetAutomations() const;
    size_t GetNumAutomations() const;

    // Render path (audio thread). When a writer holds the collection, out keeps the previous
    // block's contents.
    void CollectParameterChanges(int64_t from, int64_t to, AutomationChangeMap& out);
    void CollectCurrentValues(int64_t time, AutomationChangeMap& out);

    // Moves every automation's nodes by delta micro-ticks.
    void ShiftAutomationTimes(int64_t delta);

    // Parameter notifications (message thread). Touching a registered parameter that has no
    // automation while the transport plays in write mode creates the automation, and its lane, as
    // part of the pass's "Automation Recording" transaction and starts recording it.
    void onParameterValueChanged(const UPID&, double) override {}
    void onParameterEditing(const UPID& upid, int kind, double plainValue) override;

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("autc"); }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
    pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    // Test access: the lock the render only tries.
    juce::ReadWriteLock& GetLock() noexcept { return lock; }

private:
    std::shared_ptr<Automation> FindLocked(const UPID& upid) const;
    pz::Result LoadBody(pz::UlvoPersist::UlvoPersistDDX& ddx);

    mutable juce::ReadWriteLock lock;
    std::vector<std::shared_ptr<Automation>> automations;
    std::vector<ParameterEntry> parameters;
};
} // namespace pryx
