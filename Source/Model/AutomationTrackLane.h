#pragma once

// The automation lanes shown under a track: one display record per automated parameter, and the
// track's set of them with their display order.
#include "Model/UPID.h"
#include "UlvoPersistObject.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace pryx
{
class AutomationTrackLane final : public pz::UlvoPersist::UlvoPersistObject<AutomationTrackLane>
{
public:
    static constexpr const char* PersistClassName = "pryx::AutomationTrackLane";
    static constexpr int32_t DefaultHeight = 64;

    AutomationTrackLane() = default;
    AutomationTrackLane(const juce::Uuid& laneId, const UPID& parameter, int32_t laneHeight, int32_t displayIndex)
        : id(laneId), upid(parameter), height(laneHeight), order(displayIndex)
    {
    }
    AutomationTrackLane(const AutomationTrackLane& other)
        : UlvoPersistObject(other), id(other.id), upid(other.upid), height(other.height), order(other.order)
    {
    }
    AutomationTrackLane& operator=(const AutomationTrackLane&) = delete;

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("alan"); }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    juce::Uuid id;
    UPID upid;
    int32_t height = DefaultHeight;
    // Position in the track's display order; -1 until placed.
    int32_t order = -1;
};

class AutomationTrackLaneCollection final : public pz::UlvoPersist::UlvoPersistObject<AutomationTrackLaneCollection>
{
public:
    static constexpr const char* PersistClassName = "pryx::AutomationTrackLaneCollection";

    explicit AutomationTrackLaneCollection(const juce::Uuid& ownerTrackId) : ownerId(ownerTrackId) {}
    AutomationTrackLaneCollection(const AutomationTrackLaneCollection&) = delete;
    AutomationTrackLaneCollection& operator=(const AutomationTrackLaneCollection&) = delete;

    const juce::Uuid& GetOwnerId() const noexcept { return ownerId; }

    // Stores a copy (replacing a lane with the same id) and moves it to its stored display index.
    juce::Uuid InsertLane(const AutomationTrackLane& lane);
    bool HasLaneFor(const UPID& upid) const;

    bool Contains(const juce::Uuid& laneId) const { return lanes.count(laneId) != 0; }
    // Throws std::out_of_range for an id the collection does not hold.
    AutomationTrackLane& GetLane(const juce::Uuid& laneId) { return *lanes.at(laneId); }
    const AutomationTrackLane& GetLane(const juce::Uuid& laneId) const { return *lanes.at(laneId); }
    int32_t GetCount() const noexcept { return static_cast<int32_t>(lanes.size()); }
    // Lane ids in map (byte-wise) order.
    std::vector<juce::Uuid> GetLaneIds() const;
    const std::vector<juce::Uuid>& GetOrder() const noexcept { return order; }

    // Adds a lane that does not exist yet; an existing id keeps its lane.
    bool AddLane(std::unique_ptr<AutomationTrackLane> lane);
    // 0 when the lane ends at targetIndex (or last, for an index past the end), 1 when it ends
    // elsewhere, Result_OutOfRange when the order and the lanes disagree.
    pz::Result MoveLane(const juce::Uuid& laneId, int32_t targetIndex);
    // Removes the lane and renumbers the others; Result_OutOfRange when the order and the lanes disagree.
    pz::Result RemoveLane(const juce::Uuid& laneId);
    void Clear();

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("lanc"); }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    pz::Result Renumber();

    juce::Uuid ownerId;
    std::map<juce::Uuid, std::unique_ptr<AutomationTrackLane>> lanes;
    std::vector<juce::Uuid> order;
};
} // namespace pryx
