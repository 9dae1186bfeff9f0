#pragma once

// Timed MIDI events and notes of a MIDI clip. Stamps are micro-ticks (960,000,000 per quarter note).
// A note is an event of a note-on and its note-off, plus queued edits that an editor sets during a
// drag: every accessor reports the queued values at once; the messages change only when the edits
// are applied under the write lock of the collection holding the note.
#include "Model/PryxEvent.h"
#include "Time/Time.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace pryx
{
class PryxMidiEvent : public PryxEvent
{
public:
    PryxMidiEvent() = default;
    explicit PryxMidiEvent(const juce::MidiMessage& message);
    PryxMidiEvent(const PryxMidiEvent&) = default;
    PryxMidiEvent(PryxMidiEvent&&) = default;
    PryxMidiEvent& operator=(const PryxMidiEvent&) = default;
    PryxMidiEvent& operator=(PryxMidiEvent&&) = default;
    ~PryxMidiEvent() override = default;

    pz::Result OnPersistBegin(pz::UlvoPersist::UlvoPersistDDX&) override { return pz::Result_Success; }
    pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX&) override { return pz::Result_Success; }
    // The record written inside the owner's chunk: int32 message count, then per message an int32
    // byte count, the stamp as a double and the bytes. Only version 0 exchanges anything.
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

    // Stamp of the first message; -1.0 without messages.
    virtual double GetTime() const;
    // 0.0 for a plain event.
    virtual double GetDuration() const;
    // A number of MidiEventKind; 0 when no kind applies.
    virtual int32_t GetEventType() const;

    const std::vector<juce::MidiMessage>& GetMessages() const noexcept { return messages; }
    std::vector<juce::MidiMessage>& GetMessages() noexcept { return messages; }
    void SetMessages(std::vector<juce::MidiMessage> newMessages) { messages = std::move(newMessages); }

protected:
    std::vector<juce::MidiMessage> messages;
};

class PryxMidiNote : public PryxMidiEvent, public PryxRange<int64_t>
{
public:
    // Note 0 on channel 1 with velocity 1, both messages at 0.
    PryxMidiNote();
    // Velocity 0..1 becomes 0..127; the channel 1..16 is clamped into the status nibble.
    PryxMidiNote(const juce::Uuid& clipId, double noteOnTime, double noteOffTime, int32_t channel, int32_t noteNumber,
                 float velocity);
    // The note-off is made to name the note-on's note number.
    PryxMidiNote(const juce::MidiMessage& noteOn, const juce::MidiMessage& noteOff, const juce::Uuid& clipId);
    // The range is taken from the stamps only when the event has exactly two messages.
    explicit PryxMidiNote(const PryxMidiEvent& event);
    // Copies everything but the removed flag, which starts clear.
    PryxMidiNote(const PryxMidiNote& other);
    // Assigns the event and the range only; the target keeps its clip id, queued edits and flags.
    PryxMidiNote& operator=(const PryxMidiNote& other);
    ~PryxMidiNote() override = default;

    double GetDuration() const override;
    int32_t GetEventType() const override { return 2; }

    // The queued value when one is set, else the messages' value, else 0.
    double GetTimeValue() const;
    double GetNoteOffTime() const;
    int32_t GetNoteNumber() const;
    int32_t GetVelocity() const;

    // Writes the queued values into the messages and the range and clears them; returns 0.
    pz::Result ApplyQueuedChanges();

    // Each setter queues one value and marks the note pending.
    void QueuePitch(int32_t noteNumber);
    void QueueVelocity(int32_t velocity);
    void QueueChannel(int32_t channel);
    void QueueNoteOnTime(double time);
    void QueueNoteOffTime(double time);
    void SetPitchQueued(bool queued) noexcept { pitchQueued.store(queued, std::memory_order_relaxed); }
    // Drops every queued value and clears both flags.
    void CancelQueuedChanges();

    int32_t GetQueuedPitch() const noexcept { return queuedPitch.load(std::memory_order_relaxed); }
    int32_t GetQueuedVelocity() const noexcept { return queuedVelocity.load(std::memory_order_relaxed); }
    int32_t GetQueuedChannel() const noexcept { return queuedChannel.load(std::memory_order_relaxed); }
    double GetQueuedNoteOnTime() const noexcept { return queuedNoteOnTime.load(std::memory_order_relaxed); }
    double GetQueuedNoteOffTime() const noexcept { return queuedNoteOffTime.load(std::memory_order_relaxed); }
    bool IsPending() const noexcept { return pending.load(std::memory_order_relaxed); }
    bool IsPitchQueued() const noexcept { return pitchQueued.load(std::memory_order_relaxed); }

    // Set once the note has left its collection; holders of a shared pointer see it is gone.
    bool IsRemoved() const noexcept { return removed.load(std::memory_order_acquire); }
    void SetRemoved() noexcept { removed.store(true, std::memory_order_release); }

    const juce::Uuid& GetClipId() const noexcept { return clipId; }
    void SetClipId(const juce::Uuid& id) { clipId = id; }

    // Data byte 1 of the note-on as filed, ignoring a queued pitch; -1 without a message.
    int32_t GetFiledNoteNumber() const noexcept;

private:
    void SetRangeFromMessages() noexcept;

    juce::Uuid clipId = juce::Uuid::null();
    // Editors write these on the message thread while readers on other threads may look.
    std::atomic<int32_t> queuedPitch { -1 };
    std::atomic<int32_t> queuedVelocity { -1 };
    std::atomic<int32_t> queuedChannel { -1 };
    std::atomic<double> queuedNoteOnTime { -1.0 };
    std::atomic<double> queuedNoteOffTime { -1.0 };
    std::atomic<bool> pending { false };
    std::atomic<bool> pitchQueued { false };
    std::atomic<bool> removed { false };
};

namespace MidiBytes
{
// Byte `index` of a message; 0 past its end.
inline uint8_t At(const juce::MidiMessage& message, int index) noexcept
{
    return index >= 0 && index < message.getRawDataSize() ? message.getRawData()[index] : uint8_t(0);
}
// A copy of the message with byte `index` replaced; messages of up to 8 bytes need no allocation.
juce::MidiMessage WithByte(const juce::MidiMessage& message, int index, uint8_t value);
// Rounds to nearest (ties to even) and clamps to 0..127; NaN gives 0.
uint8_t VelocityByte(double velocityTimes127) noexcept;
} // namespace MidiBytes
} // namespace pryx
