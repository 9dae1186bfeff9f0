// Adding, inserting, removing, moving, grouping and ungrouping tracks. These are the steps the
// undoable track actions perform and undo, so none of them makes an undo entry of its own.
#include "Controller/TrackController.h"

#include "Controller/ClipController.h"
#include "Controller/IAppController.h"
#include "Controller/PryxController.h"
#include "Controller/SelectionController.h"
#include "Engine/Source/IMixerSource.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/Processor.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/MidiClip.h"
#include "Model/MidiTrack.h"
#include "Model/Project.h"
#include "Model/TrackGroup.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace pryx
{
namespace
{
constexpr uint32_t MiddleGrey = 0xFFC8C8C8;
// Folders above a track: a folder may sit at most three deep, any other track four.
constexpr int32_t MaxFolderDepthOfFolder = 3;
constexpr int32_t MaxFolderDepthOfTrack = 4;

using ClipVisitor = std::function<void(const std::shared_ptr<MediaClip>&, const juce::Uuid& trackId)>;

// Every clip of the track and, for a folder, of every track inside it. The clip lists are copies
// taken under the lists' own locks.
void VisitClips(const IPryxTrack& track, const ClipVisitor& visit)
{
    if (const auto* audio = dynamic_cast<const AudioTrack*>(&track))
    {
        if (audio->GetClips() != nullptr)
            for (const auto& clip : audio->GetClips()->GetClips())
                visit(clip, track.GetId());
    }
    else if (const auto* midi = dynamic_cast<const MidiTrack*>(&track))
    {
        if (midi->GetClips() != nullptr)
            for (const auto& clip : midi->GetClips()->GetClips())
                visit(clip, track.GetId());
    }
    else if (const auto* folder = dynamic_cast<const TrackGroup*>(&track))
    {
        const std::vector<std::shared_ptr<IPryxTrack>> children(folder->GetChildren().begin(), folder->GetChildren().end());
        for (const auto& child : children)
            VisitClips(*child, visit);
    }
}

int64_t OutputProcessorId(const IPryxTrack& track)
{
    const auto mixer = track.GetMixerSource();
    return mixer != nullptr ? mixer->GetProcessor().GetProcessorId() : -1;
}
} // namespace

void TrackController::SetStructureServices(SelectionController* selection, ClipController* clips) noexcept
{
    structureServicesGiven = true;
    structureSelection = selection;
    structureClips = clips;
}

SelectionController* TrackController::GetSelectionController() const
{
    if (structureServicesGiven)
        return structureSelection;
    auto* top = PryxController::GetCurrent();
    if (top == nullptr || top->GetTrackController() != this)
        return nullptr;
    auto* app = top->GetAppController();
    return app != nullptr ? &app->GetSelectionController() : nullptr;
}

ClipController* TrackController::GetClipController() const
{
    if (structureServicesGiven)
        return structureClips;
    auto* top = PryxController::GetCurrent();
    return top != nullptr && top->GetTrackController() == this ? top->GetClipController() : nullptr;
}

int32_t TrackController::NormalizeTrackKind(int32_t kind)
{
    return kind == TrackType_Audio || kind == TrackType_Instrument ? kind : 0;
}

void TrackController::MarkGraphForUpdate(bool force) const
{
    const Project* project = GetProject();
    const auto graph = project != nullptr ? project->GetProcessorGraph() : nullptr;
    if (graph == nullptr || graph->IsDirty())
        return;
    if (force || !graph->GetProcessors().empty())
        graph->MarkDirty();
}

void TrackController::RegisterTrackClips(const std::shared_ptr<IPryxTrack>& track)
{
    auto* clips = GetClipController();
    if (track == nullptr || clips == nullptr)
        return;
    // A clip already registered is refused there; that is fine.
    VisitClips(*track, [clips](const auto& clip, const juce::Uuid& trackId) { clips->RegisterClip(clip, trackId); });
}

void TrackController::UnregisterTrackClips(const std::shared_ptr<IPryxTrack>& track)
{
    auto* clips = GetClipController();
    if (track == nullptr || clips == nullptr)
        return;
    VisitClips(*track, [clips](const auto& clip, const juce::Uuid&) { clips->UnregisterClip(clip); });
}

std::shared_ptr<IPryxTrack> TrackController::AddTrack(int32_t kind, const juce::Uuid& parentId, const juce::Uuid& trackId)
{
    Project* project = GetProject();
    // A second track under a taken id would corrupt the project's index.
    if (project == nullptr || (!trackId.isNull() && project->HasTrack(trackId)))
        return nullptr;
    auto track = project->insertTrack(kind, parentId, trackId);
    if (track == nullptr)
        return nullptr;
    if (kind == TrackType_Folder)
        if (auto* selection = GetSelectionController())
        {
            selection->ClearAll();
            selection->SelectTrack(track->GetId(), ESelectionMode_Replace);
        }
    MarkGraphForUpdate(false);
    return track;
}

std::shared_ptr<IPryxTrack> TrackController::AddTrackAt(int32_t kind, int32_t index, const juce::Uuid& parentId)
{
    Project* project = GetProject();
    if (project == nullptr)
        return nullptr;
    const auto position = index >= 0 ? std::optional<uint32_t>(static_cast<uint32_t>(index)) : std::nullopt;
    auto track = project->insertTrack(kind, parentId, juce::Uuid::null(), position);
    if (track != nullptr)
        MarkGraphForUpdate(false);
    return track;
}

pz::Result TrackController::InsertTrack(std::shared_ptr<IPryxTrack> track) { return InsertTrackAt(-1, std::move(track)); }

pz::Result TrackController::InsertTrackAt(int32_t index, std::shared_ptr<IPryxTrack> track)
{
    Project* project = GetProject();
    if (project == nullptr || track == nullptr)
        return pz::Result_Error;
    // The same object or id twice would corrupt the index.
    if (project->HasTrack(track->GetId()))
        return pz::Result_Duplicate;
    RegisterTrackClips(track);
    const pz::Result result = index >= 0 ? project->insertTrack(track, static_cast<uint32_t>(index)) : project->insertTrack(track);
    if (result != pz::Result_Success)
    {
        UnregisterTrackClips(track);
        return result;
    }
    MarkGraphForUpdate(track->IsSoloed());
    return result;
}

pz::Result TrackController::RemoveTrackFromTree(const std::shared_ptr<IPryxTrack>& track)
{
    Project* project = GetProject();
    if (project == nullptr || track == nullptr)
        return pz::Result_Error;
    const pz::Result result = project->RemoveTrack(track->GetId());
    if (result == pz::Result_Success)
        UnregisterTrackClips(track);
    MarkGraphForUpdate(false);
    return result;
}

pz::Result TrackController::RemoveTrack(const juce::Uuid& trackId)
{
    auto* selection = GetSelectionController();
    std::vector<juce::Uuid> selectedBefore;
    if (selection != nullptr)
        selectedBefore = selection->GetTrackSelection().GetUnkeyedItems();

    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_Error;
    const auto track = GetTrack(trackId);
    if (track == nullptr || track->IsRecording())
        return pz::Result_Error;

    // Plug-in editor windows belong to the main component, which keeps none yet.
    if (selection != nullptr)
    {
        selection->RemoveTimeRangesOfLane(trackId);
        // A folder takes its tracks along: their ranges would name tracks that are gone.
        for (const auto& id : GetChildTrackIds(trackId, true))
            selection->RemoveTimeRangesOfLane(id);
        selection->DeselectTrack(trackId);
        VisitClips(*track, [selection](const auto& clip, const juce::Uuid&) { selection->DeselectClip(clip->GetId()); });
    }

    const pz::Result result = RemoveTrackFromTree(track);

    if (selection != nullptr)
    {
        const bool lostSelected = std::any_of(selectedBefore.begin(), selectedBefore.end(),
                                              [project](const auto& id) { return !project->HasTrack(id); });
        if (lostSelected)
            selection->ClearTrackSelection();
    }
    return result;
}

bool TrackController::CanMoveTrack(const juce::Uuid& trackId, const juce::Uuid& newParentId) const
{
    const Project* project = GetProject();
    if (project == nullptr)
        return false;
    if (newParentId.isNull())
        return true;
    const auto track = GetTrack(trackId);
    if (track == nullptr || !project->IsFolderTrack(newParentId))
        return false;
    const int32_t d = GetTrackDepth(newParentId);

    if (track->IsBusTrack())
    {
        const auto graph = project->GetProcessorGraph();
        const auto folder = GetTrack(newParentId);
        const int64_t source = OutputProcessorId(*track);
        const int64_t destination = OutputProcessorId(*folder);
        return graph == nullptr || source < 0 || destination < 0 || !graph->IsFeedbackConnection(source, destination);
    }
    if (track->IsFolder())
    {
        if (d + 1 > MaxFolderDepthOfFolder)
            return false;
        const int32_t e = GetTrackDepth(trackId);
        for (const auto& id : GetChildTrackIds(trackId, true))
        {
            const int32_t after = d + 1 + GetTrackDepth(id) - e;
            if (after > (IsFolderTrack(id) ? MaxFolderDepthOfFolder : MaxFolderDepthOfTrack))
                return false;
        }
        return true;
    }
    return d + 1 <= MaxFolderDepthOfTrack;
}

pz::Result TrackController::MoveTrackInTree(const juce::Uuid& trackId, const juce::Uuid& newParentId, std::optional<uint32_t> index,
                                            bool routeToParent, bool hadParent)
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_Error;
    pz::Result result = pz::Result_Error;
    {
        // The audio thread walks the track tree (armed tracks) under this mutex.
        std::scoped_lock lock(project->GetEngineMutex());
        result = project->MoveTrack(trackId, newParentId, index, routeToParent);
    }
    if (!newParentId.isNull() || hadParent)
        MarkGraphForUpdate(false);
    return result;
}

pz::Result TrackController::MoveTrack(const juce::Uuid& trackId, const juce::Uuid& newParentId, std::optional<uint32_t> index,
                                      bool routeToParent)
{
    if (!CanMoveTrack(trackId, newParentId) || GetProject() == nullptr || !HasTrack(trackId))
        return pz::Result_Error;

    auto* selection = GetSelectionController();
    const bool wasSelected = selection != nullptr && selection->GetTrackSelection().ContainsItem(juce::Uuid::null(), trackId);
    const bool hadParent = !GetParentId(trackId).isNull();
    if (selection != nullptr)
        selection->DeselectTrack(trackId);

    const pz::Result result = MoveTrackInTree(trackId, newParentId, index, routeToParent, hadParent);

    if (wasSelected)
        selection->SelectTrack(trackId, ESelectionMode_Replace);
    return result;
}

pz::Result TrackController::GroupTracks(const std::vector<juce::Uuid>& trackIds, std::shared_ptr<IPryxTrack>& folder,
                                        const std::optional<std::set<juce::Uuid>>& routedIds, bool expanded)
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;

    // The listed tracks that exist, each once, in display order.
    std::vector<juce::Uuid> ordered;
    for (const auto& id : trackIds)
    {
        if (id.isNull())
            return pz::Result_NotFound;
        if (project->HasTrack(id) && std::find(ordered.begin(), ordered.end(), id) == ordered.end())
            ordered.push_back(id);
    }
    std::sort(ordered.begin(), ordered.end(),
              [this](const auto& a, const auto& b) { return GetTrackIndex(a, false) < GetTrackIndex(b, false); });
    if (ordered.empty())
        return pz::Result_NotFound;
    for (const auto& id : ordered)
    {
        // The master bus feeds the device: inside a folder it would feed itself.
        if (GetTrackDepth(id) >= MaxFolderDepthOfTrack || id == project->GetMasterBusId())
            return pz::Result_NotFound;
    }

    pz::Result result = pz::Result_Success;
    bool allOneColour = true;
    bool setExpanded = false;
    const uint32_t colour = GetTrackColor(ordered.front(), 0);
    {
        std::scoped_lock lock(project->GetEngineMutex());
        const juce::Uuid parentId = GetParentId(ordered.front());
        const int32_t index = GetTrackIndex(ordered.front(), true);
        if (folder != nullptr)
        {
            folder->SetParentId(parentId);
            result = InsertTrackAt(index, folder);
            if (result != pz::Result_Success)
                return result;
        }
        else
        {
            folder = project->insertTrack(TrackType_Folder, parentId, juce::Uuid(), static_cast<uint32_t>(index));
            if (folder == nullptr)
                return pz::Result_Error;
            MarkGraphForUpdate(false);
        }
        const juce::Uuid folderId = folder->GetId();

        for (const auto& id : ordered)
        {
            if (allOneColour)
                allOneColour = GetTrackColor(id, 0) == colour;
            const bool route = !routedIds.has_value() || routedIds->count(id) != 0;
            result = MoveTrackInTree(id, folderId, std::nullopt, route, !GetParentId(id).isNull());
            if (result == pz::Result_Success && IsFolderExpanded(folderId) != expanded)
                setExpanded = true;
        }
    }

    // Hints and selection changes go out once the engine mutex is released.
    const juce::Uuid folderId = folder->GetId();
    if (setExpanded)
        SetFolderExpanded(folderId, expanded);
    if (allOneColour)
        SetTrackColors(folderId, colour, MiddleGrey, colour);
    if (auto* selection = GetSelectionController())
    {
        selection->ClearTrackSelection();
        selection->SelectTrack(folderId, ESelectionMode_Replace);
    }
    return result;
}

pz::Result TrackController::UngroupFolder(const juce::Uuid& folderId, bool routeToParent)
{
    Project* project = GetProject();
    const auto folder = project != nullptr ? project->GetTrackGroup(folderId) : nullptr;
    if (folder == nullptr)
        return pz::Result_NotFound;

    std::vector<juce::Uuid> children;
    {
        std::scoped_lock lock(project->GetEngineMutex());
        const juce::Uuid parentId = folder->GetParentId();
        const int32_t index = GetTrackIndex(folderId, true);
        children = GetChildTrackIds(folderId, false);
        uint32_t moved = 0;
        for (const auto& child : children)
        {
            MoveTrackInTree(child, parentId, static_cast<uint32_t>(index) + moved, routeToParent, true);
            ++moved;
        }
        RemoveTrackFromTree(folder);
    }

    if (auto* selection = GetSelectionController())
    {
        selection->RemoveTimeRangesOfLane(folderId);
        selection->DeselectTrack(folderId);
        selection->ClearTrackSelection();
        if (!children.empty())
            selection->SelectTrack(children.front(), ESelectionMode_Replace);
    }
    return pz::Result_Success;
}
} // namespace pryx
