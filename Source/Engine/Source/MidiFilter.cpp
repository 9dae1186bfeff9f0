#include "Engine/Source/MidiFilter.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "MidiFilter";
constexpr const char* PersistName = "pryx::MIDIFilter::Persist";

bool IsNoteOff(uint8_t status, uint8_t velocity)
{
    return (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && velocity == 0);
}
} // namespace

MIDIFilter::MIDIFilter(const MIDIFilter& other)
{
    *this = other;
}

MIDIFilter& MIDIFilter::operator=(const MIDIFilter& other)
{
    SetNoteRange(other.GetNoteRange());
    SetVelocityRange(other.GetVelocityRange());
    SetChannel(other.GetChannel());
    return *this;
}

void MIDIFilter::SetNoteRange(Range range)
{
    lowestNote.store(range.first, std::memory_order_relaxed);
    highestNote.store(range.second, std::memory_order_relaxed);
}

MIDIFilter::Range MIDIFilter::GetNoteRange() const
{
    return { lowestNote.load(std::memory_order_relaxed), highestNote.load(std::memory_order_relaxed) };
}

void MIDIFilter::SetVelocityRange(Range range)
{
    lowestVelocity.store(range.first, std::memory_order_relaxed);
    highestVelocity.store(range.second, std::memory_order_relaxed);
}

MIDIFilter::Range MIDIFilter::GetVelocityRange() const
{
    return { lowestVelocity.load(std::memory_order_relaxed), highestVelocity.load(std::memory_order_relaxed) };
}

void MIDIFilter::SetChannel(uint8_t newChannel)
{
    channel.store(std::min<uint8_t>(newChannel, 16), std::memory_order_relaxed);
}

bool MIDIFilter::Accepts(const juce::MidiMessage& message) const
{
    if (message.getRawDataSize() < 1)
        return true;
    const uint8_t* data = message.getRawData();
    const uint8_t status = data[0];
    const uint8_t kind = status & 0xF0;
    if (kind != 0x80 && kind != 0x90)
        return true;

    // A truncated note message reads its missing bytes as 0.
    const int size = message.getRawDataSize();
    const uint8_t note = size > 1 ? data[1] : 0;
    const uint8_t velocity = size > 2 ? data[2] : 0;

    if (note < lowestNote.load(std::memory_order_relaxed) || note > highestNote.load(std::memory_order_relaxed))
        return false;
    if (!IsNoteOff(status, velocity)
        && (velocity < lowestVelocity.load(std::memory_order_relaxed)
            || velocity > highestVelocity.load(std::memory_order_relaxed)))
        return false;
    const uint8_t wanted = channel.load(std::memory_order_relaxed);
    return wanted == 0 || wanted == (status & 0x0F) + 1;
}

pz::Result MIDIFilter::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_NotImpl;

    uint8_t values[5] { lowestNote, highestNote, lowestVelocity, highestVelocity, channel };
    pz::Result result = pz::Result_Success;
    for (auto& value : values)
    {
        if (const auto r = ddx.Xfer(value); r != pz::Result_Success)
        {
            pz::Error::LogResult(r, SourcePath, PersistName, __LINE__);
            if (!pz::UlvoPersist::KeepGoingOnError)
                return r;
            result = r;
        }
    }
    // Loading changes the filter only once all five values are read.
    if (!ddx.IsSaving() && result == pz::Result_Success)
    {
        SetNoteRange({ values[0], values[1] });
        SetVelocityRange({ values[2], values[3] });
        SetChannel(values[4]);
    }
    return result;
}

//==============================================================================
void HeldNoteTracker::HandleMessage(const juce::MidiMessage& message)
{
    if (message.isNoteOn()) // velocity above 0
        held.insert_or_assign({ message.getChannel(), message.getNoteNumber() }, message);
    else if (message.isNoteOff()) // includes note-ons of velocity 0
        held.erase({ message.getChannel(), message.getNoteNumber() });
}

bool HeldNoteTracker::IsHeld(int channel, int note) const
{
    return held.count({ channel, note }) != 0;
}

std::vector<juce::MidiMessage> HeldNoteTracker::GetHeldNoteOns() const
{
    std::vector<juce::MidiMessage> notes;
    notes.reserve(held.size());
    for (const auto& [key, message] : held)
        if (message.isNoteOn())
            notes.push_back(message);
    return notes;
}
} // namespace pryx
