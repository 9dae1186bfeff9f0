#include "Model/PryxMidiEvent.h"

#include "Model/MidiEventKinds.h"
#include "UlvoPersistLog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Model/PryxMidiEvent";
constexpr const char* PersistName = "pryx::PryxMidiEvent::Persist";

// The smallest record of one message: its byte count and its stamp.
constexpr uint64_t MessageHeaderBytes = sizeof(int32_t) + sizeof(double);

bool IsNoteOnStatus(uint8_t status) noexcept { return status >= 0x90 && status <= 0x9F; }
bool IsNoteOffStatus(uint8_t status) noexcept { return status >= 0x80 && status <= 0x8F; }

// A note-off proper, or a note-on with velocity 0.
bool IsNoteOffMessage(const juce::MidiMessage& m) noexcept
{
    const uint8_t status = MidiBytes::At(m, 0);
    return IsNoteOffStatus(status) || (IsNoteOnStatus(status) && m.getRawDataSize() >= 3 && MidiBytes::At(m, 2) == 0);
}

int32_t ClassifyMeta(const juce::MidiMessage& m) noexcept
{
    const int size = m.getRawDataSize();
    const uint8_t type = MidiBytes::At(m, 1);
    if (type == 0x00 && size >= 2)
        return MidiEventKind::TrackMetaEvent;
    if (type == 0x2F && size >= 2)
        return MidiEventKind::EndOfTrackMetaEvent;
    if (type == 0x03 && size >= 2)
        return MidiEventKind::TrackNameEvent;
    if (type >= 0x01 && type <= 0x0F && size >= 2)
    {
        switch (type)
        {
            case 0x01: return MidiEventKind::TextMetaEvent;
            case 0x02: return MidiEventKind::CopyrightNoticeMetaEvent;
            case 0x04: return MidiEventKind::InstrumentNameMetaEvent;
            case 0x05: return MidiEventKind::LyricMetaEvent;
            case 0x06: return MidiEventKind::MarkerMetaEvent;
            case 0x07: return MidiEventKind::CuePointMetaEvent;
            default: return MidiEventKind::OtherTextMetaEvent;
        }
    }
    if (type == 0x51 && size >= 2)
        return MidiEventKind::TempoMetaEvent;
    if (type == 0x58 && size >= 2)
        return MidiEventKind::TimeSignatureMetaEvent;
    if (type == 0x59 && size >= 2)
        return MidiEventKind::KeySignatureMetaEvent;
    if (type == 0x20 && size >= 3 && MidiBytes::At(m, 2) == 0x01)
        return MidiEventKind::MidiChannelMetaEvent;
    return MidiEventKind::MetaEvent;
}

int32_t ClassifyPedal(uint8_t value, int32_t onKind) noexcept { return value >= 64 ? onKind : onKind + 1; }

int32_t ClassifySingle(const juce::MidiMessage& m) noexcept
{
    const uint8_t status = MidiBytes::At(m, 0);
    const uint8_t high = status & 0xF0;
    if (high == 0x90)
        return MidiEventKind::NoteOn;
    if (high == 0x80)
        return MidiEventKind::NoteOff;
    if (status == 0xF0)
        return MidiEventKind::Sysex;
    if (high == 0xB0)
    {
        const uint8_t controller = MidiBytes::At(m, 1);
        const uint8_t value = MidiBytes::At(m, 2);
        if (controller == 64)
            return ClassifyPedal(value, MidiEventKind::SustainPedalOn);
        if (controller == 66)
            return ClassifyPedal(value, MidiEventKind::SostenutoPedalOn);
        if (controller == 67)
            return ClassifyPedal(value, MidiEventKind::SoftPedalOn);
    }
    if (high == 0xC0)
        return MidiEventKind::ProgramChange;
    if (high == 0xE0)
        return MidiEventKind::PitchWheel;
    if (high == 0xA0)
        return MidiEventKind::Aftertouch;
    if (high == 0xD0)
        return MidiEventKind::ChannelPressure;
    if (high == 0xB0)
        return MidiEventKind::Controller;
    switch (status)
    {
        case 0xFF: return ClassifyMeta(m);
        case 0xFE: return MidiEventKind::ActiveSense;
        case 0xFA: return MidiEventKind::MidiStart;
        case 0xFB: return MidiEventKind::MidiContinue;
        case 0xFC: return MidiEventKind::MidiStop;
        case 0xF8: return MidiEventKind::MidiClock;
        case 0xF2: return MidiEventKind::SongPositionPointer;
        case 0xF1: return MidiEventKind::QuarterFrame;
        default: return MidiEventKind::MidiEvent;
    }
}

// Truncates a stamp toward zero into the note range, saturating at the int64 ends.
int64_t RangeValue(double stamp) noexcept { return Time::TruncatedInt64(stamp); }

} // namespace

namespace MidiBytes
{
juce::MidiMessage WithByte(const juce::MidiMessage& message, int index, uint8_t value)
{
    const int size = message.getRawDataSize();
    if (index < 0 || index >= size)
        return message;
    uint8_t small[8];
    if (size <= static_cast<int>(sizeof small))
    {
        std::copy_n(message.getRawData(), size, small);
        small[index] = value;
        return juce::MidiMessage(small, size, message.getTimeStamp());
    }
    std::vector<uint8_t> bytes(message.getRawData(), message.getRawData() + size);
    bytes[static_cast<size_t>(index)] = value;
    return juce::MidiMessage(bytes.data(), size, message.getTimeStamp());
}

uint8_t VelocityByte(double velocityTimes127) noexcept
{
    if (!(velocityTimes127 == velocityTimes127))
        return 0;
    const double rounded = std::nearbyint(std::clamp(velocityTimes127, 0.0, 127.0));
    return static_cast<uint8_t>(std::clamp(rounded, 0.0, 127.0));
}
} // namespace MidiBytes

// ---- PryxMidiEvent ------------------------------------------------------------------------------

PryxMidiEvent::PryxMidiEvent(const juce::MidiMessage& message) : messages { message } {}

double PryxMidiEvent::GetTime() const
{
    return messages.empty() ? -1.0 : messages.front().getTimeStamp();
}

double PryxMidiEvent::GetDuration() const { return 0.0; }

int32_t PryxMidiEvent::GetEventType() const
{
    if (messages.size() == 1)
        return ClassifySingle(messages.front());
    if (messages.size() == 2)
    {
        if (IsNoteOnStatus(MidiBytes::At(messages[0], 0)) && IsNoteOffMessage(messages[1]))
            return MidiEventKind::MidiNote;
        return MidiEventKind::None;
    }
    return MidiEventKind::None;
}

pz::Result PryxMidiEvent::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    // Later record versions are not ours to read; the event stays as it is.
    if (version != 0)
        return pz::Result_Success;

    auto fail = [](pz::Result r, int line) {
        pz::Error::LogResult(r, SourcePath, PersistName, line);
        return r;
    };

    if (ddx.IsSaving())
    {
        if (messages.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            return fail(pz::Result_Param, __LINE__);
        int32_t count = static_cast<int32_t>(messages.size());
        if (const auto r = ddx.Xfer(count); r != pz::Result_Success)
            return fail(r, __LINE__);
        for (const auto& message : messages)
        {
            int32_t size = message.getRawDataSize();
            double stamp = message.getTimeStamp();
            if (const auto r = ddx.Xfer(size); r != pz::Result_Success)
                return fail(r, __LINE__);
            if (const auto r = ddx.Xfer(stamp); r != pz::Result_Success)
                return fail(r, __LINE__);
            // Saving only reads from the buffer.
            if (const auto r = ddx.Xfer(static_cast<uint64_t>(size), const_cast<uint8_t*>(message.getRawData()));
                r != pz::Result_Success)
                return fail(r, __LINE__);
        }
        return pz::Result_Success;
    }

    // Loading: every count is checked against the bytes still in the stream before anything is
    // made for it, and a failure stops the record, since the fields after it cannot be trusted.
    // The event keeps its old messages unless the whole record was read.
    auto* stream = ddx.GetStream();
    if (stream == nullptr)
        return fail(pz::Result_Error, __LINE__);
    int32_t count = 0;
    if (const auto r = ddx.Xfer(count); r != pz::Result_Success)
        return fail(r, __LINE__);
    uint64_t left = 0;
    if (const auto r = pz::UlvoPersist::BytesLeft(*stream, &left); r != pz::Result_Success)
        return fail(r, __LINE__);
    if (count < 0 || static_cast<uint64_t>(count) > left / MessageHeaderBytes)
        return fail(pz::Result_BadRead, __LINE__);

    std::vector<juce::MidiMessage> loaded;
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t size = 0;
        double stamp = 0.0;
        if (const auto r = ddx.Xfer(size); r != pz::Result_Success)
            return fail(r, __LINE__);
        if (const auto r = ddx.Xfer(stamp); r != pz::Result_Success)
            return fail(r, __LINE__);
        if (const auto r = pz::UlvoPersist::BytesLeft(*stream, &left); r != pz::Result_Success)
            return fail(r, __LINE__);
        if (size <= 0 || static_cast<uint64_t>(size) > left || !std::isfinite(stamp))
            return fail(pz::Result_BadRead, __LINE__);
        bytes.resize(static_cast<size_t>(size));
        if (const auto r = ddx.Xfer(static_cast<uint64_t>(size), bytes.data()); r != pz::Result_Success)
            return fail(r, __LINE__);
        loaded.emplace_back(bytes.data(), size, stamp);
    }
    messages = std::move(loaded);
    return pz::Result_Success;
}

// ---- PryxMidiNote -------------------------------------------------------------------------------

PryxMidiNote::PryxMidiNote()
{
    messages.push_back(juce::MidiMessage(0x90, 0, 1, 0.0));
    messages.push_back(juce::MidiMessage(0x80, 0, 0, 0.0));
}

PryxMidiNote::PryxMidiNote(const juce::Uuid& id, double noteOnTime, double noteOffTime, int32_t channel,
                           int32_t noteNumber, float velocity)
    : clipId(id)
{
    const int nibble = std::clamp(channel - 1, 0, 15);
    const int note = noteNumber & 0x7F;
    const uint8_t velocityByte = MidiBytes::VelocityByte(static_cast<double>(velocity) * 127.0);
    messages.push_back(juce::MidiMessage(0x90 | nibble, note, velocityByte, noteOnTime));
    messages.push_back(juce::MidiMessage(0x80 | nibble, note, 0, noteOffTime));
    SetRangeFromMessages();
}

PryxMidiNote::PryxMidiNote(const juce::MidiMessage& noteOn, const juce::MidiMessage& noteOff, const juce::Uuid& id)
    : clipId(id)
{
    messages.push_back(noteOn);
    messages.push_back(noteOff);
    const uint8_t note = MidiBytes::At(noteOn, 1);
    for (auto& m : messages)
    {
        const uint8_t status = MidiBytes::At(m, 0);
        if (status >= 0x80 && status <= 0xAF)
            m = MidiBytes::WithByte(m, 1, note);
    }
    SetRangeFromMessages();
}

PryxMidiNote::PryxMidiNote(const PryxMidiEvent& event) : PryxMidiEvent(event)
{
    if (messages.size() == 2)
        SetRangeFromMessages();
}

PryxMidiNote::PryxMidiNote(const PryxMidiNote& other)
    : PryxMidiEvent(other),
      PryxRange<int64_t>(other),
      clipId(other.clipId),
      queuedPitch(other.GetQueuedPitch()),
      queuedVelocity(other.GetQueuedVelocity()),
      queuedChannel(other.GetQueuedChannel()),
      queuedNoteOnTime(other.GetQueuedNoteOnTime()),
      queuedNoteOffTime(other.GetQueuedNoteOffTime()),
      pending(other.IsPending()),
      pitchQueued(other.IsPitchQueued())
{
}

PryxMidiNote& PryxMidiNote::operator=(const PryxMidiNote& other)
{
    PryxMidiEvent::operator=(other);
    PryxRange<int64_t>::operator=(other);
    return *this;
}

void PryxMidiNote::SetRangeFromMessages() noexcept
{
    start = messages.size() > 0 ? RangeValue(messages[0].getTimeStamp()) : 0;
    end = messages.size() > 1 ? RangeValue(messages[1].getTimeStamp()) : 0;
}

double PryxMidiNote::GetDuration() const
{
    if (messages.size() < 2)
        return 0.0;
    return messages[1].getTimeStamp() - messages[0].getTimeStamp();
}

double PryxMidiNote::GetTimeValue() const
{
    if (const double queued = GetQueuedNoteOnTime(); queued != -1.0)
        return queued;
    return messages.empty() ? 0.0 : messages[0].getTimeStamp();
}

double PryxMidiNote::GetNoteOffTime() const
{
    if (const double queued = GetQueuedNoteOffTime(); queued != -1.0)
        return queued;
    return messages.size() < 2 ? 0.0 : messages[1].getTimeStamp();
}

int32_t PryxMidiNote::GetNoteNumber() const
{
    if (const int32_t queued = GetQueuedPitch(); queued != -1)
        return queued;
    return messages.empty() ? 0 : MidiBytes::At(messages[0], 1);
}

int32_t PryxMidiNote::GetVelocity() const
{
    if (const int32_t queued = GetQueuedVelocity(); queued != -1)
        return queued;
    if (messages.empty())
        return 0;
    const uint8_t status = MidiBytes::At(messages[0], 0);
    return status >= 0x80 && status <= 0x9F ? MidiBytes::At(messages[0], 2) : 0;
}

int32_t PryxMidiNote::GetFiledNoteNumber() const noexcept
{
    return messages.empty() ? -1 : MidiBytes::At(messages[0], 1);
}

void PryxMidiNote::QueuePitch(int32_t noteNumber)
{
    queuedPitch.store(noteNumber, std::memory_order_relaxed);
    pending.store(true, std::memory_order_relaxed);
}

void PryxMidiNote::QueueVelocity(int32_t velocity)
{
    queuedVelocity.store(velocity, std::memory_order_relaxed);
    pending.store(true, std::memory_order_relaxed);
}

void PryxMidiNote::QueueChannel(int32_t channel)
{
    queuedChannel.store(channel, std::memory_order_relaxed);
    pending.store(true, std::memory_order_relaxed);
}

void PryxMidiNote::QueueNoteOnTime(double time)
{
    queuedNoteOnTime.store(time, std::memory_order_relaxed);
    pending.store(true, std::memory_order_relaxed);
}

void PryxMidiNote::QueueNoteOffTime(double time)
{
    queuedNoteOffTime.store(time, std::memory_order_relaxed);
    pending.store(true, std::memory_order_relaxed);
}

void PryxMidiNote::CancelQueuedChanges()
{
    queuedPitch.store(-1, std::memory_order_relaxed);
    queuedVelocity.store(-1, std::memory_order_relaxed);
    queuedChannel.store(-1, std::memory_order_relaxed);
    queuedNoteOnTime.store(-1.0, std::memory_order_relaxed);
    queuedNoteOffTime.store(-1.0, std::memory_order_relaxed);
    pending.store(false, std::memory_order_relaxed);
    pitchQueued.store(false, std::memory_order_relaxed);
}

pz::Result PryxMidiNote::ApplyQueuedChanges()
{
    const size_t paired = std::min<size_t>(messages.size(), 2);

    if (const int32_t pitch = queuedPitch.exchange(-1, std::memory_order_relaxed); pitch != -1)
    {
        for (size_t i = 0; i < paired; ++i)
        {
            const uint8_t status = MidiBytes::At(messages[i], 0);
            if (status >= 0x80 && status <= 0xAF)
                messages[i] = MidiBytes::WithByte(messages[i], 1, static_cast<uint8_t>(pitch & 0x7F));
        }
    }

    if (const int32_t velocity = queuedVelocity.exchange(-1, std::memory_order_relaxed); velocity != -1)
    {
        const double v = std::clamp(static_cast<double>(velocity) / 127.0, 0.0, 1.0);
        if (!messages.empty())
        {
            const uint8_t status = MidiBytes::At(messages[0], 0);
            if (status >= 0x80 && status <= 0x9F)
                messages[0] = MidiBytes::WithByte(messages[0], 2, MidiBytes::VelocityByte(v * 127.0));
        }
    }

    if (const int32_t channel = queuedChannel.exchange(-1, std::memory_order_relaxed); channel != -1)
    {
        // A channel outside 1..16 would spill into the status' high nibble.
        const uint8_t nibble = static_cast<uint8_t>(std::clamp(channel, 1, 16) - 1);
        for (size_t i = 0; i < paired; ++i)
        {
            const uint8_t status = MidiBytes::At(messages[i], 0);
            if (status < 0xF0)
                messages[i] = MidiBytes::WithByte(messages[i], 0, static_cast<uint8_t>((status & 0xF0) | nibble));
        }
    }

    if (const double onTime = queuedNoteOnTime.exchange(-1.0, std::memory_order_relaxed); onTime != -1.0)
    {
        if (!messages.empty())
        {
            messages[0].setTimeStamp(onTime);
            start = RangeValue(onTime);
        }
    }

    if (const double offTime = queuedNoteOffTime.exchange(-1.0, std::memory_order_relaxed); offTime != -1.0)
    {
        if (messages.size() > 1)
        {
            messages[1].setTimeStamp(offTime);
            end = RangeValue(offTime);
        }
    }

    pending.store(false, std::memory_order_relaxed);
    pitchQueued.store(false, std::memory_order_relaxed);
    return pz::Result_Success;
}
} // namespace pryx
