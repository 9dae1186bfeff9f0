#pragma once

// The one entry point for what is done to a clip: a clip is found through the project's map of item
// ids to owning tracks, then in that track's clip list. The controller keeps no clip state; every
// operation looks its clip up by id and a missing clip gives a neutral answer (9, null, false).
#include "Commands/PryxCommandTargetBase.h"
#include "PryxShared/Utils/Result.h"
#include "Time/Time.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace juce
{
class AudioFormatReader;
class UndoManager;
} // namespace juce

namespace pz::Utils
{
template <typename Hint>
class Listener;
} // namespace pz::Utils

namespace pryx
{
enum class EClipChangeHint : int32_t;
class Automation;
class AudioClip;
class IProcessorParameter;
struct UPID;
class ICurrentProject;
class IModelController;
class IPryxTrack;
class MediaClip;
class MidiClip;
class MidiEventCollection;
class Project;
class PryxController;
class Region;
class SelectionController;
class TrackController;
struct TimeRange;

class ClipController
{
public:
    // The clip commands, reached through the command manager.
    class CommandTarget : public PryxCommandTargetBase
    {
    public:
        explicit CommandTarget(ClipController& controller);

        void getAllCommands(juce::Array<juce::CommandID>& commands) override;
        void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
        bool perform(const InvocationInfo& info) override;

    private:
        ClipController& controller;
    };

    // The clips before and after one clip on its track, by position. Touching: the gap between
    // them is under 2 samples (an overlap touches too).
    struct ClipNeighbours
    {
        juce::Uuid previous;
        bool previousTouches = false;
        juce::Uuid following;
        bool followingTouches = false;
    };

    using AudioClipList = std::vector<std::shared_ptr<AudioClip>>;
    using MidiClipList = std::vector<std::shared_ptr<MidiClip>>;
    using ClipList = std::vector<std::shared_ptr<MediaClip>>;

    // The program's controller reaches the project, the track controller, the selection and the
    // document controller through the top controller; the second form serves a given project.
    explicit ClipController(PryxController& owner);
    explicit ClipController(ICurrentProject& projectSource);
    ~ClipController();

    ClipController(const ClipController&) = delete;
    ClipController& operator=(const ClipController&) = delete;

    CommandTarget& GetCommandTarget() { return commandTarget; }
    void SetProjectSource(ICurrentProject* source) noexcept { projectSource = source; }
    // The program's controller finds these through the top controller; tests hand their own.
    void SetTrackController(TrackController* controller) noexcept { trackController = controller; }
    void SetSelectionController(SelectionController* controller) noexcept { selectionController = controller; }
    // Keeps the project end in step with added clips.
    void SetModelController(IModelController* controller) noexcept { modelController = controller; }

    // ---- Lookup --------------------------------------------------------------------------------
    std::shared_ptr<MediaClip> GetClip(const juce::Uuid& clipId) const;
    std::shared_ptr<AudioClip> GetAudioClip(const juce::Uuid& clipId) const;
    std::shared_ptr<MidiClip> GetMidiClip(const juce::Uuid& clipId) const;
    std::shared_ptr<MediaClip> GetPreviousClip(const juce::Uuid& clipId) const;
    std::shared_ptr<MediaClip> GetFollowingClip(const juce::Uuid& clipId) const;
    bool ClipExists(const juce::Uuid& clipId) const { return GetClip(clipId) != nullptr; }
    // A new clip made from the clip by its kind's copy; null for a missing clip.
    std::shared_ptr<MediaClip> CopyClip(const juce::Uuid& clipId) const;
    // 1 audio, 2 MIDI, 0 when not found.
    int GetClipKind(const juce::Uuid& clipId) const;
    bool IsAudioClip(const juce::Uuid& clipId) const { return GetClipKind(clipId) == 1; }
    bool IsMidiClip(const juce::Uuid& clipId) const { return GetClipKind(clipId) == 2; }
    // The owning track from the project's item map; null when not found.
    juce::Uuid GetClipTrackId(const juce::Uuid& clipId) const;

    // ---- Registration in the project's item map ----------------------------------------------
    bool IsClipRegistered(const juce::Uuid& clipId) const;
    // 14 when the id is already registered; otherwise maps it to the track and starts the clip
    // listening to the time manager.
    pz::Result RegisterClip(const std::shared_ptr<MediaClip>& clip, const juce::Uuid& trackId);
    // Stops the clip listening; 9 when its id was not registered.
    pz::Result UnregisterClip(const std::shared_ptr<MediaClip>& clip);

    // ---- Neighbours ----------------------------------------------------------------------------
    juce::Uuid GetPreviousClipId(const juce::Uuid& clipId) const;
    juce::Uuid GetFollowingClipId(const juce::Uuid& clipId) const;
    // For a missing clip both ids are fresh random ids and both flags false.
    ClipNeighbours GetClipNeighbours(const juce::Uuid& clipId) const;
    // The clips of an audio (MIDI) track, copied under the list's lock; empty for other kinds.
    AudioClipList GetTrackAudioClips(const juce::Uuid& trackId) const;
    MidiClipList GetTrackMidiClips(const juce::Uuid& trackId) const;

    // ---- Properties ----------------------------------------------------------------------------
    pz::Result SetClipName(const juce::Uuid& clipId, const juce::String& name);
    juce::String GetClipName(const juce::Uuid& clipId) const;
    // The media file inside the clip's media folder; empty without a file name or clip.
    juce::String GetClipFilePath(const juce::Uuid& clipId) const;
    // True also when the clip is not an audio clip.
    bool IsAudioSourceMissing(const juce::Uuid& clipId) const;
    bool HasAnalysisFile(const juce::Uuid& clipId) const;
    std::shared_ptr<juce::AudioFormatReader> GetAudioSource(const juce::Uuid& clipId) const;
    juce::String GetClipAssetHash(const juce::Uuid& clipId) const;
    // The project's id for the clip's asset digest (made when new); null for the all-zero digest or
    // without a document controller; a fresh id for a missing clip.
    juce::Uuid GetClipAssetId(const juce::Uuid& clipId) const;
    std::map<juce::String, juce::String> GetClipDebugProperties(const juce::Uuid& clipId) const;

    // Region 0's times; invalid when not found.
    Time GetClipReferencePosition(const juce::Uuid& clipId) const;
    Time GetClipSourceOffset(const juce::Uuid& clipId) const;
    Time GetClipLength(const juce::Uuid& clipId) const;
    // Seconds -1 when not found.
    Time GetClipSourceLength(const juce::Uuid& clipId) const;
    // At most the source length minus region 0's length; 1 (not 9) for a missing clip.
    pz::Result SetClipSourceOffset(const juce::Uuid& clipId, const Time& offset);
    // Region 0's position and end; two invalid times when not found.
    TimeRange GetClipTimeRange(const juce::Uuid& clipId) const;
    // The clip's overall extent, outside crossfades included; seconds -1 when not found.
    Time GetClipStart(const juce::Uuid& clipId) const;
    Time GetClipEnd(const juce::Uuid& clipId) const;

    int GetClipRegionCount(const juce::Uuid& clipId) const;
    // A copy of the first region; Result_NotFound when there is no such clip or region.
    pz::Result GetClipRegion(const juce::Uuid& clipId, Region& region) const;
    // Replaces region 0 by a copy of the region.
    pz::Result SetClipRegion(const juce::Uuid& clipId, const Region& region);
    // A copy of the region at the index; null when not found.
    std::unique_ptr<Region> CopyClipRegion(const juce::Uuid& clipId, int index) const;

    // Moves region 0 to the position.
    pz::Result MoveClip(const juce::Uuid& clipId, const Time& position);
    // Moves region 0's edges; an invalid time keeps that edge. A non-zero mode stretches the content.
    pz::Result SetClipBounds(const juce::Uuid& clipId, const Time& start, const Time& end, int mode);

    bool IsClipLooped(const juce::Uuid& clipId) const;
    // Sets region 0's loop flag directly; looping switches the clip to musical time.
    pz::Result SetClipLoop(const juce::Uuid& clipId, bool loop);
    bool IsClipAbsoluteTime(const juce::Uuid& clipId) const;
    // The clip's time-base setter: no change while region 0 loops. No undo step.
    pz::Result SetClipAbsoluteTime(const juce::Uuid& clipId, bool absolute);
    bool IsClipStretched(const juce::Uuid& clipId) const;
    bool IsClipFollowingTempo(const juce::Uuid& clipId) const;
    bool IsClipStretchedOrFollowingTempo(const juce::Uuid& clipId) const;
    // 9 for a clip that is not audio; 2 when the clip cannot take the flag.
    pz::Result SetClipFollowingTempo(const juce::Uuid& clipId, bool follow);
    // -1.0 when not an audio clip.
    double GetClipSourceTempo(const juce::Uuid& clipId) const;
    pz::Result SetClipSourceTempo(const juce::Uuid& clipId, double tempo);

    // The MIDI clip's event collection; null for any other clip.
    std::shared_ptr<MidiEventCollection> GetClipEventCollection(const juce::Uuid& clipId) const;
    std::shared_ptr<MidiEventCollection> GetMidiEventCollection(const juce::Uuid& clipId) const { return GetClipEventCollection(clipId); }
    pz::Result SetMidiClipChannel(const juce::Uuid& clipId, int channel);
    int GetMidiClipChannel(const juce::Uuid& clipId) const;
    // Note numbers with at least one note in the MIDI clip; 9 when not a MIDI clip.
    pz::Result CollectUsedPitches(const juce::Uuid& clipId, std::set<int>& pitches) const;
    // Registered MIDI clips only: event time t becomes (t - anchor) * factor + anchor + shift, or
    // with reverse (t - shift - anchor) * factor + anchor; the anchor defaults to the source offset.
    // Registered MIDI clips only: region 0's edges; an invalid time keeps that edge.
    void SetMidiClipRange(const juce::Uuid& clipId, const Time& start, const Time& end);
    void ScaleMidiClipEvents(const juce::Uuid& clipId, double factor, double shift, std::optional<Time> anchor, bool reverse);

    // Listeners of the clip's change hints; 9 for a missing clip.
    pz::Result AddClipListener(const juce::Uuid& clipId, pz::Utils::Listener<EClipChangeHint>* listener);
    pz::Result RemoveClipListener(const juce::Uuid& clipId, pz::Utils::Listener<EClipChangeHint>* listener);
    pz::Result BroadcastClipHint(const juce::Uuid& clipId, EClipChangeHint hint, const std::any& payload);

    // Controller automation of a MIDI clip: the clip's parameter for a MIDI-controller id (made
    // when missing), and its envelopes by parameter id. Empty or 9 for other clips and ids.
    std::shared_ptr<IProcessorParameter> GetClipControllerParameter(const juce::Uuid& clipId, const UPID& upid);
    std::shared_ptr<Automation> FindClipAutomation(const juce::Uuid& clipId, const UPID& upid) const;
    pz::Result UpdateClipAutomation(const juce::Uuid& clipId, const Automation& automation);
    pz::Result RemoveClipAutomation(const juce::Uuid& clipId, const UPID& upid);
    pz::Result SetClipAutomationBypassed(const juce::Uuid& clipId, const UPID& upid, bool bypassed);
    bool IsClipAutomationBypassed(const juce::Uuid& clipId, const UPID& upid) const;
    // A track keyed in the time-range selection is an audio or MIDI track.
    bool HasTimeRangeOnClipTrack() const;
    // More than one clip of the MIDI clip's track overlaps the clip's span.
    bool CanMergeMidiClip(const juce::Uuid& clipId) const;

    // ---- Adding and removing -------------------------------------------------------------------
    // The track takes the clip (at the position unless it is invalid), the project registers it,
    // and it becomes the selected clip. Null when the track or clip is missing or refuses.
    juce::Uuid AddClipToTrack(const juce::Uuid& trackId, std::shared_ptr<MediaClip> clip, const Time& position);
    // A new MIDI clip of the events over a copy of the region.
    juce::Uuid CreateMidiClipFromRegion(const juce::Uuid& trackId, const juce::MidiMessageSequence& events, const Region& region);
    // A new MIDI clip of the events at the position (invalid: after the track's last clip), as long
    // as its events.
    juce::Uuid CreateMidiClip(const juce::Uuid& trackId, const juce::MidiMessageSequence& events, const Time& position);
    // A new audio clip of a file in the project's media folder (copied there when it lies elsewhere)
    // over a copy of the region; for recorded takes. The flag is carried for the caller.
    juce::Uuid CreateAudioClipWithRegion(const juce::Uuid& trackId, const juce::String& path, const Region& region, bool flag);
    // Imports a media file as a new clip. With a null track, an audio or MIDI file makes a new track
    // named after the file. The audio file is copied into the project's media folder. Null when
    // nothing was made. No undo step: undoable adds go through the clip actions.
    juce::Uuid ImportMediaFile(const juce::Uuid& trackId, const juce::String& path, int64_t value, int flag);
    // As above at a position; an invalid position places the clip after the track's last clip.
    juce::Uuid ImportMediaFileAt(const juce::Uuid& trackId, const juce::String& path, int flag, const Time& position);
    // Neither makes an undo step; the clip leaves the selection and its track.
    std::shared_ptr<MediaClip> RemoveClipFromTrack(const juce::Uuid& trackId, const juce::Uuid& clipId);
    std::shared_ptr<MediaClip> RemoveClip(const juce::Uuid& clipId);
    // Called with the pieces of a split; nothing to do here.
    void OnClipsSplit(const std::vector<juce::Uuid>&) {}

    // ---- Edits of placement and timing -------------------------------------------------------
    // "Split Clips": the selected clips at the time (the current position when none), or with no
    // clip selected the tracks' selected time ranges, else every track; the pieces become the
    // selection. 1 without a project.
    pz::Result SplitClips(juce::UndoManager& undo, std::optional<Time> time);
    // "Set Clips Loop Status": each selected clip from its own state; 9 when one is missing.
    pz::Result ToggleSelectedClipsLoop(juce::UndoManager& undo);
    // "Reset Clips Stretching", begun only when a clip is stretched; 9 for a selected non-audio clip.
    pz::Result ResetSelectedClipsStretching(juce::UndoManager& undo);
    bool AnySelectedClipStretched() const;
    // Clears crossfades that no longer meet a touching neighbour (the excluded clip counts as gone).
    void RemoveDetachedCrossfades(const juce::Uuid& trackId, const juce::Uuid& excludedClipId);
    // Seconds only (other kinds are ignored); negative becomes 0; the fade stops being a crossfade.
    void SetClipFadeIn(const juce::Uuid& clipId, const Time& length);
    void SetClipFadeOut(const juce::Uuid& clipId, const Time& length);
    // Copies of the track's clips cut to the range.
    ClipList CopyClipsInRange(const juce::Uuid& trackId, const Time& start, const Time& end) const;
    // Earliest position and latest end in seconds; 9 at the first missing clip (outputs unchanged).
    pz::Result GetClipsExtent(const std::set<juce::Uuid>& clipIds, Time& start, Time& end) const;
    bool HasOverlappingClips(const juce::Uuid& trackId, const Time& start, const Time& end) const;

private:
    // A time as whole samples, truncated, within +-(2^52 - 1).
    static int64_t WholeSamples(const Time& time);
    // The later clip starts less than 2 samples after the earlier one ends.
    static bool Touches(const MediaClip& earlier, const MediaClip& later);
    static bool PositionBefore(const std::shared_ptr<MediaClip>& a, const std::shared_ptr<MediaClip>& b);

    Project* GetProject() const;
    TrackController* GetTracks() const;
    SelectionController* GetSelection() const;
    IModelController* GetModel() const;
    std::shared_ptr<IPryxTrack> FindTrack(const juce::Uuid& trackId) const;
    // The track's clips sorted by region 0's position.
    ClipList GetSortedTrackClips(const juce::Uuid& trackId) const;
    // Puts the clip into the track's list and registers it; null id when refused.
    juce::Uuid InsertIntoTrack(const std::shared_ptr<IPryxTrack>& track, std::shared_ptr<MediaClip> clip, const Time& position);
    std::shared_ptr<MediaClip> TakeFromTrack(const std::shared_ptr<IPryxTrack>& track, const juce::Uuid& clipId);
    // The latest clip end of the track; zero without clips.
    Time GetTrackClipsEnd(const std::shared_ptr<IPryxTrack>& track) const;
    // The media folder new audio of the track goes to; empty when the project has none.
    juce::File GetMediaFolder(const std::shared_ptr<IPryxTrack>& track) const;
    // A new audio clip of the file, copied into the media folder first; null when it cannot be read.
    std::shared_ptr<AudioClip> MakeAudioClip(const std::shared_ptr<IPryxTrack>& track, const juce::String& path);
    std::shared_ptr<IPryxTrack> FindOrCreateImportTrack(const juce::Uuid& trackId, const juce::String& path);
    juce::Uuid ImportIntoTrack(const std::shared_ptr<IPryxTrack>& track, const juce::String& path, const Time& position);
    // After a clip was added: the project end follows and the clip becomes the selection.
    void ClipAdded(const juce::Uuid& clipId);

    PryxController* owner = nullptr;
    ICurrentProject* projectSource = nullptr;
    TrackController* trackController = nullptr;
    SelectionController* selectionController = nullptr;
    IModelController* modelController = nullptr;
    CommandTarget commandTarget;
};
} // namespace pryx
