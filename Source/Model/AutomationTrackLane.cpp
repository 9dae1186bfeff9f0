#include "Model/AutomationTrackLane.h"

#include "Includes/UlvoPersistTools.h"
#include "UlvoPersistLog.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/AutomationTrackLane";
} // namespace

pz::Result AutomationTrackLane::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::AutomationTrackLane::Persist";
    if (version != 0)
        return pz::Result_Error;
    ULVO_RETURN_IF_FAILED(PersistUuid(id, ddx), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(PersistUPID(upid, ddx), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(height), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(order), SourcePath, fn);
    return pz::Result_Success;
}

juce::Uuid AutomationTrackLaneCollection::InsertLane(const AutomationTrackLane& lane)
{
    const juce::Uuid laneId = lane.id;
    const int32_t storedIndex = lane.order;
    lanes[laneId] = std::make_unique<AutomationTrackLane>(lane);
    MoveLane(laneId, storedIndex);
    return laneId;
}

bool AutomationTrackLaneCollection::HasLaneFor(const UPID& upid) const
{
    return std::any_of(lanes.begin(), lanes.end(), [&upid](const auto& entry) { return entry.second->upid.Equals(upid, false); });
}

std::vector<juce::Uuid> AutomationTrackLaneCollection::GetLaneIds() const
{
    std::vector<juce::Uuid> ids;
    ids.reserve(lanes.size());
    for (const auto& entry : lanes)
        ids.push_back(entry.first);
    return ids;
}

bool AutomationTrackLaneCollection::AddLane(std::unique_ptr<AutomationTrackLane> lane)
{
    const juce::Uuid laneId = lane->id;
    return lanes.emplace(laneId, std::move(lane)).second;
}

pz::Result AutomationTrackLaneCollection::Renumber()
{
    for (size_t i = 0; i < order.size(); ++i)
    {
        const auto it = lanes.find(order[i]);
        if (it == lanes.end())
            return pz::Result_OutOfRange;
        it->second->order = static_cast<int32_t>(i);
    }
    return pz::Result_Success;
}

pz::Result AutomationTrackLaneCollection::MoveLane(const juce::Uuid& laneId, int32_t targetIndex)
{
    order.erase(std::remove(order.begin(), order.end(), laneId), order.end());
    if (const auto r = Renumber(); r != pz::Result_Success)
        return r;

    // After renumbering the display indices rise with the position.
    const auto position = std::lower_bound(order.begin(), order.end(), targetIndex,
                                           [this](const juce::Uuid& id, int32_t index) { return lanes.at(id)->order < index; });
    int32_t index = targetIndex;
    if (position == order.end() || targetIndex >= static_cast<int32_t>(order.size()))
    {
        index = static_cast<int32_t>(order.size());
        order.push_back(laneId);
    }
    else
    {
        order.insert(position, laneId);
    }
    if (const auto r = Renumber(); r != pz::Result_Success)
        return r;

    const auto it = lanes.find(laneId);
    if (it == lanes.end())
        return pz::Result_OutOfRange;
    return it->second->order == index ? pz::Result_Success : pz::Result_Error;
}

pz::Result AutomationTrackLaneCollection::RemoveLane(const juce::Uuid& laneId)
{
    lanes.erase(laneId);
    order.erase(std::remove(order.begin(), order.end(), laneId), order.end());
    return Renumber();
}

void AutomationTrackLaneCollection::Clear()
{
    lanes.clear();
    order.clear();
}

pz::Result AutomationTrackLaneCollection::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::AutomationTrackLaneCollection::Persist";
    if (version != 0)
        return pz::Result_Error;

    ULVO_RETURN_IF_FAILED(PersistUuid(ownerId, ddx), SourcePath, fn);

    if (ddx.IsSaving())
    {
        int64_t count = static_cast<int64_t>(order.size());
        ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, fn);
        for (const auto& laneId : order)
        {
            auto it = lanes.find(laneId);
            if (it == lanes.end())
            {
                pz::Error::LogResult(pz::Result_OutOfRange, SourcePath, fn, __LINE__);
                return pz::Result_OutOfRange;
            }
            juce::Uuid id = laneId;
            ULVO_RETURN_IF_FAILED(PersistUuid(id, ddx), SourcePath, fn);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(it->second.get()), SourcePath, fn);
        }
        return pz::Result_Success;
    }

    int64_t count = 0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, fn);
    // Each lane takes at least its id text and a chunk header, so a count the bytes cannot hold is damage.
    constexpr uint64_t minimumLaneBytes = 4 + 32 + 1 + pz::UlvoPersist::ChunkHeaderSize;
    if (!pz::UlvoPersist::CountFits(ddx.GetStream(), count, minimumLaneBytes))
    {
        pz::Error::LogResult(pz::Result_BadRead, SourcePath, fn, __LINE__);
        return pz::Result_BadRead;
    }

    Clear();
    for (int64_t i = 0; i < count; ++i)
    {
        juce::Uuid listedId;
        ULVO_RETURN_IF_FAILED(PersistUuid(listedId, ddx), SourcePath, fn);
        AutomationTrackLane lane;
        ULVO_RETURN_IF_FAILED(ddx.Xfer(lane), SourcePath, fn);
        InsertLane(lane);
    }
    return pz::Result_Success;
}
} // namespace pryx
