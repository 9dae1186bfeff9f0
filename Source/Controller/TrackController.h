#pragma once

// Track queries over the current project. The controller finds the project through a small
// source, so the program hands it the open document's project and tests hand it their own.
#include "Time/Time.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace pryx
{
class IPryxTrack;
class MediaClip;
class Project;
class PryxController;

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

private:
    ICurrentProject* projectSource = nullptr;
    juce::Uuid currentTrack = juce::Uuid::null();
};
} // namespace pryx
