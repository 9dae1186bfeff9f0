#pragma once

// Undoable changes of the track tree: adding, removing, moving, grouping and dissolving folders,
// and the snapshots of the track order and of a track's output that composite actions put back.
// Each names its tracks by id and finds them again on every perform and undo; a track it takes
// out of the project or creates is held by the action, so undo and redo put back the very same
// object with the same id, clips and chain.
#include "Controller/Undo/PryxUndoable.h"
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pryx
{
class IPryxTrack;
class TrackController;

// Adds a track of a kind (created on the first perform) or a given track object. Undo removes it
// and keeps it; redo puts the same object back at the index it first got.
class UndoableAddTrack final : public PryxUndoable<std::shared_ptr<IPryxTrack>>
{
public:
    // An existing track; its kind is read from it. A negative index appends.
    UndoableAddTrack(TrackController& tracks, std::shared_ptr<IPryxTrack> track, int32_t index, const juce::Uuid& folderId);
    // A new track at the end of the folder (null: the top level).
    UndoableAddTrack(TrackController& tracks, int32_t kind, const juce::Uuid& folderId);
    UndoableAddTrack(TrackController& tracks, int32_t kind, int32_t index, const juce::Uuid& folderId);

    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    int32_t kind = 0;
    int32_t index = -1;
    juce::Uuid folderId;
    std::shared_ptr<IPryxTrack> track;
};

// Takes a track out; undo puts it back at its index with its selection and current-track state.
// The track is captured when the action is made; perform fails when it has gone since.
class UndoableRemoveTrack final : public PryxUndoable<int>
{
public:
    UndoableRemoveTrack(TrackController& tracks, const juce::Uuid& trackId);

    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    std::shared_ptr<IPryxTrack> track;
    int32_t index = 0;
    bool wasSelected = false;
    bool wasLastSelected = false;
    bool wasCurrent = false;
};

// Records a track that its creator has already inserted, so that undo takes it out and redo puts
// it back (recording passes, pasted or imported tracks).
class UndoableAddTrackRespectively final : public PryxUndoable<std::shared_ptr<IPryxTrack>>
{
public:
    UndoableAddTrackRespectively(TrackController& tracks, std::shared_ptr<IPryxTrack> track);

    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    std::shared_ptr<IPryxTrack> track;
    std::unique_ptr<UndoableRemoveTrack> removal;
};

// Snapshot of the order of the top-level tracks and of every track in display order. Undo puts
// that order back when the project holds exactly the same tracks, and otherwise changes nothing.
class UndoableSaveRestoreTrackOrder final : public PryxUndoable<int>
{
public:
    explicit UndoableSaveRestoreTrackOrder(TrackController& tracks);

    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    std::vector<juce::Uuid> rootIds;
    std::vector<juce::Uuid> collectionIds;
};

// Snapshot of a track's output destination and channel, recorded on perform, put back on undo.
class UndoableSaveRestoreTrackOutput final : public PryxUndoable<pz::Result>
{
public:
    UndoableSaveRestoreTrackOutput(TrackController& tracks, const juce::Uuid& trackId);

    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    juce::Uuid trackId;
    juce::Uuid recordedDestination;
    int32_t recordedChannel = 0;
};

// Routes a track's output; the former routing is read on every perform.
class UndoableSetTrackOutput final : public PryxUndoable<pz::Result>
{
public:
    UndoableSetTrackOutput(TrackController& tracks, const juce::Uuid& trackId, const juce::Uuid& destinationId, int32_t channel);

    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    juce::Uuid trackId;
    juce::Uuid destinationId;
    juce::Uuid formerDestinationId;
    int32_t channel = 0;
    int32_t formerChannel = 0;
};

// Moves a track into a folder (null: the top level) at an index (empty: the end). The former
// folder and index are read when the action is made.
class UndoableMoveTrack final : public PryxUndoable<pz::Result>
{
public:
    UndoableMoveTrack(TrackController& tracks, const juce::Uuid& trackId, const juce::Uuid& targetFolderId,
                      std::optional<uint32_t> targetIndex, bool routeToParent);

    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    juce::Uuid trackId;
    juce::Uuid targetFolderId;
    juce::Uuid formerFolderId;
    std::optional<uint32_t> targetIndex;
    int32_t formerIndex = 0;
    bool routeToParent = false;
};

// Puts tracks into a new folder (created on the first perform, held for redo). With reRouteAll
// every track's output goes to the folder, otherwise only of those on their default destination.
// The list must hold at least one track.
class UndoableGroupTracks final : public PryxUndoable<std::shared_ptr<IPryxTrack>>
{
public:
    UndoableGroupTracks(TrackController& tracks, std::vector<juce::Uuid> trackIds, bool reRouteAll, bool expanded);

    bool perform() override;
    bool undo() override;

private:
    // Where a grouped track was, for a track listed together with a folder it sat in.
    struct Place
    {
        juce::Uuid id;
        juce::Uuid parentId;
        int32_t index = 0;
    };

    TrackController& tracks;
    std::vector<juce::Uuid> trackIds;
    std::shared_ptr<IPryxTrack> folder;
    bool reRouteAll = false;
    bool expanded = false;
    std::vector<Place> formerPlaces;
};

// Dissolves a folder: its tracks take its place. Undo puts the same folder object back around
// the same tracks, in the former order.
class UndoableUngroupTracks final : public PryxUndoable<pz::Result>
{
public:
    UndoableUngroupTracks(TrackController& tracks, const juce::Uuid& folderId);

    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    std::vector<juce::Uuid> childIds;
    juce::Uuid folderId;
    std::shared_ptr<IPryxTrack> folder;
    std::unique_ptr<UndoableSaveRestoreTrackOrder> orderSnapshot;
    juce::Uuid formerParentId;
    int32_t formerIndex = 0;
    bool wasExpanded = false;
    std::array<uint32_t, 3> formerColours {};
};

// Opens a transaction under the user's name for the kind ("Add Audio Track", "Add Instrument
// Track", "Add Bus Track", "Add Folder") and adds a track of that kind at the end of the folder
// (null: the top level), selected alone in the same step. Null when the manager refused it.
std::shared_ptr<IPryxTrack> PerformAddTrack(juce::UndoManager& undo, TrackController& tracks, int32_t kind, const juce::Uuid& folderId);
} // namespace pryx
