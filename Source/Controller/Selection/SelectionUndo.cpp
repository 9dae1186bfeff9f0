#include "Controller/Selection/SelectionUndo.h"

#include "Controller/ClipController.h"
#include "Controller/TrackController.h"
#include "Model/MidiEventCollection.h"

namespace pryx
{
namespace
{
std::set<juce::Uuid> CurrentIds(SelectionController& selection, int32_t type)
{
    switch (type)
    {
        case ESelectionTypes_Tracks:
        {
            const auto& items = selection.GetTrackSelection().GetUnkeyedItems();
            return { items.begin(), items.end() };
        }
        case ESelectionTypes_Clips:
        {
            const auto& items = selection.GetClipSelection().GetUnkeyedItems();
            return { items.begin(), items.end() };
        }
        case ESelectionTypes_InspectorModules:
        {
            const auto& items = selection.GetInspectorModuleSelection().GetUnkeyedItems();
            return { items.begin(), items.end() };
        }
        default: return {};
    }
}

// A range counts as present when both of its times have a kind.
bool IsPresent(const TimeRange& range) { return !range.start.IsInvalid() && !range.end.IsInvalid(); }
} // namespace

UndoableChangeSelection::UndoableChangeSelection(SelectionController& controller, int32_t selectionType, const std::set<int32_t>& lyricSections)
    : selection(controller), type(selectionType), sectionsAfter(lyricSections)
{
    const auto& items = selection.GetLyricLineSelection().GetUnkeyedItems();
    sectionsBefore = { items.begin(), items.end() };
}

UndoableChangeSelection::UndoableChangeSelection(SelectionController& controller, int32_t selectionType, const std::set<juce::Uuid>& ids)
    : selection(controller), type(selectionType), idsBefore(CurrentIds(controller, selectionType)), idsAfter(ids)
{
}

UndoableChangeSelection::UndoableChangeSelection(SelectionController& controller, int32_t selectionType, const NotesPerClip& notes)
    : selection(controller), type(selectionType), notesAfter(notes)
{
    for (const auto& [clipId, selected] : selection.GetMidiNoteSelection().GetEntries())
        for (const auto& note : selected)
            if (note != nullptr)
                notesBefore[clipId].push_back(*note);
}

UndoableChangeSelection::UndoableChangeSelection(SelectionController& controller, int32_t selectionType, const juce::Uuid& key,
                                                 const TimeRange& range)
    : selection(controller), type(selectionType), timeRangeKey(key)
{
    if (IsPresent(range))
        rangeAfter = range;
    if (const auto current = selection.CopyTimeRangeSelection(key))
        rangeBefore = *current;
}

void UndoableChangeSelection::ApplyIds(const std::set<juce::Uuid>& ids, bool restoring)
{
    std::vector<juce::Uuid> list(ids.begin(), ids.end());
    if (type == ESelectionTypes_Tracks)
    {
        // Tracks that left the project are not selected again.
        if (restoring)
            if (auto* tracks = selection.GetTrackController())
                std::erase_if(list, [tracks](const juce::Uuid& id) { return !tracks->HasTrack(id); });
        if (list.empty())
            selection.ClearTrackSelection();
        else
            selection.SelectTracks(list, ESelectionMode_Replace);
        return;
    }
    if (type == ESelectionTypes_Clips)
    {
        if (restoring)
            if (auto* clips = selection.GetClipController())
                std::erase_if(list, [clips](const juce::Uuid& id) { return !clips->ClipExists(id); });
        if (list.empty())
            selection.ClearClipSelection();
        else
            selection.SelectClips(list, ESelectionMode_Replace);
        return;
    }
    selection.ClearInspectorModuleSelection();
    if (!list.empty())
        selection.SelectInspectorModules(list);
}

void UndoableChangeSelection::ApplyNotes(const NotesPerClip& notes, bool restoring)
{
    if (!restoring || notes.empty())
        selection.ClearNoteSelection();
    auto* clips = selection.GetClipController();
    if (clips == nullptr)
        return;
    for (const auto& [clipId, copies] : notes)
    {
        const auto collection = clips->GetClipEventCollection(clipId);
        if (collection == nullptr)
            continue;
        // The live notes that match the kept copies, even after they were removed and added again.
        SelectionController::Notes live;
        for (const auto& copy : copies)
            for (auto& note : collection->getNotesLike(copy))
                live.push_back(std::move(note));
        selection.SelectNotes(clipId, live, restoring ? ESelectionMode_Replace : ESelectionMode_Add);
    }
}

bool UndoableChangeSelection::Apply(bool after)
{
    switch (type)
    {
        case ESelectionTypes_Tracks:
        case ESelectionTypes_Clips:
        case ESelectionTypes_InspectorModules: ApplyIds(after ? idsAfter : idsBefore, !after); return true;
        case ESelectionTypes_MidiNotes: ApplyNotes(after ? notesAfter : notesBefore, !after); return true;
        case ESelectionTypes_LyricLines:
        {
            const auto& sections = after ? sectionsAfter : sectionsBefore;
            if (sections.empty())
                selection.ClearLyricSectionSelection();
            else
                selection.SelectLyricSections(sections, ESelectionMode_Replace);
            return true;
        }
        case ESelectionTypes_TimeRanges:
        {
            const auto& range = after ? rangeAfter : rangeBefore;
            if (range.has_value())
                selection.SelectTimeRange(timeRangeKey, *range);
            else
                selection.RemoveTimeRangesOfLane(timeRangeKey);
            return true;
        }
        default: return false;
    }
}

UndoableSaveRestoreSelection::UndoableSaveRestoreSelection(SelectionController* controller, bool clear)
    : selection(controller), clearAfterSave(clear)
{
}

bool UndoableSaveRestoreSelection::perform()
{
    result = pz::Result_Success;
    if (selection == nullptr)
        return false;
    snapshot.emplace(selection->GetSelections());
    if (clearAfterSave)
        selection->ClearSelection(255, false);
    return true;
}

bool UndoableSaveRestoreSelection::undo()
{
    if (selection == nullptr || !snapshot.has_value())
        return false;
    selection->RestoreSelection(*snapshot);
    return true;
}
} // namespace pryx
