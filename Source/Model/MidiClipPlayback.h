#pragma once

// The MIDI clip's road to sound: its notes, events and controller automation rendered into one
// MidiBuffer per audio block, with every started note tracked until its note-off, notes and
// controllers chased where playback starts, and the transport's start, stop and jumps answered.
// The render side only tries its locks and skips the block when one is busy; it allocates nothing
// once Prepare has reserved the working storage.
#include "Model/AutomationCollection.h"
#include "Model/MidiClip.h"
#include "Time/ITransport.h"
#include "Time/Time.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

namespace pryx
{
struct MidiControllerState
{
    Time position = Time::FromUTicks(0);
    std::map<int, juce::MidiMessage> controllerMessages;
    std::map<int, bool> controllerChanged;

    // Keeps the earliest control change of each controller among the events before data time q.
    void Rebuild(const MidiEventList& events, const Time& q, const Time& chasePosition);
    // Sends the remembered message of every controller that playback changed, and clears the marks.
    void FlushChanged(juce::MidiBuffer& buffer);
};

class MidiClipPlayback final : public ITransport::Listener
{
public:
    static constexpr int Result_BadRegion = 13;
    static constexpr int Result_NoTrack = 9;

    // Hands released note-offs to the clip's track for its next block; returns its result.
    using NoteOffSink = std::function<int(std::vector<juce::MidiMessage>)>;

    explicit MidiClipPlayback(MidiClip& clip);

    // Message thread: reserves the render's working storage.
    void Prepare(size_t maxNotes = 1024, size_t maxEvents = 4096);
    void SetNoteOffSink(NoteOffSink sink);

    // Audio thread. Sample positions count from the block start.
    int RenderRegion(int regionIndex, const Time& blockStart, const Time& blockLength, juce::MidiBuffer& buffer);
    // With a buffer the note-offs go into it at sample 0; without one they go to the note-off sink
    // (9 when there is none).
    int ReleaseSoundingNotes(juce::MidiBuffer* buffer);
    bool HasSoundingNotes() const;

    // Message side: prepare a start at a timeline position.
    void ChaseNotes(const Time& position);
    void ChaseControllers(const Time& position);

    void TransportStart() override;
    void TransportTimeSet(const Time& previous, const Time& now) override;
    void TransportStop() override;

    MidiControllerState GetControllerStateCopy() const;

private:
    // Callers hold the guard (and, for the render, the collection's read lock).
    void CollectMessages(const MidiEventCollection& events, int64_t from, int64_t to, juce::MidiBuffer& buffer);
    void RenderControllerAutomation(juce::MidiBuffer& buffer, int64_t from, int64_t to, int firstSample, int sampleCount);
    void AddMessageToBuffer(juce::MidiBuffer& buffer, juce::MidiMessage& message, int sampleOffset);
    void ReleaseLocked(juce::MidiBuffer* buffer, std::vector<juce::MidiMessage>* collected, int sampleOffset = 0);
    bool IsSounding(const PryxMidiNote* note) const noexcept;
    void InsertSounding(const MidiNotePtr& note);
    bool IsChased(const PryxMidiNote* note) const noexcept;

    MidiClip& clip;
    mutable juce::SpinLock guard;
    NoteOffSink noteOffSink;

    MidiNoteList sounding; // ordered by address
    MidiNoteList chased;
    juce::MidiBuffer pending;
    AutomationChangeMap automationScratch;
    MidiControllerState controllerState;
    bool controllerStateBuilt = false;

    // Per-span working lists, reused.
    MidiNoteList startCandidates;
    MidiNoteList starting;
    MidiNoteList ending;
    MidiEventList plainEvents;
    std::vector<juce::MidiMessage> messages;
};
} // namespace pryx
