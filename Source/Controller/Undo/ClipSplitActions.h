#pragma once

// Cutting the clips of a track at one or two times, and clearing the part of a track that one
// clip covers. Both keep their children across undo and redo, so a redo re-adds the very same
// piece objects with the ids they got on the first perform.
#include "Controller/Undo/PryxUndoable.h"
#include "PryxShared/Utils/Result.h"
#include "Time/Time.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace pryx
{
class ClipController;
class MediaClip;
class TrackController;

// One cut clip: where it ended before the cut and the ids of the new pieces in creation order
// (for a cut at two times the middle piece first).
struct ClipSplitEntry
{
    Time endBeforeSplit = Time::MakeInvalid();
    std::vector<juce::Uuid> pieceIds;
};

// Keyed by the id of the clip that was cut.
using ClipSplitRecord = std::map<juce::Uuid, ClipSplitEntry>;

class UndoableSplitTrackClips final : public PryxUndoable<pz::Result>
{
public:
    // Passing the same time twice cuts at one time. Excluded clips are neither cut nor saved. The
    // caller's record, when given, is filled once after the first successful perform and must
    // live until then.
    UndoableSplitTrackClips(TrackController& tracks, ClipController& clips, const juce::Uuid& trackId,
                            const Time& firstTime, const Time& secondTime,
                            std::vector<juce::Uuid> excludedClipIds = {}, ClipSplitRecord* callerRecord = nullptr);

    bool perform() override;
    bool undo() override;

    // The clips to select after a cut, by the "SelectionAfterSplit" setting (bit 1 the shortened
    // clip, bit 2 the right piece); a cut at two times selects its middle piece whatever the setting.
    static void CollectSplitClips(const ClipSplitRecord& record, std::set<juce::Uuid>& clipIds);
    static void CollectSplitClips(const ClipSplitRecord& record, std::set<juce::Uuid>& clipIds, int selectionAfterSplit);

    const ClipSplitRecord& GetSplitRecord() const noexcept { return splitRecord; }

private:
    bool SaveRegions();
    bool Split(ClipSplitRecord& record);
    bool SplitAudioClip(const std::shared_ptr<MediaClip>& clip, bool savedPresent, ClipSplitRecord& record);
    bool SplitMidiClip(const std::shared_ptr<MediaClip>& clip, bool savedPresent, ClipSplitRecord& record);
    // Adds the pieces of one cut clip as children, giving them the ids of an earlier perform.
    bool AddPieces(const juce::Uuid& cutClipId, const std::vector<std::shared_ptr<MediaClip>>& pieces, bool savedPresent,
                   std::vector<juce::Uuid>& pieceIds);
    bool IsExcluded(const juce::Uuid& clipId) const;

    TrackController& tracks;
    ClipController& clips;
    juce::Uuid trackId;
    Time firstTime;
    Time secondTime;
    std::vector<juce::Uuid> excludedClipIds;
    ClipSplitRecord splitRecord;
    ClipSplitRecord* callerRecord = nullptr;
    // The ids the pieces of each cut clip got on the first perform, keyed by the cut clip, so a
    // repeated first-style perform gives them the same ids whatever other clips were skipped.
    std::map<juce::Uuid, std::vector<juce::Uuid>> savedPieceIds;
};

// Clears what lies under a clip on its track: cuts the other clips at the clip's edges and
// removes the pieces inside. The clip itself is left alone.
class UndoableEraseOverlappingClips final : public PryxUndoable<pz::Result>
{
public:
    // With the hook flag the clip controller's split hook is told about the clip afterwards.
    UndoableEraseOverlappingClips(TrackController& tracks, ClipController& clips, const juce::Uuid& clipId,
                                  bool callSplitHook = false);

    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    ClipController& clips;
    juce::Uuid clipId;
    bool callSplitHook = false;
};
} // namespace pryx
