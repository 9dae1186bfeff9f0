#include "Model/MidiControllerTable.h"

#include "util/StringUtils.h"

namespace
{
struct NamedController
{
    int32_t number;
    const char* name;
    int32_t defaultValue;
};

// The controllers with names or defaults of their own; every other number is unnamed with default 0.
constexpr NamedController NamedControllers[] = {
    { 1, "Modulation", 0 },
    { 2, "Breath", 0 },
    { 4, "Foot Pedal", 0 },
    { 5, "Portamento Time", 0 },
    { 6, "Data Entry", 0 },
    { 7, "Volume", 100 },
    { 8, "Balance", 0 },
    { 10, "Pan", 64 },
    { 11, "Expression", 0 },
    { 12, "Effect Control 1", 0 },
    { 13, "Effect Control 2", 0 },
    { 38, "Data Entry Fine", 0 },
    { 64, "Sustain Pedal", 0 },
    { 65, "Portamento On/Off", 0 },
    { 66, "Sustenuto Pedal", 0 },
    { 67, "Soft Pedal", 0 },
    { 68, "Legato", 0 },
    { 69, "Hold Pedal 2", 0 },
    { 96, "Data Entry Increment", 0 },
    { 97, "Data Entry Decrement", 0 },
    { 98, "NRPN LSB", 0 },
    { 99, "NRPN MSB", 0 },
    { 100, "RPN LSB", 0 },
    { 101, "RPN MSB", 0 },
};

bool IsSwitch(int32_t number) noexcept
{
    return (number >= 64 && number <= 69) || (number >= 80 && number <= 83);
}

std::vector<MidiControllerDescriptor> BuildTable()
{
    std::vector<MidiControllerDescriptor> table;
    table.emplace_back(MidiControllerTable::PitchBend, "Pitch Bend", -8192, 8191, 0, false);
    table.emplace_back(MidiControllerTable::ChannelPressure, "Channel Pressure", 0, 127, 0, false);
    for (int32_t number = MidiControllerTable::FirstController; number <= MidiControllerTable::LastController; ++number)
    {
        const char* name = MidiControllerTable::UnnamedController;
        int32_t defaultValue = 0;
        for (const auto& named : NamedControllers)
        {
            if (named.number == number)
            {
                name = named.name;
                defaultValue = named.defaultValue;
                break;
            }
        }
        table.emplace_back(number, name, 0, 127, defaultValue, IsSwitch(number));
    }
    return table;
}
} // namespace

MidiControllerDescriptor::MidiControllerDescriptor(int32_t controllerNumber, const juce::String& name, int32_t minimum,
                                                   int32_t maximum, int32_t defaultValue, bool onOff)
    : identifier(MidiControllerTable::UPIDKind, MidiControllerTable::UPIDType, 0, controllerNumber, {},
                 juce::String(UUIDUtils::generateUUID())),
      description(name, static_cast<double>(minimum), static_cast<double>(maximum), static_cast<double>(defaultValue),
                  1.0, {}, "lin", onOff ? 1 : 0, 1)
{
}

const std::vector<MidiControllerDescriptor>& MidiControllerTable::GetEntries()
{
    static const std::vector<MidiControllerDescriptor> table = BuildTable();
    return table;
}

int32_t MidiControllerTable::PositionOf(int32_t controllerNumber) noexcept
{
    if (controllerNumber == PitchBend)
        return 0;
    if (controllerNumber == ChannelPressure)
        return 1;
    if (controllerNumber >= FirstController && controllerNumber <= LastController)
        return controllerNumber + 1;
    return -1;
}

const MidiControllerDescriptor& MidiControllerTable::EntryFor(const pryx::UPID& identifier)
{
    const auto& entries = GetEntries();
    if (identifier.kind != UPIDKind)
        return entries[0];
    const int32_t position = PositionOf(identifier.index2);
    return entries[static_cast<size_t>(position < 0 ? 0 : position)];
}

const MidiControllerDescriptor* MidiControllerTable::FindMatching(const pryx::UPID& identifier)
{
    for (const auto& entry : GetEntries())
        if (entry.identifier.Equals(identifier, true))
            return &entry;
    return nullptr;
}
