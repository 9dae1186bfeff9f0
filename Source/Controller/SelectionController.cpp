#include "Controller/SelectionController.h"

#include "Controller/ClipController.h"
#include "Controller/TrackController.h"
#include "Model/Automation.h"
#include "Model/ClipClock.h"
#include "Model/ClipRegion.h"
#include "Model/IPryxTrack.h"
#include "Model/MidiEventCollection.h"
#include "Model/Track.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pryx
{
namespace
{
constexpr int32_t AllTypes = 255;

using KindTest = bool (SelectionController::*)() const;
// The kinds a selection can hold on its own, in the order the "only" tests ask them; time ranges
// go with any of them, so they are not among these.
const KindTest ExplicitKinds[] = { &SelectionController::HasTrackSelection,
                                   &SelectionController::HasClipSelection,
                                   &SelectionController::HasNoteSelection,
                                   &SelectionController::HasInspectorModuleSelection,
                                   &SelectionController::HasArrangerSectionSelection,
                                   &SelectionController::HasLyricSectionSelection,
                                   &SelectionController::HasAutomationPointSelection };

// True when `kind` holds items and no other explicit kind does. Stops at the first answer that
// decides, since the later kinds look through the project's ranges.
bool OnlyKindSelected(const SelectionController& controller, KindTest kind)
{
    if (!(controller.*kind)())
        return false;
    for (const KindTest other : ExplicitKinds)
        if (other != kind && (controller.*other)())
            return false;
    return true;
}
} // namespace

// ---- Scope ----

SelectionChangeScope::SelectionChangeScope(SelectionController* owner) : controller(owner)
{
    if (controller != nullptr)
        lastTrackBefore = controller->GetLastSelectedTrack();
}

SelectionChangeScope::~SelectionChangeScope()
{
    if (controller == nullptr)
        return;
    lastTrackAfter = controller->GetLastSelectedTrack();
    controller->EndSelectionChange(lastTrackBefore);
}

void SelectionController::EndSelectionChange(const juce::Uuid& lastTrackBefore)
{
    const juce::Uuid after = GetLastSelectedTrack();
    if (after != lastTrackBefore)
    {
        auto* tracks = GetTrackController();
        if (!lastTrackBefore.isNull() && tracks != nullptr && tracks->HasTrack(lastTrackBefore))
            tracks->ReleaseCurrentTrack(lastTrackBefore);
        services->SetCurrentTrack(after);
        if (!after.isNull() && tracks != nullptr)
            tracks->MakeCurrentTrack(after);
    }
    NotifySelectionChanged(ESelectionHint_Tracks);
}

// ---- Construction ----

SelectionController::SelectionController() : ownServices(std::make_unique<AppSelectionServices>()), services(ownServices.get()) {}

SelectionController::SelectionController(ISelectionServices& givenServices) : services(&givenServices) {}

SelectionController::~SelectionController() = default;

// ---- Mapping ----

ISelectedItems& SelectionController::getContainer(int32_t type)
{
    switch (type)
    {
        case ESelectionTypes_Tracks: return selections.tracks;
        case ESelectionTypes_Clips: return selections.clips;
        case ESelectionTypes_MidiNotes: return selections.notes;
        case ESelectionTypes_InspectorModules: return selections.inspectorModules;
        case ESelectionTypes_ArrangerSections: return selections.arrangerSections;
        case ESelectionTypes_LyricLines: return selections.lyricLines;
        case ESelectionTypes_TimeRanges: return selections.timeRanges;
        case ESelectionTypes_AutomationPoints: return selections.automationPoints;
        default: throw std::out_of_range("pryx::SelectionController::getContainer(): Invalid ESelectionTypes value.");
    }
}

ESelectionHint SelectionController::getNotificationHint(int32_t type)
{
    switch (type)
    {
        case ESelectionTypes_Tracks: return ESelectionHint_Tracks;
        case ESelectionTypes_Clips: return ESelectionHint_Clips;
        case ESelectionTypes_MidiNotes: return ESelectionHint_Notes;
        case ESelectionTypes_InspectorModules: return ESelectionHint_InspectorModules;
        case ESelectionTypes_ArrangerSections: return ESelectionHint_ArrangerSections;
        case ESelectionTypes_LyricLines: return ESelectionHint_LyricSections;
        case ESelectionTypes_TimeRanges: return ESelectionHint_TimeRanges;
        case ESelectionTypes_AutomationPoints: return ESelectionHint_Kind128;
        default: throw std::out_of_range("pryx::SelectionController::getNotificationHint(): Invalid ESelectionTypes value.");
    }
}

// ---- Notifications and modifiers ----

void SelectionController::NotifySelectionChanged(ESelectionHint hint)
{
    if (!notificationsSuspended)
        BroadcastBlocking(hint);
}

void SelectionController::NotifyWithPayload(const juce::Uuid& trackId)
{
    if (!notificationsSuspended)
        Broadcast(ESelectionHint_Focus, trackId);
}

int32_t SelectionController::GetSelectionModifiers()
{
    const int flags = juce::ModifierKeys::currentModifiers.getRawFlags() & ~0x1F0;
    if ((flags & juce::ModifierKeys::shiftModifier) != 0)
        return ESelectionMode_Extend;
    if (flags == juce::ModifierKeys::ctrlModifier)
        return ESelectionMode_Toggle;
    return ESelectionMode_Replace;
}

// ---- Clearing ----

void SelectionController::ClearSelection(int32_t mask, bool invert)
{
    std::set<int32_t> hints;
    for (auto* container : selections.GetContainers())
    {
        const int32_t type = container->GetType();
        const bool inMask = (type & mask) != 0;
        if (inMask == invert || container->IsEmpty())
            continue;
        container->Clear();
        if (type == ESelectionTypes_Tracks)
            selections.tracks.trackId = juce::Uuid::null();
        hints.insert(getNotificationHint(type));
    }
    if (notificationsSuspended)
        return;
    for (const int32_t hint : hints)
        NotifySelectionChanged(static_cast<ESelectionHint>(hint));
}

void SelectionController::ClearTrackSelection()
{
    SelectionChangeScope scope(this);
    selections.tracks.Clear();
    selections.tracks.trackId = juce::Uuid::null();
}

void SelectionController::ClearClipSelection()
{
    ClearSelection(ESelectionTypes_Clips, false);
}

void SelectionController::ClearInspectorModuleSelection()
{
    ClearSelection(ESelectionTypes_InspectorModules, false);
}

void SelectionController::ClearNoteSelection()
{
    ClearSelection(ESelectionTypes_MidiNotes, false);
}

void SelectionController::ClearTimeRangeSelection()
{
    ClearSelection(ESelectionTypes_TimeRanges, false);
}

void SelectionController::ClearArrangerSectionSelection()
{
    const juce::Uuid lane = services->GetArrangerLaneId();
    if (selections.arrangerSections.IsEmpty() && selections.timeRanges.IsEmpty(lane))
        return;
    selections.arrangerSections.Clear();
    selections.timeRanges.RemoveKey(lane);
    NotifySelectionChanged(ESelectionHint_ArrangerSections);
}

void SelectionController::ClearLyricSectionSelection()
{
    const juce::Uuid lane = services->GetLyricsLaneId();
    if (selections.lyricLines.IsEmpty() && selections.timeRanges.IsEmpty(lane))
        return;
    selections.lyricLines.Clear();
    selections.timeRanges.RemoveKey(lane);
    NotifySelectionChanged(ESelectionHint_LyricSections);
}

void SelectionController::ClearAutomationPointSelection()
{
    if (selections.automationPoints.IsEmpty() && !HasAutomationPointSelection())
        return;
    selections.automationPoints.Clear();
    RemoveTimeRangesOnLaneKind(32);
    RemoveTimeRangesOnLaneKind(8);
}

void SelectionController::ClearAllButTracks()
{
    ClearClipSelection();
    ClearNoteSelection();
    ClearInspectorModuleSelection();
    ClearTimeRangeSelection();
    ClearArrangerSectionSelection();
    ClearLyricSectionSelection();
    ClearAutomationPointSelection();
}

void SelectionController::ClearAllButClips()
{
    ClearTrackSelection();
    ClearNoteSelection();
    ClearInspectorModuleSelection();
    ClearTimeRangeSelection();
    ClearLyricSectionSelection();
    ClearAutomationPointSelection();
}

void SelectionController::ClearAllButInspectorModules()
{
    ClearClipSelection();
    ClearNoteSelection();
    ClearTrackSelection();
    ClearTimeRangeSelection();
    ClearArrangerSectionSelection();
    ClearLyricSectionSelection();
    ClearAutomationPointSelection();
}

void SelectionController::ClearAllButNotes()
{
    ClearClipSelection();
    ClearTrackSelection();
    ClearInspectorModuleSelection();
    ClearTimeRangeSelection();
    ClearArrangerSectionSelection();
    ClearLyricSectionSelection();
    ClearAutomationPointSelection();
}

void SelectionController::ClearAllButArrangerSections()
{
    ClearClipSelection();
    ClearNoteSelection();
    ClearTrackSelection();
    ClearInspectorModuleSelection();
    ClearTimeRangeSelection();
    ClearLyricSectionSelection();
    ClearAutomationPointSelection();
}

void SelectionController::ClearAllButLyricSections()
{
    ClearClipSelection();
    ClearNoteSelection();
    ClearTrackSelection();
    ClearInspectorModuleSelection();
    ClearTimeRangeSelection();
    ClearArrangerSectionSelection();
    ClearAutomationPointSelection();
}

void SelectionController::ClearAllButAutomationPoints()
{
    ClearClipSelection();
    ClearNoteSelection();
    ClearTrackSelection();
    ClearInspectorModuleSelection();
    ClearTimeRangeSelection();
    ClearArrangerSectionSelection();
    ClearLyricSectionSelection();
}

// ---- Queries ----

bool SelectionController::HasSelection(int32_t mask) const
{
    for (const int32_t type : { 1, 2, 4, 8, 16, 32, 64, 128 })
        if ((mask & type) != 0 && !getContainer(type).IsEmpty())
            return true;
    if ((mask & ~AllTypes) != 0)
        getContainer(mask & ~AllTypes);
    return false;
}

bool SelectionController::IsSelectionEmpty() const
{
    for (const int32_t type : { 1, 2, 4, 8, 16, 32, 64, 128 })
        if (!getContainer(type).IsEmpty())
            return false;
    return true;
}

bool SelectionController::NoExplicitTrackClipNoteOrModule() const
{
    return !HasTrackSelection() && !HasClipSelection() && !HasNoteSelection() && !HasInspectorModuleSelection();
}

bool SelectionController::IsTrackSelectionOnly() const
{
    return OnlyKindSelected(*this, &SelectionController::HasTrackSelection);
}

bool SelectionController::IsClipSelectionOnly() const
{
    return OnlyKindSelected(*this, &SelectionController::HasClipSelection);
}

bool SelectionController::IsAudioClipSelectionOnly() const
{
    return IsClipSelectionOnly() && selections.clips.GetSelectedClipsOfType(1).size() == selections.clips.GetCount();
}

bool SelectionController::IsInspectorModuleSelectionOnly() const
{
    return OnlyKindSelected(*this, &SelectionController::HasInspectorModuleSelection);
}

bool SelectionController::IsNoteSelectionOnly() const
{
    return OnlyKindSelected(*this, &SelectionController::HasNoteSelection);
}

bool SelectionController::NothingSelectedButTimeRanges() const
{
    if (HasArrangerSectionSelection())
        return false;
    return NoExplicitTrackClipNoteOrModule() && !HasLyricSectionSelection() && !HasAutomationPointSelection();
}

bool SelectionController::IsLyricSectionSelectionOnly() const
{
    return OnlyKindSelected(*this, &SelectionController::HasLyricSectionSelection);
}

bool SelectionController::IsAutomationPointSelectionOnly() const
{
    return OnlyKindSelected(*this, &SelectionController::HasAutomationPointSelection);
}

bool SelectionController::IsSingleTrackSelected() const
{
    return selections.tracks.GetUnkeyedItems().size() == 1 && !HasClipSelection() && !HasNoteSelection()
           && !HasInspectorModuleSelection() && !HasArrangerSectionSelection() && !HasLyricSectionSelection()
           && !HasAutomationPointSelection();
}

juce::Uuid SelectionController::GetLastSelectedClip() const
{
    const auto& items = selections.clips.GetUnkeyedItems();
    return items.empty() ? juce::Uuid::null() : items.back();
}

juce::Uuid SelectionController::GetLastSelectedClipOfKind(int kind) const
{
    const juce::Uuid last = GetLastSelectedClip();
    auto* clips = GetClipController();
    if (last.isNull() || clips == nullptr || !clips->ClipExists(last))
        return juce::Uuid::null();
    return clips->GetClipKind(last) == kind ? last : juce::Uuid::null();
}

bool SelectionController::HasSelectedAudioClip() const { return !selections.clips.GetSelectedClipsOfType(1).empty(); }

bool SelectionController::HasSelectedMidiClip() const { return !selections.clips.GetSelectedClipsOfType(2).empty(); }

SelectionController::Ids SelectionController::GetSelectedTracksSortedBy(const std::function<bool(const juce::Uuid&, const juce::Uuid&)>& compare) const
{
    Ids ids = selections.tracks.GetUnkeyedItems();
    std::stable_sort(ids.begin(), ids.end(), compare);
    return ids;
}

SelectionController::Ids SelectionController::GetTracksSortedByIndex() const
{
    auto* tracks = GetTrackController();
    if (tracks == nullptr)
        return selections.tracks.GetUnkeyedItems();
    return GetSelectedTracksSortedBy([tracks](const juce::Uuid& a, const juce::Uuid& b)
                                     { return tracks->GetTrackIndex(a, false) < tracks->GetTrackIndex(b, false); });
}

bool SelectionController::IsNoteSelected(const juce::Uuid& clipId, const std::shared_ptr<PryxMidiNote>& note) const
{
    return selections.notes.ContainsItem(clipId, note);
}

// ---- Command and folder tests ----

bool SelectionController::CanCopySelection(int32_t scope) const
{
    switch (scope)
    {
        case ESelectionTypes_Tracks:
            if (!HasTrackSelection())
                return false;
            return !(IsSingleTrackSelected() && selections.tracks.GetUnkeyedItems().front() == services->GetProjectTrackId());
        case ESelectionTypes_Clips: return HasClipSelection() || TimeRangeSelectionHasContent(true, true, true);
        case ESelectionTypes_MidiNotes:
        case ESelectionTypes_InspectorModules:
        case ESelectionTypes_LyricLines:
        case ESelectionTypes_AutomationPoints: return HasSelection(scope);
        case ESelectionTypes_ArrangerSections: return HasArrangerSectionSelection();
        case ESelectionTypes_TimeRanges:
            return HasArrangerSectionSelection() || HasLyricSectionSelection() || TimeRangeSelectionHasContent(true, true, true)
                   || HasSelection(ESelectionTypes_ArrangerSections | ESelectionTypes_LyricLines | ESelectionTypes_Clips);
        default: return false;
    }
}

bool SelectionController::CanDeleteSelection(int32_t scope) const
{
    switch (scope)
    {
        case ESelectionTypes_Tracks:
            if (IsSelectionEmpty())
                return false;
            return !(IsSingleTrackSelected() && selections.tracks.GetUnkeyedItems().front() == services->GetProjectTrackId());
        case ESelectionTypes_Clips:
            return HasArrangerSectionSelection() || HasLyricSectionSelection() || HasClipSelection()
                   || TimeRangeSelectionHasContent(true, true, false) || HasAutomationPointSelection();
        case ESelectionTypes_TimeRanges:
            return HasArrangerSectionSelection() || HasLyricSectionSelection() || TimeRangeSelectionHasContent(true, true, false)
                   || HasSelection(ESelectionTypes_ArrangerSections | ESelectionTypes_LyricLines | ESelectionTypes_Clips);
        default: return CanCopySelection(scope);
    }
}

bool SelectionController::CanDuplicateSelection(int32_t scope) const
{
    if (scope != ESelectionTypes_InspectorModules)
        return CanCopySelection(scope);
    const auto& modules = selections.inspectorModules.GetUnkeyedItems();
    if (!HasInspectorModuleSelection() || modules.empty())
        return false;
    return services->CanDuplicateProcessor(modules.front());
}

bool SelectionController::CanCreateTrackFolder() const
{
    const juce::Uuid last = GetLastSelectedTrack();
    if (last.isNull())
        return true;
    auto* tracks = GetTrackController();
    if (tracks == nullptr)
        return false;
    return tracks->CanNestInFolder(tracks->IsFolderTrack(last) ? last : tracks->GetParentId(last));
}

bool SelectionController::CanGroupSelectedTracks() const
{
    auto* tracks = GetTrackController();
    if (!HasTrackSelection() || tracks == nullptr)
        return false;
    const juce::Uuid last = GetLastSelectedTrack();
    if (tracks->IsFolderTrack(last) && tracks->GetMaxChildTrackDepth(last) >= 3)
        return false;
    return tracks->CanGroupTracks(selections.tracks.GetUnkeyedItems());
}

bool SelectionController::CanUngroupSelectedFolder() const
{
    auto* tracks = GetTrackController();
    return tracks != nullptr && tracks->IsSingleFolder(selections.tracks.GetUnkeyedItems());
}

bool SelectionController::SelectedTracksShareParentFolder() const
{
    auto* tracks = GetTrackController();
    return tracks != nullptr && tracks->HaveSameParent(selections.tracks.GetUnkeyedItems());
}

// ---- Selecting ----

template <int Type>
void SelectionController::SelectWithDetection(SelectedItems<Type>& container, const juce::Uuid& key,
                                              const typename SelectedItems<Type>::Items& items, int32_t mode)
{
    const SelectedItems<Type> before = container;
    container.SelectItems(key, items, mode);
    if (!container.HasSameItems(before))
        NotifySelectionChanged(getNotificationHint(Type));
}

void SelectionController::SelectTracks(const Ids& ids, int32_t mode)
{
    SelectionChangeScope scope(this);
    if (mode == ESelectionMode_FromModifiers)
        mode = GetSelectionModifiers();
    SelectWithDetection(selections.tracks, juce::Uuid::null(), ids, mode);
}

void SelectionController::DeselectTrack(const juce::Uuid& id)
{
    SelectionChangeScope scope(this);
    if (!selections.tracks.ContainsItem(juce::Uuid::null(), id))
        return;
    selections.tracks.RemoveItem(juce::Uuid::null(), id);
    NotifySelectionChanged(ESelectionHint_Tracks);
}

void SelectionController::SelectClips(const Ids& ids, int32_t mode)
{
    const bool fromKeyboard = mode == ESelectionMode_FromModifiers;
    if (fromKeyboard)
        mode = GetSelectionModifiers();
    ClearTimeRangeSelection();
    if (fromKeyboard && mode == ESelectionMode_Replace)
    {
        ClearSelection(ESelectionTypes_Clips | ESelectionTypes_LyricLines, false);
        ClearSelection(ESelectionTypes_AutomationPoints, false);
    }
    ClearArrangerSectionSelection();
    ClearAutomationPointSelection();
    SelectWithDetection(selections.clips, juce::Uuid::null(), ids, mode);
}

void SelectionController::DeselectClip(const juce::Uuid& id)
{
    if (!selections.clips.ContainsItem(juce::Uuid::null(), id))
        return;
    selections.clips.RemoveItem(juce::Uuid::null(), id);
    NotifySelectionChanged(ESelectionHint_Clips);
}

void SelectionController::SelectNotes(const juce::Uuid& clipId, const Notes& notes, int32_t mode)
{
    if (mode == ESelectionMode_FromModifiers)
        mode = GetSelectionModifiers();
    ClearTimeRangeSelection();
    SelectWithDetection(selections.notes, clipId, notes, mode);
}

void SelectionController::SelectAllNotesOfClip(const juce::Uuid& clipId)
{
    Notes notes;
    if (auto* clips = GetClipController())
        if (const auto collection = clips->GetClipEventCollection(clipId))
            notes = collection->getNotes();
    SelectNotes(clipId, notes, ESelectionMode_Replace);
}

void SelectionController::DeselectNote(const juce::Uuid& clipId, const std::shared_ptr<PryxMidiNote>& note)
{
    if (!selections.notes.ContainsItem(clipId, note))
        return;
    selections.notes.RemoveItem(clipId, note);
    NotifySelectionChanged(ESelectionHint_Notes);
}

void SelectionController::SelectInspectorModules(const Ids& ids)
{
    const int32_t mode = GetSelectionModifiers();
    ClearTimeRangeSelection();
    SelectWithDetection(selections.inspectorModules, juce::Uuid::null(), ids, mode);
}

void SelectionController::DeselectInspectorModule(const juce::Uuid& id)
{
    if (!selections.inspectorModules.ContainsItem(juce::Uuid::null(), id))
        return;
    selections.inspectorModules.RemoveItem(juce::Uuid::null(), id);
    NotifySelectionChanged(ESelectionHint_InspectorModules);
}

void SelectionController::SelectArrangerSections(const std::vector<int32_t>& ids, int32_t mode)
{
    if (mode == ESelectionMode_FromModifiers)
        mode = GetSelectionModifiers();
    if (!services->KeepsArrangerSections())
        ClearSelection(ESelectionTypes_Clips | ESelectionTypes_LyricLines, false);
    SelectWithDetection(selections.arrangerSections, juce::Uuid::null(), ids, mode);
}

void SelectionController::DeselectArrangerSection(int32_t id)
{
    if (!selections.arrangerSections.ContainsItem(juce::Uuid::null(), id))
        return;
    selections.arrangerSections.RemoveItem(juce::Uuid::null(), id);
    NotifySelectionChanged(ESelectionHint_ArrangerSections);
}

void SelectionController::SelectLyricSections(const std::vector<int32_t>& ids, int32_t mode)
{
    const bool fromKeyboard = mode == ESelectionMode_FromModifiers;
    if (fromKeyboard)
        mode = GetSelectionModifiers();
    ClearTimeRangeSelection();
    if (fromKeyboard && mode == ESelectionMode_Replace)
    {
        ClearSelection(ESelectionTypes_Clips | ESelectionTypes_LyricLines, false);
        ClearSelection(ESelectionTypes_AutomationPoints, false);
    }
    if (!services->KeepsArrangerSections())
        ClearArrangerSectionSelection();
    SelectWithDetection(selections.lyricLines, juce::Uuid::null(), ids, mode);
}

void SelectionController::SelectAutomationPoints(const juce::Uuid& laneId, const std::vector<int32_t>& indices, int32_t mode)
{
    if (mode == ESelectionMode_FromModifiers)
        mode = GetSelectionModifiers();
    ClearTimeRangeSelection();
    SelectWithDetection(selections.automationPoints, laneId, indices, mode);
}

void SelectionController::RestoreSelection(const SelectionSet& set)
{
    selections = set;
    BroadcastAllHints();
}

void SelectionController::BroadcastAllHints()
{
    for (auto* container : selections.GetContainers())
    {
        const ESelectionHint hint = getNotificationHint(container->GetType());
        if (!notificationsSuspended)
            NotifySelectionChanged(hint);
    }
}

// ---- Time ranges ----

int32_t SelectionController::GetLaneKind(const juce::Uuid& laneId) const
{
    if (laneId.isNull())
        return 1;
    if (laneId == services->GetArrangerLaneId())
        return 2;
    if (laneId == services->GetLyricsLaneId())
        return 4;
    if (laneId == services->GetTempoLaneId())
        return 8;
    auto* tracks = GetTrackController();
    if (tracks == nullptr)
        return 0;
    if (tracks->HasTrack(laneId))
        return 16;
    if (!tracks->GetTrackOfAutomationLane(laneId).isNull())
        return 32;
    return 0;
}

bool SelectionController::HasTimeRangeOnLaneKind(int32_t mask) const
{
    for (const auto& [lane, ranges] : selections.timeRanges.GetEntries())
        if ((GetLaneKind(lane) & mask) != 0)
            return true;
    return false;
}

bool SelectionController::FirstRangeOfLane(const juce::Uuid& laneId, TimeRange& range) const
{
    const auto& ranges = selections.timeRanges.GetItems(laneId);
    if (ranges.empty())
        return false;
    range = ranges.front();
    return true;
}

std::unique_ptr<TimeRange> SelectionController::CopyTimeRangeSelection(const juce::Uuid& laneId) const
{
    TimeRange range;
    return FirstRangeOfLane(laneId, range) ? std::make_unique<TimeRange>(range) : nullptr;
}

std::map<juce::Uuid, std::vector<TimeRange>> SelectionController::GetSelectedTimeRanges() const
{
    std::map<juce::Uuid, std::vector<TimeRange>> result;
    for (const auto& [lane, ranges] : selections.timeRanges.GetEntries())
        result.emplace(lane, ranges);
    return result;
}

std::map<juce::Uuid, std::vector<TimeRange>> SelectionController::GetTrackTimeRanges() const
{
    auto result = GetSelectedTimeRanges();
    auto* tracks = GetTrackController();
    std::erase_if(result, [tracks](const auto& entry) { return entry.first.isNull() || tracks == nullptr || !tracks->HasTrack(entry.first); });
    return result;
}

void SelectionController::SelectTimeRanges(const juce::Uuid& laneId, const std::vector<TimeRange>& ranges, int32_t mode)
{
    if (mode == ESelectionMode_FromModifiers)
        mode = GetSelectionModifiers();
    SelectWithDetection(selections.timeRanges, laneId, ranges, mode);
}

void SelectionController::SelectTimeRange(const juce::Uuid& laneId, const TimeRange& range)
{
    if (HasClipSelection() && !range.IsEmpty())
    {
        selections.clips.Clear();
        NotifySelectionChanged(ESelectionHint_Clips);
    }
    SelectTimeRanges(laneId, { range }, ESelectionMode_Replace);
    if (laneId.isNull())
    {
        if (auto* tracks = GetTrackController())
        {
            for (const auto& track : tracks->GetFlatTrackList(TrackType_Any))
            {
                selections.timeRanges.RemoveKey(track->GetId());
                SelectTimeRanges(track->GetId(), { range }, ESelectionMode_FromModifiers);
                for (const auto& lane : track->GetAutomationLaneOrder())
                {
                    selections.timeRanges.RemoveKey(lane);
                    SelectTimeRanges(lane, { range }, ESelectionMode_FromModifiers);
                }
            }
        }
        const juce::Uuid fixedLanes[] = { services->GetArrangerLaneId(), services->GetLyricsLaneId(), services->GetTempoLaneId() };
        if (!range.IsEmpty())
        {
            selections.arrangerSections.Clear();
            selections.lyricLines.Clear();
            selections.automationPoints.Clear();
            for (const auto& lane : fixedLanes)
                SelectTimeRanges(lane, { range }, ESelectionMode_FromModifiers);
        }
        else
        {
            for (const auto& lane : fixedLanes)
                if (!selections.timeRanges.IsEmpty(lane))
                {
                    selections.timeRanges.RemoveKey(lane);
                    NotifySelectionChanged(ESelectionHint_TimeRanges);
                }
        }
    }
    NotifySelectionChanged(ESelectionHint_TimeRanges);
}

void SelectionController::SetTimeRangeEnd(const juce::Uuid& laneId, const Time& time)
{
    TimeRange range;
    if (!FirstRangeOfLane(laneId, range))
        return;
    range.end = time;
    SelectTimeRange(laneId, range);
}

void SelectionController::SpanTimeRangeSelectionToLane(const juce::Uuid& laneId, const Time& time)
{
    if (HasClipSelection())
    {
        selections.clips.Clear();
        NotifySelectionChanged(ESelectionHint_Clips);
    }
    selections.timeRanges.SpanToLane(laneId, time);
    NotifySelectionChanged(ESelectionHint_TimeRanges);
}

void SelectionController::ExtendTimeRangeSelectionToLane(const juce::Uuid& laneId, const Time& time)
{
    if (HasClipSelection())
    {
        selections.clips.Clear();
        NotifySelectionChanged(ESelectionHint_Clips);
    }
    selections.timeRanges.ExtendToLane(laneId, time);
    NotifySelectionChanged(ESelectionHint_TimeRanges);
}

bool SelectionController::HandleTimeRangeArrowKey(const juce::KeyPress& key)
{
    const int flags = juce::ModifierKeys::currentModifiers.getRawFlags();
    if ((flags & juce::ModifierKeys::ctrlModifier) != 0)
        return false;
    const bool extend = (flags & juce::ModifierKeys::shiftModifier) != 0;
    bool moved = false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey)
        moved = selections.timeRanges.MoveSelectionUp(extend);
    else if (code == juce::KeyPress::downKey)
        moved = selections.timeRanges.MoveSelectionDown(extend);
    else if (code == juce::KeyPress::leftKey)
        moved = selections.timeRanges.MoveSelectionLeft(extend);
    else if (code == juce::KeyPress::rightKey)
        moved = selections.timeRanges.MoveSelectionRight(extend);
    if (moved)
        NotifySelectionChanged(ESelectionHint_TimeRanges);
    return moved;
}

void SelectionController::RemoveTimeRangesOfLane(const juce::Uuid& laneId)
{
    if (selections.timeRanges.IsEmpty(laneId))
        return;
    selections.timeRanges.RemoveKey(laneId);
    NotifySelectionChanged(ESelectionHint_TimeRanges);
}

void SelectionController::RemoveTimeRangesOnLaneKind(int32_t mask)
{
    std::vector<std::pair<juce::Uuid, TimeRange>> found;
    for (const auto& [lane, ranges] : selections.timeRanges.GetEntries())
        if ((GetLaneKind(lane) & mask) != 0)
            for (const auto& range : ranges)
                found.emplace_back(lane, range);
    for (const auto& [lane, range] : found)
        selections.timeRanges.RemoveItem(lane, range);
    NotifySelectionChanged(ESelectionHint_TimeRanges);
}

bool SelectionController::TimeRangeSelectionHasContent(bool tracks, bool envelopes, bool valueChanges) const
{
    auto* trackController = GetTrackController();
    for (const auto& [lane, ranges] : selections.timeRanges.GetEntries())
    {
        if (lane.isNull())
            continue;
        if (trackController != nullptr && trackController->GetTrack(lane) != nullptr)
        {
            if (!tracks)
                continue;
            for (const auto& range : ranges)
                if (!range.IsEmpty() && trackController->HasClipsInRange(lane, range.GetEarlier(), range.GetLater()))
                    return true;
            continue;
        }
        if (!envelopes)
            continue;
        std::shared_ptr<Automation> envelope;
        if (lane == services->GetTempoLaneId())
            envelope = services->GetTempoEnvelope();
        else if (trackController != nullptr)
            if (const auto owner = trackController->GetTrack(trackController->GetTrackOfAutomationLane(lane)))
                if (auto* track = owner->AsTrack())
                    envelope = track->FindAutomation(track->GetAutomationLaneParameter(lane));
        if (envelope == nullptr)
            continue;
        for (const auto& range : ranges)
        {
            const Time earlier = range.GetEarlier();
            const Time later = range.GetLater();
            if (earlier.IsInvalid() || later.IsInvalid() || range.IsEmpty())
                continue;
            const Time from = ClipClock::ConvertTo(earlier, Time::UTicks);
            const Time to = ClipClock::ConvertTo(later, Time::UTicks);
            if (!from.IsUTicks() || !to.IsUTicks() || from.GetUTicks() == to.GetUTicks())
                continue;
            const auto indices = envelope->GetNodeIndexRange(from.GetUTicks(), to.GetUTicks());
            if (indices.first != -1 && indices.second != -1)
                return true;
            if (valueChanges)
            {
                const double a = envelope->GetValueAt(from.GetUTicks());
                const double b = envelope->GetValueAt(to.GetUTicks());
                if (std::isnan(a) || std::isnan(b) || a != b)
                    return true;
            }
        }
    }
    return false;
}

bool SelectionController::IsClipInTimeRangeSelection(const juce::Uuid& clipId) const
{
    return IsPositionInClipTimeRange(Time::MakeInvalid(), clipId);
}

bool SelectionController::IsPositionInClipTimeRange(const Time& time, const juce::Uuid& clipId) const
{
    auto* clips = GetClipController();
    if (clips == nullptr || !clips->ClipExists(clipId))
        return false;
    const juce::Uuid trackId = clips->GetClipTrackId(clipId);
    TimeRange range;
    if (trackId.isNull() || !FirstRangeOfLane(trackId, range))
        return false;
    const int64_t rs = SelectionSamplePosition(range.GetEarlier());
    const int64_t re = SelectionSamplePosition(range.GetLater());
    if (rs >= re)
        return false;
    const auto region = clips->CopyClipRegion(clipId, 0);
    if (region == nullptr)
        return false;
    const int64_t cs = SelectionSamplePosition(region->GetRenderStart());
    const int64_t ce = SelectionSamplePosition(region->GetRenderEnd());
    if (!(re > cs && rs < ce))
        return false;
    if (time.IsInvalid())
        return true;
    const int64_t p = SelectionSamplePosition(time);
    return rs <= p && p < re;
}

bool SelectionController::HasArrangerSectionSelection() const
{
    if (!selections.arrangerSections.IsEmpty())
        return true;
    TimeRange range;
    return FirstRangeOfLane(services->GetArrangerLaneId(), range) && !range.IsEmpty() && services->HasArrangerSectionsInRange(range);
}

bool SelectionController::HasLyricSectionSelection() const
{
    if (!selections.lyricLines.IsEmpty())
        return true;
    TimeRange range;
    return FirstRangeOfLane(services->GetLyricsLaneId(), range) && services->HasLyricLinesInRange(range);
}

bool SelectionController::HasAutomationPointSelection() const
{
    return !selections.automationPoints.IsEmpty() || HasTimeRangeOnLaneKind(32) || HasTimeRangeOnLaneKind(8);
}

bool SelectionController::IsArrangerSectionSelected(int32_t sectionId) const
{
    if (selections.arrangerSections.ContainsItem(juce::Uuid::null(), sectionId))
        return true;
    TimeRange range;
    return FirstRangeOfLane(services->GetArrangerLaneId(), range) && services->IsArrangerSectionInRange(sectionId, range);
}
} // namespace pryx
