#pragma once

// Track queries over the current project. The controller finds the project through a small
// source, so the program hands it the open document's project and tests hand it their own.
#include "PryxShared/Utils/Result.h"
#include "Time/Time.h"

#include <juce_core/juce_core.h>

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace juce
{
class Drawable;
class UndoManager;
} // namespace juce

namespace pz::Utils
{
template <typename Hint>
class Listener;
} // namespace pz::Utils

namespace pryx
{
enum class ETrackChangeHint : int32_t;
class AutomationCollection;
class IPryxTrack;
class IProcessorParameter;
class MediaClip;
class Project;
class PryxController;
class SelectionController;

// Where the controllers find the open project; null while no project is open.
class ICurrentProject
{
public:
    virtual ~ICurrentProject() = default;
    virtual Project* GetCurrentProject() const = 0;
};

class TrackController
{
public:
    using TrackList = std::vector<std::shared_ptr<IPryxTrack>>;
    using ClipMap = std::map<juce::Uuid, std::shared_ptr<MediaClip>>;

    // The program's controller: no project until the document controller hands over its source.
    explicit TrackController(PryxController& owner);
    explicit TrackController(ICurrentProject& projectSource);
    ~TrackController();

    TrackController(const TrackController&) = delete;
    TrackController& operator=(const TrackController&) = delete;

    // Null detaches the controller from any project.
    void SetProjectSource(ICurrentProject* source) noexcept { projectSource = source; }
    Project* GetProject() const;

    // The display list (a folder before its contents, all levels) restricted to a kind mask.
    TrackList GetFlatTrackList(uint32_t kindMask) const;
    // Position in the display list of all kinds; 0 when absent.
    int32_t GetFlatTrackIndex(const juce::Uuid& trackId) const;
    int32_t GetTrackCount() const;
    juce::Uuid GetTrackIdAt(int32_t index) const;
    // Tracks inside the folder at every level.
    int32_t GetTrackCountInFolder(const juce::Uuid& folderId) const;
    int32_t GetTrackDepth(const juce::Uuid& trackId) const;
    juce::Uuid GetParentId(const juce::Uuid& trackId) const;
    bool IsFolderOpen(const juce::Uuid& trackId) const;
    bool IsFolderTrack(const juce::Uuid& trackId) const;
    // 1 audio, 2 MIDI, 4 folder, 8 bus; 0 for no track.
    int32_t GetTrackType(const juce::Uuid& trackId) const;
    int32_t GetTrackKind(const juce::Uuid& trackId) const { return GetTrackType(trackId); }
    bool HasTrack(const juce::Uuid& trackId) const;
    // Direct children in order; with recursive each child folder is followed by its own contents.
    std::vector<juce::Uuid> GetChildTrackIds(const juce::Uuid& folderId, bool recursive) const;
    std::shared_ptr<IPryxTrack> GetTrack(const juce::Uuid& trackId) const;
    // Display-list position, or with inParent the position inside its folder; 0 when absent.
    int32_t GetTrackIndex(const juce::Uuid& trackId, bool inParent) const;
    // Folders above the track, plus for a folder the levels of folders nested inside it.
    int32_t GetMaxChildTrackDepth(const juce::Uuid& trackId) const;
    juce::Uuid GetTrackOfAutomationLane(const juce::Uuid& laneId) const;

    // Folder tests of the grouping commands.
    bool CanNestInFolder(const juce::Uuid& folderId) const;
    bool CanGroupTracks(const std::vector<juce::Uuid>& trackIds) const;
    bool IsSingleFolder(const std::vector<juce::Uuid>& trackIds) const;
    bool HaveSameParent(const std::vector<juce::Uuid>& trackIds) const;

    // The current track follows the last selected track.
    void MakeCurrentTrack(const juce::Uuid& trackId);
    void ReleaseCurrentTrack(const juce::Uuid& trackId);
    juce::Uuid GetCurrentTrack() const noexcept { return currentTrack; }

    // Clips of an audio or MIDI track whose first region overlaps start..end; ordered by clip id.
    ClipMap GetClipsInRange(const juce::Uuid& trackId, const Time& start, const Time& end) const;
    bool HasClipsInRange(const juce::Uuid& trackId, const Time& earlier, const Time& later) const;
    // Every clip of an audio or MIDI track; none for other kinds.
    std::vector<std::shared_ptr<MediaClip>> GetTrackClips(const juce::Uuid& trackId) const;

    // Track properties. Setters answer 9 when the track is missing; getters answer the defaults.
    // The two user edits make one undo transaction and reach every selected track when the edited
    // track is selected; the selection may be null.
    pz::Result SetTrackColor(juce::UndoManager& undo, const SelectionController* selection, const juce::Uuid& trackId, uint32_t colour);
    pz::Result SetTrackImage(juce::UndoManager& undo, const SelectionController* selection, const juce::Uuid& trackId,
                             std::shared_ptr<juce::Drawable> image);
    // Index 0 the first colour, 1 the last; grey 0xFFC8C8C8 for no track.
    uint32_t GetTrackColor(const juce::Uuid& trackId, int32_t index) const;
    pz::Result SetTrackColors(const juce::Uuid& trackId, uint32_t first, uint32_t middle, uint32_t last);
    std::shared_ptr<juce::Drawable> GetTrackImage(const juce::Uuid& trackId) const;
    // With recolour, a composite image is drawn in the track's colour, and a folder's built-in
    // image follows its expanded state; otherwise the stored image. Empty for no track.
    std::shared_ptr<juce::Drawable> GetTrackDisplayImage(const juce::Uuid& trackId, bool recolour) const;
    pz::Result ReplaceTrackImage(const juce::Uuid& trackId, std::shared_ptr<juce::Drawable> image);
    juce::String GetTrackName(const juce::Uuid& trackId) const;
    pz::Result SetTrackName(const juce::Uuid& trackId, const juce::String& name);

    juce::String GetTrackNumberText(const juce::Uuid& trackId) const;
    // Number text, a space and the name; for a file name every dot and space becomes a hyphen.
    juce::String GetTrackDisplayName(const juce::Uuid& trackId, bool withNumber, bool forFileName) const;
    // 64 for no track.
    int32_t GetTrackHeight(const juce::Uuid& trackId) const;
    // The track clamps the height and keeps it as both its current and its remembered height.
    pz::Result SetTrackHeight(const juce::Uuid& trackId, int32_t height);
    // False, and 9 from the setter, when the id is not a folder.
    bool IsFolderExpanded(const juce::Uuid& folderId) const;
    pz::Result SetFolderExpanded(const juce::Uuid& folderId, bool expanded);

    // A MIDI track's own note height when above 0, otherwise the "PRVNoteHeight" setting.
    int32_t GetPianoRollNoteHeight(const juce::Uuid& trackId) const;
    // Stored unchanged on a MIDI track; ignored for other kinds.
    void SetPianoRollNoteHeight(const juce::Uuid& trackId, int32_t height);
    // The "MeterFlags" setting for no track; setting them on a missing track is ignored.
    int32_t GetTrackMeterFlags(const juce::Uuid& trackId) const;
    void SetTrackMeterFlags(const juce::Uuid& trackId, int32_t flags);

    // Registration with a track's broadcaster; ignored when the track is missing.
    void AddTrackListener(const juce::Uuid& trackId, pz::Utils::Listener<ETrackChangeHint>* listener);
    void RemoveTrackListener(const juce::Uuid& trackId, pz::Utils::Listener<ETrackChangeHint>* listener);
    // Broadcasts from the track; success also when there is no such track (nothing is sent).
    pz::Result NotifyTrack(const juce::Uuid& trackId, ETrackChangeHint hint, const std::any& payload);
    // The project announces the track's change; 9 without a project.
    pz::Result NotifyTrackChanged(const juce::Uuid& trackId);

    // The parameters of the track's strip; empty for no track.
    std::shared_ptr<IProcessorParameter> GetTrackVolumeParameter(const juce::Uuid& trackId) const;
    std::shared_ptr<IProcessorParameter> GetTrackPanParameter(const juce::Uuid& trackId) const;
    std::shared_ptr<IProcessorParameter> GetTrackMuteParameter(const juce::Uuid& trackId) const;
    std::shared_ptr<IProcessorParameter> GetTrackSoloParameter(const juce::Uuid& trackId) const;
    std::shared_ptr<IProcessorParameter> GetTrackArmParameter(const juce::Uuid& trackId) const;
    std::shared_ptr<IProcessorParameter> GetTrackPhaseInvertParameter(const juce::Uuid& trackId) const;

    // Mixer switches of the track's strip and recorder.
    bool IsTrackMuted(const juce::Uuid& trackId) const;
    pz::Result SetTrackMute(const juce::Uuid& trackId, bool on);
    bool IsTrackSoloed(const juce::Uuid& trackId) const;
    pz::Result SetTrackSolo(const juce::Uuid& trackId, bool on);
    bool IsTrackArmed(const juce::Uuid& trackId) const;
    pz::Result SetTrackArmed(const juce::Uuid& trackId, bool on);
    int32_t GetTrackInputEcho(const juce::Uuid& trackId) const;
    // 9 also when the track has no recorder to echo from.
    pz::Result SetTrackInputEcho(const juce::Uuid& trackId, int32_t mode);

    // ==== structural edits (owner: trk) ====
    // The selection and clip controllers that the structural edits keep in step. Without them the
    // program's controller uses the top controller's; any other controller leaves both alone.
    void SetStructureServices(SelectionController* selection, class ClipController* clips) noexcept;
    SelectionController* GetSelectionController() const;
    class ClipController* GetClipController() const;

    // 1 and 2 stay; every other kind reads 0.
    static int32_t NormalizeTrackKind(int32_t kind);

    // The steps that the undoable track actions perform and undo; none makes an undo entry.
    // A detached track goes back under the parent it records, at the end or at an index.
    pz::Result InsertTrack(std::shared_ptr<IPryxTrack> track);
    pz::Result InsertTrackAt(int32_t index, std::shared_ptr<IPryxTrack> track);
    // A new track at the end of a parent (null: the top level), with the given id unless null. A
    // new folder becomes the only selection. Throws std::runtime_error for an unknown kind.
    std::shared_ptr<IPryxTrack> AddTrack(int32_t kind, const juce::Uuid& parentId, const juce::Uuid& trackId);
    std::shared_ptr<IPryxTrack> AddTrackAt(int32_t kind, int32_t index, const juce::Uuid& parentId);
    // 1 without a project, for a missing or recording track.
    pz::Result RemoveTrack(const juce::Uuid& trackId);
    // Holds the engine mutex while the tree changes: the audio thread walks the armed tracks.
    // 1 when the move would nest too deep, close a loop, or names no track.
    pz::Result MoveTrack(const juce::Uuid& trackId, const juce::Uuid& newParentId, std::optional<uint32_t> index, bool routeToParent);
    bool CanMoveTrack(const juce::Uuid& trackId, const juce::Uuid& newParentId) const;
    // Puts the tracks, in display order, into the given folder or (when empty) a new one, which is
    // stored into folder. Routed ids absent: every track routes to the folder. 9 when no listed
    // track can be grouped. The engine mutex is held throughout; the selection changes after.
    pz::Result GroupTracks(const std::vector<juce::Uuid>& trackIds, std::shared_ptr<IPryxTrack>& folder,
                           const std::optional<std::set<juce::Uuid>>& routedIds, bool expanded);
    // The children take the folder's place, in order, and the folder is removed. 9 for no folder.
    pz::Result UngroupFolder(const juce::Uuid& folderId, bool routeToParent);
    // Registers every clip of the track (of every track inside a folder) with the clip controller.
    void RegisterTrackClips(const std::shared_ptr<IPryxTrack>& track);
    void UnregisterTrackClips(const std::shared_ptr<IPryxTrack>& track);

    // A mark that callers set and read; nothing in the controller reads it.
    void SetControllerFlag() noexcept { controllerFlag = true; }
    void ClearControllerFlag() noexcept { controllerFlag = false; }
    bool GetControllerFlag() const noexcept { return controllerFlag; }
    // ==== end structural edits ====

    // ==== output routing (owner: route) ====
    // Option lists hold pryx::RoutingOption (Controller/RoutingOption.h). A device channel choice
    // counts the n/2 stereo pairs of the active outputs first, then the n single channels.
    // The id that stands for the audio device's outputs (the project's sink).
    static juce::Uuid GetDeviceOutputId();
    // The track's input (true) or output (false) routing; empty for no track.
    std::shared_ptr<class IRoutingInfo> GetTrackRoutingInfo(const juce::Uuid& trackId, bool input) const;
    // Empty without a project or a metronome.
    std::shared_ptr<class IRoutingInfo> GetMetronomeRoutingInfo() const;
    // 13 for a choice outside the active device outputs.
    pz::Result DecodeOutputChannelIndex(int32_t choice, int32_t& firstChannel, int32_t& pairIndex, bool& mono) const;
    // "None", the buses the track may feed without a loop, its folder, the device; empty for no track.
    std::vector<struct RoutingOption> GetTrackOutputOptions(const juce::Uuid& trackId) const;
    // The device's channel choices while the track goes to the device, else empty.
    std::map<int, std::string> GetTrackOutputChannelNames(const juce::Uuid& trackId) const;
    // 9 for no track, 15 (nothing changes) for a destination that would close a loop; an invalid
    // channel choice leaves the route as it was and still answers 0.
    pz::Result SetTrackOutput(const juce::Uuid& trackId, const juce::Uuid& outputId, int32_t choice);
    juce::Uuid GetTrackOutput(const juce::Uuid& trackId) const;
    // The choice SetTrackOutput takes to reproduce the current channels; 0 for no track.
    int32_t GetTrackOutputChannelIndex(const juce::Uuid& trackId) const;
    bool IsTrackOutputToDevice(const juce::Uuid& trackId) const;
    // Top level: whether it feeds the master bus; inside a folder: whether it feeds that folder.
    bool IsTrackOutputToParent(const juce::Uuid& trackId) const;
    bool AreTracksOutputToParents(const std::vector<juce::Uuid>& trackIds) const;
    // Every bus (the master bus too), then the device: the choices of the metronome and the preview bus.
    std::vector<struct RoutingOption> GetMasterOutputOptions() const;
    // 9 without a metronome.
    pz::Result SetMetronomeOutput(const juce::Uuid& outputId, int32_t choice);
    juce::Uuid GetMetronomeOutput() const;
    // There is no preview bus yet: 9 and the null id.
    pz::Result SetPreviewBusOutput(const juce::Uuid& outputId, int32_t choice);
    juce::Uuid GetPreviewBusOutput() const;
    // ==== end output routing ====

    // ==== mixer switches, master output, auto-arm, ganged changes (owner: route) ====
    // What the routing, the mixer switches and auto-arm ask of the rest of the program. Without one
    // set, the program's answers are taken through the top controller.
    class IEnvironment
    {
    public:
        virtual ~IEnvironment() = default;
        virtual SelectionController* GetSelection() const = 0;
        // The document controller's overrides: no track reads as muted / soloed while they are on.
        virtual bool IsMuteOverridden() const = 0;
        virtual bool IsSoloOverridden() const = 0;
        // Recording, the sampler's and a pending start included.
        virtual bool IsRecording() const = 0;
        virtual bool IsAutoArmEnabled() const = 0;
        // The document's changed flag.
        virtual bool HasChanged() const = 0;
        virtual void SetChangedFlag(bool changed) = 0;
        // The current output device; names of its active output channels numbered from 0.
        virtual juce::String GetOutputDeviceName() const = 0;
        virtual std::map<int, juce::String> GetActiveOutputChannelNames() const = 0;
    };
    // Null goes back to the program's answers.
    void SetEnvironment(IEnvironment* environment) noexcept { givenEnvironment = environment; }

    // Volume, pan and the switches; setters answer 9 for no track, getters the defaults.
    std::shared_ptr<IProcessorParameter> GetTrackInputEchoParameter(const juce::Uuid& trackId) const;
    // The first output pin of the master bus's processor; empty without a project.
    std::shared_ptr<IProcessorParameter> GetMasterOutputVolumeParameter() const;
    // The master output's mute: on at 1.
    std::shared_ptr<IProcessorParameter> GetMasterOutputSwitchParameter() const;
    std::shared_ptr<IProcessorParameter> GetMasterParameter(const struct UPID& upid) const;
    // Parameters the views bind to. By id alone: the project-wide ones (master bus, metronome);
    // with an owner: that track's own. Empty when nothing matches, display text included.
    std::shared_ptr<IProcessorParameter> GetParameter(const struct UPID& upid) const;
    std::shared_ptr<IProcessorParameter> GetParameter(const juce::Uuid& ownerId, const struct UPID& upid) const;
    // Where a track keeps its automations, in the order a parameter's lane is looked for.
    std::vector<AutomationCollection*> GetAutomationCollections(const juce::Uuid& trackId) const;
    bool IsTrackMutedBySolo(const juce::Uuid& trackId) const;
    // Arm with the auto-arm rules: release drops the auto-armed track first, autoArm arms the most
    // recently selected track when nothing else is armed, selection spreads the switch with Ctrl.
    pz::Result SetTrackArm(const juce::Uuid& trackId, bool arm, bool release, bool autoArm, bool selection);
    pz::Result SetTrackVolume(const juce::Uuid& trackId, double value);
    double GetTrackVolume(const juce::Uuid& trackId) const;
    pz::Result SetTrackPan(const juce::Uuid& trackId, double value);
    double GetTrackPan(const juce::Uuid& trackId) const;
    pz::Result SetTrackPhaseInvert(const juce::Uuid& trackId, bool on);
    bool IsTrackPhaseInverted(const juce::Uuid& trackId) const;

    // Auto-arm follows the selection's current track while the "AutoArmTracks" setting is on and
    // the user has not armed tracks by hand. None of it is undoable.
    void OnCurrentTrackSelected(const juce::Uuid& trackId);
    void OnCurrentTrackDeselected(const juce::Uuid& trackId);
    // Runs again after the setting changed.
    void AutoArmCurrentTrack();
    // The track auto-arm has armed; null when none.
    juce::Uuid GetMonitoredTrackId() const noexcept { return monitoredTrack; }
    // Optionally disarms the auto-armed track, then forgets it.
    void ReleaseAutoArm(bool disarm);
    // Stores the auto-armed track and tells trackToTell (hint 34, the new id as payload).
    void SetAutoArmedTrack(const juce::Uuid& trackId, const juce::Uuid& trackToTell);

    // One fader move over the selected tracks: the same value, or relative the same ratio (a track
    // at 0 takes the new value). Pan values are plain; the ratio applies to their 0..1 positions.
    void ScaleSelectedTracksVolume(double oldValue, double newValue, bool relative);
    void ScaleSelectedTracksPan(double oldValue, double newValue, bool relative, const juce::Uuid& excludedTrackId);
    // ==== end mixer switches ====

    // ==== armed tracks (owner: play) ====
    // Told of each armed track of a walk, in display order.
    class ArmedTrackVisitor
    {
    public:
        virtual ~ArmedTrackVisitor() = default;
        virtual void Visit(IPryxTrack& track) = 0;
    };
    // Track sources the sink renders because their tracks are armed, sorted by pointer.
    using ArmedTrackSources = std::vector<std::shared_ptr<class IMixerSource>>;

    // Walks the armed tracks whose kind is in the mask without allocating or locking, so the render
    // thread may call it under the engine mutex (track lists change only under that mutex).
    void VisitArmedTracks(uint32_t kindMask, ArmedTrackVisitor& visitor) const;
    // Armed tracks of every kind.
    int32_t CountArmedTracks() const;
    // Render thread: adds the source of every armed audio or MIDI track whose source has no connected
    // input, while the vector's capacity lasts (it never grows it). Answers how many qualified, so
    // the caller can make room on the message thread.
    int32_t CollectArmedTrackSources(ArmedTrackSources& sources) const;
    // The recorders of armed audio and MIDI tracks punch in (now, or at a time) or out; a recorder
    // already stopped ignores the stop.
    void StartArmedRecordersAt(const Time& time);
    void StartArmedRecorders();
    void StopArmedRecordersAt(const Time& time);
    void StopArmedRecorders();
    bool HasInstrument(const juce::Uuid& trackId) const;
    // ==== end armed tracks ====

private:
    ICurrentProject* projectSource = nullptr;
    juce::Uuid currentTrack = juce::Uuid::null();

    // ==== private: structural edits (owner: trk) ====
    bool controllerFlag = false;
    bool structureServicesGiven = false;
    SelectionController* structureSelection = nullptr;
    class ClipController* structureClips = nullptr;

    // The project's move under the engine mutex and the graph flag, without selection changes.
    pz::Result MoveTrackInTree(const juce::Uuid& trackId, const juce::Uuid& newParentId, std::optional<uint32_t> index,
                               bool routeToParent, bool hadParent);
    // The project's removal with the clips unregistered, without selection changes.
    pz::Result RemoveTrackFromTree(const std::shared_ptr<IPryxTrack>& track);
    // Raises the graph's update flag when it is clear and the graph holds a processor (or force).
    void MarkGraphForUpdate(bool force) const;
    // ==== end private: structural edits ====

    // ==== private: routing and mixer (owner: route) ====
    IEnvironment& GetEnvironment() const;
    // Sets one switch on the track, and with Ctrl held on a selected track on every selected track.
    template <typename Setter>
    void SetSwitchOnTrackOrSelection(const juce::Uuid& trackId, bool spread, bool skipOutputBus, Setter&& set);
    // Armed tracks of every kind.
    int32_t CountArmedTracksForAutoArm() const;
    bool IsRecordableTrack(const juce::Uuid& trackId) const;

    IEnvironment* givenEnvironment = nullptr;
    mutable std::unique_ptr<IEnvironment> programEnvironment;
    juce::Uuid monitoredTrack = juce::Uuid::null();
    // ==== end private: routing and mixer ====

    // ==== private: armed tracks (owner: play) ====
    // ==== end private: armed tracks ====
};
} // namespace pryx
