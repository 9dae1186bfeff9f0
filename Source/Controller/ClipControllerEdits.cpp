// Edits of clip placement and timing: split, loop, stretch reset, fades and crossfades, range copies.
#include "Controller/ClipController.h"
#include "Controller/Selection/SelectionUndo.h"
#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"
#include "Controller/Undo/ClipActions.h"
#include "Controller/Undo/ClipSplitActions.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/ClipClock.h"
#include "Model/ClipRegion.h"
#include "Model/MidiClip.h"
#include "Model/MidiTrack.h"
#include "Model/Project.h"
#include "Time/ITimeManager.h"

namespace pryx
{
namespace
{
// The first non-empty range of the track in the time-range selection.
const TimeRange* FirstRangeOf(const std::map<juce::Uuid, std::vector<TimeRange>>& ranges, const juce::Uuid& trackId)
{
    const auto found = ranges.find(trackId);
    if (found == ranges.end())
        return nullptr;
    for (const auto& range : found->second)
        if (!range.IsEmpty())
            return &range;
    return nullptr;
}
} // namespace

pz::Result ClipController::SplitClips(juce::UndoManager& undo, std::optional<Time> time)
{
    Time at = Time::FromSeconds(0.0);
    if (time.has_value())
        at = *time;
    else if (const ITimeManager* manager = ClipClock::GetTimeManager())
        at = manager->GetNowTime();

    Project* project = GetProject();
    TrackController* tracks = GetTracks();
    if (project == nullptr || tracks == nullptr)
        return pz::Result_Error;
    SelectionController* selection = GetSelection();

    undo.beginNewTransaction("Split Clips");
    std::set<juce::Uuid> pieces;
    const auto split = [&](const juce::Uuid& trackId, const Time& first, const Time& second)
    {
        ClipSplitRecord record;
        if (undo.perform(new UndoableSplitTrackClips(*tracks, *this, trackId, first, second, {}, &record)))
            UndoableSplitTrackClips::CollectSplitClips(record, pieces);
    };

    const auto ranges = selection != nullptr ? selection->GetTrackTimeRanges() : std::map<juce::Uuid, std::vector<TimeRange>> {};
    if (selection != nullptr && selection->HasClipSelection())
    {
        // The first selected clip of a track decides for it; a track with a selected time range is
        // left to the range edits.
        std::set<juce::Uuid> seen;
        const auto selected = selection->GetClipSelection().GetUnkeyedItems();
        for (const auto& clipId : selected)
        {
            const auto clip = GetClip(clipId);
            if (clip == nullptr || clip->GetRegionCount() < 1)
                continue;
            const juce::Uuid trackId = GetClipTrackId(clipId);
            if (!seen.insert(trackId).second || FirstRangeOf(ranges, trackId) != nullptr)
                continue;
            split(trackId, at, at);
        }
    }
    else
    {
        bool anyRange = false;
        for (const auto& [trackId, list] : ranges)
            anyRange = anyRange || FirstRangeOf(ranges, trackId) != nullptr;
        for (const auto& track : project->GetAllTracks())
        {
            if (!anyRange)
                split(track->GetId(), at, at);
            else if (const TimeRange* range = FirstRangeOf(ranges, track->GetId()))
                split(track->GetId(), range->GetEarlier(), range->GetLater());
        }
    }

    if (selection != nullptr)
        undo.perform(new UndoableChangeSelection(*selection, ESelectionTypes_Clips, pieces));
    return pz::Result_Success;
}

pz::Result ClipController::ToggleSelectedClipsLoop(juce::UndoManager& undo)
{
    undo.beginNewTransaction("Set Clips Loop Status");
    SelectionController* selection = GetSelection();
    if (selection == nullptr)
        return pz::Result_Success;
    pz::Result result = pz::Result_Success;
    const auto selected = selection->GetClipSelection().GetUnkeyedItems();
    for (const auto& clipId : selected)
    {
        const auto clip = GetClip(clipId);
        if (clip == nullptr)
        {
            result = pz::Result_NotFound;
            continue;
        }
        undo.perform(new UndoableSetClipLoopStatus(*this, clipId, !clip->GetRegionLooped(0)));
    }
    return result;
}

pz::Result ClipController::ResetSelectedClipsStretching(juce::UndoManager& undo)
{
    SelectionController* selection = GetSelection();
    if (selection == nullptr)
        return pz::Result_Success;
    pz::Result result = pz::Result_Success;
    bool begun = false;
    const auto selected = selection->GetClipSelection().GetUnkeyedItems();
    for (const auto& clipId : selected)
    {
        const auto clip = GetAudioClip(clipId);
        if (clip == nullptr)
        {
            result = pz::Result_NotFound;
            continue;
        }
        if (!clip->IsDefaultStretched())
            continue;
        const Region before = clip->GetRegion(0);
        clip->SetDefaultStretched(false);
        if (clip->IsDefaultStretched())
        {
            // A clip that cannot drop its stretching is left as it is, and said so.
            if (result == pz::Result_Success)
                result = pz::Result_NotImpl;
            continue;
        }
        const Region after = clip->GetRegion(0);
        if (!begun)
        {
            undo.beginNewTransaction("Reset Clips Stretching");
            begun = true;
        }
        undo.perform(new UndoableEditClipRange(*this, clipId, before, after));
    }
    return result;
}

bool ClipController::AnySelectedClipStretched() const
{
    const SelectionController* selection = GetSelection();
    if (selection == nullptr)
        return false;
    for (const auto& clipId : selection->GetSelections().clips.GetUnkeyedItems())
        if (IsClipStretched(clipId))
            return true;
    return false;
}

void ClipController::RemoveDetachedCrossfades(const juce::Uuid& trackId, const juce::Uuid& excludedClipId)
{
    if (dynamic_cast<AudioTrack*>(FindTrack(trackId).get()) == nullptr)
        return;
    const auto clips = GetSortedTrackClips(trackId);
    for (size_t i = 0; i < clips.size(); ++i)
    {
        MediaClip& clip = *clips[i];
        if (clip.GetId() == excludedClipId)
            continue;
        const MediaClip* previous = i > 0 ? clips[i - 1].get() : nullptr;
        const MediaClip* next = i + 1 < clips.size() ? clips[i + 1].get() : nullptr;

        if ((previous != nullptr && previous->IsRegionFadeOutPost(0)) || clip.IsRegionFadeInPre(0))
        {
            const bool attached = previous != nullptr && previous->GetId() != excludedClipId && Touches(*previous, clip);
            if (!attached)
            {
                clip.SetRegionFadeInPre(0, false);
                clip.SetRegionFadeInLength(0, Time::FromSeconds(0.0));
            }
        }
        if (clip.IsRegionFadeOutPost(0) || (next != nullptr && next->IsRegionFadeInPre(0)))
        {
            const bool attached = next != nullptr && next->GetId() != excludedClipId && Touches(clip, *next);
            if (!attached)
            {
                clip.SetRegionFadeOutPost(0, false);
                clip.SetRegionFadeOutLength(0, Time::FromSeconds(0.0));
            }
        }
    }
}

void ClipController::SetClipFadeIn(const juce::Uuid& clipId, const Time& length)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr || !length.IsSeconds())
        return;
    clip->SetRegionFadeInPre(0, false);
    clip->SetRegionFadeInLength(0, length.IsNegative() ? Time::FromSeconds(0.0) : length);
}

void ClipController::SetClipFadeOut(const juce::Uuid& clipId, const Time& length)
{
    const auto clip = GetClip(clipId);
    if (clip == nullptr || !length.IsSeconds())
        return;
    clip->SetRegionFadeOutPost(0, false);
    clip->SetRegionFadeOutLength(0, length.IsNegative() ? Time::FromSeconds(0.0) : length);
}

ClipController::ClipList ClipController::CopyClipsInRange(const juce::Uuid& trackId, const Time& start, const Time& end) const
{
    ClipList source;
    const auto track = FindTrack(trackId);
    if (const auto* audio = dynamic_cast<const AudioTrack*>(track.get()))
        for (auto& clip : audio->GetClips()->GetClips())
            source.push_back(clip);
    else if (const auto* midi = dynamic_cast<const MidiTrack*>(track.get()))
        for (auto& clip : midi->GetClips()->GetClips())
            source.push_back(clip);

    ClipList result;
    for (const auto& clip : source)
    {
        if (clip->GetRegionCount() < 1)
            continue;
        const Region region = clip->GetRegion(0);
        const Time p = region.GetRenderStart();
        const Time e = region.GetRenderEnd();
        const Time s = ClipClock::ConvertTo(start, p.GetKind());
        const Time f = ClipClock::ConvertTo(end, p.GetKind());
        if (s.GetKind() != p.GetKind() || f.GetKind() != p.GetKind())
            continue;

        Time cutStart = Time::MakeInvalid();
        Time cutEnd = Time::MakeInvalid();
        if (p < s && s < e)
        {
            cutStart = s;
            cutEnd = e < f ? e : f;
        }
        else if (p < f && f < e && f != s)
            cutEnd = f;
        else if (!(p < s) && !(e > f))
        {
        }
        else
            continue;

        std::shared_ptr<MediaClip> copy;
        if (const auto* audio = dynamic_cast<const AudioClip*>(clip.get()))
            copy = std::make_shared<AudioClip>(*audio);
        else if (const auto* midi = dynamic_cast<const MidiClip*>(clip.get()))
        {
            auto midiCopy = std::make_shared<MidiClip>(*midi);
            if (midiCopy->GetRegionLooped(0))
                midiCopy->ConsolidateLoop();
            copy = midiCopy;
        }
        if (copy == nullptr)
            continue;
        if (!cutStart.IsInvalid() || !cutEnd.IsInvalid())
            copy->SetRange(cutStart, cutEnd, false);
        result.push_back(copy);
    }
    return result;
}

pz::Result ClipController::GetClipsExtent(const std::set<juce::Uuid>& clipIds, Time& start, Time& end) const
{
    Time earliest = Time::MakeInvalid();
    Time latest = Time::MakeInvalid();
    for (const auto& clipId : clipIds)
    {
        const auto clip = GetClip(clipId);
        if (clip == nullptr || clip->GetRegionCount() < 1)
            return pz::Result_NotFound;
        const Region region = clip->GetRegion(0);
        earliest = earliest.IsInvalid() ? region.GetRenderStart() : ClipClock::Earlier(earliest, region.GetRenderStart());
        latest = latest.IsInvalid() ? region.GetRenderEnd() : ClipClock::Later(latest, region.GetRenderEnd());
    }
    if (earliest.IsInvalid())
        return pz::Result_Success;
    const Time startSeconds = ClipClock::ConvertTo(earliest, Time::Seconds);
    const Time endSeconds = ClipClock::ConvertTo(latest, Time::Seconds);
    start = startSeconds;
    end = endSeconds < startSeconds ? startSeconds : endSeconds;
    return pz::Result_Success;
}

bool ClipController::HasOverlappingClips(const juce::Uuid& trackId, const Time& start, const Time& end) const
{
    const TrackController* tracks = GetTracks();
    return tracks != nullptr && tracks->GetClipsInRange(trackId, start, end).size() > 1;
}
} // namespace pryx
