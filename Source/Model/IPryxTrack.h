#pragma once

// How everything outside the model sees a track. Tracks are always held by shared pointers.
#include "Model/AutomationTrackLane.h"
#include "Model/UPID.h"
#include "PryxShared/Utils/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <any>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace pryx
{
class IProcessorGraph;
class IProcessorParameter;
class IMixerSource;
struct MixerSend;
class IRecorderSource;
class Processor;
class RoutingInfo;
class Track;

// Single bits, so a sum of them is a kind mask.
enum ETrackType : int32_t
{
    TrackType_Audio = 1,
    TrackType_Instrument = 2,
    TrackType_Folder = 4,
    TrackType_Bus = 8,
    TrackType_Any = 15,
};

enum class ETrackChangeHint : int32_t
{
    ColourChanged = 0,
    ImageChanged = 1,
    NameChanged = 2,
    NumberChanged = 3,
    HeightChanged = 4,
    LaneViewModeChanged = 7,
    RecordingChanged = 8,
    AutomationLaneAdded = 9,
    AutomationLaneRemoving = 10,
    AutomationLaneRemoved = 11,
    AutomationLaneHeightChanged = 12,
    AutomationLaneParameterChanged = 13,
    AutomationLanesReordered = 14,
    SelectedAutomationParameterChanged = 15,
    ClipAdded = 19,
    ClipChanged = 20,
    ClipRemoving = 21,
    ClipRemoved = 22,
    ArmChanged = 25,
    MuteChanged = 26,
    SoloChanged = 27,
    InputEchoChanged = 28,
    WaveformZoomChanged = 29,
    MeterFlagsChanged = 35,
    PhaseInvertChanged = 36,
};

// Which tracks a count or walk takes. State mask bit 1: tracks whose clips are all ready, bit 2 the others.
struct TrackFilter
{
    uint32_t kindMask = TrackType_Any;
    uint32_t stateMask = 3;
    bool masterBusAnswer = true;
};

struct DefaultLaneParameter
{
    juce::String name;
    UPID upid;
};

class IPryxTrack : public pz::Utils::Broadcaster<ETrackChangeHint>
{
public:
    ~IPryxTrack() override = default;

    // Identity, graph and kind.
    virtual std::shared_ptr<IProcessorGraph> GetProcessorGraph() const = 0;
    virtual const juce::Uuid& GetId() const = 0;
    virtual void SetId(const juce::Uuid& id) = 0;
    virtual std::shared_ptr<IMixerSource> GetProcessor() const = 0;
    virtual std::shared_ptr<IMixerSource> GetMixerSource() const = 0;
    virtual std::shared_ptr<RoutingInfo> GetInputRoutingInfo() const = 0;
    virtual std::shared_ptr<RoutingInfo> GetOutputRoutingInfo() const = 0;
    virtual int32_t GetType() const = 0;
    virtual Track* AsTrack() = 0;
    virtual bool IsAudioTrack() const = 0;
    virtual bool IsInstrumentTrack() const = 0;
    virtual bool IsFolder() const = 0;
    virtual bool IsBusTrack() const = 0;
    virtual bool IsOfType(uint32_t mask) const = 0;
    virtual bool IsMasterBus() const = 0;
    virtual bool GetCachedKindFlag() const = 0;
    virtual bool MatchesFilter(const TrackFilter& filter) const = 0;

    // Header properties.
    virtual const juce::Uuid& GetParentId() const = 0;
    virtual void SetParentId(const juce::Uuid& id) = 0;
    virtual const juce::String& GetNumberText() const = 0;
    virtual void SetNumberText(const juce::String& text) = 0;
    virtual const juce::String& GetName() const = 0;
    virtual void SetName(const juce::String& name) = 0;
    virtual juce::String GetDisplayName(bool withNumber) const = 0;
    virtual uint32_t GetColour(uint8_t index) const = 0;
    virtual uint32_t GetSecondColour() const = 0;
    virtual void SetColours(uint32_t first, uint32_t second, uint32_t third) = 0;
    virtual std::shared_ptr<juce::Drawable> GetImage() const = 0;
    virtual void SetImage(std::shared_ptr<juce::Drawable> image) = 0;
    virtual int32_t GetHeight(bool stored) const = 0;
    virtual int32_t GetCurrentHeight() const = 0;
    virtual void SetHeight(uint32_t value, bool alsoStore) = 0;
    virtual void SetCurrentHeight(uint32_t value) = 0;
    virtual float GetWaveformZoom() const = 0;
    virtual void SetWaveformZoom(float value) = 0;
    virtual int32_t GetLaneViewMode() const = 0;
    virtual void SetLaneViewMode(int32_t mode) = 0;
    virtual void SetMeterFlags(int32_t value) = 0;
    virtual int32_t GetMeterFlags() const = 0;
    virtual juce::String GetAudioFolder() const = 0;
    virtual void SetAudioFolder(const juce::String& folder) = 0;
    virtual std::shared_ptr<void> GetAttachment() const = 0;
    virtual void SetAttachment(std::shared_ptr<void> attachment) = 0;

    // Mixer strip and recorder.
    virtual double GetVolume() const = 0;
    virtual void SetVolume(double value) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetVolumeParameter() const = 0;
    virtual double GetPan() const = 0;
    virtual void SetPan(double value) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetPanParameter() const = 0;
    virtual bool IsMuted() const = 0;
    virtual void SetMute(bool on) = 0;
    virtual bool IsSoloedByOthers() const = 0;
    virtual std::shared_ptr<IProcessorParameter> GetMuteParameter() const = 0;
    virtual bool IsSoloed() const = 0;
    virtual void SetSolo(bool on) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetSoloParameter() const = 0;
    virtual bool IsArmParameterOn() const = 0;
    virtual void SetArmed(bool on) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetArmParameter() const = 0;
    virtual bool IsPhaseInverted() const = 0;
    virtual void SetPhaseInverted(bool on) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetPhaseInvertParameter() const = 0;
    virtual int32_t GetInputEcho() const = 0;
    virtual void SetInputEcho(int32_t mode) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetInputEchoParameter() const = 0;
    virtual std::shared_ptr<IProcessorParameter> FindParameter(const UPID& upid, bool ignoreDisplayText) const = 0;
    virtual void FlushParameterChanges() = 0;
    // Sends of the mixer strip, addressed by the destination's processor id and the target inside it.
    virtual double GetSendLevel(int64_t destination, const juce::Uuid& target) const = 0;
    virtual void SetSendLevel(int64_t destination, double value, const juce::Uuid& target) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetSendLevelParameter(int64_t destination, const juce::Uuid& target) const = 0;
    virtual double GetSendPan(int64_t destination, const juce::Uuid& target) const = 0;
    virtual void SetSendPan(int64_t destination, double value, const juce::Uuid& target) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetSendPanParameter(int64_t destination, const juce::Uuid& target) const = 0;
    virtual bool IsSendEnabled(int64_t destination, const juce::Uuid& target) const = 0;
    virtual void SetSendEnabled(int64_t destination, bool on, const juce::Uuid& target) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetSendEnabledParameter(int64_t destination, const juce::Uuid& target) const = 0;
    virtual int32_t GetSendSource(int64_t destination, const juce::Uuid& target) const = 0;
    virtual void SetSendSource(int64_t destination, int32_t sourcePoint, const juce::Uuid& target) = 0;

    // Automation lanes.
    virtual UPID GetSelectedAutomationParameter() const = 0;
    virtual void SetSelectedAutomationParameter(const UPID& upid) = 0;
    virtual std::vector<DefaultLaneParameter> GetDefaultLaneParameters() const = 0;
    virtual juce::Uuid AddDefaultLane() = 0;
    virtual juce::Uuid AddAutomationLane(const UPID& upid) = 0;
    virtual juce::Uuid AddAutomationLaneWithId(const juce::Uuid& laneId, const UPID& upid, int32_t height) = 0;
    virtual juce::Uuid InsertAutomationLaneCopy(const AutomationTrackLane& lane, int32_t displayIndex) = 0;
    virtual int32_t GetAutomationLaneIndex(const juce::Uuid& laneId) const = 0;
    virtual pz::Result MoveAutomationLane(const juce::Uuid& laneId, int32_t displayIndex) = 0;
    virtual const std::vector<juce::Uuid>& GetAutomationLaneOrder() const = 0;
    virtual pz::Result RemoveUnusedAutomationLanes(bool keepOnlyLanesWithData) = 0;
    virtual pz::Result RemoveAutomationLane(const juce::Uuid& laneId) = 0;
    virtual int32_t GetAutomationLaneCount() const = 0;
    virtual AutomationTrackLaneCollection& GetAutomationLaneCollection() = 0;
    virtual UPID GetAutomationLaneParameter(const juce::Uuid& laneId) const = 0;
    virtual pz::Result SetAutomationLaneParameter(const juce::Uuid& laneId, const UPID& upid) = 0;
    virtual int32_t GetAutomationLaneHeight(const juce::Uuid& laneId) const = 0;
    virtual pz::Result SetAutomationLaneHeight(const juce::Uuid& laneId, int32_t height) = 0;
    virtual uint32_t GetAutomationLanesHeight() const = 0;
    virtual std::vector<juce::Uuid> GetAutomationLaneIds() const = 0;
    virtual std::vector<UPID> GetAutomationLaneParameters() const = 0;
    virtual bool HasAutomationLaneFor(const UPID& upid) const = 0;
    virtual AutomationTrackLane& GetAutomationLane(const juce::Uuid& laneId) = 0;

    // Clips.
    virtual bool AreAllClipsReady() const = 0;
    virtual void RemoveRecordingClip(const juce::Uuid& clipId) = 0;
    virtual void RemoveRecordingClips() = 0;

    // Recording.
    virtual std::shared_ptr<IRecorderSource> GetRecorder() const = 0;
    virtual std::shared_ptr<IRecorderSource> GetAudioRecorder() const = 0;
    virtual bool HasRecordedData() const = 0;
    virtual bool IsArmed() const = 0;
    virtual bool IsOutputConnected() const = 0;
    virtual bool IsRecording() const = 0;
    virtual void StartRecording() = 0;
    virtual void StopRecording() = 0;
};
} // namespace pryx
