#pragma once

// The project's time signatures by bar, and the conversion of micro-tick positions to bars,
// beats and ticks and back.
#include "Time/Time.h"
#include "Time/TimeSignature.h"

#include <cstdint>
#include <vector>

namespace pryx
{
class ITimeManager;

struct MeterMapEntry
{
    uint32_t bar = 1; // 1 is the first bar
    TimeSignature signature;
    int64_t start = 0; // micro-ticks
};

class IMeterMap
{
public:
    virtual ~IMeterMap() = default;

    // Edits return true when the map changed; starts are recomputed after each.
    virtual bool SetEntry(uint32_t bar, const TimeSignature& signature) = 0;
    virtual bool RemoveEntryAtBar(uint32_t bar) = 0;
    virtual bool RemoveEntryAtPosition(int64_t uticks) = 0;
    virtual void RemoveEntriesInBars(uint32_t firstBar, uint32_t lastBar) = 0;
    virtual void RemoveEntriesInRange(int64_t from, int64_t to) = 0;

    virtual const MeterMapEntry& GetEntryAt(const Time& time) const = 0;
    virtual const MeterMapEntry& GetEntryAtUTicks(int64_t uticks) const = 0;
    virtual const MeterMapEntry& GetEntryAtTicks(int64_t ticks) const = 0;
    virtual const MeterMapEntry& GetEntryAtBar(uint32_t bar) const = 0;
    // Seconds and samples are not resolved here: callers convert to micro-ticks first.
    virtual const MeterMapEntry& GetEntryAtSeconds(double seconds) const = 0;
    virtual const MeterMapEntry& GetEntryAtSamples(int64_t samples) const = 0;

    virtual void ToBarBeatTick(int64_t uticks, int32_t& bar, int32_t& beat, int32_t& tick, int64_t& subTick) const = 0;
    virtual int64_t FromBarBeatTick(int32_t bar, int32_t beat, int32_t tick, int64_t subTick) const = 0;

    virtual const std::vector<MeterMapEntry>& GetEntries() const = 0;
    // Takes the list as given, starts included.
    virtual void SetEntries(const std::vector<MeterMapEntry>& entries) = 0;
};

class MeterMap final : public IMeterMap
{
public:
    // The time manager supplies the ticks per quarter note; without one, 960.
    explicit MeterMap(const ITimeManager* timeManager);

    bool SetEntry(uint32_t bar, const TimeSignature& signature) override;
    bool RemoveEntryAtBar(uint32_t bar) override;
    bool RemoveEntryAtPosition(int64_t uticks) override;
    void RemoveEntriesInBars(uint32_t firstBar, uint32_t lastBar) override;
    void RemoveEntriesInRange(int64_t from, int64_t to) override;

    const MeterMapEntry& GetEntryAt(const Time& time) const override;
    const MeterMapEntry& GetEntryAtUTicks(int64_t uticks) const override;
    const MeterMapEntry& GetEntryAtTicks(int64_t ticks) const override;
    const MeterMapEntry& GetEntryAtBar(uint32_t bar) const override;
    const MeterMapEntry& GetEntryAtSeconds(double seconds) const override;
    const MeterMapEntry& GetEntryAtSamples(int64_t samples) const override;

    void ToBarBeatTick(int64_t uticks, int32_t& bar, int32_t& beat, int32_t& tick, int64_t& subTick) const override;
    int64_t FromBarBeatTick(int32_t bar, int32_t beat, int32_t tick, int64_t subTick) const override;

    const std::vector<MeterMapEntry>& GetEntries() const override { return entries; }
    void SetEntries(const std::vector<MeterMapEntry>& newEntries) override;

private:
    int32_t GetTicksPerQuarter() const;
    void UpdateStarts(uint32_t fromBar);

    const ITimeManager* timeManager;
    std::vector<MeterMapEntry> entries;
    // Answered while a loaded list is empty, so lookups never read past the vector.
    MeterMapEntry fallback;
};
} // namespace pryx
