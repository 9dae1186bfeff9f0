#pragma once

// The common base of the four track kinds: identity and place in the folder tree, header
// properties, the automation lanes shown under the track and the selected automation parameter.
// Sound lives in the track's processors; the track forwards to them.
#include "Model/IPryxTrack.h"
#include "Model/ITrackServices.h"
#include "PryxPersistObject.h"

#include <cstdint>

namespace pryx
{
class Automation;
class AutomationCollection;

class Track : public IPryxTrack, public IPersistObjectOwner
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("trck");
    static constexpr int32_t MinHeight = 24;
    static constexpr int32_t MaxHeight = 960;

    explicit Track(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<ITrackServices> services = GetTrackServices());
    // The duplicate's base part: new id, number "-1", zoom 1.0, no lanes, no listeners.
    explicit Track(const Track& source, std::shared_ptr<IProcessorGraph> graph = nullptr);
    ~Track() override;

    Track& operator=(const Track&) = delete;

    // Identity, graph and kind.
    std::shared_ptr<IProcessorGraph> GetProcessorGraph() const override { return processorGraph; }
    const juce::Uuid& GetId() const override { return id; }
    void SetId(const juce::Uuid& newId) override { id = newId; }
    std::shared_ptr<RoutingInfo> GetInputRoutingInfo() const override;
    std::shared_ptr<RoutingInfo> GetOutputRoutingInfo() const override;
    Track* AsTrack() override { return this; }
    bool IsAudioTrack() const override { return GetType() == TrackType_Audio; }
    bool IsInstrumentTrack() const override { return GetType() == TrackType_Instrument; }
    bool IsFolder() const override { return GetType() == TrackType_Folder; }
    bool IsBusTrack() const override { return GetType() == TrackType_Bus; }
    bool IsOfType(uint32_t mask) const override;
    bool IsMasterBus() const override { return false; }
    bool GetCachedKindFlag() const override { return false; }
    bool MatchesFilter(const TrackFilter& filter) const override;

    // Header properties.
    const juce::Uuid& GetParentId() const override { return parentId; }
    void SetParentId(const juce::Uuid& newParentId) override { parentId = newParentId; }
    const juce::String& GetNumberText() const override { return numberText; }
    void SetNumberText(const juce::String& text) override;
    const juce::String& GetName() const override { return name; }
    void SetName(const juce::String& newName) override;
    juce::String GetDisplayName(bool withNumber) const override;
    uint32_t GetColour(uint8_t index) const override;
    uint32_t GetSecondColour() const override { return secondColour; }
    void SetColours(uint32_t first, uint32_t second, uint32_t third) override;
    std::shared_ptr<juce::Drawable> GetImage() const override { return image; }
    void SetImage(std::shared_ptr<juce::Drawable> newImage) override;
    int32_t GetHeight(bool stored) const override { return stored ? storedHeight : height; }
    int32_t GetCurrentHeight() const override { return height; }
    void SetHeight(uint32_t value, bool alsoStore) override;
    void SetCurrentHeight(uint32_t value) override { SetHeight(value, false); }
    float GetWaveformZoom() const override { return waveformZoom; }
    void SetWaveformZoom(float value) override;
    int32_t GetLaneViewMode() const override { return laneViewMode; }
    void SetLaneViewMode(int32_t mode) override;
    void SetMeterFlags(int32_t value) override;
    int32_t GetMeterFlags() const override { return meterFlags; }
    juce::String GetAudioFolder() const override { return {}; }
    void SetAudioFolder(const juce::String&) override {}
    std::shared_ptr<void> GetAttachment() const override { return attachment; }
    void SetAttachment(std::shared_ptr<void> newAttachment) override { attachment = std::move(newAttachment); }
    const juce::String& GetReservedText() const { return reservedText; }
    void SetReservedText(const juce::String& text) { reservedText = text; }

    // Mixer strip and recorder: forwarded to the kind's processors.
    double GetVolume() const override;
    void SetVolume(double value) override;
    std::shared_ptr<IProcessorParameter> GetVolumeParameter() const override;
    double GetPan() const override;
    void SetPan(double value) override;
    std::shared_ptr<IProcessorParameter> GetPanParameter() const override;
    bool IsMuted() const override;
    void SetMute(bool on) override;
    bool IsSoloedByOthers() const override;
    std::shared_ptr<IProcessorParameter> GetMuteParameter() const override;
    bool IsSoloed() const override;
    void SetSolo(bool on) override;
    std::shared_ptr<IProcessorParameter> GetSoloParameter() const override;
    bool IsArmParameterOn() const override;
    void SetArmed(bool on) override;
    std::shared_ptr<IProcessorParameter> GetArmParameter() const override;
    bool IsPhaseInverted() const override;
    void SetPhaseInverted(bool on) override;
    std::shared_ptr<IProcessorParameter> GetPhaseInvertParameter() const override;
    int32_t GetInputEcho() const override;
    void SetInputEcho(int32_t mode) override;
    std::shared_ptr<IProcessorParameter> GetInputEchoParameter() const override;
    // The parameters of the mixer and the recorder; kinds with more processors extend it.
    std::shared_ptr<IProcessorParameter> FindParameter(const UPID& upid, bool ignoreDisplayText) const override;
    void FlushParameterChanges() override;
    // Without such a send: level, pan and source 0, enabled true, no parameter.
    double GetSendLevel(int64_t destination, const juce::Uuid& target) const override;
    void SetSendLevel(int64_t destination, double value, const juce::Uuid& target) override;
    std::shared_ptr<IProcessorParameter> GetSendLevelParameter(int64_t destination, const juce::Uuid& target) const override;
    double GetSendPan(int64_t destination, const juce::Uuid& target) const override;
    void SetSendPan(int64_t destination, double value, const juce::Uuid& target) override;
    std::shared_ptr<IProcessorParameter> GetSendPanParameter(int64_t destination, const juce::Uuid& target) const override;
    bool IsSendEnabled(int64_t destination, const juce::Uuid& target) const override;
    void SetSendEnabled(int64_t destination, bool on, const juce::Uuid& target) override;
    std::shared_ptr<IProcessorParameter> GetSendEnabledParameter(int64_t destination, const juce::Uuid& target) const override;
    int32_t GetSendSource(int64_t destination, const juce::Uuid& target) const override;
    void SetSendSource(int64_t destination, int32_t sourcePoint, const juce::Uuid& target) override;

    // Automations live in the collections of the processors owning their parameters. Owner kind
    // 0 (the mixer) is offered to the mixer's collections in pin order; chain processors (kind 1)
    // have no collections until chain racks exist. 9 when no collection takes it.
    int32_t AddAutomation(const Automation& automation);
    int32_t UpdateAutomation(const Automation& automation);
    int32_t RemoveAutomation(const UPID& upid);
    std::shared_ptr<Automation> FindAutomation(const UPID& upid) const;
    std::vector<AutomationCollection*> GetAutomationCollections() const;

    // Automation lanes.
    UPID GetSelectedAutomationParameter() const override { return selectedAutomationParameter; }
    void SetSelectedAutomationParameter(const UPID& upid) override;
    std::vector<DefaultLaneParameter> GetDefaultLaneParameters() const override;
    juce::Uuid AddDefaultLane() override;
    juce::Uuid AddAutomationLane(const UPID& upid) override;
    juce::Uuid AddAutomationLaneWithId(const juce::Uuid& laneId, const UPID& upid, int32_t laneHeight) override;
    juce::Uuid InsertAutomationLaneCopy(const AutomationTrackLane& lane, int32_t displayIndex) override;
    int32_t GetAutomationLaneIndex(const juce::Uuid& laneId) const override;
    pz::Result MoveAutomationLane(const juce::Uuid& laneId, int32_t displayIndex) override;
    const std::vector<juce::Uuid>& GetAutomationLaneOrder() const override { return automationLanes.GetOrder(); }
    pz::Result RemoveUnusedAutomationLanes(bool keepOnlyLanesWithData) override;
    pz::Result RemoveAutomationLane(const juce::Uuid& laneId) override;
    int32_t GetAutomationLaneCount() const override { return automationLanes.GetCount(); }
    AutomationTrackLaneCollection& GetAutomationLaneCollection() override { return automationLanes; }
    UPID GetAutomationLaneParameter(const juce::Uuid& laneId) const override;
    pz::Result SetAutomationLaneParameter(const juce::Uuid& laneId, const UPID& upid) override;
    int32_t GetAutomationLaneHeight(const juce::Uuid& laneId) const override;
    pz::Result SetAutomationLaneHeight(const juce::Uuid& laneId, int32_t laneHeight) override;
    uint32_t GetAutomationLanesHeight() const override;
    std::vector<juce::Uuid> GetAutomationLaneIds() const override { return automationLanes.GetLaneIds(); }
    std::vector<UPID> GetAutomationLaneParameters() const override;
    bool HasAutomationLaneFor(const UPID& upid) const override { return automationLanes.HasLaneFor(upid); }
    AutomationTrackLane& GetAutomationLane(const juce::Uuid& laneId) override { return automationLanes.GetLane(laneId); }

    // Clips: the kinds that hold clips override these.
    void RemoveRecordingClip(const juce::Uuid&) override {}
    void RemoveRecordingClips() override;

    // Recording.
    std::shared_ptr<IRecorderSource> GetRecorder() const override { return nullptr; }
    std::shared_ptr<IRecorderSource> GetAudioRecorder() const override { return nullptr; }
    bool HasRecordedData() const override;
    bool IsArmed() const override { return false; }
    bool IsOutputConnected() const override { return false; }
    bool IsRecording() const override { return recording; }
    void StartRecording() override;
    void StopRecording() override;

    // A new track of the source's kind made by the kind's copy constructor; empty for any other
    // kind. A copy of the track the track controller armed by itself starts disarmed.
    static std::shared_ptr<IPryxTrack> CreateCopy(const IPryxTrack& source, std::shared_ptr<IProcessorGraph> graph,
                                                  bool shareProcessors, int32_t copyFlag);

    // Duplication: called on the new track when its kind made new processors. Selects the copy's
    // own parameter that matches the source's selected one; chain parameters wait for chain racks.
    void CopySelectedAutomationParameter(const IPryxTrack& source);
    // Duplication: the copy receives the sends that reach the source and sends where the source's
    // connected sends go. Sends into a processor of the source's chain wait for chain racks.
    void CopySends(const IPryxTrack& source);

    // Persistence: the chunk "trck".
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &persistObject; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    static juce::String ColourToHex(uint32_t colour);
    // Skips every character that is not a hexadecimal digit; only the last 8 digits count.
    static uint32_t ParseHexColour(const std::string& text);

protected:
    ITrackServices& GetServices() const { return *services; }
    std::set<juce::Uuid>& GetRecordedClipIds() { return recordedClipIds; }

private:
    pz::Result PersistVersion0(pz::UlvoPersist::UlvoPersistDDX& ddx);
    pz::Result SaveImage(pz::UlvoPersist::UlvoPersistDDX& ddx);
    pz::Result LoadImage(pz::UlvoPersist::UlvoPersistDDX& ddx);
    void NotifyLaneAdded(const juce::Uuid& laneId, const UPID& upid);
    const MixerSend* FindSend(int64_t destination, const juce::Uuid& target) const;

    std::shared_ptr<IProcessorGraph> processorGraph;
    std::shared_ptr<ITrackServices> services;
    std::set<juce::Uuid> recordedClipIds;
    std::shared_ptr<void> attachment;
    PryxPersistObject<Track, ChunkId, 1, 1> persistObject { *this };
    bool recording = false;
    juce::Uuid id;
    juce::Uuid parentId = juce::Uuid::null();
    juce::String numberText = "-1";
    juce::String name;
    juce::String reservedText;
    int32_t height = 64;
    int32_t storedHeight = 64;
    float waveformZoom = 1.0f;
    uint32_t firstColour = 0;
    uint32_t secondColour = 0;
    uint32_t thirdColour = 0;
    int32_t laneViewMode = 1;
    std::shared_ptr<juce::Drawable> image;
    UPID selectedAutomationParameter = UPID::Placeholder();
    AutomationTrackLaneCollection automationLanes;
    int32_t meterFlags = 0;
};
} // namespace pryx
