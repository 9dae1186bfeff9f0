// Project-wide values and services the document controller offers the views and the other
// controllers: timeline end, time format, grids, overrides, master meters, automation recording.
#include "Controller/ClipController.h"
#include "Controller/ModelController.h"
#include "Controller/IAppController.h"
#include "Controller/PryxController.h"
#include "Controller/TrackController.h"
#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/IProcessor.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/ProcessorModelServices.h"
#include "Engine/Source/ProcessorParameter.h"
#include "Model/AudioTrack.h"
#include "Model/Automation.h"
#include "Model/AutomationCollection.h"
#include "Model/ClipClock.h"
#include "Model/MediaClip.h"
#include "Model/MidiTrack.h"
#include "Model/Track.h"
#include "Model/UPID.h"
#include "Time/TempoMap.h"
#include "Time/TimeModel.h"
#include "Model/Project.h"
#include "Model/PryxDocument.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr int64_t MaxSamplePosition = 4503599627370495; // 2^52 - 1
constexpr int32_t AutomationOff = 1;
constexpr int32_t AutomationRecording = 2;
constexpr int32_t AutomationLanesShown = 3;

int64_t ToUTicks(const Time& time)
{
    return time.GetKind() == Time::UTicks ? time.GetUTicks() : ClipClock::ConvertTo(time, Time::UTicks).GetUTicks();
}

int64_t LastNodeTime(const Automation& automation)
{
    const auto nodes = automation.GetNodes();
    return nodes.empty() ? 0 : nodes.back().time;
}

// The clip list of an audio or MIDI track; null for other kinds.
MediaClipVectorBase* ClipListOf(IPryxTrack& track)
{
    if (auto* audio = dynamic_cast<AudioTrack*>(&track))
        return audio->GetClips().get();
    if (auto* midi = dynamic_cast<MidiTrack*>(&track))
        return midi->GetClips().get();
    return nullptr;
}

CVUMeterServer* MasterMeter(Project* project, int32_t meterIndex)
{
    auto sink = project != nullptr ? project->GetSink() : nullptr;
    if (sink == nullptr)
        return nullptr;
    switch (meterIndex)
    {
        case 0:
            return sink->GetPreEffectsMeter();
        case 1:
            return sink->GetPostEffectsMeter();
        case 2:
            return sink->GetOutputMeter();
        case 3:
            return sink->GetInputMeter();
        default:
            return nullptr;
    }
}
} // namespace

ModelController::ProjectServiceValues& ModelController::GetProjectServiceValues() const
{
    const Project* project = GetProject();
    const juce::Uuid id = project != nullptr ? project->GetAttributes().GetProjectUuid() : juce::Uuid::null();
    if (project != projectServiceValues.project || id != projectServiceValues.projectId)
        projectServiceValues = ProjectServiceValues { project, id };
    return projectServiceValues;
}

pz::Result ModelController::UpdateTimelineEnd()
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;

    int64_t latest = 0;
    if (auto* parts = document != nullptr ? document->GetFileParts() : nullptr)
        if (auto tempo = parts->GetTimeModel().GetTempoAutomation())
            latest = LastNodeTime(*tempo);

    for (const auto& track : project->GetAllTracks())
    {
        if (track == nullptr)
            continue;
        if (auto* clips = ClipListOf(*track))
        {
            clips->UpdateExtent();
            latest = std::max(latest, ToUTicks(clips->GetEnd()));
        }
        if (auto* concrete = dynamic_cast<Track*>(track.get()))
            for (auto* collection : concrete->GetAutomationCollections())
                if (collection != nullptr)
                    for (const auto& automation : collection->GetAutomations())
                        if (automation != nullptr)
                            latest = std::max(latest, LastNodeTime(*automation));
    }
    GetProjectServiceValues().timelineEnd = Time::FromUTicks(latest);
    return pz::Result_Success;
}

Time ModelController::GetTimelineEnd(bool recompute)
{
    if (GetProject() == nullptr)
        return Time::FromUTicks(0);
    if (recompute)
        UpdateTimelineEnd();
    return GetProjectServiceValues().timelineEnd;
}

pz::Result ModelController::SetTimeFormat(int32_t format)
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_Error;
    project->SetViewMode2(format);
    return pz::Result_Success;
}

int32_t ModelController::GetTimeFormat() const
{
    const Project* project = GetProject();
    return project != nullptr ? project->GetViewMode2() : 2;
}

GridMode ModelController::GetGridMode(int32_t viewId, bool force) const
{
    const Project* project = GetProject();
    if (project != nullptr && (! snapSuspended.load() || force))
        return project->GetGridMode(viewId);
    return GridMode { GridMode::Off, 7, GridMode::Normal };
}

void ModelController::SetGridMode(int32_t viewId, const GridMode& mode)
{
    Project* project = GetProject();
    if (project == nullptr)
        return;
    project->SetGridMode(viewId, mode);
    if (mode.mode == GridMode::Off)
        return;
    auto entry = lastGridModes.try_emplace(viewId, GridMode::Adaptive, 7, GridMode::Normal).first;
    entry->second.mode = mode.mode;
    entry->second.division = mode.division;
    entry->second.modifier = mode.modifier;
}

GridMode ModelController::GetLastGridMode(int32_t viewId) const
{
    const auto entry = lastGridModes.find(viewId);
    return entry != lastGridModes.end() ? entry->second : GridMode { GridMode::Adaptive, 7, GridMode::Normal };
}

pz::Result ModelController::AddProjectAsProcessorListener(IProcessor& processor)
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    processor.AddListener(project);
    return pz::Result_Success;
}

pz::Result ModelController::RemoveProjectAsProcessorListener(IProcessor& processor)
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    processor.RemoveListener(project);
    return pz::Result_Success;
}

pz::Result ModelController::NotifyProjectHint24()
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    project->Broadcast(static_cast<EProjectChangeHint>(24));
    return pz::Result_Success;
}

void ModelController::NotifyProjectHint19()
{
    if (Project* project = GetProject())
        project->Broadcast(static_cast<EProjectChangeHint>(19));
}

void ModelController::SetSoloOverride(bool on) { ProcessorModelServices::SetSoloOverride(on); }
bool ModelController::GetSoloOverride() const { return ProcessorModelServices::IsSoloOverridden(); }
void ModelController::SetMuteOverride(bool on) { ProcessorModelServices::SetMuteOverride(on); }
bool ModelController::GetMuteOverride() const { return ProcessorModelServices::IsMuteOverridden(); }

pz::Result ModelController::AddMasterMeterClient(int32_t meterIndex, CVUMeterClient** client)
{
    auto* meter = MasterMeter(GetProject(), meterIndex);
    return meter != nullptr ? meter->CreateClient(client) : pz::Result_NotFound;
}

pz::Result ModelController::RemoveMasterMeterClient(int32_t meterIndex, CVUMeterClient* client)
{
    auto* meter = MasterMeter(GetProject(), meterIndex);
    return meter != nullptr ? meter->ReleaseClient(client) : pz::Result_NotFound;
}

pz::Result ModelController::ResetMasterMeters()
{
    Project* project = GetProject();
    if (project == nullptr || project->GetSink() == nullptr)
        return pz::Result_NotFound;
    for (int32_t index = 0; index < 4; ++index)
        if (auto* meter = MasterMeter(project, index))
        {
            // A meter without a format has nothing to reset.
            meter->Reset();
            meter->ResetAccumulated();
        }
    return pz::Result_Success;
}

pz::Result ModelController::ImportFile(const juce::String& path, int32_t)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path) || ! juce::File(path).existsAsFile())
        return pz::Result_NotFound;
    auto* clips = owner.GetClipController();
    if (clips == nullptr || GetProject() == nullptr)
        return pz::Result_Error;
    // There is no import thread yet: the file is imported here, onto a new track at the start.
    if (clips->ImportMediaFileAt(juce::Uuid::null(), path, 0, Time::FromSamples(int64_t(0))).isNull())
        return pz::Result_Error;
    SetChangedFlag(true);
    return pz::Result_Success;
}

bool ModelController::HasAudioOrMidiTracks() const
{
    // The model's filter reads its second mask as clip readiness, not as clip content: the clip
    // lists are asked directly.
    const Project* project = GetProject();
    if (project == nullptr)
        return false;
    for (const auto& track : project->GetAllTracks())
        if (auto* clips = track != nullptr ? ClipListOf(*track) : nullptr; clips != nullptr && clips->GetClipCount() != 0)
            return true;
    return false;
}

bool ModelController::IsRendering() const
{
    auto* engine = GetEngineController();
    return engine != nullptr && engine->IsOfflineRendering();
}

void ModelController::AddMediaFileToTrack(const juce::String& path, const juce::Uuid& trackId, int64_t positionSamples)
{
    if (GetProject() == nullptr)
        return;
    if (auto* clips = owner.GetClipController())
        clips->ImportMediaFileAt(trackId, path, 0, Time::FromSamples(std::min(positionSamples, MaxSamplePosition)));
    SetChangedFlag(true);
}

pz::Result ModelController::ToggleAutomationRecording()
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_Error;

    auto& values = GetProjectServiceValues();
    const bool recording = values.automationRecordingMode != AutomationRecording;
    values.automationRecordingMode = recording ? AutomationRecording : AutomationOff;
    if (recording)
        project->SetLaneViewMode(AutomationLanesShown);

    const int32_t parameterMode = recording ? IProcessorParameter::AutomationModeWrite : IProcessorParameter::AutomationModeRead;
    for (const auto& track : project->GetAllTracks())
    {
        if (track == nullptr)
            continue;
        if (auto* concrete = dynamic_cast<Track*>(track.get()))
            for (auto* collection : concrete->GetAutomationCollections())
                if (collection != nullptr)
                    for (const auto& automation : collection->GetAutomations())
                        if (auto parameter = automation != nullptr ? automation->GetParameter() : nullptr)
                            parameter->SetAutomationMode(parameterMode);
        if (recording && track->GetLaneViewMode() != 2 && track->GetLaneViewMode() != AutomationLanesShown)
            track->SetLaneViewMode(AutomationLanesShown);
    }
    Broadcast(AutomationRecordingChangedHint);
    return pz::Result_Success;
}

bool ModelController::IsAutomationRecording(bool force) const
{
    if (GetProject() == nullptr)
        return false;
    return GetProjectServiceValues().automationRecordingMode == AutomationRecording && (busyCount.load() < 1 || force);
}

int32_t ModelController::GetAutomationRecordingMode() const
{
    return GetProject() != nullptr ? GetProjectServiceValues().automationRecordingMode : AutomationOff;
}

namespace
{
constexpr int32_t OwnerTrack = 0;
constexpr int32_t OwnerChainProcessor = 1;
constexpr int32_t OwnerClip = 2;
constexpr int32_t OwnerTempo = 3;
constexpr int32_t MidiControllerKind = 4;
} // namespace

std::shared_ptr<Automation> ModelController::GetAutomation(int32_t ownerKind, const juce::Uuid& ownerId, const UPID& upid) const
{
    Project* project = GetProject();
    if (project == nullptr)
        return nullptr;
    switch (ownerKind)
    {
        case OwnerTrack:
        case OwnerChainProcessor:
            if (auto* track = dynamic_cast<Track*>(project->GetTrack(ownerId).get()))
                return track->FindAutomation(upid);
            return nullptr;
        case OwnerClip:
            if (auto* clips = owner.GetClipController())
                return clips->FindClipAutomation(ownerId, upid);
            return nullptr;
        case OwnerTempo:
            if (auto* parts = document != nullptr ? document->GetFileParts() : nullptr)
                return parts->GetTimeModel().GetTempoAutomation();
            return nullptr;
        default:
            return nullptr;
    }
}

pz::Result ModelController::AddAutomation(int32_t ownerKind, const juce::Uuid& ownerId, const Automation& automation)
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;

    // A standing transport shows the value the automation gives the play position.
    const auto prepare = [&] {
        auto parameter = automation.GetParameter();
        auto* engine = GetEngineController();
        auto* parts = document != nullptr ? document->GetFileParts() : nullptr;
        if (parameter == nullptr || parts == nullptr || (engine != nullptr && engine->GetTransport()->IsPlaying()))
            return;
        const int64_t now = ToUTicks(parts->GetNowTime());
        parameter->SetNormalisedValue(automation.GetValueAt(now), IProcessorParameter::NotifyAll);
    };

    switch (ownerKind)
    {
        case OwnerTrack:
        case OwnerChainProcessor:
        {
            auto* track = dynamic_cast<Track*>(project->GetTrack(ownerId).get());
            if (track == nullptr)
                return pz::Result_NotFound;
            prepare();
            return static_cast<pz::Result>(track->AddAutomation(automation));
        }
        case OwnerClip:
        {
            auto* clips = owner.GetClipController();
            if (clips == nullptr)
                return pz::Result_NotFound;
            prepare();
            return clips->UpdateClipAutomation(ownerId, automation);
        }
        case OwnerTempo:
        {
            auto* parts = document != nullptr ? document->GetFileParts() : nullptr;
            if (parts == nullptr)
                return pz::Result_NotFound;
            parts->GetTimeModel().ApplyLoadedTempoAutomation(automation);
            return pz::Result_Success;
        }
        default:
            return pz::Result_Error;
    }
}

pz::Result ModelController::RemoveAutomation(int32_t ownerKind, const juce::Uuid& ownerId, const UPID& upid)
{
    Project* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    switch (ownerKind)
    {
        case OwnerTrack:
        case OwnerChainProcessor:
        {
            auto* track = dynamic_cast<Track*>(project->GetTrack(ownerId).get());
            return track != nullptr ? static_cast<pz::Result>(track->RemoveAutomation(upid)) : pz::Result_NotFound;
        }
        case OwnerClip:
        {
            auto* clips = owner.GetClipController();
            return clips != nullptr ? clips->RemoveClipAutomation(ownerId, upid) : pz::Result_NotFound;
        }
        case OwnerTempo:
        {
            auto* parts = document != nullptr ? document->GetFileParts() : nullptr;
            if (parts == nullptr)
                return pz::Result_NotFound;
            // Back to one constant tempo: the one at the project start.
            auto& model = parts->GetTimeModel();
            return model.SetTempo(model.GetTempoMap().GetSegmentAtSamples(0).bpm);
        }
        default:
            return pz::Result_Error;
    }
}

juce::Uuid ModelController::GetAutomationOwnerId(const UPID& upid) const
{
    if (Automation::KindClassOf(upid) == OwnerTempo)
    {
        auto* app = owner.GetAppController();
        return app != nullptr ? app->GetTempoRowId() : juce::Uuid::null();
    }
    const Project* project = GetProject();
    if (project == nullptr)
        return juce::Uuid::null();
    auto* tracks = owner.GetTrackController();
    auto* clips = owner.GetClipController();
    for (const auto& track : project->GetAllTracks())
    {
        auto* concrete = dynamic_cast<Track*>(track.get());
        if (concrete == nullptr)
            continue;
        if (concrete->FindAutomation(upid) != nullptr)
            return track->GetId();
        if (upid.kind == MidiControllerKind && tracks != nullptr && clips != nullptr)
            for (const auto& clip : tracks->GetTrackClips(track->GetId()))
                if (clip != nullptr && clips->FindClipAutomation(clip->GetId(), upid) != nullptr)
                    return clip->GetId();
    }
    return juce::Uuid::null();
}
} // namespace pryx
