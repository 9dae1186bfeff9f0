#pragma once

// The program's one selection: eight containers, one per selection kind, changed only through
// this controller, which broadcasts a hint after each change and keeps the project's current
// track in step with the last selected track. Message thread only.
#include "Controller/Selection/ISelectionController.h"
#include "Controller/Selection/SelectedItems.h"
#include "Controller/Selection/SelectionServices.h"
#include "Controller/Selection/TimeRangeSelection.h"
#include "Controller/Selection/TypedSelections.h"
#include "PryxShared/Utils/Broadcaster.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace juce
{
class KeyPress;
}

namespace pryx
{
// One hint per selection kind; 2 asks views to reveal the track in its payload.
enum ESelectionHint : int32_t
{
    ESelectionHint_Tracks = 1,
    ESelectionHint_Focus = 2,
    ESelectionHint_Clips = 3,
    ESelectionHint_Notes = 4,
    ESelectionHint_InspectorModules = 5,
    ESelectionHint_TimeRanges = 6,
    ESelectionHint_ArrangerSections = 7,
    ESelectionHint_LyricSections = 8,
    ESelectionHint_Kind128 = 9,
};

// The eight containers as one copyable value: the live selection and its snapshots.
struct SelectionSet
{
    explicit SelectionSet(SelectionController& owner)
        : tracks(owner), clips(owner), notes(owner), inspectorModules(owner), arrangerSections(owner), lyricLines(owner),
          timeRanges(owner), automationPoints(owner)
    {
    }

    TrackSelection tracks;
    ClipSelection clips;
    MidiNoteSelection notes;
    InspectorModuleSelection inspectorModules;
    SelectedItems<ESelectionTypes_ArrangerSections> arrangerSections;
    SelectedItems<ESelectionTypes_LyricLines> lyricLines;
    TimeRangeSelection timeRanges;
    SelectedItems<ESelectionTypes_AutomationPoints> automationPoints;

    // In type order.
    std::array<ISelectedItems*, 8> GetContainers()
    {
        return { &tracks, &clips, &notes, &inspectorModules, &arrangerSections, &lyricLines, &timeRanges, &automationPoints };
    }
};

class SelectionController;

// Kept on the stack of a select operation; with a controller its end updates the current track
// and broadcasts the track hint.
class SelectionChangeScope
{
public:
    explicit SelectionChangeScope(SelectionController* controller);
    ~SelectionChangeScope();

    SelectionChangeScope(const SelectionChangeScope&) = delete;
    SelectionChangeScope& operator=(const SelectionChangeScope&) = delete;

private:
    SelectionController* controller;
    juce::Uuid lastTrackBefore = juce::Uuid::null();
    juce::Uuid lastTrackAfter = juce::Uuid::null();
};

class SelectionController : public ISelectionController, public pz::Utils::Broadcaster<ESelectionHint>
{
public:
    using Notes = std::vector<std::shared_ptr<PryxMidiNote>>;
    using Ids = std::vector<juce::Uuid>;

    // The program's controller, reaching the rest of the program through the top controller.
    SelectionController();
    explicit SelectionController(ISelectionServices& services);
    ~SelectionController() override;

    SelectionController(const SelectionController&) = delete;
    SelectionController& operator=(const SelectionController&) = delete;

    ISelectionServices& GetServices() const noexcept { return *services; }
    TrackController* GetTrackController() const { return services->GetTrackController(); }
    ClipController* GetClipController() const { return services->GetClipController(); }

    // ISelectionController
    bool HasTrackSelection() const override { return HasSelection(ESelectionTypes_Tracks); }
    bool IsTrackSelectionOnly() const override;
    bool HasClipSelection() const override { return HasSelection(ESelectionTypes_Clips); }
    bool IsClipSelectionOnly() const override;
    bool IsAudioClipSelectionOnly() const override;
    bool TimeRangeSelectionHasTrackContent() const override { return TimeRangeSelectionHasContent(true, false, true); }
    bool TimeRangeSelectionHasEnvelopeContent() const override { return TimeRangeSelectionHasContent(false, true, true); }
    bool TimeRangeSelectionHasContent(bool tracks, bool envelopes, bool valueChanges) const override;
    bool HasInspectorModuleSelection() const override { return HasSelection(ESelectionTypes_InspectorModules); }
    bool IsInspectorModuleSelectionOnly() const override;
    bool HasNoteSelection() const override { return HasSelection(ESelectionTypes_MidiNotes); }
    bool IsNoteSelectionOnly() const override;
    bool HasTimeRangeSelection() const override { return HasSelection(ESelectionTypes_TimeRanges); }
    bool HasArrangerSectionSelection() const override;
    bool NothingSelectedButTimeRanges() const override;
    bool HasLyricSectionSelection() const override;
    bool IsLyricSectionSelectionOnly() const override;
    bool HasAutomationPointSelection() const override;
    bool IsAutomationPointSelectionOnly() const override;
    bool CanCreateTrackFolder() const override;
    bool CanGroupSelectedTracks() const override;
    bool CanUngroupSelectedFolder() const override;
    bool SelectedTracksShareParentFolder() const override;
    void ClearSelectionTypes(int32_t mask) override { ClearSelection(mask, false); }
    void ClearAll() override { ClearSelection(255, false); }
    void ClearAllExcept(int32_t mask) override { ClearSelection(mask, true); }
    void ClearTrackSelection() override;
    void ClearAllButTracks() override;
    void ClearClipSelection() override;
    void ClearAllButClips() override;
    void ClearInspectorModuleSelection() override;
    void ClearAllButInspectorModules() override;
    void ClearNoteSelection() override;
    void ClearAllButNotes() override;
    void ClearTimeRangeSelection() override;
    void ClearArrangerSectionSelection() override;
    void ClearAllButArrangerSections() override;
    void ClearLyricSectionSelection() override;
    void ClearAllButLyricSections() override;
    void ClearAutomationPointSelection() override;
    void ClearAllButAutomationPoints() override;

    // Notifications; nothing is sent while suspended.
    void NotifySelectionChanged(ESelectionHint hint);
    void NotifyWithPayload(const juce::Uuid& trackId);
    // 1 while shift is held, 2 while ctrl is the only modifier key, else 0.
    static int32_t GetSelectionModifiers();

    void ClearSelection(int32_t mask, bool invert);

    // Queries.
    bool HasSelection(int32_t mask) const;
    bool IsSelectionEmpty() const;
    bool IsSingleTrackSelected() const;
    size_t GetSelectedTrackCount() const { return selections.tracks.GetUnkeyedItems().size(); }
    juce::Uuid GetLastSelectedTrack() const { return selections.tracks.GetLastSelectedTrack(); }
    juce::Uuid GetLastSelectedClip() const;
    juce::Uuid GetLastSelectedClipOfKind(int kind) const;
    juce::Uuid GetLastSelectedAudioClip() const { return GetLastSelectedClipOfKind(1); }
    juce::Uuid GetLastSelectedMidiClip() const { return GetLastSelectedClipOfKind(2); }
    bool HasSelectedAudioClip() const;
    bool HasSelectedMidiClip() const;
    Ids GetSelectedTracksSortedBy(const std::function<bool(const juce::Uuid&, const juce::Uuid&)>& compare) const;
    Ids GetTracksSortedByIndex() const;
    bool IsNoteSelected(const juce::Uuid& clipId, const std::shared_ptr<PryxMidiNote>& note) const;

    TrackSelection& GetTrackSelection() noexcept { return selections.tracks; }
    ClipSelection& GetClipSelection() noexcept { return selections.clips; }
    MidiNoteSelection& GetMidiNoteSelection() noexcept { return selections.notes; }
    InspectorModuleSelection& GetInspectorModuleSelection() noexcept { return selections.inspectorModules; }
    SelectedItems<ESelectionTypes_ArrangerSections>& GetArrangerSectionSelection() noexcept { return selections.arrangerSections; }
    SelectedItems<ESelectionTypes_LyricLines>& GetLyricLineSelection() noexcept { return selections.lyricLines; }
    TimeRangeSelection& GetTimeRangeSelection() noexcept { return selections.timeRanges; }
    SelectedItems<ESelectionTypes_AutomationPoints>& GetAutomationPointSelection() noexcept { return selections.automationPoints; }
    const SelectionSet& GetSelections() const noexcept { return selections; }

    // Command tests; the scope is one type bit.
    bool CanDeleteSelection(int32_t scope) const;
    bool CanCopySelection(int32_t scope) const;
    bool CanDuplicateSelection(int32_t scope) const;

    // Selecting and deselecting; mode 8 takes the mode from the keyboard.
    void SelectTracks(const Ids& ids, int32_t mode);
    void SelectTrack(const juce::Uuid& id, int32_t mode) { SelectTracks({ id }, mode); }
    void DeselectTrack(const juce::Uuid& id);
    void SelectClips(const Ids& ids, int32_t mode);
    void SelectClip(const juce::Uuid& id, int32_t mode) { SelectClips({ id }, mode); }
    void DeselectClip(const juce::Uuid& id);
    void SelectNotes(const juce::Uuid& clipId, const Notes& notes, int32_t mode);
    void SelectNote(const juce::Uuid& clipId, const std::shared_ptr<PryxMidiNote>& note, int32_t mode) { SelectNotes(clipId, { note }, mode); }
    void SelectAllNotesOfClip(const juce::Uuid& clipId);
    void DeselectNote(const juce::Uuid& clipId, const std::shared_ptr<PryxMidiNote>& note);
    void SelectInspectorModules(const Ids& ids);
    void SelectInspectorModule(const juce::Uuid& id) { SelectInspectorModules({ id }); }
    void DeselectInspectorModule(const juce::Uuid& id);
    void SelectArrangerSections(const std::vector<int32_t>& ids, int32_t mode);
    void SelectArrangerSections(const std::set<int32_t>& ids, int32_t mode) { SelectArrangerSections(std::vector<int32_t>(ids.begin(), ids.end()), mode); }
    void DeselectArrangerSection(int32_t id);
    void SelectLyricSections(const std::vector<int32_t>& ids, int32_t mode);
    void SelectLyricSections(const std::set<int32_t>& ids, int32_t mode) { SelectLyricSections(std::vector<int32_t>(ids.begin(), ids.end()), mode); }
    void SelectAutomationPoints(const juce::Uuid& laneId, const std::vector<int32_t>& indices) { SelectAutomationPoints(laneId, indices, ESelectionMode_FromModifiers); }
    void SelectAutomationPoints(const juce::Uuid& laneId, const std::vector<int32_t>& indices, int32_t mode);

    // Puts a snapshot back and broadcasts every kind's hint, changed or not.
    void RestoreSelection(const SelectionSet& set);
    void BroadcastAllHints();

    // Time ranges.
    // 1 null id, 2 arranger, 4 lyrics, 8 tempo, 16 track, 32 automation lane, else 0.
    int32_t GetLaneKind(const juce::Uuid& laneId) const;
    bool HasTimeRangeOnLaneKind(int32_t mask) const;
    std::unique_ptr<TimeRange> CopyTimeRangeSelection(const juce::Uuid& laneId) const;
    std::map<juce::Uuid, std::vector<TimeRange>> GetSelectedTimeRanges() const;
    std::map<juce::Uuid, std::vector<TimeRange>> GetTrackTimeRanges() const;
    void SelectTimeRanges(const juce::Uuid& laneId, const std::vector<TimeRange>& ranges, int32_t mode);
    void SelectTimeRange(const juce::Uuid& laneId, const TimeRange& range);
    void SetTimeRangeCaret(const juce::Uuid& laneId, const Time& time) { SelectTimeRange(laneId, TimeRange { time, time }); }
    void SetTimeRangeEnd(const juce::Uuid& laneId, const Time& time);
    // The drag and the range click of the timeline; both empty the clip selection first.
    void SpanTimeRangeSelectionToLane(const juce::Uuid& laneId, const Time& time);
    void ExtendTimeRangeSelectionToLane(const juce::Uuid& laneId, const Time& time);
    // Arrow keys step the ranges by lanes (shift stretches); false when the key is not taken.
    bool HandleTimeRangeArrowKey(const juce::KeyPress& key);
    void RemoveTimeRangesOfLane(const juce::Uuid& laneId);
    void RemoveTimeRangesOnLaneKind(int32_t mask);
    bool IsClipInTimeRangeSelection(const juce::Uuid& clipId) const;
    bool IsPositionInClipTimeRange(const Time& time, const juce::Uuid& clipId) const;
    bool IsArrangerSectionSelected(int32_t sectionId) const;
    bool IsAutomationPointSelected(const juce::Uuid& laneId, int32_t pointIndex) const
    {
        return selections.automationPoints.ContainsItem(laneId, pointIndex);
    }

    // The one place a type bit maps to its container and its hint; other values throw std::out_of_range.
    ISelectedItems& getContainer(int32_t type);
    const ISelectedItems& getContainer(int32_t type) const { return const_cast<SelectionController*>(this)->getContainer(type); }
    static ESelectionHint getNotificationHint(int32_t type);

    // Raised for a batch of changes that its caller announces itself.
    bool notificationsSuspended = false;

    // Sets the flag for its life and puts the earlier value back.
    class ScopedSuspend
    {
    public:
        explicit ScopedSuspend(SelectionController& c) : controller(c), previous(c.notificationsSuspended) { c.notificationsSuspended = true; }
        ~ScopedSuspend() { controller.notificationsSuspended = previous; }
        ScopedSuspend(const ScopedSuspend&) = delete;
        ScopedSuspend& operator=(const ScopedSuspend&) = delete;

    private:
        SelectionController& controller;
        bool previous;
    };

private:
    friend class SelectionChangeScope;
    void EndSelectionChange(const juce::Uuid& lastTrackBefore);
    // Change detection around one container's SelectItems.
    template <int Type>
    void SelectWithDetection(SelectedItems<Type>& container, const juce::Uuid& key, const typename SelectedItems<Type>::Items& items,
                             int32_t mode);
    bool NoExplicitTrackClipNoteOrModule() const;
    bool FirstRangeOfLane(const juce::Uuid& laneId, TimeRange& range) const;

    std::unique_ptr<ISelectionServices> ownServices;
    ISelectionServices* services;
    SelectionSet selections { *this };
};
} // namespace pryx
