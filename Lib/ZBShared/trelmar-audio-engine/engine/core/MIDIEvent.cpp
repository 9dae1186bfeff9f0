#include "core/MIDIEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string_view>

#include "core/ByteStreamUtils.h"
#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "core/StaticTables.h"

namespace
{
bool isChannelStatus(uint8_t status)
{
    return status >= 0x80 && status < 0xF0;
}

uint8_t clampData(uint8_t byte)
{
    return (byte & 0x80) ? 127 : byte;
}

// Printed text is kept below 1024 characters, as with a fixed line buffer.
constexpr size_t kMaxTextChars = 1023;

void appendFormatted(std::string& text, std::string_view piece)
{
    if (text.size() < kMaxTextChars)
        text.append(piece.substr(0, kMaxTextChars - text.size()));
}

constexpr size_t kReadChunk = 64 * 1024;
} // namespace

uint8_t MIDIEvent::getEventType(bool noteOnZeroIsNoteOff) const
{
    uint8_t type = isChannelStatus(status) ? static_cast<uint8_t>(status & 0xF0) : status;
    if (noteOnZeroIsNoteOff && type == NOTE_ON && b.velocity == 0)
        type = NOTE_OFF;
    return type;
}

uint8_t MIDIEvent::getChannel() const
{
    return status == META_EVENT ? 0xFF : static_cast<uint8_t>(status & 0x0F);
}

uint8_t MIDIEvent::getControllerID() const
{
    ZB_ASSERT_AS(getEventType() == CONTROL_CHANGE, "getEventType() == CONTROL_CHANGE", "MIDIEvent::getControllerID",
                 "Event is not CONTROL_CHANGE");
    return a.cc.controller;
}

bool MIDIEvent::isValid() const
{
    if (status < 0x80)
        return false;
    switch (getEventType())
    {
        case NOTE_OFF:
            return a.noteNumber >= 0 && a.noteNumber <= 127 && (b.velocity <= 127 || b.velocity == 255);
        case NOTE_ON:
            return a.noteNumber >= 0 && a.noteNumber <= 127 && b.velocity <= 127;
        case POLY_AFTER_TOUCH:
            return a.noteNumber >= 0 && a.noteNumber <= 127;
        case CONTROL_CHANGE:
            return a.cc.controller <= 127 && a.cc.value <= 127;
        case PROGRAM:
        case CHANNEL_AFTER_TOUCH:
            return a.byte <= 127;
        case PITCH_WHEEL:
            return a.value14 < 0x4000;
        case SYS_EX_END:
        case 0xF9:
            return false;
        default:
            return true;
    }
}

bool MIDIEvent::isPerformanceEvent() const
{
    if (!isValid())
        return false;
    switch (getEventType())
    {
        case NOTE_OFF:
        case NOTE_ON:
        case POLY_AFTER_TOUCH:
        case CHANNEL_AFTER_TOUCH:
        case PITCH_WHEEL:
            return true;
        case CONTROL_CHANGE:
        {
            const int c = a.cc.controller;
            return !(c == 0 || c == 6 || c == 32 || c == 38 || (c >= 96 && c <= 101) || c >= 120);
        }
        default:
            return false;
    }
}

bool MIDIEvent::operator<(const MIDIEvent& other) const
{
    if (time != other.time)
        return time < other.time;
    const uint8_t t1 = getEventType();
    const uint8_t t2 = other.getEventType();
    if (t1 != t2)
    {
        if (t1 == NOTE_OFF)
            return true;
        if (t2 == NOTE_OFF)
            return false;
        if (t1 == CONTROL_CHANGE)
            return true;
        return false;
    }
    if (t1 == NOTE_OFF || t1 == NOTE_ON || t1 == POLY_AFTER_TOUCH)
        return a.noteNumber < other.a.noteNumber;
    return false;
}

std::string MIDIEvent::to_string() const
{
    const uint8_t type = isChannelStatus(status) ? static_cast<uint8_t>(status & 0xF0) : status;
    std::string text;
    appendFormatted(text, zb::formatCLocale("%10d 0x%02X %-15s", time, status, midiStatusName(type).c_str()));
    const int channel = status & 0x0F;

    switch (getEventType())
    {
        case NOTE_OFF:
        case NOTE_ON:
            appendFormatted(text, zb::formatCLocale(" ch:%-2d nn:%-3d vv:%-3d", channel, a.noteNumber, b.velocity));
            break;
        case POLY_AFTER_TOUCH:
            appendFormatted(text, zb::formatCLocale(" ch:%-2d kk:%-3d vv:%-3d", channel, a.noteNumber, b.velocity));
            break;
        case CONTROL_CHANGE:
            if (a.cc.controller == 120)
                appendFormatted(text, zb::formatCLocale(" ch:%-2d CTL_ALL_SOUND_OFF", channel));
            else if (a.cc.controller == 121)
                appendFormatted(text, zb::formatCLocale(" ch:%-2d CTL_RESET_ALL_CTL", channel));
            else if (a.cc.controller == 123)
                appendFormatted(text, zb::formatCLocale(" ch:%-2d CTL_ALL_NOTES_OFF", channel));
            else
                appendFormatted(text,
                                zb::formatCLocale(" ch:%-2d kk:%-3d vv:%-3d", channel, a.cc.controller, a.cc.value));
            break;
        case PROGRAM:
            appendFormatted(text, zb::formatCLocale(" ch:%-2d program:%-3d", channel, a.byte));
            break;
        case CHANNEL_AFTER_TOUCH:
            appendFormatted(text, zb::formatCLocale(" ch:%-2d vv:%-3d", channel, a.byte));
            break;
        case PITCH_WHEEL:
            appendFormatted(text, zb::formatCLocale(" ch:%-2d pitchwheel:%d", channel, a.value14));
            break;
        case SYS_EX:
            for (uint8_t byte : data)
            {
                if (text.size() >= kMaxTextChars)
                    break;
                appendFormatted(text, zb::formatCLocale(" 0x%02X", byte));
            }
            break;
        case SONG_POSITION:
            appendFormatted(text, zb::formatCLocale(" songPosition:%d", a.value14));
            break;
        case SONG_NUMBER:
            appendFormatted(text, zb::formatCLocale(" songNumber:%d", a.byte));
            break;
        case 0xF1:
        case 0xF4:
        case 0xF5:
        case TUNE_REQUEST:
        case SYS_EX_END:
        case TIMING_CLOCK:
        case START_SEQUENCE:
        case CONTINUE_SEQUENCE:
        case STOP_SEQUENCE:
        case 0xFD:
        case ACTIVE_SENSING:
            break;
        case META_EVENT:
        {
            appendFormatted(text, zb::formatCLocale(" 0x%02x %-23s", a.metaType & 0xFF,
                                                    midiMetaEventName(a.metaType).c_str()));
            if (a.metaType == META_SET_TEMPO)
                appendFormatted(text, zb::formatCLocale(" %u => %.1lf", b.microsPerQuarter,
                                                        60000000.0 / b.microsPerQuarter));
            else if (a.metaType == META_TIME_SIGNATURE)
                appendFormatted(text, zb::formatCLocale(" nn:%d dd:%d cc:%d bb:%d => %-s", b.timeSig.nn, b.timeSig.dd,
                                                        b.timeSig.cc, b.timeSig.bb,
                                                        MusicUtils::timeSigToString(b.timeSig.nn, b.timeSig.dd).c_str()));
            else if (a.metaType == META_KEY_SIGNATURE)
                appendFormatted(text, zb::formatCLocale(" sf:%d mi:%d => %-s", b.keySig.sf, b.keySig.mi,
                                                        MusicUtils::keySigToString(getKeySig()).c_str()));
            else
            {
                appendFormatted(text, " ");
                appendFormatted(text, getDataAsString());
            }
            break;
        }
        default:
            zb::reportAssertionFailure("false", __FILE__, __LINE__, "MIDIEvent::to_string", "Unknown event type 0x%02x",
                                       status);
            break;
    }
    return text;
}

void MIDIEvent::setData(const uint8_t* bytes, uint32_t length)
{
    if (bytes == nullptr)
        data.clear();
    else
        data.assign(bytes, bytes + length);
}

void MIDIEvent::transpose(int semitones)
{
    const uint8_t type = getEventType(false);
    if (type == NOTE_OFF || type == NOTE_ON || type == POLY_AFTER_TOUCH)
        a.noteNumber += semitones;
}

bool MIDIEvent::read(std::istream& in, uint8_t runningStatus)
{
    try
    {
        const uint8_t first = readUInt8(in);
        if (first < 0x80)
        {
            status = runningStatus;
            in.unget();
        }
        else
        {
            status = first;
        }

        const uint8_t type = isChannelStatus(status) ? static_cast<uint8_t>(status & 0xF0) : status;
        if (status < 0x80 || status == 0xF9)
        {
            zb::notice("AudioEngine: #### Unknown event type 0x%02x\n", status);
            return false;
        }

        switch (type)
        {
            case NOTE_OFF:
            case NOTE_ON:
            case POLY_AFTER_TOUCH:
                a.noteNumber = readUInt8(in);
                b.velocity = clampData(readUInt8(in));
                break;
            case CONTROL_CHANGE:
                a.cc.controller = readUInt8(in);
                a.cc.value = clampData(readUInt8(in));
                break;
            case PROGRAM:
            case SONG_NUMBER:
                a.byte = readUInt8(in);
                break;
            case CHANNEL_AFTER_TOUCH:
                a.byte = clampData(readUInt8(in));
                break;
            case PITCH_WHEEL:
            case SONG_POSITION:
            {
                const uint16_t lo = readUInt8(in) & 0x7F;
                const uint16_t hi = readUInt8(in) & 0x7F;
                a.value14 = static_cast<uint16_t>(hi * 128 + lo);
                break;
            }
            case SYS_EX:
            {
                std::vector<uint8_t> bytes;
                uint8_t byte = 0;
                while (((byte = readUInt8(in)) & 0x80) == 0)
                    bytes.push_back(byte);
                if (byte != SYS_EX_END)
                    zb::notice("AudioEngine: Missing SYS_EX_END on SYS_EX message\n");
                data = std::move(bytes);
                break;
            }
            case SYS_EX_END:
                zb::notice("AudioEngine: Unexpected SYS_EX_END\n");
                break;
            case META_EVENT:
            {
                a.metaType = readUInt8(in);
                const uint32_t length = readVarLen(in);
                switch (a.metaType)
                {
                    case META_SEQUENCE_NUMBER:
                        throwIfFalse(length == 2, "Incorrect len for META_SEQUENCE_NUMBER");
                        b.sequenceNumber = static_cast<int16_t>(readUInt16BE(in));
                        break;
                    case META_SET_TEMPO:
                    {
                        throwIfFalse(length == 3, "Incorrect len for META_SET_TEMPO");
                        uint32_t micros = 0;
                        for (int i = 0; i < 3; ++i)
                            micros = (micros << 8) | readUInt8(in);
                        b.microsPerQuarter = micros;
                        break;
                    }
                    case META_TIME_SIGNATURE:
                        throwIfFalse(length == 4, "Incorrect len for META_TIME_SIGNATURE");
                        b.timeSig.nn = readUInt8(in);
                        b.timeSig.dd = readUInt8(in);
                        b.timeSig.cc = readUInt8(in);
                        b.timeSig.bb = readUInt8(in);
                        break;
                    case META_KEY_SIGNATURE:
                    {
                        throwIfFalse(length == 2, "Incorrect len for META_KEY_SIGNATURE");
                        int sf = static_cast<int8_t>(readUInt8(in));
                        while (sf > 7)
                            sf -= 12;
                        while (sf < -7)
                            sf += 12;
                        b.keySig.sf = static_cast<int8_t>(sf);
                        b.keySig.mi = readUInt8(in) != 0 ? 1 : 0;
                        break;
                    }
                    default:
                    {
                        const int m = a.metaType;
                        const bool payload = (m >= 0x01 && m <= 0x0F) || m == META_CHANNEL_PREFIX ||
                                             m == META_PORT_PREFIX || m == META_END_OF_TRACK ||
                                             m == META_SMPTE_OFFSET || m == META_SEQUENCER_SPECIFIC;
                        if (!payload)
                        {
                            char message[64];
                            std::snprintf(message, sizeof message, "Unknown meta-event type 0x%02x", m);
                            throw std::runtime_error(message);
                        }
                        // Grow with what the stream delivers: a corrupt length never allocates more than is there.
                        std::vector<uint8_t> bytes;
                        uint32_t left = length;
                        while (left > 0 && in)
                        {
                            const size_t chunk = std::min<size_t>(left, kReadChunk);
                            const size_t old = bytes.size();
                            bytes.resize(old + chunk);
                            in.read(reinterpret_cast<char*>(bytes.data() + old), static_cast<std::streamsize>(chunk));
                            const auto got = static_cast<size_t>(in.gcount());
                            bytes.resize(old + got);
                            left -= static_cast<uint32_t>(got);
                            if (got < chunk)
                                break;
                        }
                        in.clear(in.rdstate() & ~(std::ios::failbit | std::ios::eofbit));
                        data = std::move(bytes);
                        break;
                    }
                }
                break;
            }
            default:
                break; // system messages without data
        }
    }
    catch (const std::exception&)
    {
        *this = MIDIEvent();
        return false;
    }
    return true;
}

void MIDIEvent::write(std::ostream& out) const
{
    writeUInt8(out, status);
    const uint8_t type = isChannelStatus(status) ? static_cast<uint8_t>(status & 0xF0) : status;
    switch (type)
    {
        case NOTE_OFF:
        case NOTE_ON:
        case POLY_AFTER_TOUCH:
            writeUInt8(out, a.noteNumber & 0xFF);
            writeUInt8(out, b.velocity);
            break;
        case CONTROL_CHANGE:
            writeUInt8(out, a.cc.controller);
            writeUInt8(out, a.cc.value);
            break;
        case PROGRAM:
        case CHANNEL_AFTER_TOUCH:
        case SONG_NUMBER:
            writeUInt8(out, a.byte);
            break;
        case PITCH_WHEEL:
        case SONG_POSITION:
            writeUInt8(out, a.value14 & 0x7F);
            writeUInt8(out, (a.value14 >> 7) & 0x7F);
            break;
        case SYS_EX:
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            writeUInt8(out, SYS_EX_END);
            break;
        case 0xF1:
        case 0xF4:
        case 0xF5:
        case TUNE_REQUEST:
        case TIMING_CLOCK:
        case START_SEQUENCE:
        case CONTINUE_SEQUENCE:
        case STOP_SEQUENCE:
        case 0xFD:
        case ACTIVE_SENSING:
            break;
        case META_EVENT:
            writeUInt8(out, a.metaType);
            switch (a.metaType)
            {
                case META_SEQUENCE_NUMBER:
                    writeVarLen(out, 2);
                    writeUInt16BE(out, b.sequenceNumber);
                    break;
                case META_SET_TEMPO:
                    writeVarLen(out, 3);
                    writeUInt8(out, static_cast<int>(b.microsPerQuarter >> 16));
                    writeUInt8(out, static_cast<int>(b.microsPerQuarter >> 8));
                    writeUInt8(out, static_cast<int>(b.microsPerQuarter));
                    break;
                case META_TIME_SIGNATURE:
                    writeVarLen(out, 4);
                    writeUInt8(out, b.timeSig.nn);
                    writeUInt8(out, b.timeSig.dd);
                    writeUInt8(out, b.timeSig.cc);
                    writeUInt8(out, b.timeSig.bb);
                    break;
                case META_KEY_SIGNATURE:
                    writeVarLen(out, 2);
                    writeUInt8(out, b.keySig.sf);
                    writeUInt8(out, b.keySig.mi);
                    break;
                default:
                    writeVarLen(out, static_cast<uint32_t>(data.size()));
                    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
                    break;
            }
            break;
        default:
            zb::reportAssertionFailure("false", __FILE__, __LINE__, "MIDIEvent::write", "Unknown event type 0x%02x",
                                       status);
            break;
    }
}

// --- factories ---

namespace
{
void checkNote(uint8_t midiNote, const char* function)
{
    ZB_ASSERT_AS(midiNote <= MIDIEvent::MAX_MIDI_NOTE, "midiNote <= MAX_MIDI_NOTE", function,
                 "MIDI note number is out of range. midiNote:%d", midiNote);
}

MIDIEvent noteEvent(uint8_t status, uint8_t midiNote, uint8_t velocity, int32_t time)
{
    MIDIEvent e;
    e.status = status;
    e.time = time;
    e.a.noteNumber = midiNote;
    e.b.velocity = velocity;
    return e;
}
} // namespace

MIDIEvent MIDIEvent::makeNoteOnEvent(uint8_t midiNote, uint8_t velocity, int32_t time)
{
    checkNote(midiNote, "MIDIEvent::makeNoteOnEvent");
    ZB_ASSERT_AS(velocity <= MAX_MIDI_VEL, "velocity <= MAX_MIDI_VEL", "MIDIEvent::makeNoteOnEvent",
                 "MIDI velocity out of range. velocity:%d", velocity);
    ZB_ASSERT_AS(velocity > 0, "velocity > 0", "MIDIEvent::makeNoteOnEvent",
                 "NOTE_ON messages with zero velocity are technically legal but evil nonetheless. Just because you can "
                 "doesn't mean you should.");
    return noteEvent(NOTE_ON, midiNote, velocity, time);
}

MIDIEvent MIDIEvent::makeNoteOffEvent(uint8_t midiNote, int32_t time)
{
    checkNote(midiNote, "MIDIEvent::makeNoteOffEvent");
    return noteEvent(NOTE_OFF, midiNote, 0, time);
}

MIDIEvent MIDIEvent::makeNoteOffEventWithVelocity(uint8_t midiNote, uint8_t velocity, int32_t time)
{
    checkNote(midiNote, "MIDIEvent::makeNoteOffEventWithVelocity");
    return noteEvent(NOTE_OFF, midiNote, velocity, time);
}

MIDIEvent MIDIEvent::makeNoteKillEvent(uint8_t midiNote, int32_t time)
{
    checkNote(midiNote, "MIDIEvent::makeNoteKillEvent");
    return noteEvent(NOTE_OFF, midiNote, 255, time);
}

MIDIEvent MIDIEvent::makeControlChangeEvent(uint8_t controller, uint8_t value, int32_t time)
{
    ZB_ASSERT_AS(value <= MAX_MIDI_VEL, "value <= MAX_MIDI_VEL", "MIDIEvent::makeControlChangeEvent",
                 "MIDI controller value is out of range. value:%d", value);
    MIDIEvent e;
    e.status = CONTROL_CHANGE;
    e.time = time;
    e.a.cc.controller = controller;
    e.a.cc.value = value;
    return e;
}

MIDIEvent MIDIEvent::makeProgramEvent(int8_t program)
{
    ZB_ASSERT_AS(program >= 0, "program >= 0", "MIDIEvent::makeProgramEvent", "program must be non-negative");
    MIDIEvent e;
    e.status = PROGRAM;
    e.a.byte = program < 0 ? 0 : static_cast<uint8_t>(program);
    return e;
}

MIDIEvent MIDIEvent::makeAllSoundOffEvent()
{
    return makeControlChangeEvent(120, 0, 0);
}

MIDIEvent MIDIEvent::makeResetAllControllersEvent(int32_t time)
{
    return makeControlChangeEvent(121, 0, time);
}

MIDIEvent MIDIEvent::makeAllNotesOffEvent()
{
    return makeControlChangeEvent(123, 0, 0);
}

MIDIEvent MIDIEvent::makeSustainOnEvent()
{
    return makeControlChangeEvent(64, 127, 0);
}

MIDIEvent MIDIEvent::makeMeta(int32_t metaType, int32_t time)
{
    MIDIEvent e;
    e.status = META_EVENT;
    e.time = time;
    e.a.metaType = metaType;
    return e;
}

MIDIEvent MIDIEvent::makeTempoEvent(double bpm)
{
    MIDIEvent e = makeMeta(META_SET_TEMPO, 0);
    e.b.microsPerQuarter = static_cast<uint32_t>(static_cast<int64_t>(60000000.0 / bpm));
    return e;
}

MIDIEvent MIDIEvent::makeTempoEvent(int32_t microsPerQuarter)
{
    MIDIEvent e = makeMeta(META_SET_TEMPO, 0);
    e.b.microsPerQuarter = static_cast<uint32_t>(microsPerQuarter);
    return e;
}

MIDIEvent MIDIEvent::makeTimeSignatureEvent(zb::TimeSignature timeSig)
{
    const int dd = timeSig.beatUnit > 0 ? static_cast<int>(std::log2(static_cast<double>(timeSig.beatUnit))) : 0;
    return makeTimeSignatureEvent(timeSig.beats, dd);
}

MIDIEvent MIDIEvent::makeTimeSignatureEvent(int numerator, int denominatorPower)
{
    MIDIEvent e = makeMeta(META_TIME_SIGNATURE, 0);
    e.b.timeSig.nn = static_cast<uint8_t>(numerator);
    e.b.timeSig.dd = static_cast<uint8_t>(denominatorPower);
    e.b.timeSig.cc = 24;
    e.b.timeSig.bb = 8;
    return e;
}

MIDIEvent MIDIEvent::makeKeySignatureEvent(zb::KeySig keySig)
{
    return makeKeySignatureEvent(keySig.sf, keySig.mi);
}

MIDIEvent MIDIEvent::makeKeySignatureEvent(int sf, int mi)
{
    MIDIEvent e = makeMeta(META_KEY_SIGNATURE, 0);
    e.b.keySig.sf = static_cast<int8_t>(sf);
    e.b.keySig.mi = static_cast<uint8_t>(mi);
    return e;
}

MIDIEvent MIDIEvent::makeMarkerEvent(const std::string& text, int32_t time)
{
    MIDIEvent e = makeMeta(META_MARKER, time);
    e.setData(text);
    return e;
}

MIDIEvent MIDIEvent::makeTrackNameEvent(const std::string& text)
{
    MIDIEvent e = makeMeta(META_SEQTRACK_NAME, 0);
    e.setData(text);
    return e;
}

MIDIEvent MIDIEvent::makeEndOfTrackEvent(int32_t time)
{
    MIDIEvent e = makeMeta(META_END_OF_TRACK, time);
    return e;
}
