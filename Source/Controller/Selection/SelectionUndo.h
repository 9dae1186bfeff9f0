#pragma once

// Selection changes as undoable actions: one kind's content set and put back, or a snapshot of
// the whole selection taken when performed and restored on undo.
#include "Controller/SelectionController.h"
#include "Controller/Undo/PryxUndoable.h"
#include "PryxShared/Utils/Result.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace pryx
{
class UndoableChangeSelection : public PryxUndoable<int>
{
public:
    using NotesPerClip = std::map<juce::Uuid, std::vector<PryxMidiNote>>;

    // Built before the selection changes: each constructor reads the current content as "before".
    UndoableChangeSelection(SelectionController& selection, int32_t type, const std::set<int32_t>& lyricSections);
    UndoableChangeSelection(SelectionController& selection, int32_t type, const std::set<juce::Uuid>& ids);
    UndoableChangeSelection(SelectionController& selection, int32_t type, const NotesPerClip& notes);
    UndoableChangeSelection(SelectionController& selection, int32_t type, const juce::Uuid& timeRangeKey, const TimeRange& range);

    bool perform() override { return Apply(true); }
    bool undo() override { return Apply(false); }

private:
    bool Apply(bool after);
    void ApplyIds(const std::set<juce::Uuid>& ids, bool restoring);
    void ApplyNotes(const NotesPerClip& notes, bool restoring);

    SelectionController& selection;
    int32_t type;
    std::set<juce::Uuid> idsBefore, idsAfter;
    NotesPerClip notesBefore, notesAfter;
    std::set<int32_t> sectionsBefore, sectionsAfter;
    juce::Uuid timeRangeKey = juce::Uuid::null();
    std::optional<TimeRange> rangeBefore, rangeAfter;
};

class UndoableSaveRestoreSelection : public PryxUndoable<pz::Result>
{
public:
    UndoableSaveRestoreSelection(SelectionController* selection, bool clearAfterSave);

    bool perform() override;
    bool undo() override;

private:
    SelectionController* selection;
    std::optional<SelectionSet> snapshot;
    bool clearAfterSave;
};
} // namespace pryx
