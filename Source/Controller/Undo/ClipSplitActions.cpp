#include "Controller/Undo/ClipSplitActions.h"

#include "Config/IAppConfig.h"
#include "Controller/ClipController.h"
#include "Controller/TrackController.h"
#include "Controller/Undo/ClipActions.h"
#include "Model/ClipClock.h"
#include "Model/IPryxTrack.h"
#include "Model/MediaClip.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr int32_t AudioTrackKind = 1;
constexpr int32_t MidiTrackKind = 2;

// Strictly before, in one kind: integers for micro-ticks, doubles otherwise.
bool Before(const Time& a, const Time& b) noexcept
{
    return a.GetKind() == b.GetKind() && !a.IsInvalid() && a < b;
}

bool Inside(const Time& t, const Time& start, const Time& end) noexcept { return Before(start, t) && Before(t, end); }

Time OneSampleLater(const Time& t) { return ClipClock::EndOf(t, Time::FromSamples(1)); }
Time OneSampleEarlier(const Time& t) { return ClipClock::EndOf(t, Time::FromSamples(-1)); }
} // namespace

// ---- UndoableSplitTrackClips ----

UndoableSplitTrackClips::UndoableSplitTrackClips(TrackController& trackController, ClipController& clipController,
                                                 const juce::Uuid& track, const Time& first, const Time& second,
                                                 std::vector<juce::Uuid> excluded, ClipSplitRecord* record)
    : tracks(trackController), clips(clipController), trackId(track), firstTime(first), secondTime(second),
      excludedClipIds(std::move(excluded)), callerRecord(record)
{
}

bool UndoableSplitTrackClips::IsExcluded(const juce::Uuid& clipId) const
{
    return std::find(excludedClipIds.begin(), excludedClipIds.end(), clipId) != excludedClipIds.end();
}

bool UndoableSplitTrackClips::perform()
{
    if (!children.empty())
    {
        const bool ok = PerformChildren();
        result = ok ? pz::Result_Success : pz::Result_Error;
        return ok;
    }

    splitRecord.clear();
    result = pz::Result_Error;
    if (!SaveRegions())
        return false;
    if (!Split(splitRecord))
    {
        UndoChildren(true);
        return false;
    }
    // Saved again after the cut: the pieces are included, and a redo re-applies these regions.
    if (!SaveRegions())
        return false;

    if (callerRecord != nullptr && callerRecord != &splitRecord)
        *callerRecord = splitRecord;
    callerRecord = nullptr;
    result = pz::Result_Success;
    return true;
}

bool UndoableSplitTrackClips::undo()
{
    UndoChildren(false);
    return true;
}

bool UndoableSplitTrackClips::SaveRegions()
{
    const int32_t kind = tracks.GetTrackType(trackId);
    if (kind != AudioTrackKind && kind != MidiTrackKind)
        return true;
    for (const auto& clip : tracks.GetTrackClips(trackId))
        if (!IsExcluded(clip->GetId()) && PerformChild<UndoableSaveRestoreClipRegion>(clips, clip->GetId()) == nullptr)
            return false;
    return true;
}

bool UndoableSplitTrackClips::Split(ClipSplitRecord& record)
{
    record.clear();
    const auto track = tracks.GetTrack(trackId);
    if (track == nullptr)
        return false;
    const bool savedPresent = !savedPieceIds.empty();
    const int32_t kind = tracks.GetTrackType(trackId);
    if (kind != AudioTrackKind && kind != MidiTrackKind)
        return true;

    for (const auto& clip : tracks.GetTrackClips(trackId))
    {
        if (IsExcluded(clip->GetId()))
            continue;
        const bool ok = kind == MidiTrackKind ? SplitMidiClip(clip, savedPresent, record)
                                              : SplitAudioClip(clip, savedPresent, record);
        if (!ok)
            return false;
    }
    return true;
}

bool UndoableSplitTrackClips::SplitAudioClip(const std::shared_ptr<MediaClip>& clip, bool savedPresent,
                                             ClipSplitRecord& record)
{
    const Time start = clip->GetRegionRenderStart(0);
    const Time end = clip->GetRegionRenderEnd(0);
    const Time first = ClipClock::ConvertTo(firstTime, start.GetKind());
    const Time second = ClipClock::ConvertTo(secondTime, start.GetKind());

    std::vector<Time> cuts;
    if (Inside(first, start, end))
        cuts.push_back(first);
    if (second != first && Inside(second, start, end))
        cuts.push_back(second);
    if (cuts.empty())
        return true;
    // Times handed over in either order still give left, middle and right.
    if (cuts.size() == 2 && Before(cuts[1], cuts[0]))
        std::swap(cuts[0], cuts[1]);

    juce::File media;
    if (!clip->ResolveMediaFilePath(media) || !media.existsAsFile())
        return false;

    std::vector<std::shared_ptr<MediaClip>> pieces;
    if (cuts.size() == 2)
        pieces.push_back(clips.CopyClip(clip->GetId()));
    pieces.push_back(clips.CopyClip(clip->GetId()));
    if (std::any_of(pieces.begin(), pieces.end(), [](const auto& p) { return p == nullptr; }))
        return false;

    const Time endBefore = end;
    clip->SetRange(Time::MakeInvalid(), cuts.front(), false);
    if (cuts.size() == 2)
        pieces.front()->SetRange(cuts.front(), cuts.back(), false);
    pieces.back()->SetRange(cuts.back(), Time::MakeInvalid(), false);

    std::vector<juce::Uuid> pieceIds;
    if (!AddPieces(clip->GetId(), pieces, savedPresent, pieceIds))
        return false;
    if (!savedPresent)
        savedPieceIds[clip->GetId()] = pieceIds;
    if (!pieceIds.empty())
    {
        clips.OnClipsSplit(pieceIds);
        record[clip->GetId()] = { endBefore, pieceIds };
    }
    return true;
}

bool UndoableSplitTrackClips::SplitMidiClip(const std::shared_ptr<MediaClip>& clip, bool savedPresent,
                                            ClipSplitRecord& record)
{
    const Time start = clip->GetRegionRenderStart(0);
    const Time end = clip->GetRegionRenderEnd(0);
    const Time first = ClipClock::ConvertTo(firstTime, start.GetKind());
    const Time second = ClipClock::ConvertTo(secondTime, start.GetKind());
    const bool oneTime = first == second;
    const bool cutFirst = Inside(first, start, end);
    const bool cutSecond = !oneTime && Inside(second, start, end);
    if (!cutFirst && !cutSecond)
        return true;

    // Copies of the clip as it is now: every piece gets both of its edges set below.
    std::vector<std::shared_ptr<MediaClip>> pieces;
    for (int i = (cutFirst ? 1 : 0) + (cutSecond ? 1 : 0); i > 0; --i)
    {
        pieces.push_back(clips.CopyClip(clip->GetId()));
        if (pieces.back() == nullptr)
            return false;
    }

    const Time endBefore = end;
    size_t next = 0;
    if (cutFirst)
    {
        pieces[next++]->SetRange(first, oneTime ? end : ClipClock::Earlier(second, end), false);
        clip->SetRange(Time::MakeInvalid(), OneSampleEarlier(first), false);
    }
    if (cutSecond)
    {
        if (!cutFirst)
            clip->SetRange(Time::MakeInvalid(), second, false);
        pieces[next++]->SetRange(OneSampleLater(second), endBefore, false);
    }

    std::vector<juce::Uuid> pieceIds;
    if (!AddPieces(clip->GetId(), pieces, savedPresent, pieceIds))
        return false;
    if (!savedPresent)
        savedPieceIds[clip->GetId()] = pieceIds;
    if (!pieceIds.empty())
        record[clip->GetId()] = { endBefore, pieceIds };
    return true;
}

bool UndoableSplitTrackClips::AddPieces(const juce::Uuid& cutClipId, const std::vector<std::shared_ptr<MediaClip>>& pieces,
                                        bool savedPresent, std::vector<juce::Uuid>& pieceIds)
{
    const auto saved = savedPresent ? savedPieceIds.find(cutClipId) : savedPieceIds.end();
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const auto& piece = pieces[i];
        if (saved != savedPieceIds.end() && i < saved->second.size())
        {
            piece->SetId(saved->second[i]);
            piece->OnIdChanged();
        }
        const auto child = PerformChild<UndoableAddTrackClip>(clips, trackId, piece, piece->GetRegionRenderStart(0));
        if (child == nullptr)
            return false;
        pieceIds.push_back(child->GetResult());
    }
    return true;
}

void UndoableSplitTrackClips::CollectSplitClips(const ClipSplitRecord& record, std::set<juce::Uuid>& clipIds)
{
    auto* config = GetAppConfig();
    CollectSplitClips(record, clipIds, config != nullptr ? config->GetSelectionAfterSplit() : 1);
}

void UndoableSplitTrackClips::CollectSplitClips(const ClipSplitRecord& record, std::set<juce::Uuid>& clipIds,
                                                int selectionAfterSplit)
{
    for (const auto& [cutClipId, entry] : record)
    {
        if (entry.pieceIds.size() >= 2)
        {
            // A cut at two times: the part between them.
            clipIds.insert(entry.pieceIds.front());
            continue;
        }
        if ((selectionAfterSplit & 1) != 0)
            clipIds.insert(cutClipId);
        if ((selectionAfterSplit & 2) != 0)
            clipIds.insert(entry.pieceIds.begin(), entry.pieceIds.end());
    }
}

// ---- UndoableEraseOverlappingClips ----

UndoableEraseOverlappingClips::UndoableEraseOverlappingClips(TrackController& trackController,
                                                             ClipController& clipController, const juce::Uuid& id,
                                                             bool hook)
    : tracks(trackController), clips(clipController), clipId(id), callSplitHook(hook)
{
}

bool UndoableEraseOverlappingClips::perform()
{
    result = pz::Result_Error;
    if (clipId.isNull() || !clips.ClipExists(clipId))
        return false;

    if (!children.empty())
    {
        const bool ok = PerformChildren();
        if (ok && callSplitHook)
            clips.OnClipsSplit({ clipId });
        result = ok ? pz::Result_Success : pz::Result_Error;
        return ok;
    }

    const juce::Uuid trackId = clips.GetClipTrackId(clipId);
    Region region;
    if (clips.GetClipRegion(clipId, region) != pz::Result_Success)
    {
        result = pz::Result_Success;
        return true;
    }
    const Time start = region.GetRenderStart();
    const Time end = region.GetRenderEnd();
    if (PerformChild<UndoableSplitTrackClips>(tracks, clips, trackId, start, end, std::vector<juce::Uuid> { clipId }) == nullptr)
        return false;

    for (const auto& [id, clip] : tracks.GetClipsInRange(trackId, start, end))
    {
        // A refused removal rolls everything back; going on would leave a half-erased track.
        if (id != clipId && PerformChild<UndoableRemoveClip>(clips, id) == nullptr)
            return false;
    }

    if (callSplitHook)
        clips.OnClipsSplit({ clipId });
    result = pz::Result_Success;
    return true;
}

bool UndoableEraseOverlappingClips::undo()
{
    UndoChildren(false);
    return true;
}
} // namespace pryx
