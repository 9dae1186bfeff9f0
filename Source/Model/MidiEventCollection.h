#pragma once

// The event store of one MIDI clip: notes filed by pitch (one list per note number, each ordered by
// start) and the other MIDI events in one list ordered by time. Every operation takes the
// collection's read-write lock; the audio thread only tries it (GetLock) and then queries, which
// re-enter the lock without waiting. Results are copies of shared pointers, valid after the lock
// is released. Change hints go out on the owner clip's broadcaster. Persisted as chunk "mdcl".
#include "Model/PryxMidiEvent.h"
#include "UlvoPersistObject.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <any>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pryx
{
class MediaClip;

using MidiNotePtr = std::shared_ptr<PryxMidiNote>;
using MidiNoteList = std::vector<MidiNotePtr>;
using MidiEventPtr = std::shared_ptr<PryxMidiEvent>;
using MidiEventList = std::vector<MidiEventPtr>;

// Orders events by first stamp, second stamp and the first three bytes, as lower-case hex text;
// bytes past the end of a shorter message count as 00. Empty for an event without messages.
std::string MidiEventKey(const PryxMidiEvent& event);

class MidiEventCollection final : public pz::UlvoPersist::UlvoPersistObject<MidiEventCollection>
{
public:
    static constexpr const char* PersistClassName = "pryx::MidiEventCollection";
    static constexpr int NumPitches = 128;

    using PitchPair = std::pair<int, int>;
    using TimePair = std::pair<int64_t, int64_t>;

    // The owner is not owned; it may be null for a collection that belongs to no clip yet.
    explicit MidiEventCollection(MediaClip* owner);
    // The caller has matched the sequence's note pairs (updateMatchedPairs).
    MidiEventCollection(juce::MidiMessageSequence sequence, MediaClip* owner);
    // Note events first, then the other events in time order.
    MidiEventCollection(MidiEventList events, MediaClip* owner);

    MidiEventCollection(const MidiEventCollection&) = delete;
    MidiEventCollection& operator=(const MidiEventCollection&) = delete;

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("mdcl"); }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    const juce::ReadWriteLock& GetLock() const noexcept { return lock; }
    MediaClip* GetOwner() const noexcept { return owner; }

    // ---- Queries (times in micro-ticks) ----
    MidiNoteList getNotes() const;
    MidiEventList getAllEvents() const;
    int getNoteCount() const;
    int getEventCount() const;
    int getLowestPitch() const;
    int getHighestPitch() const;
    MidiNoteList getAllNotesInPitchRange(int pitchA, int pitchB) const;
    MidiNoteList getNotesInRange(PitchPair pitches, TimePair times) const;
    MidiNoteList getNotesStartingIn(int64_t from, int64_t to) const;
    // Appends to `out`; allocates nothing while `out` has room, so the render can reuse a buffer.
    void getNotesStartingIn(int64_t from, int64_t to, MidiNoteList& out) const;
    MidiNoteList getNotesStartingInPitchRange(PitchPair pitches, TimePair times) const;
    MidiEventList getEventsInRange(int64_t from, int64_t to) const;
    void getEventsInRange(int64_t from, int64_t to, MidiEventList& out) const;
    MidiNoteList getNotesNear(int noteNumber, int64_t time) const;
    MidiNotePtr getNoteAt(int noteNumber, int64_t time) const;
    MidiNoteList getNotesWithRange(int noteNumber, int64_t start, int64_t end) const;
    MidiNoteList getNotesLike(const PryxMidiNote& note) const;
    MidiNoteList getMatchingNotes(const juce::MidiMessage& noteOn, const juce::MidiMessage& noteOff) const;
    MidiNotePtr findNote(const PryxMidiNote& note) const;
    MidiNoteList getLastNotesBefore(int64_t time) const;
    // Keyed by MidiEventKey; of equal keys the first met is kept.
    std::map<std::string, MidiNotePtr> getNoteSet() const;
    std::map<std::string, MidiEventPtr> getEventSet() const;
    double getFirstNoteStart() const;
    double getEndTime() const;
    void getUsedPitches(std::set<int>& pitches) const;
    // Appends every message with its stamp converted to `resolution` ticks per quarter; needs the
    // installed time manager for the model's own ticks per quarter.
    pz::Result exportToSequence(juce::MidiMessageSequence& sequence, double resolution) const;

    // ---- Edits ----
    void addEvent(const PryxMidiEvent& event);
    pz::Result setEvents(MidiEventList events);
    // 1 for an empty pointer, 13 for a note that is not a pair of messages with a note number 0..127.
    pz::Result addNote(const MidiNotePtr& note);
    MidiNoteList addNoteCopies(const MidiNoteList& notes);
    // Applies the values' queued edits in place, then adds copies; hint 5.
    MidiNoteList addNotes(std::vector<PryxMidiNote>& notes);
    MidiNotePtr createNote(int noteNumber, double noteOnTime, double noteOffTime, int channel, int velocity);
    pz::Result removeNote(const MidiNotePtr& note);
    pz::Result removeNotes(const std::vector<PryxMidiNote>& notes);
    MidiNoteList applyQueuedChanges(MidiNoteList notes);
    pz::Result translate(int64_t delta);

private:
    void fillFromSequence(const juce::MidiMessageSequence& sequence);
    juce::Uuid ownerId() const;
    void broadcast(int hint, const std::any& payload) const;
    void setOwnerSourceLengthToEnd();

    // Callers hold the lock.
    static void insertByStart(MidiNoteList& list, const MidiNotePtr& note);
    static bool eraseNote(MidiNoteList& list, const PryxMidiNote* note);
    double endTimeLocked() const;

    MediaClip* const owner;
    std::array<MidiNoteList, NumPitches> pitchLists;
    mutable juce::ReadWriteLock lock;
    MidiEventList events;
};
} // namespace pryx
