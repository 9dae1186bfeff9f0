#include "Controller/Undo/NoteActions.h"

#include "Controller/ClipController.h"
#include "Controller/Undo/ClipActions.h"
#include "Model/ClipRegion.h"
#include "Model/MidiClip.h"
#include "Model/MidiEventCollection.h"

#include <algorithm>
#include <limits>

namespace pryx
{
namespace
{
std::vector<PryxMidiNote> CopiesOf(const MidiNoteList& notes)
{
    std::vector<PryxMidiNote> copies;
    copies.reserve(notes.size());
    for (const auto& note : notes)
        if (note != nullptr)
            copies.push_back(*note);
    return copies;
}

// Queues the fields that the two messages describe, so the collection's update rebuilds the
// note's messages from them.
void QueueFieldsFromMessages(PryxMidiNote& note, const juce::MidiMessage& noteOn, const juce::MidiMessage& noteOff)
{
    const uint8_t status = MidiBytes::At(noteOn, 0);
    const int channel = status >= 0xF0 ? 0 : (status & 0x0F) + 1;
    const int velocity = status >= 0x80 && status <= 0x9F ? MidiBytes::At(noteOn, 2) : 0;
    if (channel > 0)
        note.QueueChannel(channel);
    note.QueueVelocity(velocity);
    note.QueuePitch(MidiBytes::At(noteOn, 1));
    note.QueueNoteOnTime(noteOn.getTimeStamp());
    note.QueueNoteOffTime(noteOff.getTimeStamp());
}

// A copy of the note handed over with its edits queued, applied to the note the collection holds
// when the editor queued them on a copy only.
void QueueEditsOfCopy(PryxMidiNote& target, const PryxMidiNote& edited)
{
    if (const int pitch = edited.GetQueuedPitch(); pitch != -1)
        target.QueuePitch(pitch);
    if (const int velocity = edited.GetQueuedVelocity(); velocity != -1)
        target.QueueVelocity(velocity);
    if (const int channel = edited.GetQueuedChannel(); channel != -1)
        target.QueueChannel(channel);
    if (const double on = edited.GetQueuedNoteOnTime(); on != -1.0)
        target.QueueNoteOnTime(on);
    if (const double off = edited.GetQueuedNoteOffTime(); off != -1.0)
        target.QueueNoteOffTime(off);
}

// Undo of the actions that replace a clip's collection: the saved one goes back, then the region.
template <typename T>
bool RestoreSavedCollection(PryxUndoable<T>& action, ClipController& clips, const juce::Uuid& clipId,
                            std::shared_ptr<MidiEventCollection>& saved)
{
    const auto clip = clips.GetMidiClip(clipId);
    if (clip == nullptr)
        return false;
    clip->SetEventCollection(saved);
    saved.reset();
    action.UndoChildren(true);
    return true;
}

bool Contains(const std::vector<std::pair<size_t, MidiNotePtr>>& batch, const MidiNoteList& notes)
{
    for (const auto& note : notes)
        for (const auto& entry : batch)
            if (entry.second == note)
                return true;
    return false;
}
} // namespace

// ---- UndoableAddNote ----

UndoableAddNote::UndoableAddNote(ClipController& clipController, const juce::Uuid& id, int number, int64_t noteStart,
                                 int64_t noteEnd, int noteChannel, uint8_t noteVelocity)
    : clips(clipController), clipId(id), noteNumber(number), start(noteStart), end(noteEnd), channel(noteChannel),
      velocity(noteVelocity)
{
}

UndoableAddNote::UndoableAddNote(ClipController& clipController, const juce::Uuid& id, std::vector<PryxMidiNote> noteList)
    : clips(clipController), clipId(id), notes(std::move(noteList))
{
}

bool UndoableAddNote::perform()
{
    result.clear();
    const auto collection = clips.GetClipEventCollection(clipId);
    if (collection == nullptr)
        return false;

    if (notes.empty())
    {
        if (noteNumber < 0 || noteNumber >= MidiEventCollection::NumPitches || end < start)
            return false;
        const auto note = collection->createNote(noteNumber, static_cast<double>(start), static_cast<double>(end),
                                                 std::clamp(channel, 1, 16), velocity);
        if (note == nullptr)
            return false;
        keptNote = *note;
        result.push_back(note);
        return true;
    }

    auto added = collection->addNotes(notes);
    if (added.size() != notes.size())
        return false;
    // Undo and a later redo work on exactly the notes the collection now holds.
    notes = CopiesOf(added);
    result = std::move(added);
    return true;
}

bool UndoableAddNote::undo()
{
    const auto collection = clips.GetClipEventCollection(clipId);
    if (collection == nullptr)
        return false;
    if (notes.empty())
        return collection->removeNotes({ keptNote }) == pz::Result_Success;
    return collection->removeNotes(notes) == pz::Result_Success;
}

// ---- UndoableEditNote ----

UndoableEditNote::UndoableEditNote(ClipController& clipController, const juce::Uuid& id,
                                   const std::vector<PryxMidiNote>& notes)
    : clips(clipController), clipId(id)
{
    for (const auto& note : notes)
        Record(note);
}

UndoableEditNote::UndoableEditNote(ClipController& clipController, const juce::Uuid& id, const MidiNoteVector& notes)
    : clips(clipController), clipId(id)
{
    for (const auto& note : notes)
        if (note != nullptr)
            Record(*note);
}

UndoableEditNote::UndoableEditNote(ClipController& clipController, const juce::Uuid& id, std::vector<NoteRecord> combined)
    : clips(clipController), clipId(id), records(std::move(combined))
{
}

void UndoableEditNote::Record(const PryxMidiNote& note)
{
    const auto& messages = note.GetMessages();
    if (!note.IsPending() || messages.size() != 2)
        return;
    // The messages still hold the values from before the edit: only the queued fields changed.
    records.push_back({ std::nullopt, std::nullopt, messages[1], messages[0], note });
}

bool UndoableEditNote::perform()
{
    const auto collection = clips.GetClipEventCollection(clipId);
    if (collection == nullptr || records.empty())
        return false;

    // Edits of one note recorded twice (a coalesced action) must apply one after the other: a
    // note already waiting in the batch, or one that only an earlier edit makes findable, flushes
    // the batch first.
    std::vector<std::pair<size_t, MidiNotePtr>> batch;
    std::vector<bool> matched(records.size(), false);
    auto flush = [&] {
        if (batch.empty())
            return;
        MidiNoteList list;
        for (const auto& entry : batch)
            list.push_back(entry.second);
        collection->applyQueuedChanges(list);
        for (const auto& [index, note] : batch)
        {
            auto& record = records[index];
            const auto& messages = note->GetMessages();
            if (matched[index] || messages.size() != 2)
                continue;
            record.identityNoteOn = messages[0];
            record.identityNoteOff = messages[1];
            matched[index] = true;
        }
        batch.clear();
    };

    bool failed = false;
    for (size_t i = 0; i < records.size(); ++i)
    {
        auto& record = records[i];
        auto found = collection->getMatchingNotes(record.savedNoteOn, record.savedNoteOff);
        if (found.empty() || Contains(batch, found))
        {
            flush();
            found = collection->getMatchingNotes(record.savedNoteOn, record.savedNoteOff);
        }
        if (found.empty())
        {
            failed = true;
            continue;
        }

        const bool redo = record.identityNoteOn.has_value() && record.identityNoteOff.has_value();
        if (found.size() == 1 || redo)
        {
            const auto& note = found.front();
            if (redo)
                QueueFieldsFromMessages(*note, *record.identityNoteOn, *record.identityNoteOff);
            else if (!note->IsPending())
                QueueEditsOfCopy(*note, record.note);
            batch.emplace_back(i, note);
            continue;
        }
        // Several identical notes on the first perform: the ones the editor marked are meant.
        bool any = false;
        for (const auto& note : found)
        {
            if (!note->IsPending())
                continue;
            batch.emplace_back(i, note);
            any = true;
        }
        failed = failed || !any;
    }
    flush();
    return !failed && std::all_of(matched.begin(), matched.end(), [](bool m) { return m; });
}

bool UndoableEditNote::undo()
{
    const auto collection = clips.GetClipEventCollection(clipId);
    if (collection == nullptr)
        return false;

    // The last edit of a note is undone first, so a coalesced chain of edits unwinds in order.
    std::vector<std::pair<size_t, MidiNotePtr>> batch;
    auto flush = [&] {
        if (batch.empty())
            return;
        MidiNoteList list;
        for (const auto& entry : batch)
            list.push_back(entry.second);
        collection->applyQueuedChanges(list);
        batch.clear();
    };

    bool ok = true;
    for (size_t i = records.size(); i-- > 0;)
    {
        const auto& record = records[i];
        if (!record.identityNoteOn.has_value() || !record.identityNoteOff.has_value())
        {
            ok = false;
            continue;
        }
        auto found = collection->getMatchingNotes(*record.identityNoteOn, *record.identityNoteOff);
        if (found.empty() || Contains(batch, found))
        {
            flush();
            found = collection->getMatchingNotes(*record.identityNoteOn, *record.identityNoteOff);
        }
        if (found.empty())
        {
            ok = false;
            continue;
        }
        QueueFieldsFromMessages(*found.front(), record.savedNoteOn, record.savedNoteOff);
        batch.emplace_back(i, found.front());
    }
    flush();
    return ok;
}

juce::UndoableAction* UndoableEditNote::createCoalescedAction(juce::UndoableAction* nextAction)
{
    const auto* next = dynamic_cast<const UndoableEditNote*>(nextAction);
    if (next == nullptr || next->clipId != clipId)
        return nullptr;
    auto combined = records;
    combined.insert(combined.end(), next->records.begin(), next->records.end());
    return new UndoableEditNote(clips, clipId, std::move(combined));
}

// ---- UndoableRemoveNote ----

UndoableRemoveNote::UndoableRemoveNote(ClipController& clipController, const juce::Uuid& id, std::vector<PryxMidiNote> notes)
    : clips(clipController), clipId(id), removedNotes(std::move(notes))
{
    // Undo adds these copies back; edits an editor left queued on them must not come along.
    for (auto& note : removedNotes)
        note.CancelQueuedChanges();
}

UndoableRemoveNote::UndoableRemoveNote(ClipController& clipController, const juce::Uuid& id, const PryxMidiNote& note)
    : UndoableRemoveNote(clipController, id, std::vector<PryxMidiNote> { note })
{
}

UndoableRemoveNote::UndoableRemoveNote(ClipController& clipController, const juce::Uuid& id,
                                       const std::shared_ptr<PryxMidiNote>& note)
    : UndoableRemoveNote(clipController, id, note != nullptr ? std::vector<PryxMidiNote> { *note } : std::vector<PryxMidiNote> {})
{
}

UndoableRemoveNote::UndoableRemoveNote(ClipController& clipController, const juce::Uuid& id, const MidiNoteVector& notes)
    : UndoableRemoveNote(clipController, id, CopiesOf(notes))
{
}

bool UndoableRemoveNote::perform()
{
    const auto collection = clips.GetClipEventCollection(clipId);
    return collection != nullptr && collection->removeNotes(removedNotes) == pz::Result_Success;
}

bool UndoableRemoveNote::undo()
{
    const auto collection = clips.GetClipEventCollection(clipId);
    if (collection == nullptr)
        return false;
    auto added = collection->addNotes(removedNotes);
    if (added.size() != removedNotes.size())
        return false;
    removedNotes = CopiesOf(added);
    return true;
}

juce::UndoableAction* UndoableRemoveNote::createCoalescedAction(juce::UndoableAction* nextAction)
{
    const auto* next = dynamic_cast<const UndoableRemoveNote*>(nextAction);
    if (next == nullptr || next->clipId != clipId)
        return nullptr;
    auto combined = removedNotes;
    combined.insert(combined.end(), next->removedNotes.begin(), next->removedNotes.end());
    return new UndoableRemoveNote(clips, clipId, std::move(combined));
}

// ---- UndoableTranslateNotes ----

UndoableTranslateNotes::UndoableTranslateNotes(ClipController& clipController, const juce::Uuid& id, int64_t amount)
    : clips(clipController), clipId(id), delta(amount)
{
}

bool UndoableTranslateNotes::perform()
{
    const auto collection = clips.GetClipEventCollection(clipId);
    return collection != nullptr && collection->translate(delta) == pz::Result_Success;
}

bool UndoableTranslateNotes::undo()
{
    const auto collection = clips.GetClipEventCollection(clipId);
    return collection != nullptr && collection->translate(-delta) == pz::Result_Success;
}

juce::UndoableAction* UndoableTranslateNotes::createCoalescedAction(juce::UndoableAction* nextAction)
{
    const auto* next = dynamic_cast<const UndoableTranslateNotes*>(nextAction);
    if (next == nullptr || next->clipId != clipId)
        return nullptr;
    return new UndoableTranslateNotes(clips, clipId, delta + next->delta);
}

// ---- UndoableStretchMidiEvents ----

UndoableStretchMidiEvents::UndoableStretchMidiEvents(ClipController& clipController, const juce::Uuid& id,
                                                     double stretchFactor, double stretchOffset)
    : clips(clipController), clipId(id), factor(stretchFactor), offset(stretchOffset)
{
}

bool UndoableStretchMidiEvents::perform()
{
    result = pz::Result_Error;
    if (factor == 0.0)
        return false;
    Region region;
    if (!clips.ClipExists(clipId) || !clips.IsMidiClip(clipId)
        || clips.GetClipRegion(clipId, region) != pz::Result_Success)
        return false;
    const auto clip = clips.GetMidiClip(clipId);
    if (clip == nullptr)
        return false;

    savedCollection = clip->GetEventCollection();
    PerformChild<UndoableSaveRestoreClipRegion>(clips, clipId);

    clips.ScaleMidiClipEvents(clipId, factor, offset, region.GetDataStart(), false);
    // The stretch makes a new collection; the same one means the clip controller refused.
    if (clip->GetEventCollection() == savedCollection)
    {
        savedCollection.reset();
        UndoChildren(true);
        return false;
    }
    result = pz::Result_Success;
    return true;
}

bool UndoableStretchMidiEvents::undo() { return RestoreSavedCollection(*this, clips, clipId, savedCollection); }

// ---- UndoableSetMidiEventCollection ----

UndoableSetMidiEventCollection::UndoableSetMidiEventCollection(ClipController& clipController, const juce::Uuid& id,
                                                               std::shared_ptr<MidiEventCollection> collection)
    : clips(clipController), clipId(id), newCollection(std::move(collection))
{
}

bool UndoableSetMidiEventCollection::perform()
{
    Region region;
    if (newCollection == nullptr || clips.GetClipRegion(clipId, region) != pz::Result_Success)
        return false;
    const auto clip = clips.GetMidiClip(clipId);
    if (clip == nullptr)
        return false;

    savedCollection = clip->GetEventCollection();
    PerformChild<UndoableSaveRestoreClipRegion>(clips, clipId);
    clip->SetEventCollection(newCollection);

    // Fit the clip to the new events, all in micro-ticks.
    int64_t earliest = std::numeric_limits<int64_t>::max();
    int64_t latest = std::numeric_limits<int64_t>::min();
    for (const auto& event : newCollection->getAllEvents())
    {
        const double t = event->GetTime();
        if (t < 0.0)
            continue;
        earliest = std::min(earliest, Time::TruncatedInt64(t));
        latest = std::max(latest, Time::TruncatedInt64(t + event->GetDuration()));
    }
    // An empty collection leaves the region as it was rather than shrinking the clip to nothing.
    if (earliest <= latest)
    {
        clip->SetSourceLength(Time::FromUTicks(latest));
        clip->SetRegionDataStart(0, Time::FromUTicks(earliest));
        clip->SetRegionDataLength(0, Time::FromUTicks(latest - earliest));
        clip->SetRegionRenderStart(0, Time::FromUTicks(earliest));
        clip->SetRegionPosition(0, Time::FromUTicks(earliest));
        clip->SetRegionRenderEnd(0, Time::FromUTicks(latest));
    }
    return true;
}

bool UndoableSetMidiEventCollection::undo() { return RestoreSavedCollection(*this, clips, clipId, savedCollection); }
} // namespace pryx
