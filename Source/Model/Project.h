#pragma once

// The root of the document model: the root track folder with its collection, the index of every
// track in the tree, the master bus and the sink it feeds, routing and numbering.
#include "Engine/Source/IProcessor.h"
#include "Model/IProjectServices.h"
#include "Model/ITrackGroup.h"
#include "Model/ProjectAttributes.h"
#include "Model/TrackCollection.h"
#include "PryxPersistObject.h"
#include "PryxShared/Arranger/PryxArrangerModel.h"
#include "PryxShared/Lyrics/PryxLyricsModel.h"
#include "PryxShared/Utils/Broadcaster.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace pryx
{
class MixerSource;
class Processor;
class RoutingInfo;
class TrackGroup;
class VirtualMidiControllerProcessor;

enum class EProjectChangeHint : int32_t
{
    ProcessorNotification = 1,
    TrackAdded = 3,            // blocking, the track id
    TracksChanged = 4,         // the null id
    TrackRemoving = 5,         // blocking, the track id
    TrackRemoved = 6,          // blocking, the track id
    LaneViewModeChanged = 11,  // int32_t
    ViewMode2Changed = 12,     // int32_t
    DurationChanged = 13,      // blocking, pryx::Time
    GridModeChanged = 14,      // std::pair<int32_t, GridMode>
    MetronomeReconnected = 21,
    InputsRemapped = 22,
    OutputsRemapped = 23,
};

// What the project needs to know of the audio device's set-up when it changes.
struct DeviceChannelSetup
{
    juce::String inputDeviceName;
    juce::String outputDeviceName;
    juce::BigInteger inputChannels;
    juce::BigInteger outputChannels;
};

// Hashes the 16 id bytes as h = 101 * h + byte.
struct TrackIdHash
{
    size_t operator()(const juce::Uuid& id) const noexcept
    {
        uint64_t h = 0;
        const uint8_t* bytes = id.getRawData();
        for (int i = 0; i < 16; ++i)
            h = 101 * h + bytes[i];
        return static_cast<size_t>(h);
    }
};

class Project : public ITrackGroup,
                public pz::Utils::Broadcaster<EProjectChangeHint>,
                public IProcessor::Listener,
                public pz::Utils::Listener<ETrackChangeHint>,
                public IPersistObjectOwner
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("proj");
    using ProjectAttributes = pryx::ProjectAttributes;
    using TrackList = std::vector<std::shared_ptr<IPryxTrack>>;
    static constexpr uint32_t GreyColour = 0xffc8c8c8;
    static constexpr uint32_t MaxFolderDepth = 4;
    static constexpr int32_t MasterIconId = 44;

    explicit Project(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<IProjectServices> services = GetProjectServices());
    ~Project() override;

    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    // ITrackGroup: the root is the null id.
    juce::Uuid GetContainerId() const override { return juce::Uuid::null(); }
    IPryxTrack* GetContainerTrack() override { return nullptr; }

    std::shared_ptr<IProcessorGraph> GetProcessorGraph() const { return graph; }
    ProjectAttributes& GetAttributes() { return attributes; }
    const ProjectAttributes& GetAttributes() const { return attributes; }
    TrackCollection& GetRootCollection() { return rootCollection; }
    const juce::Uuid& GetMasterBusId() const { return masterBusId; }

    // Master bus and engine objects.
    std::shared_ptr<IPryxTrack> GetOrCreateMasterBus();
    bool IsOutputTrack(const std::shared_ptr<IPryxTrack>& track) const;
    // The sink's unique id is the same in every project, so routes to it survive a reload.
    static juce::Uuid GetSinkUniqueId() { return juce::Uuid("73696e6b-0000-4000-8000-000000000001"); }
    std::shared_ptr<MixerSource> GetSink() const { return sink; }
    std::shared_ptr<MixerSource> GetPreviewMixer() const { return previewMixer; }
    int64_t GetPreviewProcessorId() const { return previewProcessorId; }
    // The on-screen MIDI source; the project's MIDI tracks' recorders receive what it plays.
    std::shared_ptr<VirtualMidiControllerProcessor> GetVirtualMidiController() const { return virtualMidiController; }
    int64_t GetControllerProcessorId() const { return controllerProcessorId; }
    void ConnectPreviewBus();
    void DisconnectPreviewBus();
    // Connects the file parts' metronome along its route, the sink when it has none.
    void ConnectMetronome();
    std::shared_ptr<Arranger::PryxArrangerController> GetArrangerController() const { return arrangerController; }
    std::shared_ptr<pz::Lyrics::PryxLyricsController> GetLyricsController() const { return lyricsController; }

    // Persistence: "proj", versions 0 to 2.
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &persistObject; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
    pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override;
    std::shared_ptr<MixerSource> GetMasterSource() const { return masterSource; }
    int64_t GetSinkProcessorId() const { return sinkProcessorId; }
    int64_t GetMasterProcessorId() const { return masterProcessorId; }

    // Audio folder.
    const juce::String& GetAudioFolder() const { return audioFolder; }
    void SetAudioFolder(const juce::String& path);

    // Current track: an id that left the project reads as null.
    void SetCurrentTrackId(const juce::Uuid& id);
    juce::Uuid GetCurrentTrackId();

    // Item owners (which track a clip belongs to), ordered by item id.
    pz::Result AddItemOwner(const juce::Uuid& itemId, const juce::Uuid& trackId);
    pz::Result RemoveItemOwner(const juce::Uuid& itemId);
    bool FindItemOwner(const juce::Uuid& itemId) const { return itemOwners.count(itemId) != 0; }
    juce::Uuid GetTrackIdOfItem(const juce::Uuid& itemId) const;
    pz::Result CollectItemIds(std::set<juce::Uuid>& ids) const;
    const std::map<juce::Uuid, juce::Uuid>& GetItemOwners() const { return itemOwners; }

    // Attributes the project sets and announces.
    void SetLaneViewMode(int32_t mode);
    int32_t GetLaneViewMode() const;
    void SetViewMode2(int32_t mode);
    int32_t GetViewMode2() const;
    void SetDuration(const Time& duration);
    Time GetDuration() const;
    GridMode GetGridMode(int32_t key) const;
    void SetGridMode(int32_t key, const GridMode& mode);
    int32_t GetAutomationDisplayState() const { return automationDisplayState; }
    void SetAutomationDisplayState(int32_t state) { automationDisplayState = state; }
    void SetProjectPath(const juce::String& path) { attributes.SetPath(path, true); }

    // Copies the attributes of a plain record into attributes (when given); the open project's own
    // attributes also tell the model controller.
    void ApplyAttributesRecord(ProjectAttributes* target, std::unique_ptr<ProjectAttributesRecord> record);
    static std::shared_ptr<ProjectAttributes> CreateStandaloneAttributes() { return std::make_shared<ProjectAttributes>(); }

    // A copy of a track for a track template, made on the request's graph.
    struct TemplateRequest
    {
        juce::Uuid trackId;
        bool shareProcessors = false;
        bool copyClips = true;
        std::shared_ptr<IProcessorGraph> graph;
        TrackList tracks;
    };
    void CollectTrackForTemplate(TemplateRequest& request) const;

    // Creation, insertion, removal and moving of tracks.
    std::shared_ptr<IPryxTrack> CreateTrack(int32_t kind, const juce::Uuid& parentId, const juce::Uuid& trackId);
    // Throws std::runtime_error when the kind cannot be made.
    std::shared_ptr<IPryxTrack> insertTrack(int32_t kind, const juce::Uuid& parentId, const juce::Uuid& trackId, std::optional<uint32_t> position);
    std::shared_ptr<IPryxTrack> insertTrack(int32_t kind, const juce::Uuid& parentId, const juce::Uuid& trackId);
    std::shared_ptr<IPryxTrack> insertTrack(int32_t kind, uint32_t position, const juce::Uuid& parentId);
    // An existing track object goes under the parent it names itself.
    pz::Result insertTrack(std::shared_ptr<IPryxTrack> track);
    pz::Result insertTrack(std::shared_ptr<IPryxTrack> track, uint32_t position, bool connectOutput = true);
    pz::Result RemoveTrack(const juce::Uuid& trackId);
    pz::Result MoveTrack(const juce::Uuid& trackId, const juce::Uuid& newParentId, std::optional<uint32_t> position, bool reroute);
    pz::Result DetachTrackFromTree(const juce::Uuid& trackId);
    pz::Result AttachTrackToTree(std::shared_ptr<IPryxTrack> track, const juce::Uuid& parentId, std::optional<uint32_t> position);
    uint32_t GetFlatInsertIndex(const juce::Uuid& parentId, uint32_t position) const;
    void AssignTrackColour(const std::shared_ptr<IPryxTrack>& track);
    // The shared order in which new top-level tracks take their colours.
    static const std::vector<uint32_t>& GetTrackColourOrder();

    // Index maintenance (under the engine mutex).
    void AddToIndex(const std::shared_ptr<IPryxTrack>& track, TrackCollection* collection, uint32_t position);
    void AddTreeToIndex(const std::shared_ptr<IPryxTrack>& track, TrackCollection* collection, uint32_t& position);
    void RemoveFromIndex(const std::shared_ptr<IPryxTrack>& track);

    // Lookups.
    std::shared_ptr<IPryxTrack> GetTrack(const juce::Uuid& id) const;
    bool HasTrack(const juce::Uuid& id) const;
    std::shared_ptr<TrackGroup> GetTrackGroup(const juce::Uuid& id) const;
    bool IsFolderTrack(const juce::Uuid& id) const;
    // Non-null id: the folder's children; null id: the flat list (scope 0) or the root (scope 1).
    TrackList GetGroupTracks(const juce::Uuid& groupId, int32_t scope) const;
    TrackList GetTrackRange(const juce::Uuid& groupId, int32_t scope, const TrackFilter& filter) const;
    TrackList GetAllTracks() const { return flatList; }
    TrackList GetAudioTracks() const { return GetTrackRange(juce::Uuid::null(), TrackScope_Subtree, { TrackType_Audio, 3, true }); }
    TrackList GetBusTracks() const { return GetTrackRange(juce::Uuid::null(), TrackScope_Subtree, { TrackType_Bus, 3, true }); }
    TrackList GetFolderTracks(const juce::Uuid& groupId, int32_t scope) const { return GetTrackRange(groupId, scope, { TrackType_Folder, 3, true }); }
    std::shared_ptr<IPryxTrack> GetTrackAt(const juce::Uuid& groupId, uint32_t position, int32_t scope) const;
    juce::Uuid GetTrackIdAt(const juce::Uuid& groupId, uint32_t position, int32_t scope) const;
    std::shared_ptr<IPryxTrack> GetFilteredTrackAt(const juce::Uuid& groupId, int32_t scope, const TrackFilter& filter, uint32_t n) const;
    juce::Uuid GetFilteredTrackIdAt(const juce::Uuid& groupId, int32_t scope, const TrackFilter& filter, uint32_t n) const;
    uint32_t IndexOfTrack(const juce::Uuid& id, int32_t scope, const TrackFilter& filter) const;
    // The root for an id that is not a track of the project.
    ITrackGroup* GetParentGroup(const juce::Uuid& id);
    juce::Uuid GetParentId(const juce::Uuid& id) const;

    // Counts.
    uint32_t CountTracks(const juce::Uuid& groupId, int32_t scope, const TrackFilter& filter) const;
    uint32_t CountTracks(const juce::Uuid& groupId, int32_t scope) const { return CountTracks(groupId, scope, AllTracksFilter()); }
    uint32_t GetTrackCount() const { return static_cast<uint32_t>(flatList.size()); }
    // The document's file parts (time model, metronome); null for a project without a document.
    IProjectFileParts* GetFileParts() const { return services != nullptr ? services->GetFileParts() : nullptr; }

    // Depth: the number of folders above a track.
    uint32_t GetTrackDepth(const juce::Uuid& id) const;
    uint32_t GetMaxChildTrackDepth(const juce::Uuid& id) const;
    bool IsBelowMaxFolderDepth(const juce::Uuid& id) const;
    bool CanNestTrack(const juce::Uuid& id) const;

    // Rows of the tracks view: a track, then its lanes while its lane view mode is 3.
    int32_t GetTrackRowIndex(const juce::Uuid& id, const TrackFilter& filter) const;
    uint32_t CountTrackRows(const juce::Uuid& groupId, int32_t scope, const TrackFilter& filter, bool intoOpenFolders) const;
    juce::Uuid GetIdAtRow(const TrackFilter& filter, int32_t row) const;

    // Numbering by the "TrackNumberingIsIndexed" setting; the master bus gets no number.
    void NumberTracks();
    void NumberTracksSequentially();

    // Routing and graph attachment.
    void attachToGraph(const std::shared_ptr<IPryxTrack>& track);
    void detachFromGraph(const std::shared_ptr<IPryxTrack>& track);
    void ResolveRouteTarget(RoutingInfo& route) const;
    void ReconnectAllTracks();
    void RepairBusRouting();
    static bool ClampRouteToChannels(RoutingInfo& route, int32_t channelCount, bool isInput);
    // Fits track inputs and device outputs to a new device set-up. The last set-up is remembered
    // for the whole process; ForgetDeviceSetup makes the next call behave as the first one.
    void OnAudioDeviceChanged(const DeviceChannelSetup& setup);
    static void ForgetDeviceSetup();
    // Enabled output channels of the last device set-up; -1 before the first notification.
    static int32_t GetDeviceOutputCount();

    std::recursive_mutex& GetEngineMutex() const;

    // Processor notifications of the tracks' processors go out as hint 1; state changes mark the
    // document changed.
    void ProcessorNotification(Processor& processor, const std::any& payload) override;
    void ProcessorStateChanged(Processor& processor) override;

protected:
    void onNotification(const pz::Utils::Notification<ETrackChangeHint>& notification) override;

private:
    pz::Result insertTrack(std::shared_ptr<IPryxTrack> track, const juce::Uuid& parentId, std::optional<uint32_t> position, bool connectOutput);
    TrackCollection* GetCollectionOf(const juce::Uuid& parentId);
    void RegisterSubtree(TrackGroup& folder);
    void numberTracksIndexed();
    void NumberCollection(const TrackCollection& collection, const juce::String& prefix);
    void ResolveTree(const std::shared_ptr<IPryxTrack>& track);
    void ConnectTree(const std::shared_ptr<IPryxTrack>& track);
    void ConnectSends(const std::shared_ptr<IPryxTrack>& track, bool connect);
    void ConnectSendsOfTree(const std::shared_ptr<IPryxTrack>& track, bool connect);
    void TrimSinkOutputPairs();
    void RouteToParent(IPryxTrack& track, const juce::Uuid& parentId);
    void FitSinkRoutesToDevice();
    int64_t GetTrackProcessorId(const IPryxTrack& track) const;
    std::vector<juce::Uuid> CollectAnnouncedIds(const IPryxTrack& track) const;
    void StopListeningToProcessors();
    pz::Result PersistVersion0(pz::UlvoPersist::UlvoPersistDDX& ddx);
    pz::Result PersistTracks(pz::UlvoPersist::UlvoPersistDDX& ddx);
    pz::Result LoadTrack(pz::UlvoPersist::UlvoPersistDDX& ddx, int32_t kind, bool showActiveLanes);
    pz::Result PersistItemOwners(pz::UlvoPersist::UlvoPersistDDX& ddx);

    juce::String audioFolder;
    ProjectAttributes attributes { this };
    std::shared_ptr<IProcessorGraph> graph;
    std::shared_ptr<IProjectServices> services;
    mutable std::recursive_mutex ownMutex;
    std::shared_ptr<MixerSource> sink;
    std::shared_ptr<MixerSource> previewMixer;
    std::shared_ptr<MixerSource> masterSource;
    int64_t sinkProcessorId = -1;
    int64_t previewProcessorId = -1;
    std::shared_ptr<VirtualMidiControllerProcessor> virtualMidiController;
    int64_t controllerProcessorId = -1;
    int64_t masterProcessorId = -1;
    int32_t colourCursor = 0;
    juce::Uuid masterBusId = juce::Uuid::null();
    juce::Uuid currentTrackId = juce::Uuid::null();
    int32_t automationDisplayState = 1;
    TrackList flatList;
    std::unordered_map<juce::Uuid, std::shared_ptr<IPryxTrack>, TrackIdHash> idMap;
    std::unordered_map<juce::Uuid, TrackCollection*, TrackIdHash> containingMap;
    TrackCollection rootCollection { this };
    std::map<juce::Uuid, juce::Uuid> itemOwners;
    std::shared_ptr<Arranger::PryxArrangerController> arrangerController;
    std::shared_ptr<pz::Lyrics::PryxLyricsController> lyricsController;
    PryxPersistObject<Project, ChunkId, 2, 1> persistObject { *this };
};
} // namespace pryx
