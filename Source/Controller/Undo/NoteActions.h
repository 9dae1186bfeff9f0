#pragma once

// Undoable edits of the notes and events of one MIDI clip. The clip is found by id through the
// clip controller on every perform and undo; the clip's event collection does the locking and
// announces the changes. Notes are found again by their messages or their pitch and times, never
// through a pointer kept from an earlier step.
#include "Controller/Undo/PryxUndoable.h"
#include "Model/PryxMidiEvent.h"
#include "PryxShared/Utils/Result.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pryx
{
class ClipController;
class MidiEventCollection;

using MidiNoteVector = std::vector<std::shared_ptr<PryxMidiNote>>;

// Adds notes. The result is the notes as they now live in the collection.
class UndoableAddNote final : public PryxUndoable<MidiNoteVector>
{
public:
    // One note; every perform creates it anew from these values. Channel 1..16, velocity 0..127.
    UndoableAddNote(ClipController& clips, const juce::Uuid& clipId, int noteNumber, int64_t start, int64_t end,
                    int channel, uint8_t velocity);
    // Copies of the notes; undo and redo swap the very notes the collection holds.
    UndoableAddNote(ClipController& clips, const juce::Uuid& clipId, std::vector<PryxMidiNote> notes);

    bool perform() override;
    bool undo() override;

private:
    ClipController& clips;
    juce::Uuid clipId;
    int noteNumber = 0;
    int64_t start = 0;
    int64_t end = 0;
    int channel = 1;
    uint8_t velocity = 0;
    PryxMidiNote keptNote;
    std::vector<PryxMidiNote> notes;
};

// Applies the edits an editor has queued on notes. Build it after the notes' fields were queued
// and before the collection applied them: it records the still unchanged messages as the state
// before. Only notes with queued edits are recorded. Edits of one clip coalesce.
class UndoableEditNote final : public PryxUndoable<int>
{
public:
    struct NoteRecord
    {
        // The messages the note carries after the edit; empty until the first perform.
        std::optional<juce::MidiMessage> identityNoteOff;
        std::optional<juce::MidiMessage> identityNoteOn;
        // The messages from before the edit.
        juce::MidiMessage savedNoteOff;
        juce::MidiMessage savedNoteOn;
        // The note as passed, with its queued edits.
        PryxMidiNote note;
    };

    UndoableEditNote(ClipController& clips, const juce::Uuid& clipId, const std::vector<PryxMidiNote>& notes);
    UndoableEditNote(ClipController& clips, const juce::Uuid& clipId, const MidiNoteVector& notes);

    bool perform() override;
    bool undo() override;
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* nextAction) override;

    const juce::Uuid& GetClipId() const noexcept { return clipId; }
    const std::vector<NoteRecord>& GetRecords() const noexcept { return records; }

private:
    UndoableEditNote(ClipController& clips, const juce::Uuid& clipId, std::vector<NoteRecord> records);
    void Record(const PryxMidiNote& note);

    ClipController& clips;
    juce::Uuid clipId;
    std::vector<NoteRecord> records;
};

// Removes notes, found by pitch and times; undo adds the same notes back. Removals from one clip
// coalesce.
class UndoableRemoveNote final : public PryxUndoable<int>
{
public:
    UndoableRemoveNote(ClipController& clips, const juce::Uuid& clipId, const PryxMidiNote& note);
    UndoableRemoveNote(ClipController& clips, const juce::Uuid& clipId, const std::shared_ptr<PryxMidiNote>& note);
    UndoableRemoveNote(ClipController& clips, const juce::Uuid& clipId, const MidiNoteVector& notes);

    bool perform() override;
    bool undo() override;
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* nextAction) override;

    const juce::Uuid& GetClipId() const noexcept { return clipId; }
    const std::vector<PryxMidiNote>& GetRemovedNotes() const noexcept { return removedNotes; }

private:
    UndoableRemoveNote(ClipController& clips, const juce::Uuid& clipId, std::vector<PryxMidiNote> notes);

    ClipController& clips;
    juce::Uuid clipId;
    std::vector<PryxMidiNote> removedNotes;
};

// Shifts every note of a clip by a number of micro-ticks. Shifts of one clip coalesce.
class UndoableTranslateNotes final : public PryxUndoable<int>
{
public:
    UndoableTranslateNotes(ClipController& clips, const juce::Uuid& clipId, int64_t delta);

    bool perform() override;
    bool undo() override;
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* nextAction) override;

    const juce::Uuid& GetClipId() const noexcept { return clipId; }
    int64_t GetDelta() const noexcept { return delta; }

private:
    ClipController& clips;
    juce::Uuid clipId;
    int64_t delta = 0;
};

// Scales a MIDI clip's event times about its data start: t -> (t - anchor) x factor + anchor +
// offset. Undo puts back the former collection object and region.
class UndoableStretchMidiEvents final : public PryxUndoable<pz::Result>
{
public:
    UndoableStretchMidiEvents(ClipController& clips, const juce::Uuid& clipId, double factor, double offset);

    bool perform() override;
    bool undo() override;

private:
    ClipController& clips;
    juce::Uuid clipId;
    double factor = 1.0;
    double offset = 0.0;
    std::shared_ptr<MidiEventCollection> savedCollection;
};

// Replaces a MIDI clip's whole event collection and fits the clip's region to the new events.
class UndoableSetMidiEventCollection final : public PryxUndoable<int>
{
public:
    UndoableSetMidiEventCollection(ClipController& clips, const juce::Uuid& clipId,
                                   std::shared_ptr<MidiEventCollection> newCollection);

    bool perform() override;
    bool undo() override;

private:
    ClipController& clips;
    juce::Uuid clipId;
    std::shared_ptr<MidiEventCollection> newCollection;
    std::shared_ptr<MidiEventCollection> savedCollection;
};
} // namespace pryx
