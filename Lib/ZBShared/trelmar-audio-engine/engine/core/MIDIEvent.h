#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/MusicUtils.h"

// The engine's MIDI event: one channel, system or meta message with its time in ticks.
class MIDIEvent
{
public:
    enum EventType : uint8_t
    {
        NOTE_OFF = 0x80,
        NOTE_ON = 0x90,
        POLY_AFTER_TOUCH = 0xA0,
        CONTROL_CHANGE = 0xB0,
        PROGRAM = 0xC0,
        CHANNEL_AFTER_TOUCH = 0xD0,
        PITCH_WHEEL = 0xE0,
        SYS_EX = 0xF0,
        SONG_POSITION = 0xF2,
        SONG_NUMBER = 0xF3,
        TUNE_REQUEST = 0xF6,
        SYS_EX_END = 0xF7,
        TIMING_CLOCK = 0xF8,
        START_SEQUENCE = 0xFA,
        CONTINUE_SEQUENCE = 0xFB,
        STOP_SEQUENCE = 0xFC,
        ACTIVE_SENSING = 0xFE,
        META_EVENT = 0xFF,
    };

    enum MetaType : int32_t
    {
        META_SEQUENCE_NUMBER = 0x00,
        META_TEXT = 0x01,
        META_COPYRIGHT = 0x02,
        META_SEQTRACK_NAME = 0x03,
        META_INSTRUMENT_NAME = 0x04,
        META_LYRIC = 0x05,
        META_MARKER = 0x06,
        META_CUE = 0x07,
        META_DEVICE_NAME = 0x09,
        META_CHANNEL_PREFIX = 0x20,
        META_PORT_PREFIX = 0x21,
        META_END_OF_TRACK = 0x2F,
        META_SET_TEMPO = 0x51,
        META_SMPTE_OFFSET = 0x54,
        META_TIME_SIGNATURE = 0x58,
        META_KEY_SIGNATURE = 0x59,
        META_SEQUENCER_SPECIFIC = 0x7F,
    };

    static constexpr int MAX_MIDI_NOTE = 127;
    static constexpr int MAX_MIDI_VEL = 127;

    // First data field, by kind.
    union DataA
    {
        int32_t noteNumber;
        struct
        {
            uint8_t controller;
            uint8_t value;
        } cc;
        uint8_t byte;
        uint16_t value14;
        int32_t metaType;
    };

    // Second data field, by kind.
    union DataB
    {
        uint8_t velocity;
        uint32_t microsPerQuarter;
        struct
        {
            uint8_t nn, dd, cc, bb;
        } timeSig;
        struct
        {
            int8_t sf;
            uint8_t mi;
        } keySig;
        int16_t sequenceNumber;
    };

    uint8_t status = 0;
    int32_t time = 0;
    int64_t sampleTime = 0;
    DataA a {};
    DataB b {};

    MIDIEvent() { a.metaType = 0; b.microsPerQuarter = 0; }

    // Queries
    uint8_t getEventType(bool noteOnZeroIsNoteOff = true) const;
    uint8_t getChannel() const;
    uint8_t getControllerID() const;
    bool isValid() const;
    bool isPerformanceEvent() const;
    bool operator<(const MIDIEvent& other) const;
    std::string to_string() const;

    int getNoteNumber() const { return a.noteNumber; }
    uint8_t getVelocity() const { return b.velocity; }
    uint8_t getControllerValue() const { return a.cc.value; }
    uint8_t getDataByte() const { return a.byte; }
    uint16_t get14BitValue() const { return a.value14; }
    int32_t getMetaType() const { return a.metaType; }
    uint32_t getMicrosPerQuarter() const { return b.microsPerQuarter; }
    zb::KeySig getKeySig() const { return { b.keySig.sf, b.keySig.mi }; }

    // Payload of system exclusive and meta events; empty when there is none.
    const std::vector<uint8_t>& getData() const { return data; }
    std::string getDataAsString() const { return std::string(data.begin(), data.end()); }
    void setData(const uint8_t* bytes, uint32_t length);
    void setData(const std::string& text) { setData(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())); }

    // Changes
    void transpose(int semitones);
    bool read(std::istream& in, uint8_t runningStatus);
    void write(std::ostream& out) const;

    // Factories
    static MIDIEvent makeNoteOnEvent(uint8_t midiNote, uint8_t velocity, int32_t time = 0);
    static MIDIEvent makeNoteOffEvent(uint8_t midiNote, int32_t time = 0);
    static MIDIEvent makeNoteOffEventWithVelocity(uint8_t midiNote, uint8_t velocity, int32_t time = 0);
    static MIDIEvent makeNoteKillEvent(uint8_t midiNote, int32_t time = 0);
    static MIDIEvent makeControlChangeEvent(uint8_t controller, uint8_t value, int32_t time = 0);
    static MIDIEvent makeProgramEvent(int8_t program);
    static MIDIEvent makeAllSoundOffEvent();
    static MIDIEvent makeResetAllControllersEvent(int32_t time = 0);
    static MIDIEvent makeAllNotesOffEvent();
    static MIDIEvent makeSustainOnEvent();
    static MIDIEvent makeTempoEvent(double bpm);
    static MIDIEvent makeTempoEvent(int32_t microsPerQuarter);
    static MIDIEvent makeTimeSignatureEvent(zb::TimeSignature timeSig);
    static MIDIEvent makeTimeSignatureEvent(int numerator, int denominatorPower);
    static MIDIEvent makeKeySignatureEvent(zb::KeySig keySig);
    static MIDIEvent makeKeySignatureEvent(int sf, int mi);
    static MIDIEvent makeMarkerEvent(const std::string& text, int32_t time = 0);
    static MIDIEvent makeTrackNameEvent(const std::string& text);
    static MIDIEvent makeEndOfTrackEvent(int32_t time = 0);

private:
    static MIDIEvent makeMeta(int32_t metaType, int32_t time);

    std::vector<uint8_t> data;
};
