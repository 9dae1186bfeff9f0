#pragma once

// Which MIDI messages a chain hands to its instrument: a key range, a velocity range and a
// channel. Racks split their incoming notes between member chains with it. Also the held-note
// tracker the MIDI recorder keeps to close notes still down when its input changes.
#include "UlvoPersistObject.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace pryx
{
class MIDIFilter final : public pz::UlvoPersist::UlvoPersistObject<MIDIFilter>
{
public:
    static constexpr const char* PersistClassName = "pryx::MIDIFilter";
    using Range = std::pair<uint8_t, uint8_t>; // lowest, highest; lowest above highest drops every note

    MIDIFilter() = default;
    // Copies the five values, not the persistence state.
    MIDIFilter(const MIDIFilter& other);
    MIDIFilter& operator=(const MIDIFilter& other);

    void SetNoteRange(Range range);
    Range GetNoteRange() const;
    void SetVelocityRange(Range range);
    Range GetVelocityRange() const;
    // 0 accepts every channel, 1 to 16 only note messages on that channel; larger values become 16.
    void SetChannel(uint8_t channel);
    uint8_t GetChannel() const { return channel.load(std::memory_order_relaxed); }

    // Messages other than notes always pass. Note-offs (and note-ons of velocity 0) skip the
    // velocity test, so a velocity zone never leaves the notes it started hanging.
    bool Accepts(const juce::MidiMessage& message) const;

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("midf"); }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    // Read by the engine while the user interface may change them: one byte each, no lock.
    std::atomic<uint8_t> lowestNote { 0 };
    std::atomic<uint8_t> highestNote { 127 };
    std::atomic<uint8_t> lowestVelocity { 0 };
    std::atomic<uint8_t> highestVelocity { 127 };
    std::atomic<uint8_t> channel { 0 };
};

// The note-ons that hold notes down, by (channel, note); channel 1 to 16, 0 for system messages.
class HeldNoteTracker
{
public:
    // A note-on with velocity stores (or replaces) its note; a note-off or a note-on of velocity 0
    // releases it; anything else is ignored.
    void HandleMessage(const juce::MidiMessage& message);
    bool IsHeld(int channel, int note) const;
    void Clear() { held.clear(); }
    // Copies of the held note-ons, ordered by channel, then note.
    std::vector<juce::MidiMessage> GetHeldNoteOns() const;

private:
    std::map<std::pair<int, int>, juce::MidiMessage> held;
};
} // namespace pryx
