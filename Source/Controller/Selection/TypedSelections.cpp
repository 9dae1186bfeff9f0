#include "Controller/Selection/TypedSelections.h"

#include "Controller/ClipController.h"
#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"
#include "Model/ClipClock.h"
#include "Model/ClipRegion.h"
#include "Model/IPryxTrack.h"

#include <algorithm>
#include <cmath>

namespace pryx
{
namespace
{
// Index in the flat list of all tracks, or -1.
int32_t FlatIndexOf(const TrackController::TrackList& tracks, const juce::Uuid& id)
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i]->GetId() == id)
            return static_cast<int32_t>(i);
    return -1;
}

constexpr int32_t ClearForTrackSelection = ESelectionTypes_Clips | ESelectionTypes_TimeRanges;
} // namespace

// ---- Tracks ----

juce::Uuid TrackSelection::GetLastSelectedTrack() const
{
    const auto& items = GetUnkeyedItems();
    if (items.empty())
        return juce::Uuid::null();
    auto* tracks = GetOwner().GetTrackController();
    return tracks != nullptr && tracks->HasTrack(items.back()) ? items.back() : juce::Uuid::null();
}

void TrackSelection::SelectItem(const juce::Uuid& key, const Item& track, bool clearFirst)
{
    if (clearFirst)
        GetOwner().ClearAllExcept(ClearForTrackSelection);
    if (!ContainsItem(key, track))
        GetItemsOrAdd(key).push_back(track);
}

void TrackSelection::ToggleItem(const juce::Uuid& key, const Item& track)
{
    if (ContainsItem(juce::Uuid::null(), track))
    {
        RemoveItem(juce::Uuid::null(), track);
        return;
    }
    auto* tracks = GetOwner().GetTrackController();
    // A toggle only adds tracks at the depth of the most recently selected one.
    if (GetOwner().HasTrackSelection() && tracks != nullptr && !GetUnkeyedItems().empty()
        && tracks->GetTrackDepth(GetUnkeyedItems().back()) != tracks->GetTrackDepth(track))
        return;
    if (!ContainsItem(key, track))
        GetItemsOrAdd(key).push_back(track);
}

void TrackSelection::SelectRange(const juce::Uuid& key, const Item& anchor, const Item& target)
{
    auto* controller = GetOwner().GetTrackController();
    if (controller == nullptr)
        return;
    const auto tracks = controller->GetFlatTrackList(TrackType_Any);
    const int32_t to = FlatIndexOf(tracks, target);
    const int32_t from = FlatIndexOf(tracks, anchor);
    // The walk stays inside the list: a missing anchor ranges from the target alone.
    if (to < 0)
        return;
    const int32_t first = from < 0 ? to : std::min(from, to);
    const int32_t last = from < 0 ? to : std::max(from, to);
    const int32_t depth = controller->GetTrackDepth(from < 0 ? target : anchor);
    for (int32_t i = first; i <= last; ++i)
    {
        const auto& id = tracks[static_cast<size_t>(i)]->GetId();
        if (controller->GetTrackDepth(id) != depth || ContainsItem(key, id))
            continue;
        GetItemsOrAdd(key).push_back(id);
    }
}

juce::Uuid TrackSelection::GetAdjacentVisibleTrack(const juce::Uuid& track, bool down) const
{
    auto* controller = GetOwner().GetTrackController();
    if (controller == nullptr)
        return track;
    const auto tracks = controller->GetFlatTrackList(TrackType_Any);
    const int32_t n = static_cast<int32_t>(tracks.size());
    const int32_t i = FlatIndexOf(tracks, track);
    if (n == 0 || i < 0)
        return track;
    int32_t candidate = 0;
    if (down)
    {
        int32_t step = 1;
        if (controller->IsFolderTrack(track) && !controller->IsFolderOpen(track))
            step += controller->GetTrackCountInFolder(track);
        candidate = i + step > n - 1 ? 0 : i + step;
    }
    else
    {
        candidate = i == 0 ? n - 1 : i - 1;
    }
    juce::Uuid result = tracks[static_cast<size_t>(candidate)]->GetId();
    // The outermost closed folder above the candidate is what the tracks view shows.
    for (juce::Uuid parent = controller->GetParentId(result); !parent.isNull(); parent = controller->GetParentId(parent))
        if (!controller->IsFolderOpen(parent))
            result = parent;
    return result;
}

bool TrackSelection::MoveSelection(bool down, bool extend)
{
    const auto& items = GetUnkeyedItems();
    if (IsEmpty())
        return false;
    auto* controller = GetOwner().GetTrackController();
    const juce::Uuid before = GetLastSelectedTrack();
    if (controller != nullptr && !items.empty())
    {
        if (extend)
        {
            const juce::Uuid last = items.back();
            const int32_t lastIndex = controller->GetFlatTrackIndex(last);
            const int32_t firstIndex = controller->GetFlatTrackIndex(items.front());
            if (down ? lastIndex < firstIndex : lastIndex > firstIndex)
            {
                RemoveItem(juce::Uuid::null(), last);
            }
            else
            {
                juce::Uuid edge = items.front();
                int32_t edgeIndex = controller->GetFlatTrackIndex(edge);
                for (const auto& id : items)
                {
                    const int32_t index = controller->GetFlatTrackIndex(id);
                    if (down ? index > edgeIndex : index < edgeIndex)
                    {
                        edge = id;
                        edgeIndex = index;
                    }
                }
                const bool atEnd = down ? edgeIndex >= controller->GetTrackCount() - 1 : edgeIndex == 0;
                if (!atEnd)
                {
                    const juce::Uuid next = GetAdjacentVisibleTrack(edge, down);
                    if (!ContainsItem(juce::Uuid::null(), next))
                        GetItemsOrAdd(juce::Uuid::null()).push_back(next);
                }
            }
        }
        else if (items.size() == 1)
        {
            const juce::Uuid current = items.front();
            const juce::Uuid next = GetAdjacentVisibleTrack(current, down);
            if (next != current)
            {
                GetOwner().ClearAllExcept(ClearForTrackSelection);
                GetItemsOrAdd(juce::Uuid::null()).push_back(next);
            }
        }
        else
        {
            const juce::Uuid last = items.back();
            GetOwner().ClearAllExcept(ClearForTrackSelection);
            GetItemsOrAdd(juce::Uuid::null()).push_back(last);
        }
    }
    const juce::Uuid after = GetLastSelectedTrack();
    if (after != before && controller != nullptr)
    {
        if (!before.isNull())
            controller->ReleaseCurrentTrack(before);
        if (!after.isNull())
            controller->MakeCurrentTrack(after);
    }
    return true;
}

// ---- Clips ----

bool ClipSelection::GetClipsBounds(const Items& clipIds, ClipsBounds& bounds) const
{
    bounds = ClipsBounds {};
    auto* clips = GetOwner().GetClipController();
    auto* tracks = GetOwner().GetTrackController();
    if (clips == nullptr || tracks == nullptr)
        return false;
    int64_t bestStart = INT64_MAX;
    for (const auto& id : clipIds)
    {
        Region region;
        if (clips->GetClipRegion(id, region) != pz::Result_Success)
            continue;
        const int64_t start = SelectionSamplePosition(region.GetRenderStart());
        const int64_t end = SelectionSamplePosition(region.GetRenderEnd());
        bounds.earliestStart = std::min(bounds.earliestStart, start);
        bounds.latestEnd = std::max(bounds.latestEnd, end);
        const juce::Uuid trackId = clips->GetClipTrackId(id);
        bounds.tracks.insert(trackId);
        const auto m = static_cast<uint32_t>(tracks->GetFlatTrackIndex(trackId));
        if (m < bounds.topTrackIndex)
        {
            bounds.topTrackIndex = m;
            bestStart = INT64_MAX;
        }
        bounds.bottomTrackIndex = std::max(bounds.bottomTrackIndex, m);
        if (m == bounds.topTrackIndex && start < bestStart)
        {
            bounds.topLeftClip = id;
            bestStart = start;
        }
    }
    return bounds.earliestStart < bounds.latestEnd;
}

void ClipSelection::SetAnchor(const juce::Uuid& key, const Items& clips)
{
    if (clips.empty())
        return;
    ClipsBounds bounds;
    if (GetClipsBounds(clips, bounds) && !bounds.topLeftClip.isNull())
        SelectedItems::SetAnchor(key, { bounds.topLeftClip });
    else
        SelectedItems::SetAnchor(key, clips);
}

void ClipSelection::SelectRange(const juce::Uuid& key, const Item& anchor, const Item& target)
{
    auto* clips = GetOwner().GetClipController();
    auto* tracks = GetOwner().GetTrackController();
    if (clips == nullptr || tracks == nullptr)
        return;
    Region anchorRegion;
    Region targetRegion;
    if (clips->GetClipRegion(anchor, anchorRegion) != pz::Result_Success || clips->GetClipRegion(target, targetRegion) != pz::Result_Success)
        return;
    const Time start = ClipClock::Earlier(anchorRegion.GetRenderStart(), targetRegion.GetRenderStart());
    const Time end = ClipClock::Later(anchorRegion.GetRenderEnd(), targetRegion.GetRenderEnd());
    const int32_t a = tracks->GetFlatTrackIndex(clips->GetClipTrackId(anchor));
    const int32_t b = tracks->GetFlatTrackIndex(clips->GetClipTrackId(target));
    for (int32_t index = std::min(a, b); index <= std::max(a, b); ++index)
    {
        const juce::Uuid trackId = tracks->GetTrackIdAt(index);
        if (trackId.isNull())
            continue;
        for (const auto& [clipId, clip] : tracks->GetClipsInRange(trackId, start, end))
            if (!ContainsItem(key, clipId))
                GetItemsOrAdd(key).push_back(clipId);
    }
}

ClipSelection::Items ClipSelection::GetSelectedClipsOfType(int kind) const
{
    Items result;
    auto* clips = GetOwner().GetClipController();
    for (const auto& id : GetUnkeyedItems())
        if ((clips != nullptr ? clips->GetClipKind(id) : 0) == kind)
            result.push_back(id);
    return result;
}

// ---- MIDI notes ----

void MidiNoteSelection::SelectItem(const juce::Uuid& clipId, const Item& note, bool clearFirst)
{
    if (clearFirst)
        GetOwner().ClearNoteSelection();
    if (!ContainsItem(clipId, note))
        GetItemsOrAdd(clipId).push_back(note);
}

void MidiNoteSelection::ExtendSelection(const juce::Uuid& clipId, const Item& note)
{
    if (!ContainsItem(clipId, note))
        GetItemsOrAdd(clipId).push_back(note);
}

MidiNoteSelection::Items MidiNoteSelection::GetAllNotes() const
{
    Items result;
    for (const auto& [clipId, notes] : GetEntries())
        result.insert(result.end(), notes.begin(), notes.end());
    return result;
}

// ---- Inspector modules ----

void InspectorModuleSelection::ExtendSelection(const juce::Uuid& key, const Item& module)
{
    if (!GetOwner().HasInspectorModuleSelection() || ContainsItem(juce::Uuid::null(), module) || GetUnkeyedItems().empty())
        return;
    const juce::Uuid last = GetUnkeyedItems().back();
    const auto& services = GetOwner().GetServices();
    const juce::Uuid track = services.GetTrackOfProcessor(last);
    if (track != services.GetTrackOfProcessor(module))
        return;
    const juce::Uuid chain = services.GetPluginChainId(track, last);
    if (chain != services.GetPluginChainId(track, module))
        return;
    std::vector<juce::Uuid> modules;
    if (services.GetChainModulesBetween(track, chain, last, module, modules) != pz::Result_Success)
        return;
    for (const auto& id : modules)
        if (!ContainsItem(juce::Uuid::null(), id) && !ContainsItem(key, id))
            GetItemsOrAdd(key).push_back(id);
}
} // namespace pryx
