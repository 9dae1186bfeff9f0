#pragma once

// The envelope of one automatable parameter: time-sorted nodes in micro-ticks with normalised
// values and segment curves. The message thread edits and records it; the render asks it for
// each block's parameter changes without waiting and without allocating.
#include "Engine/Source/Processor.h"
#include "Model/UPID.h"
#include "PryxShared/Utils/Broadcaster.h"
#include "UlvoPersistObject.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace pryx
{
class ITimeManager;

struct AutomationPoint
{
    int64_t time = -1;   // micro-ticks
    double value = 0.0;  // as set, normally 0..1
    double output = 0.0; // value quantised to the parameter's step; what every read uses
    double curve = 1.0;  // shape of the segment starting here; 1 is a straight line

    bool operator==(const AutomationPoint&) const noexcept = default;
};
static_assert(sizeof(AutomationPoint) == 32 && std::is_trivially_copyable_v<AutomationPoint>);

using AutomationPoints = std::vector<AutomationPoint>;

enum class EAutomationChangeHint : int32_t
{
    NodeAdded = 0,
    NodeMoved = 1,
    NodeRemoved = 2,
    NodeChanged = 3,
    NodesChanged = 4,
    RecordingStarted = 6,
    RecordingStopped = 7,
    BypassChanged = 8,
};

// One parameter value handed to the render.
struct ParameterChange
{
    UPID upid;
    double value = 0.0;
};

// The changes of one rendered block, ordered by time, at most one per time. Storage is reserved
// up front on the message thread, so filling it on the audio thread never allocates; a change
// that does not fit is dropped and counted.
class AutomationChangeList
{
public:
    struct Entry
    {
        int64_t time = 0;
        ParameterChange change;
    };

    explicit AutomationChangeList(size_t capacity = 256) { entries.reserve(capacity); }

    void Reserve(size_t capacity) { entries.reserve(capacity); }
    void Clear() noexcept
    {
        entries.clear();
        dropped = 0;
    }
    // False when the time is already present or the list is full.
    bool Insert(int64_t time, const UPID& upid, double value);

    size_t Size() const noexcept { return entries.size(); }
    bool Empty() const noexcept { return entries.empty(); }
    const Entry& operator[](size_t i) const noexcept { return entries[i]; }
    const Entry* Find(int64_t time) const noexcept;
    size_t GetDropped() const noexcept { return dropped; }

private:
    std::vector<Entry> entries;
    size_t dropped = 0;
};

class Automation final : public pz::UlvoPersist::UlvoPersistObject<Automation>,
                         public IProcessorParameter::AsyncListener,
                         public pz::Utils::Broadcaster<EAutomationChangeHint>
{
public:
    static constexpr const char* PersistClassName = "pryx::Automation";
    using IndexPair = std::pair<int32_t, int32_t>;
    using Sample = std::pair<int64_t, double>;

    Automation();
    explicit Automation(std::shared_ptr<IProcessorParameter> parameterToUse);
    ~Automation() override;
    // Copies the envelope and its binding; the held nodes of a drag and the cursor stay behind.
    Automation& operator=(const Automation& other);
    Automation(const Automation&) = delete;

    // Where now and the playing state come from; without one the position is 0, not playing.
    void SetTimeSource(const ITimeManager* source) noexcept { timeSource.store(source); }

    // 1 when a parameter is already attached.
    int32_t AttachParameter(std::shared_ptr<IProcessorParameter> parameterToUse);
    // 1 when the parameter's id differs from this automation's id.
    int32_t ReattachParameter(std::shared_ptr<IProcessorParameter> parameterToUse);
    void Bind();
    void Unbind();
    void Reset();
    void RefreshFromParameter();
    void ApplyValueAtNow();
    void SetBypassed(bool shouldBeBypassed);

    bool IsBound() const noexcept { return bound; }
    bool IsBypassed() const noexcept { return bypassed.load(); }
    bool IsRecording() const noexcept { return recording.load(); }
    bool IsSampledMode() const noexcept { return sampledMode; }
    int32_t GetKindClass() const noexcept { return kindClass; }
    const UPID& GetUPID() const noexcept { return upid; }
    void SetUPID(const UPID& id) { upid = id; }
    double GetStep() const noexcept { return step; }
    double GetLastValue() const noexcept { return lastValue; }
    std::shared_ptr<IProcessorParameter> GetParameter() const { return parameter; }
    int32_t GetCursor() const noexcept { return cursor.load(); }

    // 0 parameter of a track or processor, 1 of a processor in a chain, 2 MIDI controller, 3 tempo.
    static int32_t KindClassOf(const UPID& id) noexcept;
    double Quantise(double x) const noexcept;
    static double Interpolate(const AutomationPoint& a, const AutomationPoint& b, int64_t t) noexcept;

    // Reads.
    double GetValueAt(int64_t t, bool firstOfEqual = false) const;
    double ValueFromNodes(const AutomationPoints& list, int64_t t, bool firstOfEqual) const;
    AutomationPoint GetNode(int32_t index) const;
    AutomationPoints GetNodes() const;
    int32_t GetNumNodes() const;
    bool HasNodesInRange(int64_t from, int64_t to) const;
    IndexPair GetNodeIndexRange(int64_t from, int64_t to) const;
    IndexPair FindNodeIndexRange(int64_t from, int64_t to, bool startExclusive, bool endExclusive) const;
    IndexPair GetNeighbourIndices(int64_t from, int64_t to) const;
    int32_t SampleToVector(std::vector<Sample>& out, int64_t from, int64_t to, int64_t sampleStep) const;

    // Render path (audio thread): never waits; a block in which a writer holds the envelope gets
    // no changes from it.
    void GetParameterChanges(AutomationChangeList& out, int64_t from, int64_t to);
    ParameterChange GetCurrentValue(int64_t t);

    // Edits.
    int64_t AddNode(int64_t t, double value, double curve, bool afterEqual);
    bool InsertNodeAt(int32_t index, const AutomationPoint& node, bool merge);
    void RemoveNode(int32_t index);
    void SetNodeValues(int32_t index, double output, double value);
    void SetNodeCurve(int32_t index, double curve);
    void SetNodeCurveFromHandle(int32_t index, double handle, bool notify);
    int32_t MoveNode(int32_t index, int64_t t, double value, bool keepHeld);
    int32_t MoveNodes(int32_t first, int32_t last, int64_t dt, double dv);
    IndexPair ReplaceNodesInRange(const AutomationPoints& list);
    void SetNodes(const AutomationPoints& list);
    // Empties the envelope without a hint.
    void ClearNodes();
    std::shared_ptr<Automation> CopyRange(int64_t from, int64_t to) const;

    // Recording.
    void StartRecording(int64_t t);
    void StartRecordingNow();
    void StopRecording();

    // Transport notifications.
    void TransportStart();
    void TransportStop();
    void TransportTimeSet(int64_t previousUTicks, int64_t newUTicks);

    // Parameter notifications (message thread).
    void onParameterValueChanged(const UPID& id, double value) override;
    void onParameterEditing(const UPID& id, int kind, double plainValue) override;

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("auto"); }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    class ScopedTryRead;

    // Message thread only.
    const ITimeManager* Clock() const;
    int64_t Now() const;
    bool IsPlaying() const;
    int32_t FirstIndexAfter(int64_t t) const noexcept; // caller holds a lock
    void RepositionCursor(int64_t from) noexcept;       // caller holds a lock
    void FillPointMode(AutomationChangeList& out, int64_t from, int64_t to);
    void FillSampledMode(AutomationChangeList& out, int64_t from, int64_t to);
    AutomationPoints BuildRecordedNodes(int64_t end);
    void PerformEdit(const AutomationPoints& list);
    double CurveFromHandle(double handle) const;

    int32_t kindClass = 0;
    UPID upid;
    std::shared_ptr<IProcessorParameter> parameter;
    double step = 0.000001;
    bool sampledMode = true;
    // Read by the render without touching the parameter.
    std::atomic<bool> parameterStepped { false };
    std::atomic<double> parameterDefault { 0.0 };
    mutable juce::ReadWriteLock lock;
    AutomationPoints nodes;
    AutomationPoints heldBefore;
    AutomationPoints heldAfter;
    AutomationPoints recordedNodes;
    std::atomic<int32_t> cursor { 0 };
    bool bound = false;
    std::atomic<bool> recording { false };
    double lastValue = 0.0;
    juce::NormalisableRange<double> curveRange;
    std::atomic<bool> bypassed { false };
    std::atomic<const ITimeManager*> timeSource { nullptr };
    bool applyingValue = false;
};
} // namespace pryx
