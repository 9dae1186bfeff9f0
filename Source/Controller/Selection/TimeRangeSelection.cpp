#include "Controller/Selection/TimeRangeSelection.h"

#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"
#include "Model/ClipClock.h"
#include "Model/IPryxTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pryx
{
int64_t SelectionSamplePosition(const Time& time)
{
    const Time samples = ClipClock::ConvertTo(time, Time::Samples);
    const double value = samples.GetValue();
    if (!samples.IsSamples() || std::isnan(value) || value > static_cast<double>(Time::MaxSamples))
        return Time::MaxSamples;
    return static_cast<int64_t>(value);
}

void TimeRangeSelection::AppendIfMissing(const juce::Uuid& lane, const TimeRange& range)
{
    if (!ContainsItem(lane, range))
        GetItemsOrAdd(lane).push_back(range);
}

void TimeRangeSelection::SelectLaneRange(const juce::Uuid& lane, const TimeRange& range, bool clearFirst)
{
    if (clearFirst)
        if (const auto entry = GetEntries().find(lane); entry != GetEntries().end())
            GetItemsOrAdd(lane).clear();
    auto* tracks = GetOwner().GetTrackController();
    if (tracks != nullptr && tracks->HasTrack(lane))
        AddRangeToFolderTracks(lane, range, true);
    AppendIfMissing(lane, range);
}

bool TimeRangeSelection::AddRangeToFolderTracks(const juce::Uuid& folder, const TimeRange& range, bool topLevel)
{
    auto* tracks = GetOwner().GetTrackController();
    if (tracks == nullptr || (tracks->GetTrackType(folder) & TrackType_Folder) == 0)
        return false;
    if (topLevel && tracks->IsFolderOpen(folder))
        return false;
    const auto children = tracks->GetChildTrackIds(folder, false);
    for (const auto& child : children)
    {
        if ((tracks->GetTrackType(child) & TrackType_Folder) != 0)
            AddRangeToFolderTracks(child, range, false);
        AppendIfMissing(child, range);
    }
    return !children.empty();
}

std::map<int32_t, std::pair<juce::Uuid, TimeRange>> TimeRangeSelection::GetRangesByRow() const
{
    std::map<int32_t, std::pair<juce::Uuid, TimeRange>> rows;
    const auto& services = GetOwner().GetServices();
    for (const auto& [lane, ranges] : GetEntries())
    {
        if (lane.isNull() || ranges.empty())
            continue;
        if (const auto row = services.GetLaneRow(lane))
            rows[*row] = { lane, ranges.front() };
    }
    return rows;
}

void TimeRangeSelection::SpanToLane(const juce::Uuid& lane, const Time& time)
{
    if (IsEmpty())
        return;
    const auto& services = GetOwner().GetServices();
    const auto from = services.GetLaneRow(anchorLane);
    const auto to = services.GetLaneRow(lane);
    if (!from || !to)
        return;
    const Time t = ClipClock::ConvertTo(time, anchorTime.GetKind());
    GetOwner().ClearTimeRangeSelection();
    for (int32_t row = std::min(*from, *to); row <= std::max(*from, *to); ++row)
    {
        const juce::Uuid rowLane = services.GetLaneAtRow(row);
        if (!rowLane.isNull())
            SelectItems(rowLane, Items { TimeRange { anchorTime, t } }, ESelectionMode_Replace);
    }
}

void TimeRangeSelection::ExtendToLane(const juce::Uuid& lane, const Time& time)
{
    const auto& services = GetOwner().GetServices();
    const auto laneRow = services.GetLaneRow(lane);
    if (!laneRow || *laneRow < 0)
        return;
    const int32_t r = *laneRow;
    if (GetEntries().count(lane) == 0 && !IsEmpty())
    {
        const auto rows = GetRangesByRow();
        if (!rows.empty())
        {
            const int32_t top = rows.begin()->first;
            const int32_t bottom = rows.rbegin()->first;
            const TimeRange topRange = rows.begin()->second.second;
            const int32_t first = r < top ? r : bottom + 1;
            const int32_t last = r < top ? top - 1 : r;
            for (int32_t row = first; row <= last; ++row)
            {
                const juce::Uuid rowLane = services.GetLaneAtRow(row);
                if (!rowLane.isNull())
                    SelectLaneRange(rowLane, topRange, true);
            }
        }
    }
    std::vector<juce::Uuid> lanes;
    for (const auto& [key, ranges] : GetEntries())
        if (!ranges.empty())
            lanes.push_back(key);
    for (const auto& key : lanes)
    {
        auto& ranges = GetItemsOrAdd(key);
        ranges.front() = ranges.front().ExtendedTo(time);
    }
    if (!anchorLane.isNull())
        return;
    const auto rows = GetRangesByRow();
    if (rows.empty())
        return;
    const int32_t top = rows.begin()->first;
    const int32_t bottom = rows.rbegin()->first;
    anchorLane = std::abs(r - top) < std::abs(r - bottom) ? rows.rbegin()->second.first : rows.begin()->second.first;
    const TimeRange& topRange = rows.begin()->second.second;
    const auto value = [&time](const Time& x) { return time.GetKind() == Time::UTicks ? static_cast<double>(x.GetUTicks()) : x.GetValue(); };
    const double t = value(time);
    anchorTime = std::abs(t - value(topRange.GetEarlier())) < std::abs(t - value(topRange.GetLater())) ? topRange.GetLater() : topRange.GetEarlier();
}

bool TimeRangeSelection::MoveByRow(bool down, bool extend)
{
    if (IsEmpty())
        return false;
    if (GetCount() == 1 && !IsEmpty(juce::Uuid::null()))
        return false;
    const auto& services = GetOwner().GetServices();
    const auto rows = GetRangesByRow();
    if (rows.empty())
        return true;
    const int32_t top = rows.begin()->first;
    const int32_t bottom = rows.rbegin()->first;
    const auto anchorRow = anchorLane.isNull() ? std::nullopt : services.GetLaneRow(anchorLane);
    const int32_t a = anchorRow ? *anchorRow : -1;
    const int32_t busRows = services.GetBusRowCount();
    const int32_t rowCount = services.GetRowCount();
    const bool canMove = down ? bottom < rowCount - 1 : top > busRows;

    if (extend)
    {
        const bool shrink = down ? (top < a && a <= bottom) : (top <= a && a < bottom);
        if (shrink)
        {
            RemoveKey((down ? rows.begin() : std::prev(rows.end()))->second.first);
        }
        else if (canMove)
        {
            const auto& edge = down ? *std::prev(rows.end()) : *rows.begin();
            const juce::Uuid target = services.GetLaneAtRow(edge.first + (down ? 1 : -1));
            if (!target.isNull())
                SelectItems(target, Items { edge.second.second }, ESelectionMode_Add);
        }
        return true;
    }
    if (!canMove)
        return true;
    if (down ? (0 <= a && a < rowCount - 1) : a > busRows)
        anchorLane = services.GetLaneAtRow(a + (down ? 1 : -1));
    const auto move = [&](const std::pair<const int32_t, std::pair<juce::Uuid, TimeRange>>& entry)
    {
        RemoveKey(entry.second.first);
        const juce::Uuid target = services.GetLaneAtRow(entry.first + (down ? 1 : -1));
        if (target.isNull())
            return;
        if (IsEmpty(target))
            SetAnchor(target, Items { entry.second.second });
        SelectItem(target, entry.second.second, false);
    };
    if (down)
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            move(*it);
    else
        for (const auto& entry : rows)
            move(entry);
    return true;
}

bool TimeRangeSelection::MoveByGrid(bool right, bool extend)
{
    if (IsEmpty())
        return false;
    const auto& services = GetOwner().GetServices();
    const int64_t step = services.GetGridStepTicks();
    if (step <= 0)
        return false;
    std::vector<juce::Uuid> lanes;
    for (const auto& [key, ranges] : GetEntries())
        if (!ranges.empty())
            lanes.push_back(key);
    for (const auto& lane : lanes)
    {
        TimeRange& range = GetItemsOrAdd(lane).front();
        // The moved range is kept in micro-ticks.
        const Time start = ClipClock::ConvertTo(range.start, Time::UTicks);
        const Time end = ClipClock::ConvertTo(range.end, Time::UTicks);
        if (!start.IsUTicks() || !end.IsUTicks())
            continue;
        if (extend)
        {
            const int64_t e = end.GetUTicks();
            const int64_t u = services.SnapTicksDown(e);
            range.start = start;
            range.end = Time::FromUTicks(right ? u + step : (u != e ? u : e - step));
            continue;
        }
        const TimeRange ticks { start, end };
        const int64_t t = ticks.GetEarlier().GetUTicks();
        const int64_t u = services.SnapTicksDown(t);
        int64_t shift = 0;
        if (right)
            shift = u == t ? step : u + step - t;
        else
            shift = std::max<int64_t>(0, t - (u == t ? step : t - u)) - t;
        range.start = Time::FromUTicks(start.GetUTicks() + shift);
        range.end = Time::FromUTicks(end.GetUTicks() + shift);
    }
    return true;
}
} // namespace pryx
