#pragma once

// The questions and clears of the selection controller that menus, commands and the selection
// containers use.
#include <cstdint>

namespace pryx
{
class ISelectionController
{
public:
    virtual ~ISelectionController() = default;

    virtual bool HasTrackSelection() const = 0;
    virtual bool IsTrackSelectionOnly() const = 0;
    virtual bool HasClipSelection() const = 0;
    virtual bool IsClipSelectionOnly() const = 0;
    virtual bool IsAudioClipSelectionOnly() const = 0;
    virtual bool TimeRangeSelectionHasTrackContent() const = 0;
    virtual bool TimeRangeSelectionHasEnvelopeContent() const = 0;
    virtual bool TimeRangeSelectionHasContent(bool tracks, bool envelopes, bool valueChanges) const = 0;
    virtual bool HasInspectorModuleSelection() const = 0;
    virtual bool IsInspectorModuleSelectionOnly() const = 0;
    virtual bool HasNoteSelection() const = 0;
    virtual bool IsNoteSelectionOnly() const = 0;
    virtual bool HasTimeRangeSelection() const = 0;
    virtual bool HasArrangerSectionSelection() const = 0;
    virtual bool NothingSelectedButTimeRanges() const = 0;
    virtual bool HasLyricSectionSelection() const = 0;
    virtual bool IsLyricSectionSelectionOnly() const = 0;
    virtual bool HasAutomationPointSelection() const = 0;
    virtual bool IsAutomationPointSelectionOnly() const = 0;
    virtual bool CanCreateTrackFolder() const = 0;
    virtual bool CanGroupSelectedTracks() const = 0;
    virtual bool CanUngroupSelectedFolder() const = 0;
    virtual bool SelectedTracksShareParentFolder() const = 0;
    virtual void ClearSelectionTypes(int32_t mask) = 0;
    virtual void ClearAll() = 0;
    virtual void ClearAllExcept(int32_t mask) = 0;
    virtual void ClearTrackSelection() = 0;
    virtual void ClearAllButTracks() = 0;
    virtual void ClearClipSelection() = 0;
    virtual void ClearAllButClips() = 0;
    virtual void ClearInspectorModuleSelection() = 0;
    virtual void ClearAllButInspectorModules() = 0;
    virtual void ClearNoteSelection() = 0;
    virtual void ClearAllButNotes() = 0;
    virtual void ClearTimeRangeSelection() = 0;
    virtual void ClearArrangerSectionSelection() = 0;
    virtual void ClearAllButArrangerSections() = 0;
    virtual void ClearLyricSectionSelection() = 0;
    virtual void ClearAllButLyricSections() = 0;
    virtual void ClearAutomationPointSelection() = 0;
    virtual void ClearAllButAutomationPoints() = 0;
};
} // namespace pryx
