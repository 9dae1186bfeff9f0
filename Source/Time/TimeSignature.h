#pragma once

// Time signatures and grid modes. Musical lengths travel as note-value codes: 1 to 4 are 8, 4, 2
// and 1 bars, 5 the whole note down to 13, the 1/256 note (7 is the quarter note).
#include "UlvoPersistObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace juce
{
class PopupMenu;
}

namespace pryx
{
class TimeSignature
{
public:
    static constexpr int32_t StandardTicksPerQuarter = 960;

    TimeSignature() noexcept { UpdateLengths(); }
    TimeSignature(int32_t numeratorToUse, int32_t beatCodeToUse) noexcept
        : numerator(numeratorToUse), beatCode(beatCodeToUse)
    {
        UpdateLengths();
    }

    int32_t GetNumerator() const noexcept { return numerator; }
    int32_t GetBeatCode() const noexcept { return beatCode; }
    void SetNumerator(int32_t value) noexcept
    {
        numerator = value;
        UpdateLengths();
    }
    void SetBeatCode(int32_t value) noexcept
    {
        beatCode = value;
        UpdateLengths();
    }

    // Recomputes the cached lengths at 960 ticks per quarter note.
    void UpdateLengths() noexcept;

    // Lengths in micro-ticks; code 0 stands for this signature's beat code.
    int64_t GetNoteLength(int32_t ticksPerQuarter, int32_t code) const noexcept;
    int64_t GetBeatLength(int32_t ticksPerQuarter) const noexcept;
    int64_t GetBarLength(int32_t ticksPerQuarter) const noexcept;

    // The cached lengths take no part.
    bool operator==(const TimeSignature& other) const noexcept
    {
        return numerator == other.numerator && beatCode == other.beatCode;
    }
    bool operator!=(const TimeSignature& other) const noexcept { return !(*this == other); }

    // round(wholeNotes(code) * 4 * ticksPerQuarter * 1,000,000)
    static int64_t NoteLengthFor(int32_t code, int32_t ticksPerQuarter) noexcept;

private:
    int32_t numerator = 4;
    int32_t beatCode = 7;
    int64_t noteLength = 0;
    int64_t beatLength = 0;
    int64_t barLength = 0;
};

// The snap-grid setting of an editor view, persisted as chunk "snap".
class GridMode final : public pz::UlvoPersist::UlvoPersistObject<GridMode>
{
public:
    static constexpr const char* PersistClassName = "pryx::GridMode";

    enum Mode : int32_t
    {
        Off = 0,
        Adaptive = 1,
        Bar = 2,
        Beat = 3,
        Note = 4,
    };
    enum Modifier : int32_t
    {
        Normal = 0,
        Dotted = 1,
        Triplet = 2,
    };
    // Menu item ids besides the divisions 1 to 13.
    enum MenuItem : int32_t
    {
        MenuAdaptive = 100,
        MenuDotted = 101,
        MenuTriplet = 102,
    };

    GridMode() = default;
    GridMode(int32_t modeToUse, int32_t divisionToUse, int32_t modifierToUse) noexcept
        : mode(modeToUse), division(divisionToUse), modifier(modifierToUse)
    {
    }
    GridMode(const GridMode&) = default;
    GridMode& operator=(const GridMode&) = default;

    int32_t mode = Off;
    int32_t division = 7;
    int32_t modifier = Normal;

    // Length of a note-value code as a multiple of a whole note; unknown codes count as 1.
    static float NoteValueInWholeNotes(int32_t code) noexcept;
    // 1.5 for dotted, the single-precision 2/3 for triplet, 1 otherwise.
    static float ModifierFactor(int32_t modifier) noexcept;
    // The note-value code for x subdivisions per whole note (callers pass 4 / length in whole
    // notes); one bar (code 4) is never chosen.
    static int32_t DivisionForScale(double x) noexcept;

    static const char* GetModeName(int32_t mode) noexcept;
    static const char* GetDivisionName(int32_t division) noexcept;
    static const char* GetModifierName(int32_t modifier) noexcept;
    // "1/8 Note Triplet"; Off and Adaptive show the mode name.
    std::string GetDisplayName() const;

    // The snap menu of the views, and the change an item id makes.
    juce::PopupMenu BuildMenu() const;
    void ApplyMenuResult(int32_t itemId) noexcept;

    // The grid whose step is lengthUTicks: a note value, a number of bars, or Adaptive.
    static GridMode FromLength(int64_t lengthUTicks, const TimeSignature& signature, int32_t ticksPerQuarter);

    double LengthInWholeNotes() const noexcept
    {
        return static_cast<double>(NoteValueInWholeNotes(division)) * static_cast<double>(ModifierFactor(modifier));
    }
    // Grid length in micro-ticks at 960 ticks per quarter note. Bar and beat grids scale the
    // project's meter at position 0, whatever position is snapped.
    int64_t GetGridLength(const TimeSignature& meterAtZero) const noexcept;

    bool operator==(const GridMode& other) const noexcept
    {
        return mode == other.mode && division == other.division && modifier == other.modifier;
    }
    bool operator!=(const GridMode& other) const noexcept { return !(*this == other); }

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("snap"); }
    uint16_t GetMaxVersion() override { return 1; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
};

// Lengths in ticks (960 per quarter) of the straight, dotted and triplet note values 5 to 13,
// mapped to (note value, modifier). Exact keys only.
const std::map<int64_t, std::pair<int32_t, int32_t>>& NoteValueTicks();
} // namespace pryx
