#include "Time/TimeSignature.h"

#include "UlvoPersistLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace pryx
{
int64_t TimeSignature::NoteLengthFor(int32_t code, int32_t ticksPerQuarter) noexcept
{
    const double whole = static_cast<double>(GridMode::NoteValueInWholeNotes(code));
    return std::llround(whole * 4.0 * static_cast<double>(ticksPerQuarter) * 1000000.0);
}

void TimeSignature::UpdateLengths() noexcept
{
    noteLength = NoteLengthFor(beatCode, StandardTicksPerQuarter);
    beatLength = noteLength;
    barLength = beatLength * numerator;
}

int64_t TimeSignature::GetNoteLength(int32_t ticksPerQuarter, int32_t code) const noexcept
{
    if (code == 0)
        code = beatCode;
    if (noteLength != 0 && code == beatCode && ticksPerQuarter == StandardTicksPerQuarter)
        return noteLength;
    return NoteLengthFor(code, ticksPerQuarter);
}

int64_t TimeSignature::GetBeatLength(int32_t ticksPerQuarter) const noexcept
{
    if (beatLength != 0 && ticksPerQuarter == StandardTicksPerQuarter)
        return beatLength;
    return GetNoteLength(ticksPerQuarter, beatCode);
}

int64_t TimeSignature::GetBarLength(int32_t ticksPerQuarter) const noexcept
{
    if (barLength != 0 && ticksPerQuarter == StandardTicksPerQuarter)
        return barLength;
    return GetBeatLength(ticksPerQuarter) * numerator;
}

float GridMode::NoteValueInWholeNotes(int32_t code) noexcept
{
    switch (code)
    {
    case 1: return 8.0f;
    case 2: return 4.0f;
    case 3: return 2.0f;
    case 6: return 0.5f;
    case 7: return 0.25f;
    case 8: return 0.125f;
    case 9: return 1.0f / 16.0f;
    case 10: return 1.0f / 32.0f;
    case 11: return 1.0f / 64.0f;
    case 12: return 1.0f / 128.0f;
    case 13: return 1.0f / 256.0f;
    default: return 1.0f; // 4, 5 and unknown codes
    }
}

float GridMode::ModifierFactor(int32_t modifierToUse) noexcept
{
    if (modifierToUse == Dotted)
        return 1.5f;
    if (modifierToUse == Triplet)
        return 0.6666667f;
    return 1.0f;
}

int32_t GridMode::DivisionForScale(double x) noexcept
{
    static constexpr struct
    {
        double below;
        int32_t code;
    } steps[] = { { 0.1875, 1 }, { 0.375, 2 }, { 0.75, 3 }, { 1.5, 5 }, { 3.0, 6 }, { 6.0, 7 },
                  { 12.0, 8 }, { 24.0, 9 }, { 48.0, 10 }, { 96.0, 11 }, { 192.0, 12 } };
    for (const auto& step : steps)
        if (x < step.below)
            return step.code;
    return 13; // also NaN
}

int64_t GridMode::GetGridLength(const TimeSignature& meterAtZero) const noexcept
{
    if (mode == Off || mode == Adaptive)
        return 1;
    float quarters = 0.0f;
    const float beat = NoteValueInWholeNotes(meterAtZero.GetBeatCode());
    if (mode == Bar)
        quarters = beat * 4.0f * static_cast<float>(meterAtZero.GetNumerator());
    else if (mode == Beat)
        quarters = beat * 4.0f;
    else if (mode == Note)
        quarters = 4.0f;
    else
        return 1000000;
    const double length = static_cast<double>(quarters) * static_cast<double>(NoteValueInWholeNotes(division))
                        * static_cast<double>(ModifierFactor(modifier));
    return std::llround(length * 960.0 * 1000000.0);
}

const char* GridMode::GetModeName(int32_t value) noexcept
{
    switch (value)
    {
    case Off: return "Off";
    case Adaptive: return "Adaptive";
    case Bar: return "Bar";
    case Beat: return "Beat";
    case Note: return "Note";
    default: return "";
    }
}

const char* GridMode::GetDivisionName(int32_t value) noexcept
{
    static const char* const names[] = { "8 Bars",   "4 Bars",   "2 Bars",    "1 Bar",      "Whole Note", "1/2 Note", "1/4 Note",
                                         "1/8 Note", "1/16 Note", "1/32 Note", "1/64 Note", "1/128 Note", "1/256 Note" };
    return value >= 1 && value <= 13 ? names[value - 1] : "None";
}

const char* GridMode::GetModifierName(int32_t value) noexcept
{
    if (value == Dotted)
        return "Dotted";
    if (value == Triplet)
        return "Triplet";
    return "Normal";
}

std::string GridMode::GetDisplayName() const
{
    if (mode == Off || mode == Adaptive)
        return GetModeName(mode);
    std::string name = GetDivisionName(division);
    if (modifier != Normal)
        name += std::string(" ") + GetModifierName(modifier);
    return name;
}

juce::PopupMenu GridMode::BuildMenu() const
{
    juce::PopupMenu menu;
    menu.addItem(MenuAdaptive, "Adaptive", true, mode == Adaptive);
    const bool fixed = mode != Off && mode != Adaptive;
    for (int32_t i = 1; i <= 13; ++i)
        menu.addItem(i, GetDivisionName(i), true, fixed && division == i);
    menu.addSeparator();
    menu.addItem(MenuDotted, "Dotted", mode >= Bar, modifier == Dotted);
    menu.addItem(MenuTriplet, "Triplet", mode >= Bar, modifier == Triplet);
    return menu;
}

void GridMode::ApplyMenuResult(int32_t itemId) noexcept
{
    if (itemId >= 1 && itemId <= 4)
    {
        mode = Bar;
        division = itemId;
    }
    else if (itemId >= 5 && itemId <= 13)
    {
        mode = Note;
        division = itemId;
    }
    else if (itemId == MenuAdaptive)
    {
        mode = Adaptive;
        division = 0;
        modifier = Normal;
    }
    else if (itemId == MenuDotted)
    {
        modifier = modifier == Dotted ? Normal : Dotted;
    }
    else if (itemId == MenuTriplet)
    {
        modifier = modifier == Triplet ? Normal : Triplet;
    }
}

GridMode GridMode::FromLength(int64_t lengthUTicks, const TimeSignature& signature, int32_t ticksPerQuarter)
{
    GridMode result(Adaptive, 4, Normal);
    const int64_t k = lengthUTicks / 1000000;
    const auto& table = NoteValueTicks();
    if (auto it = table.find(k); it != table.end())
        return GridMode(Note, it->second.first, it->second.second);

    const int64_t barTicks = signature.GetBarLength(ticksPerQuarter) / 1000000;
    if (k >= barTicks)
    {
        for (int32_t d : { 4, 3, 2, 1 })
        {
            const auto f = static_cast<int64_t>(static_cast<double>(NoteValueInWholeNotes(d)) * static_cast<double>(barTicks));
            if (k == f)
                result = GridMode(Bar, d, Normal);
            if (k == f * 2 / 3)
                result = GridMode(Bar, d, Triplet);
            if (k == f + f / 2)
                result = GridMode(Bar, d, Dotted);
        }
    }
    return result;
}

pz::Result GridMode::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    static constexpr const char* SourcePath = "Source/Time/TimeSignature";
    static constexpr const char* PersistName = "pryx::GridMode::Persist";
    if (version == 0)
    {
        ULVO_RETURN_IF_FAILED(ddx.Xfer(mode), SourcePath, PersistName);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(division), SourcePath, PersistName);
        ULVO_RETURN_IF_FAILED(ddx.Xfer(modifier), SourcePath, PersistName);
        return pz::Result_Success;
    }
    if (version == 1)
    {
        // A placeholder; what is read is ignored.
        float unused = 0.0f;
        ULVO_RETURN_IF_FAILED(ddx.Xfer(unused), SourcePath, PersistName);
        return pz::Result_Success;
    }
    pz::Error::LogResult(pz::Result_Error, SourcePath, PersistName, __LINE__);
    return pz::Result_Error;
}

const std::map<int64_t, std::pair<int32_t, int32_t>>& NoteValueTicks()
{
    static const std::map<int64_t, std::pair<int32_t, int32_t>> table = [] {
        std::map<int64_t, std::pair<int32_t, int32_t>> t;
        int64_t straight = 3840;
        for (int32_t code = 5; code <= 13; ++code, straight /= 2)
        {
            t.emplace(straight, std::make_pair(code, int32_t(GridMode::Normal)));
            if (code < 13)
            {
                t.emplace(straight * 3 / 2, std::make_pair(code, int32_t(GridMode::Dotted)));
                t.emplace(straight * 2 / 3, std::make_pair(code, int32_t(GridMode::Triplet)));
            }
        }
        return t;
    }();
    return table;
}
} // namespace pryx
