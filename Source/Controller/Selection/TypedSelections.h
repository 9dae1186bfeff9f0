#pragma once

// The selection kinds with rules of their own: tracks (folder depth, ranges in display order,
// stepping to neighbouring tracks), clips (rectangle ranges over tracks and time), MIDI notes
// (no ranges) and inspector modules (ranges inside one chain).
#include "Controller/Selection/SelectedItems.h"

#include <cstdint>
#include <set>
#include <vector>

namespace pryx
{
class TrackSelection : public SelectedItems<ESelectionTypes_Tracks>
{
public:
    using SelectedItems::SelectedItems;

    void SelectItem(const juce::Uuid& key, const Item& track, bool clearFirst) override;
    void SelectRange(const juce::Uuid& key, const Item& anchor, const Item& target) override;
    void ToggleItem(const juce::Uuid& key, const Item& track) override;
    bool MoveSelectionUp(bool extend) override { return MoveSelection(false, extend); }
    bool MoveSelectionDown(bool extend) override { return MoveSelection(true, extend); }
    bool MoveSelectionLeft(bool extend) override { return MoveSelection(false, extend); }
    bool MoveSelectionRight(bool extend) override { return MoveSelection(true, extend); }

    // The most recently added track; null when none is selected or it left the project.
    juce::Uuid GetLastSelectedTrack() const;

    // Reset whenever the controller clears the track selection.
    juce::Uuid trackId = juce::Uuid::null();

private:
    bool MoveSelection(bool down, bool extend);
    juce::Uuid GetAdjacentVisibleTrack(const juce::Uuid& track, bool down) const;
};

class ClipSelection : public SelectedItems<ESelectionTypes_Clips>
{
public:
    using SelectedItems::SelectedItems;

    struct ClipsBounds
    {
        int64_t earliestStart = INT64_MAX;
        int64_t latestEnd = 0;
        uint32_t topTrackIndex = UINT32_MAX;
        uint32_t bottomTrackIndex = 0;
        std::set<juce::Uuid> tracks;
        juce::Uuid topLeftClip = juce::Uuid::null();
    };

    void SetAnchor(const juce::Uuid& key, const Items& clips) override;
    void SelectRange(const juce::Uuid& key, const Item& anchor, const Item& target) override;

    // True when the clips span some time; clips that cannot be found are skipped.
    bool GetClipsBounds(const Items& clipIds, ClipsBounds& bounds) const;
    // The unkeyed clips of the kind (1 audio, 2 MIDI), in selection order.
    Items GetSelectedClipsOfType(int kind) const;
};

class MidiNoteSelection : public SelectedItems<ESelectionTypes_MidiNotes>
{
public:
    using SelectedItems::SelectedItems;

    void SelectItem(const juce::Uuid& clipId, const Item& note, bool clearFirst) override;
    void ExtendSelection(const juce::Uuid& clipId, const Item& note) override;

    // The selected notes of every clip, each clip's notes in selection order.
    Items GetAllNotes() const;
};

class InspectorModuleSelection : public SelectedItems<ESelectionTypes_InspectorModules>
{
public:
    using SelectedItems::SelectedItems;

    void ExtendSelection(const juce::Uuid& key, const Item& module) override;
};
} // namespace pryx
