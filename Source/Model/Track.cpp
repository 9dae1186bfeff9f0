#include "Model/Track.h"

#include "Engine/Source/IMixerSource.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/IRecorderSource.h"
#include "Engine/Source/MixerSource.h"
#include "Includes/PngImageDecoder.h"
#include "Includes/UlvoPersistTools.h"
#include "Model/AutomationCollection.h"
#include "Model/IAutomationCollectionOwner.h"
#include "Model/TrackImageCache.h"
#include "UlvoPersistLog.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <utility>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/Track";
constexpr const char* PersistFunction = "pryx::Track::ObjectPersist";
// The time-range selection kind the views repaint on.
constexpr int32_t TimeRangeSelectionKind = 6;

int32_t ClampHeight(uint32_t value)
{
    return static_cast<int32_t>(std::clamp<uint32_t>(value, Track::MinHeight, Track::MaxHeight));
}

bool IsValidLaneViewMode(int32_t mode) { return mode >= 1 && mode <= 15; }
} // namespace

Track::Track(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<ITrackServices> trackServices)
    : processorGraph(std::move(graph)),
      services(trackServices != nullptr ? std::move(trackServices) : GetTrackServices()),
      automationLanes(id)
{
    height = services->GetDefaultTrackHeight();
    laneViewMode = services->GetDefaultLaneViewMode();
}

Track::Track(const Track& source, std::shared_ptr<IProcessorGraph> graph)
    : IPryxTrack(),
      IPersistObjectOwner(),
      processorGraph(graph != nullptr ? std::move(graph) : source.processorGraph),
      services(source.services),
      parentId(source.parentId),
      name(source.name),
      height(source.height),
      storedHeight(source.storedHeight),
      firstColour(source.firstColour),
      secondColour(source.secondColour),
      thirdColour(source.thirdColour),
      laneViewMode(source.laneViewMode),
      image(source.image),
      selectedAutomationParameter(source.selectedAutomationParameter),
      automationLanes(id)
{
    // The lanes themselves are copied by the duplication, not here; only the modified mark is.
    automationLanes.SetModified(!const_cast<AutomationTrackLaneCollection&>(source.automationLanes).IsUnmodified());
}

Track::~Track() = default;

std::shared_ptr<RoutingInfo> Track::GetInputRoutingInfo() const
{
    auto recorder = GetRecorder();
    if (recorder == nullptr)
        return nullptr;
    auto pin = recorder->GetRecorderProcessor().GetInputPin(0);
    return pin != nullptr ? pin->GetRoutingInfo() : nullptr;
}

std::shared_ptr<RoutingInfo> Track::GetOutputRoutingInfo() const
{
    auto mixer = GetMixerSource();
    if (mixer == nullptr)
        return nullptr;
    auto pin = mixer->GetMixerProcessor().GetOutputPin(0);
    return pin != nullptr ? pin->GetRoutingInfo() : nullptr;
}

bool Track::IsOfType(uint32_t mask) const
{
    return mask == TrackType_Any || (mask & static_cast<uint32_t>(GetType())) != 0;
}

bool Track::MatchesFilter(const TrackFilter& filter) const
{
    const uint32_t type = static_cast<uint32_t>(GetType());
    if (IsMasterBus() && (filter.kindMask & type) == TrackType_Bus)
        return filter.masterBusAnswer;
    if ((filter.kindMask & type) == 0)
        return false;
    if (filter.stateMask == 3)
        return true;
    return AreAllClipsReady() ? (filter.stateMask & 1) != 0 : (filter.stateMask & 2) != 0;
}

void Track::SetNumberText(const juce::String& text)
{
    numberText = text;
    BroadcastBlocking(ETrackChangeHint::NumberChanged, numberText);
}

void Track::SetName(const juce::String& newName)
{
    name = newName;
    // Processors take the track's name once chains exist; there is no chain rack to relabel yet.
    Broadcast(ETrackChangeHint::NameChanged, name);
}

juce::String Track::GetDisplayName(bool withNumber) const
{
    return withNumber ? numberText + " " + name : name;
}

uint32_t Track::GetColour(uint8_t index) const
{
    jassert(index <= 1);
    return index == 0 ? firstColour : thirdColour;
}

void Track::SetColours(uint32_t first, uint32_t second, uint32_t third)
{
    firstColour = first;
    secondColour = second;
    thirdColour = third;
    Broadcast(ETrackChangeHint::ColourChanged);
}

void Track::SetImage(std::shared_ptr<juce::Drawable> newImage)
{
    image = std::move(newImage);
    Broadcast(ETrackChangeHint::ImageChanged);
}

void Track::SetHeight(uint32_t value, bool alsoStore)
{
    const int32_t clamped = ClampHeight(value);
    if (clamped == height)
        return;
    height = clamped;
    if (alsoStore)
        storedHeight = clamped;
    Broadcast(ETrackChangeHint::HeightChanged, clamped);
}

void Track::SetWaveformZoom(float value)
{
    // A NaN never equals, so it always counts as a change.
    if (value == waveformZoom)
        return;
    waveformZoom = value;
    BroadcastDetached(ETrackChangeHint::WaveformZoomChanged);
}

void Track::SetLaneViewMode(int32_t mode)
{
    const int32_t oldMode = laneViewMode;
    laneViewMode = mode;
    if (oldMode == mode)
        return;
    if (mode != 3)
    {
        for (const auto& laneId : GetAutomationLaneIds())
        {
            if (!services->IsTimeRangeSelectionEmpty(laneId))
            {
                services->RemoveTimeRangeSelection(laneId);
                services->NotifySelectionChanged(TimeRangeSelectionKind);
            }
        }
    }
    Broadcast(ETrackChangeHint::LaneViewModeChanged, mode);
}

void Track::SetMeterFlags(int32_t value)
{
    meterFlags = value;
    Broadcast(ETrackChangeHint::MeterFlagsChanged);
}

// Mixer strip and recorder ----------------------------------------------------------------------

double Track::GetVolume() const
{
    auto mixer = GetProcessor();
    return mixer != nullptr ? mixer->GetVolume() : 0.0;
}

void Track::SetVolume(double value)
{
    if (auto mixer = GetMixerSource())
        mixer->SetVolume(value);
}

std::shared_ptr<IProcessorParameter> Track::GetVolumeParameter() const
{
    auto mixer = GetProcessor();
    return mixer != nullptr ? mixer->GetVolumeParameter() : nullptr;
}

double Track::GetPan() const
{
    auto mixer = GetProcessor();
    return mixer != nullptr ? mixer->GetPan() : 0.0;
}

void Track::SetPan(double value)
{
    if (auto mixer = GetMixerSource())
        mixer->SetPan(value);
}

std::shared_ptr<IProcessorParameter> Track::GetPanParameter() const
{
    auto mixer = GetProcessor();
    return mixer != nullptr ? mixer->GetPanParameter() : nullptr;
}

bool Track::IsMuted() const
{
    if (services->GetMuteOverride())
        return false;
    auto mixer = GetProcessor();
    return mixer != nullptr && mixer->IsMuted();
}

void Track::SetMute(bool on)
{
    if (auto mixer = GetMixerSource())
        mixer->SetMute(on);
    Broadcast(ETrackChangeHint::MuteChanged);
}

bool Track::IsSoloedByOthers() const
{
    if (services->GetSoloOverride())
        return false;
    auto mixer = GetProcessor();
    return mixer != nullptr && mixer->IsSoloedByOthers();
}

std::shared_ptr<IProcessorParameter> Track::GetMuteParameter() const
{
    auto mixer = GetProcessor();
    return mixer != nullptr ? mixer->GetMuteParameter() : nullptr;
}

bool Track::IsSoloed() const
{
    if (services->GetSoloOverride())
        return false;
    auto mixer = GetProcessor();
    return mixer != nullptr && mixer->IsSoloed();
}

void Track::SetSolo(bool on)
{
    if (auto mixer = GetMixerSource())
        mixer->SetSolo(on);
    Broadcast(ETrackChangeHint::SoloChanged);
}

std::shared_ptr<IProcessorParameter> Track::GetSoloParameter() const
{
    auto mixer = GetProcessor();
    return mixer != nullptr ? mixer->GetSoloParameter() : nullptr;
}

bool Track::IsArmParameterOn() const
{
    auto recorder = GetRecorder();
    return recorder != nullptr && recorder->GetArmParameter() != nullptr && recorder->GetArmParameter()->GetValue() != 0.0;
}

void Track::SetArmed(bool on)
{
    auto recorder = GetAudioRecorder();
    if (recorder == nullptr || recorder->IsArmed() == on)
        return;
    recorder->SetArmed(on);
    Broadcast(ETrackChangeHint::ArmChanged);
}

std::shared_ptr<IProcessorParameter> Track::GetArmParameter() const
{
    auto recorder = GetRecorder();
    return recorder != nullptr ? recorder->GetArmParameter() : nullptr;
}

bool Track::IsPhaseInverted() const
{
    auto mixer = GetProcessor();
    return mixer != nullptr && mixer->IsPhaseInverted();
}

void Track::SetPhaseInverted(bool on)
{
    if (auto mixer = GetMixerSource())
        mixer->SetPhaseInverted(on);
    Broadcast(ETrackChangeHint::PhaseInvertChanged);
}

std::shared_ptr<IProcessorParameter> Track::GetPhaseInvertParameter() const
{
    auto mixer = GetProcessor();
    return mixer != nullptr ? mixer->GetPhaseInvertParameter() : nullptr;
}

int32_t Track::GetInputEcho() const
{
    auto recorder = GetRecorder();
    return recorder != nullptr ? recorder->GetInputEcho() : 0;
}

void Track::SetInputEcho(int32_t mode)
{
    auto recorder = GetAudioRecorder();
    if (recorder == nullptr || recorder->GetInputEcho() == mode)
        return;
    recorder->SetInputEcho(mode);
    Broadcast(ETrackChangeHint::InputEchoChanged);
}

std::shared_ptr<IProcessorParameter> Track::GetInputEchoParameter() const
{
    auto recorder = GetRecorder();
    return recorder != nullptr ? recorder->GetInputEchoParameter() : nullptr;
}

std::shared_ptr<IProcessorParameter> Track::FindParameter(const UPID& upid, bool ignoreDisplayText) const
{
    if (auto mixer = GetProcessor())
        if (auto parameter = mixer->GetMixerProcessor().FindParameter(upid, ignoreDisplayText))
            return parameter;
    if (auto recorder = GetRecorder())
        if (auto parameter = recorder->GetRecorderProcessor().FindParameter(upid, ignoreDisplayText))
            return parameter;
    return nullptr;
}

void Track::FlushParameterChanges()
{
    if (auto mixer = GetProcessor())
        mixer->GetMixerProcessor().FlushParameterChanges();
    if (auto recorder = GetRecorder())
        recorder->GetRecorderProcessor().FlushParameterChanges();
}

const MixerSend* Track::FindSend(int64_t destination, const juce::Uuid& target) const
{
    auto mixer = GetProcessor();
    return mixer != nullptr ? std::as_const(*mixer).FindSend(destination, target) : nullptr;
}

double Track::GetSendLevel(int64_t destination, const juce::Uuid& target) const
{
    const auto* send = FindSend(destination, target);
    return send != nullptr ? send->level->GetValue() : 0.0;
}

void Track::SetSendLevel(int64_t destination, double value, const juce::Uuid& target)
{
    if (const auto* send = FindSend(destination, target))
        send->level->SetValue(value, true);
}

std::shared_ptr<IProcessorParameter> Track::GetSendLevelParameter(int64_t destination, const juce::Uuid& target) const
{
    const auto* send = FindSend(destination, target);
    return send != nullptr ? send->level : nullptr;
}

double Track::GetSendPan(int64_t destination, const juce::Uuid& target) const
{
    const auto* send = FindSend(destination, target);
    return send != nullptr ? send->pan->GetValue() : 0.0;
}

void Track::SetSendPan(int64_t destination, double value, const juce::Uuid& target)
{
    if (const auto* send = FindSend(destination, target))
        send->pan->SetValue(value, true);
}

std::shared_ptr<IProcessorParameter> Track::GetSendPanParameter(int64_t destination, const juce::Uuid& target) const
{
    const auto* send = FindSend(destination, target);
    return send != nullptr ? send->pan : nullptr;
}

bool Track::IsSendEnabled(int64_t destination, const juce::Uuid& target) const
{
    const auto* send = FindSend(destination, target);
    return send == nullptr || send->IsEnabled();
}

void Track::SetSendEnabled(int64_t destination, bool on, const juce::Uuid& target)
{
    if (const auto* send = FindSend(destination, target))
        send->SetEnabled(on);
}

std::shared_ptr<IProcessorParameter> Track::GetSendEnabledParameter(int64_t destination, const juce::Uuid& target) const
{
    const auto* send = FindSend(destination, target);
    // The send's "Pin bypass": on while the send is off.
    return send != nullptr ? send->bypass : nullptr;
}

int32_t Track::GetSendSource(int64_t destination, const juce::Uuid& target) const
{
    const auto* send = FindSend(destination, target);
    return send != nullptr ? send->GetSourcePoint() : 0;
}

void Track::SetSendSource(int64_t destination, int32_t sourcePoint, const juce::Uuid& target)
{
    if (auto mixer = GetMixerSource())
        if (auto* send = mixer->FindSend(destination, target))
            send->SetSourcePoint(sourcePoint);
}

// Automations -----------------------------------------------------------------------------------

std::vector<AutomationCollection*> Track::GetAutomationCollections() const
{
    auto mixer = GetProcessor();
    if (mixer == nullptr)
        return {};
    auto* owner = dynamic_cast<IAutomationCollectionOwner*>(&mixer->GetMixerProcessor());
    return owner != nullptr ? owner->GetOutputAutomationCollections() : std::vector<AutomationCollection*> {};
}

int32_t Track::AddAutomation(const Automation& automation)
{
    if (automation.GetKindClass() != 0)
        return pz::Result_NotFound;
    for (auto* collection : GetAutomationCollections())
        if (collection->AddAutomation(automation) == pz::Result_Success)
            return pz::Result_Success;
    return pz::Result_NotFound;
}

int32_t Track::UpdateAutomation(const Automation& automation)
{
    if (automation.GetKindClass() != 0)
        return pz::Result_NotFound;
    for (auto* collection : GetAutomationCollections())
        if (collection->HasParameter(automation.GetUPID()) && collection->UpdateAutomation(automation) == pz::Result_Success)
            return pz::Result_Success;
    return pz::Result_NotFound;
}

int32_t Track::RemoveAutomation(const UPID& upid)
{
    if (upid.kind != 0)
        return pz::Result_NotFound;
    for (auto* collection : GetAutomationCollections())
        if (collection->RemoveAutomation(upid) == pz::Result_Success)
            return pz::Result_Success;
    return pz::Result_NotFound;
}

std::shared_ptr<Automation> Track::FindAutomation(const UPID& upid) const
{
    if (upid.kind != 0)
        return nullptr;
    for (auto* collection : GetAutomationCollections())
        if (auto found = collection->FindAutomation(upid))
            return found;
    return nullptr;
}

// Automation lanes ------------------------------------------------------------------------------

void Track::SetSelectedAutomationParameter(const UPID& upid)
{
    selectedAutomationParameter = upid;
    Broadcast(ETrackChangeHint::SelectedAutomationParameterChanged, selectedAutomationParameter);
}

std::vector<DefaultLaneParameter> Track::GetDefaultLaneParameters() const
{
    auto mixer = GetProcessor();
    if (mixer == nullptr)
        return {};
    return { { "Volume", mixer->GetVolumeParameter()->GetUPID() },
             { "Pan", mixer->GetPanParameter()->GetUPID() },
             { "Mute", mixer->GetMuteParameter()->GetUPID() } };
}

juce::Uuid Track::AddDefaultLane()
{
    const auto defaults = GetDefaultLaneParameters();
    const size_t laneCount = static_cast<size_t>(GetAutomationLaneCount());
    if (laneCount >= defaults.size())
        return juce::Uuid::null();
    UPID candidate = defaults[laneCount].upid;
    for (const auto& entry : defaults)
    {
        if (!HasAutomationLaneFor(entry.upid))
        {
            candidate = entry.upid;
            break;
        }
    }
    return AddAutomationLane(candidate);
}

void Track::NotifyLaneAdded(const juce::Uuid& laneId, const UPID& upid)
{
    Broadcast(ETrackChangeHint::AutomationLaneAdded, std::make_pair(laneId, upid));
    if (laneViewMode == 1)
    {
        SetLaneViewMode(3);
        services->SetProjectLaneViewMode(3, false);
    }
}

juce::Uuid Track::AddAutomationLane(const UPID& upid)
{
    const juce::Uuid laneId;
    automationLanes.AddLane(std::make_unique<AutomationTrackLane>(laneId, upid, AutomationTrackLane::DefaultHeight, -1));
    automationLanes.MoveLane(laneId, static_cast<int32_t>(automationLanes.GetOrder().size()));
    SetAutomationLaneHeight(laneId, AutomationTrackLane::DefaultHeight);
    NotifyLaneAdded(laneId, upid);
    return laneId;
}

juce::Uuid Track::AddAutomationLaneWithId(const juce::Uuid& laneId, const UPID& upid, int32_t laneHeight)
{
    // An id that already has a lane keeps that lane; it only moves to the end.
    automationLanes.AddLane(std::make_unique<AutomationTrackLane>(laneId, upid, laneHeight, -1));
    automationLanes.MoveLane(laneId, static_cast<int32_t>(automationLanes.GetOrder().size()));
    NotifyLaneAdded(laneId, upid);
    return laneId;
}

juce::Uuid Track::InsertAutomationLaneCopy(const AutomationTrackLane& lane, int32_t displayIndex)
{
    AutomationTrackLane copy(lane);
    copy.order = displayIndex;
    const juce::Uuid laneId = automationLanes.InsertLane(copy);
    NotifyLaneAdded(laneId, lane.upid);
    return laneId;
}

int32_t Track::GetAutomationLaneIndex(const juce::Uuid& laneId) const
{
    return automationLanes.GetLane(laneId).order;
}

pz::Result Track::MoveAutomationLane(const juce::Uuid& laneId, int32_t displayIndex)
{
    const pz::Result result = automationLanes.MoveLane(laneId, displayIndex);
    Broadcast(ETrackChangeHint::AutomationLanesReordered);
    return result;
}

pz::Result Track::RemoveUnusedAutomationLanes(bool keepOnlyLanesWithData)
{
    // Telling lanes with data apart needs the processors' automation collections, which the
    // engine does not hold yet; nothing is removed rather than guessing.
    if (keepOnlyLanesWithData)
        return pz::Result_NotImpl;

    std::vector<UPID> unused;
    for (const auto& upid : GetAutomationLaneParameters())
        if (FindParameter(upid, false) == nullptr)
            unused.push_back(upid);

    for (const auto& upid : unused)
    {
        for (const auto& laneId : GetAutomationLaneIds())
        {
            if (automationLanes.GetLane(laneId).upid.Equals(upid, false))
            {
                RemoveAutomationLane(laneId);
                break;
            }
        }
    }
    return pz::Result_Success;
}

pz::Result Track::RemoveAutomationLane(const juce::Uuid& laneId)
{
    Broadcast(ETrackChangeHint::AutomationLaneRemoving, laneId);
    automationLanes.RemoveLane(laneId);
    Broadcast(ETrackChangeHint::AutomationLaneRemoved, laneId);
    if (GetAutomationLaneCount() > 0)
        return pz::Result_Success;
    if (laneViewMode == 2 || laneViewMode == 3)
        SetLaneViewMode(1);
    if (services->GetProjectAutomationLaneCount() == 0)
        services->SetProjectLaneViewMode(1, false);
    return pz::Result_Success;
}

UPID Track::GetAutomationLaneParameter(const juce::Uuid& laneId) const
{
    return automationLanes.GetLane(laneId).upid;
}

pz::Result Track::SetAutomationLaneParameter(const juce::Uuid& laneId, const UPID& upid)
{
    automationLanes.GetLane(laneId).upid = upid;
    Broadcast(ETrackChangeHint::AutomationLaneParameterChanged, std::make_pair(laneId, upid));
    return pz::Result_Success;
}

int32_t Track::GetAutomationLaneHeight(const juce::Uuid& laneId) const
{
    return automationLanes.GetLane(laneId).height;
}

pz::Result Track::SetAutomationLaneHeight(const juce::Uuid& laneId, int32_t laneHeight)
{
    automationLanes.GetLane(laneId).height = laneHeight;
    Broadcast(ETrackChangeHint::AutomationLaneHeightChanged, std::make_pair(laneId, static_cast<unsigned>(laneHeight)));
    return pz::Result_Success;
}

uint32_t Track::GetAutomationLanesHeight() const
{
    uint32_t total = 0;
    for (const auto& laneId : automationLanes.GetLaneIds())
        total += static_cast<uint32_t>(automationLanes.GetLane(laneId).height);
    return total;
}

std::vector<UPID> Track::GetAutomationLaneParameters() const
{
    std::vector<UPID> result;
    for (const auto& laneId : automationLanes.GetLaneIds())
        result.push_back(automationLanes.GetLane(laneId).upid);
    return result;
}

void Track::CopySelectedAutomationParameter(const IPryxTrack& source)
{
    const UPID copied = selectedAutomationParameter;
    if (source.FindParameter(copied, false) != nullptr)
    {
        if (auto own = FindParameter(copied, true))
            SetSelectedAutomationParameter(own->GetUPID());
        return;
    }
    // Parameters of chain processors (kinds 5 to 11) are matched through the chain racks, which
    // tracks do not have yet; the copied identifier stays selected.
}

void Track::CopySends(const IPryxTrack& source)
{
    auto sourceMixer = source.GetProcessor();
    auto ownMixer = GetMixerSource();
    if (sourceMixer == nullptr || ownMixer == nullptr || processorGraph == nullptr)
        return;
    const int64_t sourceId = sourceMixer->GetMixerProcessor().GetProcessorId();

    // Sends that reach the source.
    for (const auto& [id, processor] : processorGraph->GetProcessors())
    {
        auto* sender = dynamic_cast<MixerSource*>(processor.get());
        if (sender == nullptr)
            continue;
        for (const auto& send : sender->GetSends())
        {
            auto routing = sender->GetOutputPin(send.pin)->GetRoutingInfo();
            if (routing->GetTargetProcessorId() != sourceId || !routing->GetSendId().isNull())
                continue;
            services->AddSend(*sender, *ownMixer, juce::Uuid::null(), false);
        }
    }

    // Sends of the source that are connected.
    auto& sourceProcessor = sourceMixer->GetMixerProcessor();
    if (auto* sourceStrip = dynamic_cast<MixerSource*>(&sourceProcessor))
    {
        for (const auto& send : sourceStrip->GetSends())
        {
            if (!processorGraph->IsOutputConnected(sourceId, send.pin))
                continue;
            auto routing = sourceStrip->GetOutputPin(send.pin)->GetRoutingInfo();
            if (auto* destination = dynamic_cast<MixerSource*>(processorGraph->GetProcessor(routing->GetTargetProcessorId()).get()))
                services->AddSend(*ownMixer, *destination, routing->GetSendId(), false);
        }
    }
}

// Recording -------------------------------------------------------------------------------------

void Track::RemoveRecordingClips()
{
    // std::set of juce::Uuid is already in byte-wise ascending order.
    const auto ids = recordedClipIds;
    for (const auto& clipId : ids)
        RemoveRecordingClip(clipId);
    recordedClipIds.clear();
}

bool Track::HasRecordedData() const
{
    auto recorder = GetRecorder();
    return recorder != nullptr && recorder->GetRecordedSampleCount() > 0;
}

void Track::StartRecording()
{
    recording = true;
    Broadcast(ETrackChangeHint::RecordingChanged, true);
}

void Track::StopRecording()
{
    RemoveRecordingClips();
    recording = false;
    Broadcast(ETrackChangeHint::RecordingChanged, false);
}

// Persistence -----------------------------------------------------------------------------------

juce::String Track::ColourToHex(uint32_t colour)
{
    static constexpr char digits[] = "0123456789abcdef";
    char text[9] {};
    int length = 0;
    for (int shift = 28; shift >= 0; shift -= 4)
    {
        const uint32_t digit = (colour >> shift) & 0xfu;
        if (digit != 0 || length != 0 || shift == 0)
            text[length++] = digits[digit];
    }
    return juce::String(text, static_cast<size_t>(length));
}

uint32_t Track::ParseHexColour(const std::string& text)
{
    uint32_t value = 0;
    for (char c : text)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(static_cast<unsigned char>(c)));
        if (digit >= 0)
            value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return value;
}

pz::Result Track::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    switch (version)
    {
        case 0:
            return PersistVersion0(ddx);
        case 1:
            ULVO_RETURN_IF_FAILED(ddx.Xfer(waveformZoom), SourcePath, PersistFunction);
            return pz::Result_Success;
        default:
            return pz::Result_Error;
    }
}

pz::Result Track::PersistVersion0(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    ULVO_RETURN_IF_FAILED(PersistUuid(id, ddx), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(PersistUuid(parentId, ddx), SourcePath, PersistFunction);

    std::string colourText = ddx.IsSaving() ? ColourToHex(firstColour).toStdString() : std::string();
    ULVO_RETURN_IF_FAILED(ddx.Xfer(colourText), SourcePath, PersistFunction);
    if (!ddx.IsSaving())
        firstColour = ParseHexColour(colourText);

    ULVO_RETURN_IF_FAILED(ddx.Xfer(name), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(reservedText), SourcePath, PersistFunction);
    // Heights are taken as stored; only the setters clamp.
    ULVO_RETURN_IF_FAILED(ddx.Xfer(height), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(storedHeight), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(PersistUPID(selectedAutomationParameter, ddx), SourcePath, PersistFunction);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(automationLanes), SourcePath, PersistFunction);

    ULVO_RETURN_IF_FAILED(ddx.Xfer(laneViewMode), SourcePath, PersistFunction);
    if (!ddx.IsSaving() && !IsValidLaneViewMode(laneViewMode))
        ULVO_RETURN_IF_FAILED(pz::Result_OutOfRange, SourcePath, PersistFunction);

    return ddx.IsSaving() ? SaveImage(ddx) : LoadImage(ddx);
}

pz::Result Track::SaveImage(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    juce::MemoryOutputStream bytes(256);
    if (auto* picture = dynamic_cast<juce::DrawableImage*>(image.get()); picture != nullptr && picture->getImage().isValid())
    {
        juce::PNGImageFormat png;
        if (!png.writeImageToStream(picture->getImage(), bytes))
            ULVO_RETURN_IF_FAILED(pz::Result_BadWrite, SourcePath, PersistFunction);
    }
    else if (image != nullptr)
    {
        auto* cache = TrackImageCache::getInstance();
        const int32_t iconId = cache != nullptr ? cache->GetIconId(image) : -1;
        if (iconId != -1)
            bytes.writeInt(iconId);
    }

    uint64_t count = bytes.getDataSize();
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, PersistFunction);
    if (count != 0)
        ULVO_RETURN_IF_FAILED(ddx.Xfer(count, const_cast<void*>(bytes.getData())), SourcePath, PersistFunction);
    return pz::Result_Success;
}

pz::Result Track::LoadImage(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    image.reset();
    uint64_t count = 0;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count), SourcePath, PersistFunction);
    if (count == 0)
        return pz::Result_Success;

    // The block can be no longer than what the stream still holds.
    uint64_t left = 0;
    if (pz::UlvoPersist::BytesLeft(*ddx.GetStream(), &left) != pz::Result_Success || count > left)
        ULVO_RETURN_IF_FAILED(pz::Result_BadRead, SourcePath, PersistFunction);

    juce::MemoryBlock block(static_cast<size_t>(count));
    ULVO_RETURN_IF_FAILED(ddx.Xfer(count, block.getData()), SourcePath, PersistFunction);

    if (count == 4)
    {
        int32_t iconId = 0;
        std::memcpy(&iconId, block.getData(), sizeof iconId);
        if (auto* cache = TrackImageCache::getInstance())
            image = cache->GetIcon(iconId);
        return pz::Result_Success;
    }

    // Pictures are written as PNG, and only PNG is decoded.
    const juce::Image picture = DecodePngImage(block.getData(), block.getSize());
    if (picture.isValid())
    {
        auto drawable = std::make_shared<juce::DrawableImage>(picture);
        drawable->setOpacity(1.0f);
        image = std::move(drawable);
    }
    return pz::Result_Success;
}
} // namespace pryx
