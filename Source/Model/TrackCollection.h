#pragma once

// The ordered child list of one track container; the order is the display order.
#include "Model/IPryxTrack.h"
#include "Model/ITrackGroup.h"
#include "PryxShared/Utils/Broadcaster.h"

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

namespace pryx
{
class TrackCollection;

enum class ETrackCollectionHint : int32_t
{
    Inserted = 0,     // plain, the track id
    TrackAdded = 1,   // blocking, InsertedTrackInfo
    Removing = 2,     // blocking, the track id
    Removed = 3,      // blocking, the track id
};

enum ETrackScope : int32_t
{
    TrackScope_Subtree = 0,
    TrackScope_List = 1,
};

// (collection, the inserting operation's own pointer, valid while the broadcast runs, index).
using InsertedTrackInfo = std::tuple<TrackCollection*, const std::shared_ptr<IPryxTrack>*, uint32_t>;

inline TrackFilter AllTracksFilter() { return TrackFilter { TrackType_Any, 3, true }; }
inline bool IsAllTracksFilter(const TrackFilter& filter)
{
    return filter.kindMask == TrackType_Any && filter.stateMask == 3 && filter.masterBusAnswer;
}

class TrackCollection : public pz::Utils::Broadcaster<ETrackCollectionHint>
{
public:
    using TrackList = std::vector<std::shared_ptr<IPryxTrack>>;

    explicit TrackCollection(ITrackGroup* owner);
    // Fills the list with copies of the source's tracks made on graph; copyFlag goes to every copy.
    TrackCollection(const TrackCollection& source, ITrackGroup* owner, std::shared_ptr<IProcessorGraph> graph, bool copyFlag);
    ~TrackCollection() override;

    TrackCollection(const TrackCollection&) = delete;
    TrackCollection& operator=(const TrackCollection&) = delete;

    ITrackGroup* GetOwner() const noexcept { return owner; }

    // Index must not exceed the size.
    void Insert(std::shared_ptr<IPryxTrack> track, size_t index);
    void Append(std::shared_ptr<IPryxTrack> track) { Insert(std::move(track), tracks.size()); }
    // An id that is not in the list removes nothing (the hints are still sent).
    pz::Result Remove(const juce::Uuid& trackId);

    // Position among the tracks that pass the filter; 0 for an id that is not found.
    uint32_t IndexOfIdInList(const juce::Uuid& trackId, const TrackFilter& filter) const;
    std::shared_ptr<IPryxTrack> GetTrackAt(uint32_t index, const TrackFilter& filter) const;
    uint32_t GetCount(int32_t scope, const TrackFilter& filter) const;
    bool Contains(const juce::Uuid& trackId) const;

    TrackList::const_iterator begin() const { return tracks.begin(); }
    TrackList::const_iterator end() const { return tracks.end(); }
    size_t size() const { return tracks.size(); }
    bool empty() const { return tracks.empty(); }
    const std::shared_ptr<IPryxTrack>& operator[](size_t index) const { return tracks[index]; }

private:
    ITrackGroup* const owner;
    TrackList tracks;
};

} // namespace pryx
