// The switches and levels of a track's strip, the master output's parameters, the automatic
// arming of the selection's current track and fader moves shared by the selected tracks.
#include "Controller/TrackController.h"

#include "Config/IAppConfig.h"
#include "Controller/IModelController.h"
#include "Controller/ModelController.h"
#include "Controller/PlaybackController.h"
#include "Controller/PryxAccessors.h"
#include "Controller/SelectionController.h"
#include "Engine/Source/DeviceManager.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/ProcessorPin.h"
#include "Model/IPryxTrack.h"
#include "Model/Project.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace pryx
{
namespace
{
constexpr auto ProjectHint_ArmChanged = static_cast<EProjectChangeHint>(15);
constexpr auto ProjectHint_MuteChanged = static_cast<EProjectChangeHint>(16);
constexpr auto ProjectHint_InputEchoChanged = static_cast<EProjectChangeHint>(20);
constexpr auto TrackHint_AutoArmChanged = static_cast<ETrackChangeHint>(34);

// The program's answers, through the top controller; each one holds while its controller is missing.
class ProgramEnvironment final : public TrackController::IEnvironment
{
public:
    SelectionController* GetSelection() const override { return GetSelectionController(); }
    bool IsMuteOverridden() const override
    {
        const auto* model = GetModelController();
        return model != nullptr && model->GetMuteOverride();
    }
    bool IsSoloOverridden() const override
    {
        const auto* model = GetModelController();
        return model != nullptr && model->GetSoloOverride();
    }
    bool IsRecording() const override
    {
        const auto* playback = GetPlaybackController();
        return playback != nullptr && playback->IsRecording(true);
    }
    bool IsAutoArmEnabled() const override
    {
        auto* config = GetAppConfig();
        return config == nullptr || config->GetAutoArmTracks();
    }
    bool HasChanged() const override
    {
        const IModelController* model = GetModelController();
        return model != nullptr && model->HasChanged();
    }
    void SetChangedFlag(bool changed) override
    {
        if (IModelController* model = GetModelController())
            model->SetChangedFlag(changed);
    }
    juce::String GetOutputDeviceName() const override
    {
        auto* devices = DeviceManager::GetExistingInstance();
        return devices != nullptr ? devices->GetDeviceName(false) : juce::String();
    }
    std::map<int, juce::String> GetActiveOutputChannelNames() const override
    {
        std::map<int32_t, juce::String> names;
        if (auto* devices = DeviceManager::GetExistingInstance())
            devices->GetChannelNames(true, 1, names);
        return { names.begin(), names.end() };
    }
};

bool CtrlHeld()
{
    return (juce::ModifierKeys::currentModifiers.getRawFlags() & juce::ModifierKeys::ctrlModifier) != 0;
}

// Nested auto-arm steps leave the document's changed flag as the outermost one found it: arming a
// track to follow the selection is no edit of the document.
int autoArmDepth = 0;
bool changedBeforeAutoArm = false;

class KeepChangedFlag
{
public:
    explicit KeepChangedFlag(TrackController::IEnvironment& env) : environment(env)
    {
        if (autoArmDepth++ == 0)
            changedBeforeAutoArm = environment.HasChanged();
    }
    ~KeepChangedFlag()
    {
        if (--autoArmDepth == 0 && environment.HasChanged() != changedBeforeAutoArm)
            environment.SetChangedFlag(changedBeforeAutoArm);
    }
    KeepChangedFlag(const KeepChangedFlag&) = delete;
    KeepChangedFlag& operator=(const KeepChangedFlag&) = delete;

private:
    TrackController::IEnvironment& environment;
};

std::shared_ptr<ProcessorOutputPin> MasterOutputPin(const Project* project)
{
    const auto master = project != nullptr ? project->GetMasterSource() : nullptr;
    return master != nullptr ? master->GetOutputPin(0) : nullptr;
}
} // namespace

TrackController::IEnvironment& TrackController::GetEnvironment() const
{
    if (givenEnvironment != nullptr)
        return *givenEnvironment;
    if (programEnvironment == nullptr)
        programEnvironment = std::make_unique<ProgramEnvironment>();
    return *programEnvironment;
}

int32_t TrackController::CountArmedTracksForAutoArm() const
{
    struct Counter final : ArmedTrackVisitor
    {
        void Visit(IPryxTrack&) override { ++count; }
        int32_t count = 0;
    } counter;
    VisitArmedTracks(TrackType_Any, counter);
    return counter.count;
}

bool TrackController::IsRecordableTrack(const juce::Uuid& trackId) const
{
    const int32_t kind = GetTrackType(trackId);
    return kind == TrackType_Audio || kind == TrackType_Instrument;
}

template <typename Setter>
void TrackController::SetSwitchOnTrackOrSelection(const juce::Uuid& trackId, bool spread, bool skipOutputBus, Setter&& set)
{
    const auto track = GetTrack(trackId);
    if (track == nullptr)
        return;
    set(*track);

    auto* selection = GetEnvironment().GetSelection();
    const Project* project = GetProject();
    if (!spread || selection == nullptr || project == nullptr || !CtrlHeld())
        return;
    const auto selected = selection->GetTrackSelection().GetUnkeyedItems();
    if (std::find(selected.begin(), selected.end(), trackId) == selected.end())
        return;
    for (const auto& id : selected)
    {
        const auto other = id != trackId ? GetTrack(id) : nullptr;
        if (other == nullptr || (skipOutputBus && project->IsOutputTrack(other)))
            continue;
        set(*other);
    }
}

// ---- switches and levels ----

bool TrackController::IsTrackMuted(const juce::Uuid& trackId) const
{
    if (GetEnvironment().IsMuteOverridden())
        return false;
    const auto track = GetTrack(trackId);
    return track != nullptr && track->IsMuted();
}

pz::Result TrackController::SetTrackMute(const juce::Uuid& trackId, bool on)
{
    if (!HasTrack(trackId))
        return pz::Result_NotFound;
    SetSwitchOnTrackOrSelection(trackId, true, false, [on](IPryxTrack& track) { track.SetMute(on); });
    if (Project* project = GetProject())
        project->Broadcast(ProjectHint_MuteChanged);
    return pz::Result_Success;
}

bool TrackController::IsTrackMutedBySolo(const juce::Uuid& trackId) const
{
    if (GetEnvironment().IsSoloOverridden())
        return false;
    const auto track = GetTrack(trackId);
    return track != nullptr && track->IsSoloedByOthers();
}

bool TrackController::IsTrackSoloed(const juce::Uuid& trackId) const
{
    if (GetEnvironment().IsSoloOverridden())
        return false;
    const auto track = GetTrack(trackId);
    return track != nullptr && track->IsSoloed();
}

pz::Result TrackController::SetTrackSolo(const juce::Uuid& trackId, bool on)
{
    if (!HasTrack(trackId))
        return pz::Result_NotFound;
    SetSwitchOnTrackOrSelection(trackId, true, true, [on](IPryxTrack& track) { track.SetSolo(on); });
    // The solo resolution runs again at the next block.
    if (const Project* project = GetProject())
        if (const auto graph = project->GetProcessorGraph(); graph != nullptr && !graph->IsSoloDirty())
            graph->SetSoloDirty(true);
    return pz::Result_Success;
}

bool TrackController::IsTrackArmed(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr && track->IsArmed();
}

pz::Result TrackController::SetTrackArmed(const juce::Uuid& trackId, bool on)
{
    return SetTrackArm(trackId, on, true, true, true);
}

pz::Result TrackController::SetTrackArm(const juce::Uuid& trackId, bool arm, bool release, bool autoArm, bool selection)
{
    if (!HasTrack(trackId))
        return pz::Result_NotFound;
    auto& environment = GetEnvironment();
    auto* selected = environment.GetSelection();

    if (release)
    {
        bool disarmPrevious = true;
        // Arming the auto-armed track by hand keeps it armed, now as the user's own.
        if (trackId == monitoredTrack && arm)
            disarmPrevious = CtrlHeld() && selected != nullptr && selected->GetTrackSelection().ContainsItem(juce::Uuid::null(), trackId)
                             && selected->GetSelectedTrackCount() > 1;
        ReleaseAutoArm(disarmPrevious);
    }

    SetSwitchOnTrackOrSelection(trackId, selection, true, [arm](IPryxTrack& track) { track.SetArmed(arm); });

    // With nothing armed any more, the most recently selected track takes the arm. A track the user
    // has just armed by hand stays the user's, so it never becomes the auto-armed one.
    if (autoArm && environment.IsAutoArmEnabled() && !environment.IsRecording() && selected != nullptr && CountArmedTracksForAutoArm() == 0)
    {
        const juce::Uuid last = selected->GetLastSelectedTrack();
        if (HasTrack(last) && IsRecordableTrack(last))
        {
            if (const auto track = GetTrack(last))
                track->SetArmed(true);
            SetAutoArmedTrack(last, last);
        }
    }

    if (Project* project = GetProject())
        project->Broadcast(ProjectHint_ArmChanged);
    return pz::Result_Success;
}

int32_t TrackController::GetTrackInputEcho(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetInputEcho() : 0;
}

pz::Result TrackController::SetTrackInputEcho(const juce::Uuid& trackId, int32_t mode)
{
    const auto track = GetTrack(trackId);
    if (track == nullptr || track->GetAudioRecorder() == nullptr)
        return pz::Result_NotFound;
    track->SetInputEcho(mode);
    if (Project* project = GetProject())
        project->Broadcast(ProjectHint_InputEchoChanged);
    return pz::Result_Success;
}

std::shared_ptr<IProcessorParameter> TrackController::GetTrackInputEchoParameter(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetInputEchoParameter() : nullptr;
}

pz::Result TrackController::SetTrackVolume(const juce::Uuid& trackId, double value)
{
    const auto track = GetTrack(trackId);
    if (track == nullptr)
        return pz::Result_NotFound;
    track->SetVolume(value);
    return pz::Result_Success;
}

double TrackController::GetTrackVolume(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetVolume() : 0.0;
}

pz::Result TrackController::SetTrackPan(const juce::Uuid& trackId, double value)
{
    const auto track = GetTrack(trackId);
    if (track == nullptr)
        return pz::Result_NotFound;
    track->SetPan(value);
    return pz::Result_Success;
}

double TrackController::GetTrackPan(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr ? track->GetPan() : 0.0;
}

pz::Result TrackController::SetTrackPhaseInvert(const juce::Uuid& trackId, bool on)
{
    if (!HasTrack(trackId))
        return pz::Result_NotFound;
    SetSwitchOnTrackOrSelection(trackId, true, false, [on](IPryxTrack& track) { track.SetPhaseInverted(on); });
    return pz::Result_Success;
}

bool TrackController::IsTrackPhaseInverted(const juce::Uuid& trackId) const
{
    const auto track = GetTrack(trackId);
    return track != nullptr && track->IsPhaseInverted();
}

// ---- master output ----

std::shared_ptr<IProcessorParameter> TrackController::GetMasterOutputVolumeParameter() const
{
    const auto pin = MasterOutputPin(GetProject());
    return pin != nullptr ? pin->GetMixerParameters().GetVolume() : nullptr;
}

std::shared_ptr<IProcessorParameter> TrackController::GetMasterOutputSwitchParameter() const
{
    const auto pin = MasterOutputPin(GetProject());
    return pin != nullptr ? pin->GetMixerParameters().GetMute() : nullptr;
}

std::shared_ptr<IProcessorParameter> TrackController::GetMasterParameter(const UPID& upid) const
{
    const Project* project = GetProject();
    const auto master = project != nullptr ? project->GetMasterSource() : nullptr;
    return master != nullptr ? master->FindParameter(upid, false) : nullptr;
}

// ---- auto-arm ----

void TrackController::SetAutoArmedTrack(const juce::Uuid& trackId, const juce::Uuid& trackToTell)
{
    monitoredTrack = trackId;
    if (!trackToTell.isNull() && HasTrack(trackToTell))
        NotifyTrack(trackToTell, TrackHint_AutoArmChanged, trackId);
}

void TrackController::ReleaseAutoArm(bool disarm)
{
    if (monitoredTrack.isNull())
        return;
    KeepChangedFlag keep(GetEnvironment());
    const juce::Uuid previous = monitoredTrack;
    const bool present = HasTrack(previous);
    if (disarm && present && IsRecordableTrack(previous))
        SetTrackArm(previous, false, false, false, false);
    SetAutoArmedTrack(juce::Uuid::null(), present ? previous : juce::Uuid::null());
}

void TrackController::OnCurrentTrackSelected(const juce::Uuid& trackId)
{
    auto& environment = GetEnvironment();
    if (!environment.IsAutoArmEnabled() || environment.IsRecording())
        return;
    const bool present = HasTrack(trackId);
    // An arm that auto-arm itself made is not the user's.
    const bool armedByHand = present && IsTrackArmed(trackId) && trackId != monitoredTrack;

    KeepChangedFlag keep(environment);
    ReleaseAutoArm(true);
    if (!present || !IsRecordableTrack(trackId))
        return;
    const int32_t armed = CountArmedTracksForAutoArm();
    if (armed == 0)
    {
        SetTrackArm(trackId, true, false, false, false);
        if (!armedByHand)
            SetAutoArmedTrack(trackId, trackId);
    }
    else if (armed == 1 && IsTrackArmed(trackId) && !armedByHand)
    {
        SetAutoArmedTrack(trackId, trackId);
    }
}

void TrackController::OnCurrentTrackDeselected(const juce::Uuid&)
{
    auto& environment = GetEnvironment();
    if (environment.IsAutoArmEnabled() && !environment.IsRecording())
        ReleaseAutoArm(true);
}

void TrackController::AutoArmCurrentTrack()
{
    auto& environment = GetEnvironment();
    if (environment.IsRecording())
        return;
    ReleaseAutoArm(true);
    auto* selection = environment.GetSelection();
    if (!environment.IsAutoArmEnabled() || selection == nullptr)
        return;
    const juce::Uuid last = selection->GetLastSelectedTrack();
    if (!HasTrack(last) || !IsRecordableTrack(last))
        return;
    // Whatever is still armed was armed by hand and stays the user's.
    if (CountArmedTracksForAutoArm() != 0)
        return;
    KeepChangedFlag keep(environment);
    SetTrackArm(last, true, false, false, false);
    SetAutoArmedTrack(last, last);
}

// ---- ganged fader moves ----

void TrackController::ScaleSelectedTracksVolume(double oldValue, double newValue, bool relative)
{
    auto* selection = GetEnvironment().GetSelection();
    if (selection == nullptr)
        return;
    const double ratio = oldValue > 0.0 ? newValue / oldValue : 0.0;
    for (const auto& id : selection->GetTrackSelection().GetUnkeyedItems())
    {
        const auto track = GetTrack(id);
        const auto parameter = track != nullptr ? track->GetVolumeParameter() : nullptr;
        if (parameter == nullptr)
            continue;
        const double current = parameter->getValue();
        const double value = relative && current > 0.0 ? current * ratio : newValue;
        parameter->setValue(value, IProcessorParameter::NotifyAll);
    }
}

void TrackController::ScaleSelectedTracksPan(double oldValue, double newValue, bool relative, const juce::Uuid& excludedTrackId)
{
    auto* selection = GetEnvironment().GetSelection();
    if (selection == nullptr)
        return;
    for (const auto& id : selection->GetTrackSelection().GetUnkeyedItems())
    {
        if (id == excludedTrackId)
            continue;
        const auto track = GetTrack(id);
        const auto parameter = track != nullptr ? track->GetPanParameter() : nullptr;
        if (parameter == nullptr)
            continue;
        if (!relative)
        {
            parameter->setValue(newValue, IProcessorParameter::NotifyAll);
            continue;
        }
        // Hard left is position 0, the centre 0.5: the ratio works on positions.
        const double oldPosition = parameter->valueToNormalized(oldValue);
        const double newPosition = parameter->valueToNormalized(newValue);
        const double ratio = oldPosition > 0.0 ? newPosition / oldPosition : 0.0;
        const double current = parameter->getNormalizedValue();
        const double position = current > 0.0 ? std::clamp(current * ratio, 0.0, 1.0) : newPosition;
        parameter->setNormalizedValue(position, IProcessorParameter::NotifyAll);
    }
}
} // namespace pryx
