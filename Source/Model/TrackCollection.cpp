#include "Model/TrackCollection.h"

#include "Model/AudioTrack.h"
#include "Model/BusTrack.h"
#include "Model/MidiTrack.h"
#include "Model/TrackGroup.h"

#include <algorithm>

namespace pryx
{
namespace
{
std::shared_ptr<IPryxTrack> CopyTrack(const IPryxTrack& source, std::shared_ptr<IProcessorGraph> graph, bool copyFlag)
{
    switch (source.GetType())
    {
        case TrackType_Folder:
            if (auto* folder = dynamic_cast<const TrackGroup*>(&source))
                return std::make_shared<TrackGroup>(*folder, std::move(graph), copyFlag);
            return nullptr;
        case TrackType_Audio:
            if (auto* audio = dynamic_cast<const AudioTrack*>(&source))
                return std::make_shared<AudioTrack>(*audio, std::move(graph), copyFlag, true);
            return nullptr;
        case TrackType_Instrument:
            if (auto* midi = dynamic_cast<const MidiTrack*>(&source))
                return std::make_shared<MidiTrack>(*midi, std::move(graph), copyFlag, true);
            return nullptr;
        case TrackType_Bus:
            if (auto* bus = dynamic_cast<const BusTrack*>(&source))
                return std::make_shared<BusTrack>(*bus, std::move(graph), copyFlag);
            return nullptr;
        default:
            return nullptr;
    }
}
} // namespace

TrackCollection::TrackCollection(ITrackGroup* ownerGroup) : owner(ownerGroup) {}

TrackCollection::TrackCollection(const TrackCollection& source, ITrackGroup* ownerGroup, std::shared_ptr<IProcessorGraph> graph, bool copyFlag)
    : Broadcaster(), owner(ownerGroup)
{
    for (const auto& track : source.tracks)
        if (auto copy = CopyTrack(*track, graph, copyFlag))
            Append(std::move(copy));
}

TrackCollection::~TrackCollection()
{
    tracks.clear();
}

void TrackCollection::Insert(std::shared_ptr<IPryxTrack> track, size_t index)
{
    if (track == nullptr)
        return;
    index = std::min(index, tracks.size());
    tracks.insert(tracks.begin() + static_cast<std::ptrdiff_t>(index), track);
    track->SetParentId(owner != nullptr ? owner->GetContainerId() : juce::Uuid::null());
    BroadcastBlocking(ETrackCollectionHint::TrackAdded, InsertedTrackInfo { this, &track, static_cast<uint32_t>(index) });
    Broadcast(ETrackCollectionHint::Inserted, track->GetId());
}

pz::Result TrackCollection::Remove(const juce::Uuid& trackId)
{
    BroadcastBlocking(ETrackCollectionHint::Removing, trackId);
    // Matched by id, so an unknown id cannot take another track with it.
    auto found = std::find_if(tracks.begin(), tracks.end(), [&](const auto& t) { return t->GetId() == trackId; });
    if (found != tracks.end())
        tracks.erase(found);
    BroadcastBlocking(ETrackCollectionHint::Removed, trackId);
    return pz::Result_Success;
}

bool TrackCollection::Contains(const juce::Uuid& trackId) const
{
    return std::any_of(tracks.begin(), tracks.end(), [&](const auto& t) { return t->GetId() == trackId; });
}

uint32_t TrackCollection::IndexOfIdInList(const juce::Uuid& trackId, const TrackFilter& filter) const
{
    const bool all = IsAllTracksFilter(filter);
    uint32_t position = 0;
    for (const auto& track : tracks)
    {
        const bool passes = all || track->MatchesFilter(filter);
        if (track->GetId() == trackId)
            return passes ? position : 0;
        if (passes)
            ++position;
    }
    return 0;
}

std::shared_ptr<IPryxTrack> TrackCollection::GetTrackAt(uint32_t index, const TrackFilter& filter) const
{
    if (index >= tracks.size())
        return nullptr;
    if (filter.kindMask == TrackType_Any && filter.stateMask == 3)
        return tracks[index];
    uint32_t passing = 0;
    for (const auto& track : tracks)
    {
        if (!track->MatchesFilter(filter))
            continue;
        if (passing == index)
            return track;
        ++passing;
    }
    return nullptr;
}

uint32_t TrackCollection::GetCount(int32_t scope, const TrackFilter& filter) const
{
    if (scope == TrackScope_List)
    {
        if (IsAllTracksFilter(filter))
            return static_cast<uint32_t>(tracks.size());
        return static_cast<uint32_t>(std::count_if(tracks.begin(), tracks.end(), [&](const auto& t) { return t->MatchesFilter(filter); }));
    }
    if (scope != TrackScope_Subtree)
        return 0;
    uint32_t count = 0;
    for (const auto& track : tracks)
    {
        if (track->MatchesFilter(filter))
            ++count;
        // A folder is entered whether or not it passed itself.
        if (auto* folder = dynamic_cast<const TrackGroup*>(track.get()))
            count += folder->GetChildren().GetCount(TrackScope_Subtree, filter);
    }
    return count;
}
} // namespace pryx
