#include "Controller/TrackController.h"

#include "Config/IAppConfig.h"
#include "Controller/SelectionController.h"
#include "Controller/Undo/TrackPropertyActions.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/ClipClock.h"
#include "Model/MidiClip.h"
#include "Model/MidiTrack.h"
#include "Model/Project.h"
#include "Model/TrackGroup.h"
#include "Model/TrackImageCache.h"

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
    OnCurrentTrackSelected(trackId);
}

void TrackController::ReleaseCurrentTrack(const juce::Uuid& trackId)
{
    if (currentTrack == trackId)
        currentTrack = juce::Uuid::null();
    OnCurrentTrackDeselected(trackId);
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
namespace
{
constexpr uint32_t MiddleGrey = 0xFFC8C8C8;

// One transaction; a selected track spreads the edit over the whole selection in display order.
template <typename Action, typename Value>
void PerformOnTrackOrSelection(TrackController& controller, juce::UndoManager& undo, const SelectionController* selection,
                               const juce::Uuid& trackId, const juce::String& name, const Value& value)
{
    undo.beginNewTransaction(name);
    std::vector<juce::Uuid> targets;
    if (selection != nullptr)
        targets = selection->GetTracksSortedByIndex();
    if (std::find(targets.begin(), targets.end(), trackId) == targets.end())
        targets = { trackId };
    for (const auto& id : targets)
        if (controller.HasTrack(id))
            undo.perform(new Action(controller, id, value), name);
}
} // namespace

pz::Result TrackController::SetTrackColor(juce::UndoManager& undo, const SelectionController* selection, const juce::Uuid& trackId,
                                          uint32_t colour)
{
    PerformOnTrackOrSelection<UndoableSetTrackColor>(*this, undo, selection, trackId, "Set Track Color", colour);
    return pz::Result_Success;
}

pz::Result TrackController::SetTrackImage(juce::UndoManager& undo, const SelectionController* selection, const juce::Uuid& trackId,
                                          std::shared_ptr<juce::Drawable> image)
{
    PerformOnTrackOrSelection<UndoableSetTrackIcon>(*this, undo, selection, trackId, "Set Track Image", image);
    return pz::Result_Success;
}

uint32_t TrackController::GetTrackColor(const juce::Uuid& trackId, int32_t index) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetColour(index == 0 ? 0 : 1) : MiddleGrey;
}

pz::Result TrackController::SetTrackColors(const juce::Uuid& trackId, uint32_t first, uint32_t middle, uint32_t last)
{
    const auto track = GetTrack(trackId);
    if (track == nullptr)
        return pz::Result_NotFound;
    track->SetColours(first, middle, last);
    return pz::Result_Success;
}

std::shared_ptr<juce::Drawable> TrackController::GetTrackImage(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetImage() : nullptr;
}

pz::Result TrackController::ReplaceTrackImage(const juce::Uuid& trackId, std::shared_ptr<juce::Drawable> image)
{
    const auto track = GetTrack(trackId);
    if (track == nullptr)
        return pz::Result_NotFound;
    track->SetImage(std::move(image));
    return pz::Result_Success;
}

juce::String TrackController::GetTrackName(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetName() : juce::String();
}

pz::Result TrackController::SetTrackName(const juce::Uuid& trackId, const juce::String& name)
{
    const auto track = GetTrack(trackId);
    if (track == nullptr)
        return pz::Result_NotFound;
    track->SetName(name);
    return pz::Result_Success;
}

juce::String TrackController::GetTrackNumberText(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetNumberText() : juce::String();
}

juce::String TrackController::GetTrackDisplayName(const juce::Uuid& trackId, bool withNumber, bool forFileName) const
{
    const auto track = GetTrack(trackId);
    if (track == nullptr)
        return {};
    const juce::String name = withNumber ? track->GetNumberText() + " " + track->GetName() : track->GetName();
    return forFileName ? name.replaceCharacters(". ", "--") : name;
}

int32_t TrackController::GetTrackHeight(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetCurrentHeight() : 64;
}

pz::Result TrackController::SetTrackHeight(const juce::Uuid& trackId, int32_t height)
{
    const auto track = GetTrack(trackId);
    if (track == nullptr)
        return pz::Result_NotFound;
    // A negative height would wrap to a huge one; it means the smallest.
    track->SetHeight(static_cast<uint32_t>(std::max(height, 0)), true);
    return pz::Result_Success;
}

bool TrackController::IsFolderExpanded(const juce::Uuid& folderId) const
{
    const auto* folder = dynamic_cast<const TrackGroup*>(GetTrack(folderId).get());
    return folder != nullptr && folder->IsOpen();
}

pz::Result TrackController::SetFolderExpanded(const juce::Uuid& folderId, bool expanded)
{
    const auto track = GetTrack(folderId);
    auto* folder = dynamic_cast<TrackGroup*>(track.get());
    if (folder == nullptr)
        return pz::Result_NotFound;
    folder->SetOpen(expanded);
    return pz::Result_Success;
}

std::shared_ptr<IProcessorParameter> TrackController::GetTrackVolumeParameter(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetVolumeParameter() : nullptr;
}

std::shared_ptr<IProcessorParameter> TrackController::GetTrackPanParameter(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetPanParameter() : nullptr;
}

std::shared_ptr<IProcessorParameter> TrackController::GetTrackMuteParameter(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetMuteParameter() : nullptr;
}

std::shared_ptr<IProcessorParameter> TrackController::GetTrackSoloParameter(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetSoloParameter() : nullptr;
}

std::shared_ptr<IProcessorParameter> TrackController::GetTrackArmParameter(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetArmParameter() : nullptr;
}

std::shared_ptr<IProcessorParameter> TrackController::GetTrackPhaseInvertParameter(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetPhaseInvertParameter() : nullptr;
}
int32_t TrackController::GetPianoRollNoteHeight(const juce::Uuid& trackId) const
{
    if (const auto midi = std::dynamic_pointer_cast<MidiTrack>(GetTrack(trackId)))
        return midi->GetNoteHeight();
    auto* config = GetAppConfig();
    return config != nullptr ? config->GetPRVNoteHeight() : 0;
}

void TrackController::SetPianoRollNoteHeight(const juce::Uuid& trackId, int32_t height)
{
    if (const auto midi = std::dynamic_pointer_cast<MidiTrack>(GetTrack(trackId)))
        midi->SetNoteHeight(height);
}

int32_t TrackController::GetTrackMeterFlags(const juce::Uuid& trackId) const
{
    if (const auto track = GetTrack(trackId))
        return track->GetMeterFlags();
    auto* config = GetAppConfig();
    return config != nullptr ? config->GetMeterFlags() : 0;
}

void TrackController::SetTrackMeterFlags(const juce::Uuid& trackId, int32_t flags)
{
    if (const auto track = GetTrack(trackId))
        track->SetMeterFlags(flags);
}
void TrackController::AddTrackListener(const juce::Uuid& trackId, pz::Utils::Listener<ETrackChangeHint>* listener)
{
    const auto track = GetTrack(trackId);
    if (track != nullptr && listener != nullptr)
        listener->StartListening(track.get());
}

void TrackController::RemoveTrackListener(const juce::Uuid& trackId, pz::Utils::Listener<ETrackChangeHint>* listener)
{
    const auto track = GetTrack(trackId);
    if (track != nullptr && listener != nullptr)
        listener->StopListening(track.get());
}

pz::Result TrackController::NotifyTrack(const juce::Uuid& trackId, ETrackChangeHint hint, const std::any& payload)
{
    if (const auto track = GetTrack(trackId))
        track->Broadcast(hint, payload);
    return pz::Result_Success;
}

pz::Result TrackController::NotifyTrackChanged(const juce::Uuid& trackId)
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    project->Broadcast(EProjectChangeHint::TracksChanged, trackId);
    return pz::Result_Success;
}
std::shared_ptr<juce::Drawable> TrackController::GetTrackDisplayImage(const juce::Uuid& trackId, bool recolour) const
{
    auto* cache = TrackImageCache::getInstance();
    const auto track = GetTrack(trackId);
    if (track == nullptr)
        return nullptr;
    auto image = track->GetImage();
    if (!recolour || image == nullptr)
        return image;

    // The two built-in folder images swap with the folder's state; any other image stays.
    if (const auto* folder = dynamic_cast<const TrackGroup*>(track.get()); folder != nullptr && cache != nullptr)
    {
        const auto sameOutline = [&image](const std::shared_ptr<juce::Drawable>& other)
        { return other != nullptr && image->getOutlineAsPath() == other->getOutlineAsPath(); };
        const auto collapsedIcon = cache->GetIcon(29);
        const auto expandedIcon = cache->GetIcon(30);
        if (folder->IsOpen() && sameOutline(collapsedIcon))
            image = expandedIcon;
        else if (!folder->IsOpen() && sameOutline(expandedIcon))
            image = collapsedIcon;
    }

    if (dynamic_cast<juce::DrawableComposite*>(image.get()) == nullptr)
        return image;
    std::shared_ptr<juce::Drawable> copy = image->createCopy();
    if (copy == nullptr)
        return image;
    const auto colour = juce::Colour(track->GetColour(0));
    copy->replaceColour(juce::Colour(0xFFFF00FFu), juce::Colour(0x00000000u));
    copy->replaceColour(juce::Colour(0xFF123456u), colour);
    copy->replaceColour(juce::Colour(0x80123456u), colour.withAlpha(static_cast<juce::uint8>(0x80)));
    copy->replaceColour(juce::Colour(0xFF000000u), juce::Colour(0xFFC0C0C0u));
    return copy;
}
} // namespace pryx
