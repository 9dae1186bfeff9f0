#pragma once

// The kinds of MIDI event the model tells apart. Kind n is named at position n - 1; the entry after
// the last kind names the count. 0 means no kind.
#include <array>
#include <cstdint>
#include <string_view>

namespace pryx
{
namespace MidiEventKind
{
enum : int32_t
{
    None = 0,
    MidiEvent = 1,
    MidiNote,
    NoteOn,
    NoteOff,
    Sysex,
    SustainPedalOn,
    SustainPedalOff,
    SostenutoPedalOn,
    SostenutoPedalOff,
    SoftPedalOn,
    SoftPedalOff,
    ProgramChange,
    PitchWheel,
    Aftertouch,
    ChannelPressure,
    Controller,
    AllNotesOff,
    AllSoundOff,
    ResetAllControllers,
    MetaEvent,
    TrackMetaEvent,
    EndOfTrackMetaEvent,
    TrackNameEvent,
    TextMetaEvent,
    TempoMetaEvent,
    TimeSignatureMetaEvent,
    KeySignatureMetaEvent,
    MidiChannelMetaEvent,
    ActiveSense,
    MidiStart,
    MidiContinue,
    MidiStop,
    MidiClock,
    SongPositionPointer,
    QuarterFrame,
    FullFrame,
    MachineControlMessage,
    CopyrightNoticeMetaEvent,
    SequenceTrackNameMetaEvent,
    InstrumentNameMetaEvent,
    LyricMetaEvent,
    MarkerMetaEvent,
    CuePointMetaEvent,
    OtherTextMetaEvent,
    Count = OtherTextMetaEvent,
};
} // namespace MidiEventKind

inline constexpr std::array<std::string_view, 45> MidiEventKindNames = {
    "MidiEvent",
    "MidiNote",
    "NoteOn",
    "NoteOff",
    "Sysex",
    "SustainPedalOn",
    "SustainPedalOff",
    "SostenutoPedalOn",
    "SostenutoPedalOff",
    "SoftPedalOn",
    "SoftPedalOff",
    "ProgramChange",
    "PitchWheel",
    "Aftertouch",
    "ChannelPressure",
    "Controller",
    "AllNotesOff",
    "AllSoundOff",
    "ResetAllControllers",
    "MetaEvent",
    "TrackMetaEvent",
    "EndOfTrackMetaEvent",
    "TrackNameEvent",
    "TextMetaEvent",
    "TempoMetaEvent",
    "TimeSignatureMetaEvent",
    "KeySignatureMetaEvent",
    "MidiChannelMetaEvent",
    "ActiveSense",
    "MidiStart",
    "MidiContinue",
    "MidiStop",
    "MidiClock",
    "SongPositionPointer",
    "QuarterFrame",
    "FullFrame",
    "MachineControlMessage",
    "CopyrightNoticeMetaEvent",
    "SequenceTrackNameMetaEvent",
    "InstrumentNameMetaEvent",
    "LyricMetaEvent",
    "MarkerMetaEvent",
    "CuePointMetaEvent",
    "OtherTextMetaEvent",
    "Num Of Types",
};

// The name of a kind; empty for 0 and for numbers past the count entry.
constexpr std::string_view GetMidiEventKindName(int32_t kind) noexcept
{
    if (kind < 1 || kind > static_cast<int32_t>(MidiEventKindNames.size()))
        return {};
    return MidiEventKindNames[static_cast<size_t>(kind - 1)];
}
} // namespace pryx
