#pragma once

// The MIDI controllers a MIDI clip can automate: pitch bend, channel pressure and the continuous
// controllers 1 to 119. Built once on first use and never changed, so any thread may read it.
#include "Engine/Source/ProcessorParameterInfo.h"
#include "Model/UPID.h"

#include <cstdint>
#include <vector>

struct MidiControllerDescriptor
{
    // Identifier kind 4, type 7, index 0 and the controller number, with a fresh display text.
    MidiControllerDescriptor(int32_t controllerNumber, const juce::String& name, int32_t minimum, int32_t maximum,
                             int32_t defaultValue, bool onOff);

    pryx::UPID identifier;
    ProcessorParameterInfo description;
};

class MidiControllerTable
{
public:
    static constexpr int32_t UPIDKind = 4;
    static constexpr int32_t UPIDType = 7;
    static constexpr int32_t PitchBend = -2;
    static constexpr int32_t ChannelPressure = -1;
    static constexpr int32_t FirstController = 1;
    static constexpr int32_t LastController = 119;
    // The name of a controller without one of its own.
    static constexpr const char* UnnamedController = "(Controller)";

    // Pitch bend, channel pressure, then controllers 1 to 119.
    static const std::vector<MidiControllerDescriptor>& GetEntries();

    // Position of a controller number, or -1 when the table has no entry for it.
    static int32_t PositionOf(int32_t controllerNumber) noexcept;
    // The entry for a kind-4 identifier by its number; entry 0 for any other kind, and also for a
    // kind-4 number without an entry.
    static const MidiControllerDescriptor& EntryFor(const pryx::UPID& identifier);
    // The first entry equal to the identifier in everything but the display text; null when none is.
    static const MidiControllerDescriptor* FindMatching(const pryx::UPID& identifier);
};
