#pragma once

// Undoable edits of a clip as a whole. Each names its clip (and track) by id and finds it again
// through the clip controller on every perform and undo; a clip that the action takes out of the
// model or creates is held here, so undo and redo put back the very same object with its id.
#include "Controller/Undo/PryxUndoable.h"
#include "Model/ClipRegion.h"
#include "PryxShared/Utils/Result.h"
#include "Time/Time.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace pryx
{
class ClipController;
class MediaClip;

// Creates a clip on a track (or re-adds a clip object) and keeps it for redo. The result is the
// clip's id, the null id when nothing was added.
class UndoableAddTrackClip final : public PryxUndoable<juce::Uuid>
{
public:
    // An audio clip for the file; the region is used when its timeline start is valid.
    UndoableAddTrackClip(ClipController& clips, const juce::Uuid& trackId, const juce::String& audioFilePath,
                         const Region& region, bool audioFlag);
    // A MIDI clip from the events; the region is used when its timeline start is valid.
    UndoableAddTrackClip(ClipController& clips, const juce::Uuid& trackId, const juce::MidiMessageSequence& midiEvents,
                         const Region& region);
    // An existing clip object; an invalid position keeps the clip's own.
    UndoableAddTrackClip(ClipController& clips, const juce::Uuid& trackId, std::shared_ptr<MediaClip> clip,
                         const Time& position);
    // An audio clip for the file at the position (invalid: the track's default position).
    UndoableAddTrackClip(ClipController& clips, const juce::Uuid& trackId, const juce::String& audioFilePath,
                         bool audioFlag, const Time& position);

    bool perform() override;
    bool undo() override;

    // The clip object held for redo; empty while the clip is on its track after a perform.
    const std::shared_ptr<MediaClip>& GetHeldClip() const noexcept { return clip; }

private:
    bool HasRegion() const noexcept;

    ClipController& clips;
    juce::Uuid trackId;
    juce::String audioFilePath;
    bool audioFlag = false;
    Region region;
    juce::MidiMessageSequence midiEvents;
    std::shared_ptr<MediaClip> clip;
    Time position = Time::MakeInvalid();
};

// Removes a clip and keeps it for undo. Touching neighbours (a gap under 2 samples) get their
// regions saved first, so undo restores any edge the removal changed. 0 removed, 9 not found.
class UndoableRemoveClip final : public PryxUndoable<pz::Result>
{
public:
    UndoableRemoveClip(ClipController& clips, const juce::Uuid& clipId);

    bool perform() override;
    bool undo() override;

    const juce::Uuid& GetClipId() const noexcept { return clipId; }
    const std::shared_ptr<MediaClip>& GetRemovedClip() const noexcept { return removedClip; }
    // The region-saving children performed by the last perform, in order.
    size_t GetChildCount() const noexcept { return children.size(); }

private:
    ClipController& clips;
    juce::Uuid clipId;
    juce::Uuid trackId;
    std::shared_ptr<MediaClip> removedClip;
};

// Moves a clip on its timeline. Moves of one clip that follow on from each other coalesce.
class UndoableMoveClip final : public PryxUndoable<int>
{
public:
    // An invalid old position is read from the clip now, before the model changes.
    UndoableMoveClip(ClipController& clips, const juce::Uuid& clipId, const Time& newPosition,
                     const Time& oldPosition = Time::MakeInvalid());

    bool perform() override;
    bool undo() override;
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* nextAction) override;

    const juce::Uuid& GetClipId() const noexcept { return clipId; }
    const Time& GetOldPosition() const noexcept { return oldPosition; }
    const Time& GetNewPosition() const noexcept { return newPosition; }

private:
    ClipController& clips;
    juce::Uuid clipId;
    Time oldPosition;
    Time newPosition;
};

// Changes a clip's range, either to a given region or by start and end times (optionally
// stretching its content). Range edits of one clip coalesce.
class UndoableEditClipRange final : public PryxUndoable<int>
{
public:
    UndoableEditClipRange(ClipController& clips, const juce::Uuid& clipId, const Region& regionBefore,
                          const Region& regionAfter);
    // Without a region before, the clip's region is read now; without a tempo, an audio clip's is.
    UndoableEditClipRange(ClipController& clips, const juce::Uuid& clipId, const Time& start, const Time& end,
                          bool stretch, std::optional<Region> regionBefore = std::nullopt,
                          std::optional<double> originalTempo = std::nullopt);

    bool perform() override;
    bool undo() override;
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* nextAction) override;

    const juce::Uuid& GetClipId() const noexcept { return clipId; }

private:
    ClipController& clips;
    juce::Uuid clipId;
    Region savedRegion;
    double savedOriginalTempo = -1.0;
    bool isAudioClip = false;
    std::optional<Region> appliedRegion;
    Time start = Time::FromSamples(int32_t(0));
    Time end = Time::FromSamples(int32_t(0));
    bool stretch = false;
};

// Switches a clip's loop; undo also puts back the region and time base from when it was built.
class UndoableSetClipLoopStatus final : public PryxUndoable<int>
{
public:
    UndoableSetClipLoopStatus(ClipController& clips, const juce::Uuid& clipId, bool loop);

    bool perform() override;
    bool undo() override;

private:
    ClipController& clips;
    juce::Uuid clipId;
    bool loop = false;
    Region regionBefore;
    bool savedAbsoluteTime = false;
};

// Switches an audio clip's stretching to follow the project tempo.
class UndoableClipEnableFollowTempoStretch final : public PryxUndoable<pz::Result>
{
public:
    UndoableClipEnableFollowTempoStretch(ClipController& clips, const juce::Uuid& clipId, bool followTempo);

    bool perform() override;
    bool undo() override;

private:
    ClipController& clips;
    juce::Uuid clipId;
    bool followTempo = false;
    bool savedFollowTempo = false;
};

// Saves a clip's region on its first perform and the region it then has on its first undo; from
// then on perform and undo only write those back. Performed as a child before edits that may
// change a clip's region as a side effect.
class UndoableSaveRestoreClipRegion final : public PryxUndoable<int>
{
public:
    UndoableSaveRestoreClipRegion(ClipController& clips, const juce::Uuid& clipId);

    bool perform() override;
    bool undo() override;

    const juce::Uuid& GetClipId() const noexcept { return clipId; }

private:
    ClipController& clips;
    juce::Uuid clipId;
    std::optional<Region> regionBefore;
    std::optional<Region> regionAfter;
};
} // namespace pryx
