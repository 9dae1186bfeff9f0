#include "Controller/Undo/TrackStructureActions.h"

#include "Controller/Selection/SelectionUndo.h"
#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"
#include "Controller/Undo/PryxUndoManager.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Model/IPryxTrack.h"
#include "Model/Project.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

namespace pryx
{
namespace
{
// Holds the graph's edit flag raised while the tree is restructured, and puts the former value
// back also when a step throws.
class ScopedEditFlag
{
public:
    explicit ScopedEditFlag(const TrackController& tracks)
    {
        const Project* project = tracks.GetProject();
        graph = project != nullptr ? project->GetProcessorGraph() : nullptr;
        if (graph != nullptr)
            former = graph->GetSoloSuspension().exchange(true);
    }
    ~ScopedEditFlag()
    {
        if (graph != nullptr)
            graph->GetSoloSuspension().exchange(former);
    }
    ScopedEditFlag(const ScopedEditFlag&) = delete;
    ScopedEditFlag& operator=(const ScopedEditFlag&) = delete;

private:
    std::shared_ptr<IProcessorGraph> graph;
    bool former = false;
};

std::vector<juce::Uuid> IdsOf(const std::vector<std::shared_ptr<IPryxTrack>>& list)
{
    std::vector<juce::Uuid> ids;
    ids.reserve(list.size());
    for (const auto& track : list)
        ids.push_back(track->GetId());
    return ids;
}

// Reorders one container's children to follow the wanted order; only ids it holds are moved.
void ReorderChildren(Project& project, const juce::Uuid& parentId, const std::vector<juce::Uuid>& wanted)
{
    for (uint32_t position = 0; position < wanted.size(); ++position)
    {
        if (project.GetTrackIdAt(parentId, position, TrackScope_List) != wanted[position])
            project.MoveTrack(wanted[position], parentId, position, false);
    }
}
} // namespace

// ---- UndoableAddTrack ----

UndoableAddTrack::UndoableAddTrack(TrackController& controller, std::shared_ptr<IPryxTrack> given, int32_t at, const juce::Uuid& folder)
    : tracks(controller), kind(given != nullptr ? given->GetType() : 0), index(at), folderId(folder), track(std::move(given))
{
}

UndoableAddTrack::UndoableAddTrack(TrackController& controller, int32_t trackKind, const juce::Uuid& folder)
    : tracks(controller), kind(trackKind), index(-1), folderId(folder)
{
}

UndoableAddTrack::UndoableAddTrack(TrackController& controller, int32_t trackKind, int32_t at, const juce::Uuid& folder)
    : tracks(controller), kind(trackKind), index(at), folderId(folder)
{
}

bool UndoableAddTrack::perform()
{
    if (track != nullptr)
    {
        if (!folderId.isNull())
            track->SetParentId(folderId);
        result = track;
        const pz::Result inserted = index < 0 ? tracks.InsertTrack(track) : tracks.InsertTrackAt(index, track);
        if (inserted != pz::Result_Success)
            return false;
        // Every later redo puts it back where it went now.
        if (index < 0)
            index = tracks.GetTrackIndex(track->GetId(), true);
        return true;
    }
    if (index >= 0)
    {
        track = tracks.AddTrackAt(kind, index, folderId);
    }
    else
    {
        track = tracks.AddTrack(kind, folderId, juce::Uuid::null());
        if (track != nullptr)
            index = tracks.GetTrackIndex(track->GetId(), true);
    }
    result = track;
    return track != nullptr;
}

bool UndoableAddTrack::undo()
{
    return track != nullptr && tracks.RemoveTrack(track->GetId()) == pz::Result_Success;
}

// ---- UndoableRemoveTrack ----

UndoableRemoveTrack::UndoableRemoveTrack(TrackController& controller, const juce::Uuid& trackId)
    : tracks(controller), track(controller.GetTrack(trackId)), index(controller.GetTrackIndex(trackId, true))
{
}

bool UndoableRemoveTrack::perform()
{
    // The track may have left the project since the action was made.
    if (track == nullptr || tracks.GetTrack(track->GetId()) != track)
        return false;
    const juce::Uuid id = track->GetId();
    Project* project = tracks.GetProject();
    auto* selection = tracks.GetSelectionController();

    wasCurrent = project != nullptr && project->GetCurrentTrackId() == id;
    wasLastSelected = selection != nullptr && selection->GetLastSelectedTrack() == id;
    if ((wasCurrent || wasLastSelected) && project != nullptr)
        project->SetCurrentTrackId(juce::Uuid::null());
    wasSelected = selection != nullptr && selection->GetTrackSelection().ContainsItem(juce::Uuid::null(), id);
    if (wasSelected)
        selection->DeselectTrack(id);
    return tracks.RemoveTrack(id) == pz::Result_Success;
}

bool UndoableRemoveTrack::undo()
{
    if (track == nullptr || tracks.InsertTrackAt(index, track) != pz::Result_Success)
        return false;
    const juce::Uuid id = track->GetId();
    if (wasSelected)
        if (auto* selection = tracks.GetSelectionController())
            selection->SelectTrack(id, ESelectionMode_Add);
    if (wasLastSelected || wasCurrent)
        if (Project* project = tracks.GetProject())
            project->SetCurrentTrackId(id);
    return true;
}

// ---- UndoableAddTrackRespectively ----

UndoableAddTrackRespectively::UndoableAddTrackRespectively(TrackController& controller, std::shared_ptr<IPryxTrack> given)
    : tracks(controller), track(std::move(given))
{
}

bool UndoableAddTrackRespectively::perform()
{
    result = track;
    if (track == nullptr)
        return false;
    if (removal != nullptr)
    {
        if (!removal->undo())
            return false;
        removal.reset();
    }
    return true;
}

bool UndoableAddTrackRespectively::undo()
{
    if (track == nullptr)
        return false;
    removal = std::make_unique<UndoableRemoveTrack>(tracks, track->GetId());
    if (removal->perform())
        return true;
    removal.reset();
    return false;
}

// ---- UndoableSaveRestoreTrackOrder ----

UndoableSaveRestoreTrackOrder::UndoableSaveRestoreTrackOrder(TrackController& controller) : tracks(controller) {}

bool UndoableSaveRestoreTrackOrder::perform()
{
    // The tracks view has no scroll position to keep yet.
    rootIds.clear();
    collectionIds.clear();
    const Project* project = tracks.GetProject();
    if (project == nullptr)
        return true;
    rootIds = IdsOf(project->GetGroupTracks(juce::Uuid::null(), TrackScope_List));
    collectionIds = IdsOf(project->GetAllTracks());
    return true;
}

bool UndoableSaveRestoreTrackOrder::undo()
{
    Project* project = tracks.GetProject();
    if (project == nullptr)
        return false;
    const auto sameSet = [](std::vector<juce::Uuid> a, std::vector<juce::Uuid> b)
    {
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    };
    if (!sameSet(rootIds, IdsOf(project->GetGroupTracks(juce::Uuid::null(), TrackScope_List)))
        || !sameSet(collectionIds, IdsOf(project->GetAllTracks())))
        return false;

    // The display order follows the tree, so the order comes back by ordering the top level and
    // then every folder's children as the snapshot lists them; no track changes its folder.
    std::unordered_map<juce::Uuid, std::vector<juce::Uuid>, TrackIdHash> wantedChildren;
    for (const auto& id : collectionIds)
    {
        const juce::Uuid parent = project->GetParentId(id);
        if (!parent.isNull())
            wantedChildren[parent].push_back(id);
    }
    std::scoped_lock lock(project->GetEngineMutex());
    ReorderChildren(*project, juce::Uuid::null(), rootIds);
    for (const auto& id : collectionIds)
        if (const auto found = wantedChildren.find(id); found != wantedChildren.end())
            ReorderChildren(*project, id, found->second);
    project->NumberTracks();
    return true;
}

// ---- UndoableSaveRestoreTrackOutput ----

UndoableSaveRestoreTrackOutput::UndoableSaveRestoreTrackOutput(TrackController& controller, const juce::Uuid& id)
    : tracks(controller), trackId(id)
{
}

bool UndoableSaveRestoreTrackOutput::perform()
{
    recordedDestination = tracks.GetTrackOutput(trackId);
    recordedChannel = tracks.GetTrackOutputChannelIndex(trackId);
    result = pz::Result_Success;
    return true;
}

bool UndoableSaveRestoreTrackOutput::undo()
{
    return tracks.SetTrackOutput(trackId, recordedDestination, recordedChannel) == pz::Result_Success;
}

// ---- UndoableSetTrackOutput ----

UndoableSetTrackOutput::UndoableSetTrackOutput(TrackController& controller, const juce::Uuid& id, const juce::Uuid& destination,
                                               int32_t outputChannel)
    : tracks(controller), trackId(id), destinationId(destination), channel(outputChannel)
{
}

bool UndoableSetTrackOutput::perform()
{
    formerDestinationId = tracks.GetTrackOutput(trackId);
    formerChannel = tracks.GetTrackOutputChannelIndex(trackId);
    result = tracks.SetTrackOutput(trackId, destinationId, channel);
    return result == pz::Result_Success;
}

bool UndoableSetTrackOutput::undo()
{
    return tracks.SetTrackOutput(trackId, formerDestinationId, formerChannel) == pz::Result_Success;
}

// ---- UndoableMoveTrack ----

UndoableMoveTrack::UndoableMoveTrack(TrackController& controller, const juce::Uuid& id, const juce::Uuid& targetFolder,
                                     std::optional<uint32_t> target, bool route)
    : tracks(controller), trackId(id), targetFolderId(targetFolder), formerFolderId(controller.GetParentId(id)), targetIndex(target),
      formerIndex(controller.GetTrackIndex(id, true)), routeToParent(route)
{
}

bool UndoableMoveTrack::perform()
{
    const ScopedEditFlag editing(tracks);
    PerformChild<UndoableSaveRestoreTrackOrder>(tracks);
    PerformChild<UndoableSaveRestoreTrackOutput>(tracks, trackId);
    result = tracks.MoveTrack(trackId, targetFolderId, targetIndex, routeToParent);
    if (result == pz::Result_Success)
        return true;
    UndoChildren(true);
    return false;
}

bool UndoableMoveTrack::undo()
{
    const pz::Result moved = tracks.MoveTrack(trackId, formerFolderId, static_cast<uint32_t>(std::max(formerIndex, 0)), routeToParent);
    // The output goes back first, then the order.
    UndoChildren(true);
    return moved == pz::Result_Success;
}

// ---- UndoableGroupTracks ----

UndoableGroupTracks::UndoableGroupTracks(TrackController& controller, std::vector<juce::Uuid> ids, bool all, bool expandedState)
    : tracks(controller), trackIds(std::move(ids)), reRouteAll(all), expanded(expandedState)
{
}

bool UndoableGroupTracks::perform()
{
    const ScopedEditFlag editing(tracks);
    PerformChild<UndoableSaveRestoreTrackOrder>(tracks);

    // Each track's output as it was, so undo puts back every output, also of tracks that keep
    // routing to another destination inside the folder.
    std::set<juce::Uuid> rerouted;
    formerPlaces.clear();
    for (const auto& id : trackIds)
    {
        PerformChild<UndoableSaveRestoreTrackOutput>(tracks, id);
        if (reRouteAll || tracks.IsTrackOutputToParent(id))
            rerouted.insert(id);
        if (tracks.HasTrack(id))
            formerPlaces.push_back({ id, tracks.GetParentId(id), tracks.GetTrackIndex(id, true) });
    }
    std::sort(formerPlaces.begin(), formerPlaces.end(),
              [this](const Place& a, const Place& b) { return tracks.GetTrackIndex(a.id, false) < tracks.GetTrackIndex(b.id, false); });

    auto grouped = folder;
    tracks.GroupTracks(trackIds, grouped, rerouted, expanded);
    if (folder == nullptr)
        folder = grouped;
    result = folder;
    if (folder != nullptr && tracks.GetTrack(folder->GetId()) == folder)
        return true;
    UndoChildren(true);
    return false;
}

bool UndoableGroupTracks::undo()
{
    const bool ungrouped = folder != nullptr && tracks.UngroupFolder(folder->GetId(), false) == pz::Result_Success;
    // Dissolving puts every grouped track at the top of the folder's place; a track that sat in a
    // folder grouped with it goes back into that folder.
    if (ungrouped)
        for (const auto& place : formerPlaces)
            if (tracks.HasTrack(place.id) && tracks.GetParentId(place.id) != place.parentId)
                tracks.MoveTrack(place.id, place.parentId, static_cast<uint32_t>(std::max(place.index, 0)), false);
    UndoChildren(true);
    return ungrouped;
}

// ---- UndoableUngroupTracks ----

UndoableUngroupTracks::UndoableUngroupTracks(TrackController& controller, const juce::Uuid& id) : tracks(controller), folderId(id) {}

bool UndoableUngroupTracks::perform()
{
    orderSnapshot = std::make_unique<UndoableSaveRestoreTrackOrder>(tracks);
    if (!orderSnapshot->perform())
    {
        orderSnapshot.reset();
        result = pz::Result_Error;
        return false;
    }
    const ScopedEditFlag editing(tracks);
    if (folder == nullptr)
        folder = tracks.GetTrack(folderId);
    if (folder == nullptr || tracks.GetTrack(folderId) != folder)
    {
        result = pz::Result_NotFound;
        return false;
    }
    if (childIds.empty())
        childIds = tracks.GetChildTrackIds(folderId, false);

    // What the folder looked like, so undo gives back the same folder and not a recoloured,
    // collapsed one, with its tracks routed as they were.
    formerParentId = tracks.GetParentId(folderId);
    formerIndex = tracks.GetTrackIndex(folderId, true);
    wasExpanded = tracks.IsFolderExpanded(folderId);
    formerColours = { folder->GetColour(0), folder->GetSecondColour(), folder->GetColour(1) };
    for (const auto& id : childIds)
        PerformChild<UndoableSaveRestoreTrackOutput>(tracks, id);

    result = tracks.UngroupFolder(folderId, true);
    if (result == pz::Result_Success)
        return true;
    UndoChildren(true);
    return false;
}

bool UndoableUngroupTracks::undo()
{
    bool regrouped = false;
    if (folder != nullptr)
    {
        if (childIds.empty())
        {
            folder->SetParentId(formerParentId);
            regrouped = tracks.InsertTrackAt(formerIndex, folder) == pz::Result_Success;
        }
        else
        {
            auto given = folder;
            regrouped = tracks.GroupTracks(childIds, given, std::nullopt, wasExpanded) == pz::Result_Success;
        }
    }
    if (regrouped)
    {
        tracks.SetTrackColors(folderId, formerColours[0], formerColours[1], formerColours[2]);
        UndoChildren(true);
    }
    const bool ordered = regrouped && orderSnapshot != nullptr && orderSnapshot->undo();
    orderSnapshot.reset();
    return ordered;
}

// ---- PerformAddTrack ----

std::shared_ptr<IPryxTrack> PerformAddTrack(juce::UndoManager& undo, TrackController& tracks, int32_t kind, const juce::Uuid& folderId)
{
    juce::String name;
    switch (kind)
    {
        case TrackType_Audio: name = "Add Audio Track"; break;
        case TrackType_Instrument: name = "Add Instrument Track"; break;
        case TrackType_Bus: name = "Add Bus Track"; break;
        case TrackType_Folder: name = "Add Folder"; break;
        default: return nullptr;
    }
    undo.beginNewTransaction(name);
    auto track = PerformUndoable<UndoableAddTrack>(undo, std::shared_ptr<IPryxTrack>(), tracks, kind, folderId);
    // Adding a folder already selects it alone.
    if (track != nullptr && kind != TrackType_Folder)
        if (auto* selection = tracks.GetSelectionController())
            undo.perform(new UndoableChangeSelection(*selection, ESelectionTypes_Tracks, std::set<juce::Uuid> { track->GetId() }));
    return track;
}
} // namespace pryx
