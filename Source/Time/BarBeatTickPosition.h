#pragma once

// A micro-tick position edited as bar, beat, tick and sub-tick through the time manager's meter map.
#include <cstdint>
#include <optional>

namespace pryx
{
class ITimeManager;

class BarBeatTickPosition
{
public:
    struct Parts
    {
        int64_t subTick = 0;
        int64_t tick = 0;
        int64_t beat = 0;
        int64_t bar = 0;
    };
    struct DisplayParts
    {
        int64_t ticks = 0;
        int64_t divisionIndex = 0;
        int64_t beat = 0;
        int64_t bar = 0;
    };

    // The start of bar 2.
    explicit BarBeatTickPosition(const ITimeManager& timeManager);
    BarBeatTickPosition(const ITimeManager& timeManager, int32_t bar, int32_t beat, int32_t tick, int64_t subTick);

    void Set(int32_t bar, int32_t beat, int32_t tick, int64_t subTick);
    int64_t GetValue() const noexcept { return value; }

    int32_t GetBar() const { return static_cast<int32_t>(GetParts().bar); }
    int32_t GetBeat() const { return static_cast<int32_t>(GetParts().beat); }
    int32_t GetTick() const { return static_cast<int32_t>(GetParts().tick); }
    Parts GetParts() const;

    void SetBar(int32_t bar);
    void SetBeat(int32_t beat);
    void SetTick(int32_t tick);
    void SetSubTick(int64_t subTick);
    // Beats run on past the bar's end; they do not carry into the bar number.
    void AddBeats(int32_t beats);
    void AdvanceBar();

    double GetQuarterNotes() const;
    // Ticks into the beat, the index of the grid division within the beat (from 1), beat, bar.
    DisplayParts GetDisplayParts(std::optional<int32_t> divisionCode = std::nullopt) const;

private:
    void SetParts(const Parts& parts);

    const ITimeManager& timeManager;
    int64_t value = 0;
};
} // namespace pryx
