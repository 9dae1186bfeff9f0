#include "Time/MeterMap.h"

#include "Time/ITimeManager.h"

#include <algorithm>

namespace pryx
{
MeterMap::MeterMap(const ITimeManager* timeManagerToUse) : timeManager(timeManagerToUse)
{
    entries.push_back(MeterMapEntry {});
}

int32_t MeterMap::GetTicksPerQuarter() const
{
    return timeManager != nullptr ? timeManager->GetTicksPerQuarter() : TimeSignature::StandardTicksPerQuarter;
}

void MeterMap::UpdateStarts(uint32_t fromBar)
{
    if (entries.empty())
        return;
    if (fromBar == 0)
        fromBar = 1;
    const int32_t tpq = GetTicksPerQuarter();
    // The entry at or before fromBar keeps its start; everything after it follows from it.
    auto it = std::upper_bound(entries.begin(), entries.end(), fromBar,
                               [](uint32_t bar, const MeterMapEntry& e) { return bar < e.bar; });
    size_t index = it == entries.begin() ? 0 : static_cast<size_t>(it - entries.begin()) - 1;
    entries.front().start = 0;
    for (size_t i = std::max<size_t>(index, 1); i < entries.size(); ++i)
    {
        const auto& previous = entries[i - 1];
        entries[i].start = previous.start
                         + static_cast<int64_t>(entries[i].bar - previous.bar) * previous.signature.GetBarLength(tpq);
    }
}

bool MeterMap::SetEntry(uint32_t bar, const TimeSignature& signature)
{
    if (bar == 0)
        return false;
    if (entries.empty())
        entries.push_back(MeterMapEntry {});
    if (bar == 1)
    {
        auto& first = entries.front();
        if (first.signature == signature)
            return false;
        first = MeterMapEntry { 1, signature, 0 };
        UpdateStarts(1);
        return true;
    }
    auto it = std::lower_bound(entries.begin(), entries.end(), bar,
                               [](const MeterMapEntry& e, uint32_t b) { return e.bar < b; });
    if (it != entries.end() && it->bar == bar)
    {
        if (it->signature == signature)
            return false;
        it->signature = signature;
    }
    else
    {
        entries.insert(it, MeterMapEntry { bar, signature, 0 });
    }
    UpdateStarts(bar);
    return true;
}

bool MeterMap::RemoveEntryAtBar(uint32_t bar)
{
    if (bar == 0)
        bar = 1;
    for (size_t i = 1; i < entries.size(); ++i)
    {
        if (entries[i].bar == bar)
        {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            UpdateStarts(bar);
            return true;
        }
    }
    return false;
}

bool MeterMap::RemoveEntryAtPosition(int64_t uticks)
{
    for (size_t i = 1; i < entries.size(); ++i)
    {
        if (entries[i].start == uticks)
        {
            const uint32_t bar = entries[i].bar;
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            UpdateStarts(bar);
            return true;
        }
    }
    return false;
}

namespace
{
struct RemovalResult
{
    MeterMapEntry replacement;
    bool fromFirst = false; // bar 1 had to be re-anchored
};

// Drops the entries whose key (bar or start) lies in [first, last]. When the range covers the
// start of the map, the first entry after it (or the old first entry) takes over bar 1.
template <typename Key>
RemovalResult RemoveEntriesWithKeyIn(std::vector<MeterMapEntry>& entries, Key key, int64_t first, int64_t last,
                                     bool coversStart)
{
    if (entries.empty())
        entries.push_back(MeterMapEntry {});
    RemovalResult result { entries.front() };
    if (coversStart)
    {
        auto after = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return key(e) > last; });
        if (after != entries.end())
            result.replacement = *after;
    }
    std::vector<MeterMapEntry> kept;
    for (const auto& e : entries)
        if (key(e) < first || key(e) > last)
            kept.push_back(e);

    if (kept.empty())
    {
        kept.push_back(result.replacement);
        result.fromFirst = true;
    }
    else if (kept.front().bar > 1)
        result.fromFirst = true;
    if (result.fromFirst)
    {
        kept.front().bar = 1;
        kept.front().start = 0;
    }
    entries = std::move(kept);
    return result;
}
} // namespace

void MeterMap::RemoveEntriesInBars(uint32_t firstBar, uint32_t lastBar)
{
    const auto result = RemoveEntriesWithKeyIn(
        entries, [](const MeterMapEntry& e) { return static_cast<int64_t>(e.bar); }, firstBar, lastBar, firstBar <= 1);
    UpdateStarts(result.fromFirst ? 1 : firstBar);
}

void MeterMap::RemoveEntriesInRange(int64_t from, int64_t to)
{
    const auto result =
        RemoveEntriesWithKeyIn(entries, [](const MeterMapEntry& e) { return e.start; }, from, to, from == 0);
    UpdateStarts(result.fromFirst || from != 0 ? 1 : result.replacement.bar);
}

const MeterMapEntry& MeterMap::GetEntryAt(const Time& time) const
{
    switch (time.GetKind())
    {
    case Time::Samples: return GetEntryAtSamples(time.GetSamples());
    case Time::Seconds: return GetEntryAtSeconds(time.GetValue());
    case Time::UTicks: return GetEntryAtUTicks(time.GetUTicks());
    default: return entries.empty() ? fallback : entries.front();
    }
}

const MeterMapEntry& MeterMap::GetEntryAtUTicks(int64_t uticks) const
{
    if (entries.empty())
        return fallback;
    auto it = std::upper_bound(entries.begin(), entries.end(), uticks,
                               [](int64_t t, const MeterMapEntry& e) { return t < e.start; });
    return it == entries.begin() ? entries.front() : *(it - 1);
}

const MeterMapEntry& MeterMap::GetEntryAtTicks(int64_t ticks) const
{
    return GetEntryAtUTicks(ticks * Time::UTicksPerTick);
}

const MeterMapEntry& MeterMap::GetEntryAtBar(uint32_t bar) const
{
    if (entries.empty())
        return fallback;
    if (bar == 0)
        bar = 1;
    auto it = std::upper_bound(entries.begin(), entries.end(), bar,
                               [](uint32_t b, const MeterMapEntry& e) { return b < e.bar; });
    return it == entries.begin() ? entries.front() : *(it - 1);
}

const MeterMapEntry& MeterMap::GetEntryAtSeconds(double) const
{
    return entries.empty() ? fallback : entries.front();
}

const MeterMapEntry& MeterMap::GetEntryAtSamples(int64_t) const
{
    return entries.empty() ? fallback : entries.front();
}

void MeterMap::ToBarBeatTick(int64_t p, int32_t& bar, int32_t& beat, int32_t& tick, int64_t& subTick) const
{
    const auto& e = GetEntryAtUTicks(p);
    bar = static_cast<int32_t>(e.bar);
    beat = 1;
    tick = 0;
    subTick = 0;
    if (p == e.start)
        return;
    const int32_t tpq = GetTicksPerQuarter();
    const int64_t barLength = e.signature.GetBarLength(tpq);
    const int64_t beatLength = e.signature.GetBeatLength(tpq);
    int64_t r = p - e.start;
    // A signature without beats has no bars to count in.
    if (barLength > 0 && beatLength > 0)
    {
        const int64_t n = r / barLength;
        bar = static_cast<int32_t>(e.bar + n);
        r -= n * barLength;
        beat = static_cast<int32_t>(r / beatLength + 1);
        r -= static_cast<int64_t>(beat - 1) * beatLength;
    }
    tick = static_cast<int32_t>(r / Time::UTicksPerTick);
    subTick = r % Time::UTicksPerTick;
}

int64_t MeterMap::FromBarBeatTick(int32_t bar, int32_t beat, int32_t tick, int64_t subTick) const
{
    const auto& e = GetEntryAtBar(bar < 0 ? 0u : static_cast<uint32_t>(bar));
    const int32_t tpq = GetTicksPerQuarter();
    return (static_cast<int64_t>(bar) - static_cast<int64_t>(e.bar)) * e.signature.GetBarLength(tpq) + e.start
         + static_cast<int64_t>(beat - 1) * e.signature.GetBeatLength(tpq)
         + static_cast<int64_t>(tick) * Time::UTicksPerTick + subTick;
}

void MeterMap::SetEntries(const std::vector<MeterMapEntry>& newEntries)
{
    entries = newEntries;
}
} // namespace pryx
