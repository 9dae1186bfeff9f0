#include "Controller/TrackController.h"

#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/ClipClock.h"
#include "Model/MidiClip.h"
#include "Model/MidiTrack.h"
#include "Model/Project.h"
#include "Model/TrackGroup.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace pryx
{
namespace
{
// Sample position of a time; nullopt when it cannot be converted.
std::optional<int64_t> SamplePosition(const Time& time)
{
    const Time samples = ClipClock::ConvertTo(time, Time::Samples);
    if (!samples.IsSamples())
        return std::nullopt;
    const double value = samples.GetValue();
    if (std::isnan(value) || value > static_cast<double>(Time::MaxSamples))
        return Time::MaxSamples;
    return static_cast<int64_t>(value);
}

void AppendChildIds(const TrackGroup& folder, bool recursive, std::vector<juce::Uuid>& out)
{
    for (const auto& child : folder.GetChildren())
    {
        out.push_back(child->GetId());
        if (recursive)
            if (const auto* inner = dynamic_cast<const TrackGroup*>(child.get()))
                AppendChildIds(*inner, true, out);
    }
}
} // namespace

TrackController::TrackController(PryxController&) {}

TrackController::TrackController(ICurrentProject& source) : projectSource(&source) {}

TrackController::~TrackController() = default;

Project* TrackController::GetProject() const { return projectSource != nullptr ? projectSource->GetCurrentProject() : nullptr; }

TrackController::TrackList TrackController::GetFlatTrackList(uint32_t kindMask) const
{
    const Project* project = GetProject();
    if (project == nullptr)
        return {};
    TrackList tracks = project->GetAllTracks();
    std::erase_if(tracks, [kindMask](const auto& track) { return (static_cast<uint32_t>(track->GetType()) & kindMask) == 0; });
    return tracks;
}

int32_t TrackController::GetFlatTrackIndex(const juce::Uuid& trackId) const
{
    const Project* project = GetProject();
    if (project == nullptr)
        return 0;
    const auto tracks = project->GetAllTracks();
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i]->GetId() == trackId)
            return static_cast<int32_t>(i);
    return 0;
}

int32_t TrackController::GetTrackCount() const
{
    const Project* project = GetProject();
    return project != nullptr ? static_cast<int32_t>(project->GetTrackCount()) : 0;
}

juce::Uuid TrackController::GetTrackIdAt(int32_t index) const
{
    const Project* project = GetProject();
    if (project == nullptr || index < 0)
        return juce::Uuid::null();
    const auto tracks = project->GetAllTracks();
    return static_cast<size_t>(index) < tracks.size() ? tracks[static_cast<size_t>(index)]->GetId() : juce::Uuid::null();
}

int32_t TrackController::GetTrackCountInFolder(const juce::Uuid& folderId) const
{
    const Project* project = GetProject();
    if (project == nullptr || folderId.isNull() || !project->IsFolderTrack(folderId))
        return 0;
    return static_cast<int32_t>(project->CountTracks(folderId, TrackScope_Subtree));
}

int32_t TrackController::GetTrackDepth(const juce::Uuid& trackId) const
{
    const Project* project = GetProject();
    return project != nullptr && project->HasTrack(trackId) ? static_cast<int32_t>(project->GetTrackDepth(trackId)) : 0;
}

juce::Uuid TrackController::GetParentId(const juce::Uuid& trackId) const
{
    const Project* project = GetProject();
    return project != nullptr && project->HasTrack(trackId) ? project->GetParentId(trackId) : juce::Uuid::null();
}

bool TrackController::IsFolderOpen(const juce::Uuid& trackId) const
{
    const Project* project = GetProject();
    if (project == nullptr)
        return false;
    const auto folder = project->GetTrackGroup(trackId);
    return folder != nullptr && folder->IsOpen();
}

bool TrackController::IsFolderTrack(const juce::Uuid& trackId) const { return GetTrackType(trackId) == TrackType_Folder; }

int32_t TrackController::GetTrackType(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetType() : 0;
}

bool TrackController::HasTrack(const juce::Uuid& trackId) const
{
    const Project* project = GetProject();
    return project != nullptr && !trackId.isNull() && project->HasTrack(trackId);
}

std::vector<juce::Uuid> TrackController::GetChildTrackIds(const juce::Uuid& folderId, bool recursive) const
{
    std::vector<juce::Uuid> ids;
    const Project* project = GetProject();
    if (project == nullptr || folderId.isNull())
        return ids;
    if (const auto folder = project->GetTrackGroup(folderId))
        AppendChildIds(*folder, recursive, ids);
    return ids;
}

std::shared_ptr<IPryxTrack> TrackController::GetTrack(const juce::Uuid& trackId) const
{
    const Project* project = GetProject();
    return project != nullptr && !trackId.isNull() ? project->GetTrack(trackId) : nullptr;
}

int32_t TrackController::GetTrackIndex(const juce::Uuid& trackId, bool inParent) const
{
    const Project* project = GetProject();
    if (project == nullptr || !project->HasTrack(trackId))
        return 0;
    return static_cast<int32_t>(project->IndexOfTrack(trackId, inParent ? TrackScope_List : TrackScope_Subtree, AllTracksFilter()));
}

int32_t TrackController::GetMaxChildTrackDepth(const juce::Uuid& trackId) const
{
    const Project* project = GetProject();
    return project != nullptr && project->HasTrack(trackId) ? static_cast<int32_t>(project->GetMaxChildTrackDepth(trackId)) : 0;
}

juce::Uuid TrackController::GetTrackOfAutomationLane(const juce::Uuid& laneId) const
{
    if (laneId.isNull())
        return juce::Uuid::null();
    for (const auto& track : GetFlatTrackList(TrackType_Any))
    {
        const auto lanes = track->GetAutomationLaneIds();
        if (std::find(lanes.begin(), lanes.end(), laneId) != lanes.end())
            return track->GetId();
    }
    return juce::Uuid::null();
}

bool TrackController::CanNestInFolder(const juce::Uuid& folderId) const
{
    if (folderId.isNull())
        return true;
    return HasTrack(folderId) && GetTrackDepth(folderId) < static_cast<int32_t>(Project::MaxFolderDepth);
}

bool TrackController::CanGroupTracks(const std::vector<juce::Uuid>& trackIds) const
{
    const Project* project = GetProject();
    for (const auto& id : trackIds)
    {
        // A missing track cannot be grouped, and neither can the project's own track.
        if (id.isNull() || project == nullptr || !project->HasTrack(id) || id == project->GetMasterBusId())
            return false;
        if (GetTrackDepth(id) >= static_cast<int32_t>(Project::MaxFolderDepth))
            return false;
    }
    return true;
}

bool TrackController::IsSingleFolder(const std::vector<juce::Uuid>& trackIds) const
{
    return trackIds.size() == 1 && IsFolderTrack(trackIds.front());
}

bool TrackController::HaveSameParent(const std::vector<juce::Uuid>& trackIds) const
{
    if (trackIds.empty())
        return false;
    const juce::Uuid parent = GetParentId(trackIds.front());
    if (parent.isNull())
        return false;
    for (const auto& id : trackIds)
        if (!HasTrack(id) || GetParentId(id) != parent)
            return false;
    return true;
}

void TrackController::MakeCurrentTrack(const juce::Uuid& trackId)
{
    if (HasTrack(trackId))
        currentTrack = trackId;
}

void TrackController::ReleaseCurrentTrack(const juce::Uuid& trackId)
{
    if (currentTrack == trackId)
        currentTrack = juce::Uuid::null();
}

std::vector<std::shared_ptr<MediaClip>> TrackController::GetTrackClips(const juce::Uuid& trackId) const
{
    std::vector<std::shared_ptr<MediaClip>> clips;
    const auto track = GetTrack(trackId);
    if (const auto* audio = dynamic_cast<const AudioTrack*>(track.get()))
    {
        for (auto& clip : audio->GetClips()->GetClips())
            clips.push_back(std::move(clip));
    }
    else if (const auto* midi = dynamic_cast<const MidiTrack*>(track.get()))
    {
        for (auto& clip : midi->GetClips()->GetClips())
            clips.push_back(std::move(clip));
    }
    return clips;
}

TrackController::ClipMap TrackController::GetClipsInRange(const juce::Uuid& trackId, const Time& start, const Time& end) const
{
    ClipMap result;
    const auto from = SamplePosition(ClipClock::Earlier(start, end));
    const auto to = SamplePosition(ClipClock::Later(start, end));
    if (!from || !to)
        return result;
    for (auto& clip : GetTrackClips(trackId))
    {
        const auto clipStart = SamplePosition(clip->GetRegionRenderStart(0));
        const auto clipEnd = SamplePosition(clip->GetRegionRenderEnd(0));
        if (!clipStart || !clipEnd)
            continue;
        // Touching at one end is not an overlap.
        if (*clipStart < *to && *clipEnd > *from)
            result.emplace(clip->GetId(), std::move(clip));
    }
    return result;
}

bool TrackController::HasClipsInRange(const juce::Uuid& trackId, const Time& earlier, const Time& later) const
{
    return !GetClipsInRange(trackId, earlier, later).empty();
}
} // namespace pryx
