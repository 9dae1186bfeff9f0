#include "Controller/ClipController.h"

#include "Controller/ModelController.h"
#include "Controller/PryxAccessors.h"
#include "Controller/PryxController.h"
#include "Controller/SelectionController.h"
#include "Controller/Selection/SelectedItems.h"
#include "Controller/TrackController.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/Automation.h"
#include "Model/AutomationCollection.h"
#include "Model/ClipClock.h"
#include "Model/ClipRegion.h"
#include "Model/MidiClip.h"
#include "Model/MidiEventCollection.h"
#include "Model/MidiTrack.h"
#include "Model/Project.h"

#include <algorithm>
#include <cmath>

namespace pryx
{
int64_t ClipController::WholeSamples(const Time& time)
{
    const Time samples = ClipClock::ConvertTo(time, Time::Samples);
    if (!samples.IsSamples())
        return 0;
    const double value = samples.GetValue();
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(Time::MaxSamples))
        return Time::MaxSamples;
    if (value <= -static_cast<double>(Time::MaxSamples))
        return -Time::MaxSamples;
    return static_cast<int64_t>(value);
}

bool ClipController::Touches(const MediaClip& earlier, const MediaClip& later)
{
    const Time end = earlier.GetRegion(0).GetRenderEnd();
    const Time start = later.GetRegion(0).GetRenderStart();
    return WholeSamples(start) - WholeSamples(end) < 2;
}

bool ClipController::PositionBefore(const std::shared_ptr<MediaClip>& a, const std::shared_ptr<MediaClip>& b)
{
    const Time pa = ClipClock::ConvertTo(a->GetRegion(0).GetRenderStart(), Time::Seconds);
    const Time pb = ClipClock::ConvertTo(b->GetRegion(0).GetRenderStart(), Time::Seconds);
    return pa.GetValue() < pb.GetValue();
}
ClipController::CommandTarget::CommandTarget(ClipController& clipController) : controller(clipController) {}

void ClipController::CommandTarget::getAllCommands(juce::Array<juce::CommandID>&) {}

void ClipController::CommandTarget::getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) {}

bool ClipController::CommandTarget::perform(const InvocationInfo&) { return false; }

ClipController::ClipController(PryxController& top) : owner(&top), commandTarget(*this) {}

ClipController::ClipController(ICurrentProject& source) : projectSource(&source), commandTarget(*this) {}

ClipController::~ClipController() = default;

Project* ClipController::GetProject() const
{
    if (projectSource != nullptr)
        return projectSource->GetCurrentProject();
    const ModelController* model = owner != nullptr ? owner->GetModelController() : nullptr;
    return model != nullptr ? model->GetCurrentProject() : nullptr;
}

TrackController* ClipController::GetTracks() const
{
    if (trackController != nullptr)
        return trackController;
    return owner != nullptr ? owner->GetTrackController() : nullptr;
}

SelectionController* ClipController::GetSelection() const
{
    if (selectionController != nullptr)
        return selectionController;
    return owner != nullptr ? GetSelectionController() : nullptr;
}

IModelController* ClipController::GetModel() const
{
    if (modelController != nullptr)
        return modelController;
    return owner != nullptr ? owner->GetModelController() : nullptr;
}

std::shared_ptr<IPryxTrack> ClipController::FindTrack(const juce::Uuid& trackId) const
{
    if (trackId.isNull())
        return nullptr;
    if (const auto* tracks = GetTracks())
        return tracks->HasTrack(trackId) ? tracks->GetTrack(trackId) : nullptr;
    const Project* project = GetProject();
    return project != nullptr ? project->GetTrack(trackId) : nullptr;
}

// ---- Lookup ---------------------------------------------------------------------------------

std::shared_ptr<MediaClip> ClipController::GetClip(const juce::Uuid& clipId) const
{
    const Project* project = GetProject();
    if (project == nullptr || clipId.isNull())
        return nullptr;
    const auto track = FindTrack(project->GetTrackIdOfItem(clipId));
    if (const auto* audio = dynamic_cast<const AudioTrack*>(track.get()))
        return audio->GetClips()->GetClipById(clipId);
    if (const auto* midi = dynamic_cast<const MidiTrack*>(track.get()))
        return midi->GetClips()->GetClipById(clipId);
    return nullptr;
}

std::shared_ptr<AudioClip> ClipController::GetAudioClip(const juce::Uuid& clipId) const
{
    return std::dynamic_pointer_cast<AudioClip>(GetClip(clipId));
}

std::shared_ptr<MidiClip> ClipController::GetMidiClip(const juce::Uuid& clipId) const
{
    return std::dynamic_pointer_cast<MidiClip>(GetClip(clipId));
}

std::shared_ptr<MediaClip> ClipController::GetPreviousClip(const juce::Uuid& clipId) const
{
    const juce::Uuid id = GetPreviousClipId(clipId);
    return id.isNull() ? nullptr : GetClip(id);
}

std::shared_ptr<MediaClip> ClipController::GetFollowingClip(const juce::Uuid& clipId) const
{
    const juce::Uuid id = GetFollowingClipId(clipId);
    return id.isNull() ? nullptr : GetClip(id);
}

std::shared_ptr<MediaClip> ClipController::CopyClip(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    if (const auto* audio = dynamic_cast<const AudioClip*>(clip.get()))
        return std::make_shared<AudioClip>(*audio);
    if (const auto* midi = dynamic_cast<const MidiClip*>(clip.get()))
        return std::make_shared<MidiClip>(*midi);
    return nullptr;
}

int ClipController::GetClipKind(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return 0;
    const int kind = clip->GetClipType();
    return kind == MediaClip::ClipType_Audio || kind == MediaClip::ClipType_Midi ? kind : 0;
}

juce::Uuid ClipController::GetClipTrackId(const juce::Uuid& clipId) const
{
    const Project* project = GetProject();
    return project != nullptr && !clipId.isNull() ? project->GetTrackIdOfItem(clipId) : juce::Uuid::null();
}

// ---- Registration ---------------------------------------------------------------------------

bool ClipController::IsClipRegistered(const juce::Uuid& clipId) const
{
    const Project* project = GetProject();
    return project != nullptr && project->FindItemOwner(clipId);
}

pz::Result ClipController::RegisterClip(const std::shared_ptr<MediaClip>& clip, const juce::Uuid& trackId)
{
    Project* project = GetProject();
    if (clip == nullptr || project == nullptr)
        return pz::Result_NotFound;
    if (project->FindItemOwner(clip->GetId()))
        return pz::Result_Duplicate;
    if (const auto r = project->AddItemOwner(clip->GetId(), trackId); r != pz::Result_Success)
        return r;
    clip->Initialize();
    return pz::Result_Success;
}

pz::Result ClipController::UnregisterClip(const std::shared_ptr<MediaClip>& clip)
{
    if (clip == nullptr)
        return pz::Result_NotFound;
    clip->Uninitialize();
    Project* project = GetProject();
    if (project == nullptr || !project->FindItemOwner(clip->GetId()))
        return pz::Result_NotFound;
    return project->RemoveItemOwner(clip->GetId());
}

// ---- Neighbours -----------------------------------------------------------------------------

ClipController::AudioClipList ClipController::GetTrackAudioClips(const juce::Uuid& trackId) const
{
    const auto track = FindTrack(trackId);
    if (const auto* audio = dynamic_cast<const AudioTrack*>(track.get()))
        return audio->GetClips()->GetClips();
    return {};
}

ClipController::MidiClipList ClipController::GetTrackMidiClips(const juce::Uuid& trackId) const
{
    const auto track = FindTrack(trackId);
    if (const auto* midi = dynamic_cast<const MidiTrack*>(track.get()))
        return midi->GetClips()->GetClips();
    return {};
}

ClipController::ClipList ClipController::GetSortedTrackClips(const juce::Uuid& trackId) const
{
    ClipList clips;
    const auto track = FindTrack(trackId);
    if (const auto* audio = dynamic_cast<const AudioTrack*>(track.get()))
        for (auto& clip : audio->GetClips()->GetClips())
            clips.push_back(clip);
    else if (const auto* midi = dynamic_cast<const MidiTrack*>(track.get()))
        for (auto& clip : midi->GetClips()->GetClips())
            clips.push_back(clip);
    std::stable_sort(clips.begin(), clips.end(), PositionBefore);
    return clips;
}

juce::Uuid ClipController::GetPreviousClipId(const juce::Uuid& clipId) const
{
    const auto clips = GetSortedTrackClips(GetClipTrackId(clipId));
    for (size_t i = 1; i < clips.size(); ++i)
        if (clips[i]->GetId() == clipId)
            return clips[i - 1]->GetId();
    return juce::Uuid::null();
}

juce::Uuid ClipController::GetFollowingClipId(const juce::Uuid& clipId) const
{
    const auto clips = GetSortedTrackClips(GetClipTrackId(clipId));
    for (size_t i = 0; i + 1 < clips.size(); ++i)
        if (clips[i]->GetId() == clipId)
            return clips[i + 1]->GetId();
    return juce::Uuid::null();
}

ClipController::ClipNeighbours ClipController::GetClipNeighbours(const juce::Uuid& clipId) const
{
    ClipNeighbours result;
    const auto clips = GetSortedTrackClips(GetClipTrackId(clipId));
    for (size_t i = 0; i < clips.size(); ++i)
    {
        if (clips[i]->GetId() != clipId)
            continue;
        result.previous = i > 0 ? clips[i - 1]->GetId() : juce::Uuid::null();
        result.previousTouches = i > 0 && Touches(*clips[i - 1], *clips[i]);
        result.following = i + 1 < clips.size() ? clips[i + 1]->GetId() : juce::Uuid::null();
        result.followingTouches = i + 1 < clips.size() && Touches(*clips[i], *clips[i + 1]);
        break;
    }
    return result;
}

// ---- Properties -----------------------------------------------------------------------------

pz::Result ClipController::SetClipName(const juce::Uuid& clipId, const juce::String& name)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return pz::Result_NotFound;
    clip->SetName(name);
    return pz::Result_Success;
}

juce::String ClipController::GetClipName(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr ? clip->GetName() : juce::String();
}

juce::String ClipController::GetClipFilePath(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr || clip->GetFileName().isEmpty())
        return {};
    return clip->GetFilePath(true);
}

bool ClipController::IsAudioSourceMissing(const juce::Uuid& clipId) const
{
    const auto clip = GetAudioClip(clipId);
    return clip == nullptr || clip->IsAudioSourceMissing();
}

bool ClipController::HasAnalysisFile(const juce::Uuid& clipId) const
{
    const auto clip = GetAudioClip(clipId);
    return clip != nullptr && clip->HasJsonSidecar();
}

std::shared_ptr<juce::AudioFormatReader> ClipController::GetAudioSource(const juce::Uuid& clipId) const
{
    const auto clip = GetAudioClip(clipId);
    return clip != nullptr ? clip->GetAudioSource() : nullptr;
}

juce::String ClipController::GetClipAssetHash(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr ? clip->GetAssetMD5() : juce::String();
}

juce::Uuid ClipController::GetClipAssetId(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return juce::Uuid();
    ModelController* model = owner != nullptr ? owner->GetModelController() : nullptr;
    return model != nullptr ? model->GetMediaFileId(clip->GetAssetMD5()) : juce::Uuid::null();
}

std::map<juce::String, juce::String> ClipController::GetClipDebugProperties(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return {};
    auto properties = clip->GetDebugProperties();
    properties["m_AssetMD5"] = clip->GetAssetMD5();
    properties["m_guid"] = clip->GetId().toString();
    properties["m_trackID"] = GetClipTrackId(clipId).toString();
    properties["m_bIsInitialized"] = IsClipRegistered(clipId) && clip->IsInitialized() ? "Yes" : "No";
    properties["filename"] = GetClipFilePath(clipId);
    return properties;
}

Time ClipController::GetClipReferencePosition(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr ? clip->GetRegionPosition(0) : Time::MakeInvalid();
}

Time ClipController::GetClipSourceOffset(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr ? clip->GetRegionDataStart(0) : Time::MakeInvalid();
}

Time ClipController::GetClipLength(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr ? clip->GetRegionDataLength(0) : Time::MakeInvalid();
}

Time ClipController::GetClipSourceLength(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr ? clip->GetSourceLength() : Time::FromSeconds(-1.0);
}

pz::Result ClipController::SetClipSourceOffset(const juce::Uuid& clipId, const Time& offset)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return pz::Result_Error;
    clip->SetRegionDataStartClamped(offset);
    return pz::Result_Success;
}

TimeRange ClipController::GetClipTimeRange(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr || clip->GetRegionCount() < 1)
        return TimeRange { Time::MakeInvalid(), Time::MakeInvalid() };
    const Region region = clip->GetRegion(0);
    return TimeRange { region.GetRenderStart(), region.GetRenderEnd() };
}

Time ClipController::GetClipStart(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr ? clip->GetStart() : Time::FromSeconds(-1.0);
}

Time ClipController::GetClipEnd(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr ? clip->GetEnd() : Time::FromSeconds(-1.0);
}

int ClipController::GetClipRegionCount(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr ? clip->GetRegionCount() : 0;
}

pz::Result ClipController::GetClipRegion(const juce::Uuid& clipId, Region& region) const
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr || clip->GetRegionCount() < 1)
        return pz::Result_NotFound;
    region = clip->GetRegion(0);
    return pz::Result_Success;
}

pz::Result ClipController::SetClipRegion(const juce::Uuid& clipId, const Region& region)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return pz::Result_NotFound;
    return clip->ReplaceRegion(region);
}

std::unique_ptr<Region> ClipController::CopyClipRegion(const juce::Uuid& clipId, int index) const
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr || index < 0 || index >= clip->GetRegionCount())
        return nullptr;
    return std::make_unique<Region>(clip->GetRegion(index));
}

pz::Result ClipController::MoveClip(const juce::Uuid& clipId, const Time& position)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return pz::Result_NotFound;
    clip->Move(position);
    return pz::Result_Success;
}

pz::Result ClipController::SetClipBounds(const juce::Uuid& clipId, const Time& start, const Time& end, int mode)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return pz::Result_NotFound;
    clip->SetRange(start, end, mode != 0);
    return pz::Result_Success;
}

bool ClipController::IsClipLooped(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr && clip->GetRegionLooped(0);
}

pz::Result ClipController::SetClipLoop(const juce::Uuid& clipId, bool loop)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return pz::Result_NotFound;
    clip->SetRegionLoop(0, loop);
    return pz::Result_Success;
}

bool ClipController::IsClipAbsoluteTime(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr && clip->IsAbsoluteTimebase();
}

pz::Result ClipController::SetClipAbsoluteTime(const juce::Uuid& clipId, bool absolute)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return pz::Result_NotFound;
    clip->SetTimebase(absolute);
    return pz::Result_Success;
}

bool ClipController::IsClipStretched(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr && clip->IsDefaultStretched();
}

bool ClipController::IsClipFollowingTempo(const juce::Uuid& clipId) const
{
    const auto clip = GetAudioClip(clipId);
    return clip != nullptr && clip->IsFollowTempoStretched();
}

bool ClipController::IsClipStretchedOrFollowingTempo(const juce::Uuid& clipId) const
{
    const auto clip = GetClip(clipId);
    return clip != nullptr && (clip->IsDefaultStretched() || clip->IsFollowTempoStretched());
}

pz::Result ClipController::SetClipFollowingTempo(const juce::Uuid& clipId, bool follow)
{
    const auto clip = GetAudioClip(clipId);
    if (clip == nullptr)
        return pz::Result_NotFound;
    clip->SetFollowTempoStretched(follow);
    // A clip without a time-stretcher keeps its flag: say so rather than report a change.
    return clip->IsFollowTempoStretched() == follow ? pz::Result_Success : pz::Result_NotImpl;
}

double ClipController::GetClipSourceTempo(const juce::Uuid& clipId) const
{
    const auto clip = GetAudioClip(clipId);
    return clip != nullptr ? clip->GetOriginalTempo() : -1.0;
}

pz::Result ClipController::SetClipSourceTempo(const juce::Uuid& clipId, double tempo)
{
    const auto clip = GetAudioClip(clipId);
    if (clip == nullptr)
        return pz::Result_NotFound;
    clip->SetOriginalTempo(tempo);
    return pz::Result_Success;
}

std::shared_ptr<MidiEventCollection> ClipController::GetClipEventCollection(const juce::Uuid& clipId) const
{
    const auto midi = GetMidiClip(clipId);
    return midi != nullptr ? midi->GetEventCollection() : nullptr;
}

pz::Result ClipController::SetMidiClipChannel(const juce::Uuid& clipId, int channel)
{
    const auto midi = GetMidiClip(clipId);
    if (midi == nullptr)
        return pz::Result_NotFound;
    midi->SetChannel(channel);
    return pz::Result_Success;
}

int ClipController::GetMidiClipChannel(const juce::Uuid& clipId) const
{
    const auto midi = GetMidiClip(clipId);
    return midi != nullptr ? midi->GetChannel() : 0;
}

pz::Result ClipController::CollectUsedPitches(const juce::Uuid& clipId, std::set<int>& pitches) const
{
    const auto events = GetClipEventCollection(clipId);
    if (events == nullptr)
        return pz::Result_NotFound;
    events->getUsedPitches(pitches);
    return pz::Result_Success;
}

void ClipController::SetMidiClipRange(const juce::Uuid& clipId, const Time& start, const Time& end)
{
    if (!IsClipRegistered(clipId))
        return;
    if (const auto midi = GetMidiClip(clipId))
        midi->SetRange(start, end, false);
}

void ClipController::ScaleMidiClipEvents(const juce::Uuid& clipId, double factor, double shift, std::optional<Time> anchor, bool reverse)
{
    if (!IsClipRegistered(clipId))
        return;
    const auto midi = GetMidiClip(clipId);
    if (midi == nullptr)
        return;
    std::optional<int64_t> pivot;
    if (anchor.has_value())
    {
        const Time ticks = ClipClock::ConvertTo(*anchor, Time::UTicks);
        if (ticks.IsUTicks())
            pivot = ticks.GetUTicks();
    }
    midi->StretchEvents(factor, shift, pivot, reverse);
}

pz::Result ClipController::AddClipListener(const juce::Uuid& clipId, pz::Utils::Listener<EClipChangeHint>* listener)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr || listener == nullptr)
        return pz::Result_NotFound;
    listener->StartListening(clip.get());
    return pz::Result_Success;
}

pz::Result ClipController::RemoveClipListener(const juce::Uuid& clipId, pz::Utils::Listener<EClipChangeHint>* listener)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr || listener == nullptr)
        return pz::Result_NotFound;
    listener->StopListening(clip.get());
    return pz::Result_Success;
}

pz::Result ClipController::BroadcastClipHint(const juce::Uuid& clipId, EClipChangeHint hint, const std::any& payload)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr)
        return pz::Result_NotFound;
    clip->Broadcast(hint, payload);
    return pz::Result_Success;
}

std::shared_ptr<IProcessorParameter> ClipController::GetClipControllerParameter(const juce::Uuid& clipId, const UPID& upid)
{
    const auto midi = GetMidiClip(clipId);
    return midi != nullptr ? midi->GetControllerParameter(upid) : nullptr;
}

std::shared_ptr<Automation> ClipController::FindClipAutomation(const juce::Uuid& clipId, const UPID& upid) const
{
    const auto clip = GetClip(clipId);
    const AutomationCollection* collection = clip != nullptr ? clip->GetAutomationCollection(2) : nullptr;
    return collection != nullptr ? collection->FindAutomation(upid) : nullptr;
}

pz::Result ClipController::UpdateClipAutomation(const juce::Uuid& clipId, const Automation& automation)
{
    const auto clip = GetClip(clipId);
    return clip != nullptr ? clip->UpdateAutomation(automation) : pz::Result_NotFound;
}

pz::Result ClipController::RemoveClipAutomation(const juce::Uuid& clipId, const UPID& upid)
{
    const auto clip = GetClip(clipId);
    return clip != nullptr ? clip->RemoveAutomation(upid) : pz::Result_NotFound;
}

pz::Result ClipController::SetClipAutomationBypassed(const juce::Uuid& clipId, const UPID& upid, bool bypassed)
{
    const auto automation = FindClipAutomation(clipId, upid);
    if (automation == nullptr)
        return pz::Result_NotFound;
    automation->SetBypassed(bypassed);
    return pz::Result_Success;
}

bool ClipController::IsClipAutomationBypassed(const juce::Uuid& clipId, const UPID& upid) const
{
    const auto automation = FindClipAutomation(clipId, upid);
    return automation != nullptr && automation->IsBypassed();
}

bool ClipController::HasTimeRangeOnClipTrack() const
{
    const SelectionController* selection = GetSelection();
    const TrackController* tracks = GetTracks();
    if (selection == nullptr || tracks == nullptr)
        return false;
    for (const auto& [trackId, ranges] : selection->GetTrackTimeRanges())
        if ((tracks->GetTrackType(trackId) & 3) != 0)
            return true;
    return false;
}

bool ClipController::CanMergeMidiClip(const juce::Uuid& clipId) const
{
    const auto midi = GetMidiClip(clipId);
    const TrackController* tracks = GetTracks();
    if (midi == nullptr || tracks == nullptr || midi->GetRegionCount() < 1)
        return false;
    const Region region = midi->GetRegion(0);
    return tracks->GetClipsInRange(GetClipTrackId(clipId), region.GetRenderStart(), region.GetRenderEnd()).size() > 1;
}
} // namespace pryx
