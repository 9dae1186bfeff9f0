#include "Controller/Undo/ClipActions.h"

#include "Controller/ClipController.h"
#include "Model/MediaClip.h"

namespace pryx
{
namespace
{
// Micro-ticks compare as integers, other kinds as doubles (NaN never equal); kinds must agree.
bool SameTime(const Time& a, const Time& b) noexcept
{
    return a.GetKind() == b.GetKind() && a == b;
}
} // namespace

// ---- UndoableAddTrackClip ----

UndoableAddTrackClip::UndoableAddTrackClip(ClipController& clipController, const juce::Uuid& track,
                                           const juce::String& path, const Region& clipRegion, bool audio)
    : clips(clipController), trackId(track), audioFilePath(path), audioFlag(audio), region(clipRegion)
{
}

UndoableAddTrackClip::UndoableAddTrackClip(ClipController& clipController, const juce::Uuid& track,
                                           const juce::MidiMessageSequence& events, const Region& clipRegion)
    : clips(clipController), trackId(track), region(clipRegion), midiEvents(events)
{
}

UndoableAddTrackClip::UndoableAddTrackClip(ClipController& clipController, const juce::Uuid& track,
                                           std::shared_ptr<MediaClip> existing, const Time& at)
    : clips(clipController), trackId(track), clip(std::move(existing)), position(at)
{
}

UndoableAddTrackClip::UndoableAddTrackClip(ClipController& clipController, const juce::Uuid& track,
                                           const juce::String& path, bool audio, const Time& at)
    : clips(clipController), trackId(track), audioFilePath(path), audioFlag(audio), position(at)
{
}

bool UndoableAddTrackClip::HasRegion() const noexcept { return !region.GetRenderStart().IsInvalid(); }

bool UndoableAddTrackClip::perform()
{
    result = juce::Uuid::null();
    if (clip != nullptr)
    {
        // A refused add must not read as success: the clip would be reported but not be there.
        if (clips.AddClipToTrack(trackId, clip, position).isNull())
            return false;
    }
    else
    {
        juce::Uuid created;
        if (HasRegion())
            created = audioFilePath.isNotEmpty() ? clips.CreateAudioClipWithRegion(trackId, audioFilePath, region, audioFlag)
                                                 : clips.CreateMidiClipFromRegion(trackId, midiEvents, region);
        else
            created = audioFilePath.isNotEmpty() ? clips.ImportMediaFileAt(trackId, audioFilePath, audioFlag ? 1 : 0, position)
                                                 : clips.CreateMidiClip(trackId, midiEvents, position);
        if (created.isNull())
            return false;
        clip = clips.GetClip(created);
    }
    if (clip != nullptr)
        result = clip->GetId();
    return !result.isNull();
}

bool UndoableAddTrackClip::undo()
{
    if (clip == nullptr)
        return false;
    auto removed = clips.RemoveClip(clip->GetId());
    if (removed == nullptr)
        return false;
    clip = std::move(removed);
    return true;
}

// ---- UndoableRemoveClip ----

UndoableRemoveClip::UndoableRemoveClip(ClipController& clipController, const juce::Uuid& id)
    : clips(clipController), clipId(id)
{
}

bool UndoableRemoveClip::perform()
{
    result = pz::Result_Error;
    const auto neighbours = clips.GetClipNeighbours(clipId);
    if (neighbours.previousTouches)
        PerformChild<UndoableSaveRestoreClipRegion>(clips, neighbours.previous);
    if (neighbours.previousTouches || neighbours.followingTouches)
        PerformChild<UndoableSaveRestoreClipRegion>(clips, clipId);
    if (neighbours.followingTouches)
        PerformChild<UndoableSaveRestoreClipRegion>(clips, neighbours.following);

    const juce::Uuid owningTrack = clips.GetClipTrackId(clipId);
    removedClip = clips.RemoveClip(clipId);
    if (removedClip == nullptr)
    {
        result = pz::Result_NotFound;
        return false;
    }
    trackId = owningTrack;
    result = pz::Result_Success;
    return true;
}

bool UndoableRemoveClip::undo()
{
    if (removedClip != nullptr)
    {
        const juce::Uuid track = removedClip->GetTrackId().isNull() ? trackId : removedClip->GetTrackId();
        clipId = clips.AddClipToTrack(track, removedClip, Time::MakeInvalid());
    }
    else
        clipId = juce::Uuid::null();
    UndoChildren(true);
    return !clipId.isNull();
}

// ---- UndoableMoveClip ----

UndoableMoveClip::UndoableMoveClip(ClipController& clipController, const juce::Uuid& id, const Time& to, const Time& from)
    : clips(clipController), clipId(id), oldPosition(from), newPosition(to)
{
    if (oldPosition.IsInvalid())
    {
        Region region;
        if (clips.GetClipRegion(clipId, region) == pz::Result_Success)
            oldPosition = region.GetRenderStart();
    }
}

bool UndoableMoveClip::perform() { return clips.MoveClip(clipId, newPosition) == pz::Result_Success; }

bool UndoableMoveClip::undo() { return clips.MoveClip(clipId, oldPosition) == pz::Result_Success; }

juce::UndoableAction* UndoableMoveClip::createCoalescedAction(juce::UndoableAction* nextAction)
{
    const auto* next = dynamic_cast<const UndoableMoveClip*>(nextAction);
    if (next == nullptr || next->clipId != clipId || !SameTime(next->oldPosition, newPosition))
        return nullptr;
    return new UndoableMoveClip(clips, clipId, next->newPosition, oldPosition);
}

// ---- UndoableEditClipRange ----

UndoableEditClipRange::UndoableEditClipRange(ClipController& clipController, const juce::Uuid& id,
                                             const Region& regionBefore, const Region& regionAfter)
    : clips(clipController), clipId(id), savedRegion(regionBefore), appliedRegion(regionAfter)
{
    isAudioClip = clips.IsAudioClip(clipId);
    if (isAudioClip)
        savedOriginalTempo = clips.GetClipSourceTempo(clipId);
}

UndoableEditClipRange::UndoableEditClipRange(ClipController& clipController, const juce::Uuid& id, const Time& newStart,
                                             const Time& newEnd, bool stretchContent, std::optional<Region> regionBefore,
                                             std::optional<double> originalTempo)
    : clips(clipController), clipId(id), start(newStart), end(newEnd), stretch(stretchContent)
{
    if (regionBefore.has_value())
        savedRegion = *regionBefore;
    else
        clips.GetClipRegion(clipId, savedRegion);
    isAudioClip = clips.IsAudioClip(clipId);
    if (isAudioClip)
        savedOriginalTempo = originalTempo.has_value() ? *originalTempo : clips.GetClipSourceTempo(clipId);
}

bool UndoableEditClipRange::perform()
{
    if (appliedRegion.has_value())
        return clips.SetClipRegion(clipId, *appliedRegion) == pz::Result_Success;

    if (clips.SetClipBounds(clipId, start, end, stretch ? 1 : 0) != pz::Result_Success)
        return false;
    // Every redo sets the region this edit produced instead of working it out again.
    Region produced;
    if (clips.GetClipRegion(clipId, produced) != pz::Result_Success)
        return false;
    appliedRegion = produced;
    return true;
}

bool UndoableEditClipRange::undo()
{
    bool ok = true;
    if (isAudioClip && clips.IsAudioClip(clipId))
        ok = clips.SetClipSourceTempo(clipId, savedOriginalTempo) == pz::Result_Success;
    ok = clips.SetClipRegion(clipId, savedRegion) == pz::Result_Success && ok;
    return ok;
}

juce::UndoableAction* UndoableEditClipRange::createCoalescedAction(juce::UndoableAction* nextAction)
{
    const auto* next = dynamic_cast<const UndoableEditClipRange*>(nextAction);
    if (next == nullptr || next->clipId != clipId)
        return nullptr;
    // The later edit has been performed, so its outcome is known: the combined action goes from
    // this action's state before (region and tempo) straight to it.
    auto* combined = next->appliedRegion.has_value()
                         ? new UndoableEditClipRange(clips, clipId, savedRegion, *next->appliedRegion)
                         : new UndoableEditClipRange(clips, clipId, next->start, next->end, next->stretch, savedRegion);
    combined->isAudioClip = isAudioClip;
    combined->savedOriginalTempo = savedOriginalTempo;
    return combined;
}

// ---- UndoableSetClipLoopStatus ----

UndoableSetClipLoopStatus::UndoableSetClipLoopStatus(ClipController& clipController, const juce::Uuid& id, bool on)
    : clips(clipController), clipId(id), loop(on)
{
    clips.GetClipRegion(clipId, regionBefore);
}

bool UndoableSetClipLoopStatus::perform()
{
    savedAbsoluteTime = clips.IsClipAbsoluteTime(clipId);
    clips.SetClipLoop(clipId, loop);
    return true;
}

bool UndoableSetClipLoopStatus::undo()
{
    clips.SetClipLoop(clipId, !loop);
    clips.SetClipRegion(clipId, regionBefore);
    clips.SetClipAbsoluteTime(clipId, savedAbsoluteTime);
    return true;
}

// ---- UndoableClipEnableFollowTempoStretch ----

UndoableClipEnableFollowTempoStretch::UndoableClipEnableFollowTempoStretch(ClipController& clipController,
                                                                           const juce::Uuid& id, bool follow)
    : clips(clipController), clipId(id), followTempo(follow)
{
}

bool UndoableClipEnableFollowTempoStretch::perform()
{
    savedFollowTempo = clips.IsClipFollowingTempo(clipId);
    return clips.SetClipFollowingTempo(clipId, followTempo) == pz::Result_Success;
}

bool UndoableClipEnableFollowTempoStretch::undo()
{
    return clips.SetClipFollowingTempo(clipId, savedFollowTempo) == pz::Result_Success;
}

// ---- UndoableSaveRestoreClipRegion ----

UndoableSaveRestoreClipRegion::UndoableSaveRestoreClipRegion(ClipController& clipController, const juce::Uuid& id)
    : clips(clipController), clipId(id)
{
}

bool UndoableSaveRestoreClipRegion::perform()
{
    if (clipId.isNull())
        return false;
    if (!regionBefore.has_value())
    {
        Region region;
        if (clips.GetClipRegion(clipId, region) != pz::Result_Success)
            return false;
        regionBefore = region;
        return true;
    }
    if (regionAfter.has_value())
        return clips.SetClipRegion(clipId, *regionAfter) == pz::Result_Success;
    return false;
}

bool UndoableSaveRestoreClipRegion::undo()
{
    if (clipId.isNull() || !regionBefore.has_value())
        return false;
    if (!regionAfter.has_value())
    {
        Region region;
        if (clips.GetClipRegion(clipId, region) != pz::Result_Success)
            return false;
        regionAfter = region;
    }
    return clips.SetClipRegion(clipId, *regionBefore) == pz::Result_Success;
}
} // namespace pryx
