// The project's index of every track in the tree, its lookups, counts, rows and numbering.
#include "Model/Project.h"

#include "Engine/Source/IMixerSource.h"
#include "Model/TrackGroup.h"

#include <algorithm>
#include <functional>

namespace pryx
{
namespace
{
uint32_t ShownLaneCount(const IPryxTrack& track)
{
    return static_cast<uint32_t>(track.GetAutomationLaneOrder().size());
}

// Lanes in the order the tracks view shows them.
std::vector<juce::Uuid> LaneIds(const IPryxTrack& track)
{
    return track.GetAutomationLaneOrder();
}

constexpr int32_t LanesShownMode = 3;
} // namespace

void Project::AddToIndex(const std::shared_ptr<IPryxTrack>& track, TrackCollection* collection, uint32_t position)
{
    position = std::min(position, static_cast<uint32_t>(flatList.size()));
    flatList.insert(flatList.begin() + position, track);
    idMap[track->GetId()] = track;
    containingMap[track->GetId()] = collection;
}

void Project::AddTreeToIndex(const std::shared_ptr<IPryxTrack>& track, TrackCollection* collection, uint32_t& position)
{
    position = std::min(position, static_cast<uint32_t>(flatList.size()));
    AddToIndex(track, collection, position);
    ++position;
    if (auto* folder = dynamic_cast<TrackGroup*>(track.get()))
        for (const auto& child : folder->GetChildren())
            AddTreeToIndex(child, &folder->GetChildren(), position);
}

void Project::RemoveFromIndex(const std::shared_ptr<IPryxTrack>& track)
{
    if (auto* folder = dynamic_cast<TrackGroup*>(track.get()))
        for (const auto& child : folder->GetChildren())
            RemoveFromIndex(child);
    if (auto it = std::find(flatList.begin(), flatList.end(), track); it != flatList.end())
        flatList.erase(it);
    idMap.erase(track->GetId());
    containingMap.erase(track->GetId());
}

uint32_t Project::GetFlatInsertIndex(const juce::Uuid& parentId, uint32_t position) const
{
    const auto flatSize = static_cast<uint32_t>(flatList.size());
    const auto flatPositionOf = [&](const juce::Uuid& id) -> uint32_t
    {
        auto it = std::find_if(flatList.begin(), flatList.end(), [&](const auto& t) { return t->GetId() == id; });
        return static_cast<uint32_t>(it - flatList.begin());
    };
    if (position == 0)
        return parentId.isNull() ? 0 : std::min(flatPositionOf(parentId) + 1, flatSize);

    const TrackCollection* siblings = &rootCollection;
    if (!parentId.isNull())
    {
        auto folder = GetTrackGroup(parentId);
        if (folder == nullptr)
            return 0;
        siblings = &folder->GetChildren();
    }
    if (position - 1 >= siblings->size())
        return 0;
    auto reached = (*siblings)[position - 1];
    while (auto* folder = dynamic_cast<TrackGroup*>(reached.get()))
    {
        if (folder->GetChildren().empty())
            break;
        reached = folder->GetChildren()[folder->GetChildren().size() - 1];
    }
    return std::min(flatPositionOf(reached->GetId()) + 1, flatSize);
}

std::shared_ptr<IPryxTrack> Project::GetTrack(const juce::Uuid& id) const
{
    if (id.isNull())
        return nullptr;
    const auto it = idMap.find(id);
    return it != idMap.end() ? it->second : nullptr;
}

bool Project::HasTrack(const juce::Uuid& id) const
{
    return !id.isNull() && idMap.count(id) != 0;
}

std::shared_ptr<TrackGroup> Project::GetTrackGroup(const juce::Uuid& id) const
{
    return std::dynamic_pointer_cast<TrackGroup>(GetTrack(id));
}

bool Project::IsFolderTrack(const juce::Uuid& id) const
{
    auto track = GetTrack(id);
    return track != nullptr && track->IsFolder();
}

Project::TrackList Project::GetGroupTracks(const juce::Uuid& groupId, int32_t scope) const
{
    if (!groupId.isNull())
    {
        auto folder = GetTrackGroup(groupId);
        return folder != nullptr ? TrackList(folder->GetChildren().begin(), folder->GetChildren().end()) : TrackList();
    }
    if (scope == TrackScope_Subtree)
        return flatList;
    return TrackList(rootCollection.begin(), rootCollection.end());
}

Project::TrackList Project::GetTrackRange(const juce::Uuid& groupId, int32_t scope, const TrackFilter& filter) const
{
    auto tracks = GetGroupTracks(groupId, scope);
    if (!IsAllTracksFilter(filter))
        std::erase_if(tracks, [&](const auto& t) { return !t->MatchesFilter(filter); });
    return tracks;
}

std::shared_ptr<IPryxTrack> Project::GetTrackAt(const juce::Uuid& groupId, uint32_t position, int32_t scope) const
{
    if (groupId.isNull() && scope == TrackScope_Subtree)
        return position < flatList.size() ? flatList[position] : nullptr;
    if (groupId.isNull())
        return position < rootCollection.size() ? rootCollection[position] : nullptr;
    auto folder = GetTrackGroup(groupId);
    if (folder == nullptr || position >= folder->GetChildren().size())
        return nullptr;
    return folder->GetChildren()[position];
}

juce::Uuid Project::GetTrackIdAt(const juce::Uuid& groupId, uint32_t position, int32_t scope) const
{
    auto track = GetTrackAt(groupId, position, scope);
    return track != nullptr ? track->GetId() : juce::Uuid::null();
}

std::shared_ptr<IPryxTrack> Project::GetFilteredTrackAt(const juce::Uuid& groupId, int32_t scope, const TrackFilter& filter, uint32_t n) const
{
    if (!groupId.isNull())
    {
        auto folder = GetTrackGroup(groupId);
        return folder != nullptr ? folder->GetChildren().GetTrackAt(n, filter) : nullptr;
    }
    if (scope == TrackScope_List)
        return rootCollection.GetTrackAt(n, filter);
    if (n >= flatList.size())
        return nullptr;
    if (IsAllTracksFilter(filter))
        return flatList[n];
    uint32_t passing = 0;
    for (const auto& track : flatList)
        if (track->MatchesFilter(filter) && passing++ == n)
            return track;
    return nullptr;
}

juce::Uuid Project::GetFilteredTrackIdAt(const juce::Uuid& groupId, int32_t scope, const TrackFilter& filter, uint32_t n) const
{
    auto track = GetFilteredTrackAt(groupId, scope, filter, n);
    return track != nullptr ? track->GetId() : juce::Uuid::null();
}

uint32_t Project::IndexOfTrack(const juce::Uuid& id, int32_t scope, const TrackFilter& filter) const
{
    if (scope == TrackScope_Subtree)
    {
        const bool all = IsAllTracksFilter(filter);
        uint32_t position = 0;
        for (const auto& track : flatList)
        {
            if (track->GetId() == id)
                return position;
            if (all || track->MatchesFilter(filter))
                ++position;
        }
        return 0;
    }
    if (scope == TrackScope_List)
        if (auto it = containingMap.find(id); it != containingMap.end())
            return it->second->IndexOfIdInList(id, filter);
    return 0;
}

ITrackGroup* Project::GetParentGroup(const juce::Uuid& id)
{
    const auto it = containingMap.find(id);
    if (it == containingMap.end() || it->second->GetOwner() == nullptr)
        return this;
    return it->second->GetOwner();
}

juce::Uuid Project::GetParentId(const juce::Uuid& id) const
{
    return const_cast<Project*>(this)->GetParentGroup(id)->GetContainerId();
}

uint32_t Project::CountTracks(const juce::Uuid& groupId, int32_t scope, const TrackFilter& filter) const
{
    if (groupId.isNull())
    {
        if (scope != TrackScope_Subtree)
            return rootCollection.GetCount(scope, filter);
        if (IsAllTracksFilter(filter))
            return static_cast<uint32_t>(flatList.size());
        return static_cast<uint32_t>(std::count_if(flatList.begin(), flatList.end(), [&](const auto& t) { return t->MatchesFilter(filter); }));
    }
    auto folder = GetTrackGroup(groupId);
    return folder != nullptr ? folder->GetChildren().GetCount(scope, filter) : 0;
}

uint32_t Project::GetTrackDepth(const juce::Uuid& id) const
{
    uint32_t depth = 0;
    // Bounded by the number of tracks, so a broken parent chain cannot loop.
    for (juce::Uuid parent = GetParentId(id); !parent.isNull() && depth <= flatList.size(); parent = GetParentId(parent))
        ++depth;
    return depth;
}

uint32_t Project::GetMaxChildTrackDepth(const juce::Uuid& id) const
{
    const uint32_t depth = GetTrackDepth(id);
    auto folder = GetTrackGroup(id);
    if (folder == nullptr)
        return depth;
    // Levels of folders from this one down, itself included.
    const std::function<uint32_t(const TrackGroup&)> levels = [&](const TrackGroup& group) -> uint32_t
    {
        uint32_t deepest = 0;
        for (const auto& child : group.GetChildren())
            if (auto* inner = dynamic_cast<const TrackGroup*>(child.get()))
                deepest = std::max(deepest, levels(*inner));
        return 1 + deepest;
    };
    return depth + levels(*folder) - 1;
}

bool Project::IsBelowMaxFolderDepth(const juce::Uuid& id) const
{
    return id.isNull() || GetTrackDepth(id) < MaxFolderDepth;
}

bool Project::CanNestTrack(const juce::Uuid& id) const
{
    if (!masterBusId.isNull() && id == masterBusId)
        return false;
    return GetTrackDepth(id) < MaxFolderDepth;
}

int32_t Project::GetTrackRowIndex(const juce::Uuid& id, const TrackFilter& filter) const
{
    const auto tracks = GetTrackRange(juce::Uuid::null(), TrackScope_Subtree, filter);
    int32_t row = 0;
    if (HasTrack(id))
    {
        for (const auto& track : tracks)
        {
            if (track->GetId() == id)
                return row;
            if (track->GetLaneViewMode() == LanesShownMode)
                row += static_cast<int32_t>(ShownLaneCount(*track));
            ++row;
        }
        return -1;
    }
    for (const auto& track : tracks)
    {
        const auto lanes = LaneIds(*track);
        for (const auto& lane : lanes)
        {
            ++row;
            if (lane == id)
                return row;
        }
        if (track->GetLaneViewMode() != LanesShownMode)
            row -= static_cast<int32_t>(lanes.size());
        ++row;
    }
    return -1;
}

uint32_t Project::CountTrackRows(const juce::Uuid& groupId, int32_t scope, const TrackFilter& filter, bool intoOpenFolders) const
{
    uint32_t rows = 0;
    for (const auto& track : GetTrackRange(groupId, scope, filter))
    {
        rows += 1 + (track->GetLaneViewMode() == LanesShownMode ? ShownLaneCount(*track) : 0);
        if (intoOpenFolders)
            if (auto* folder = dynamic_cast<const TrackGroup*>(track.get()); folder != nullptr && folder->IsOpen())
                rows += CountTrackRows(track->GetId(), TrackScope_List, filter, true);
    }
    return rows;
}

juce::Uuid Project::GetIdAtRow(const TrackFilter& filter, int32_t row) const
{
    int32_t i = 0;
    for (const auto& track : GetTrackRange(juce::Uuid::null(), TrackScope_Subtree, filter))
    {
        if (i == row)
            return track->GetId();
        if (track->GetLaneViewMode() == LanesShownMode)
            for (const auto& lane : LaneIds(*track))
                if (++i == row)
                    return lane;
        ++i;
    }
    return juce::Uuid::null();
}

void Project::NumberTracks()
{
    if (graph == nullptr)
        return;
    if (services->IsTrackNumberingIndexed())
        numberTracksIndexed();
    else
        NumberTracksSequentially();
}

void Project::NumberTracksSequentially()
{
    int counter = 0;
    for (const auto& track : flatList)
        if (!IsOutputTrack(track))
            track->SetNumberText(juce::String(++counter));
}

void Project::numberTracksIndexed()
{
    NumberCollection(rootCollection, {});
}

void Project::NumberCollection(const TrackCollection& collection, const juce::String& prefix)
{
    int count = 0;
    for (const auto& track : collection)
    {
        if (IsOutputTrack(track))
            continue;
        ++count;
        track->SetNumberText(prefix.isEmpty() ? juce::String(count) : prefix + "." + juce::String(count));
        if (auto* folder = dynamic_cast<const TrackGroup*>(track.get()))
            NumberCollection(folder->GetChildren(), track->GetNumberText());
    }
}
} // namespace pryx
