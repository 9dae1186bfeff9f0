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

private:
    ICurrentProject* projectSource = nullptr;
    juce::Uuid currentTrack = juce::Uuid::null();
};
} // namespace pryx
