#pragma once

// Time ranges keyed by lane (a track, an automation lane or one of the fixed lanes). A range put
// on a closed folder is also put on every track inside it.
#include "Controller/Selection/SelectedItems.h"

#include <map>
#include <utility>

namespace pryx
{
class TimeRangeSelection : public SelectedItems<ESelectionTypes_TimeRanges>
{
public:
    using SelectedItems::SelectedItems;

    void SelectItem(const juce::Uuid& lane, const Item& range, bool clearFirst) override { SelectLaneRange(lane, range, clearFirst); }
    // Both replace the lane's ranges by the range.
    void ExtendSelection(const juce::Uuid& lane, const Item& range) override { SelectLaneRange(lane, range, true); }
    void ToggleItem(const juce::Uuid& lane, const Item& range) override { SelectLaneRange(lane, range, true); }

    // clearFirst empties only this lane.
    void SelectLaneRange(const juce::Uuid& lane, const TimeRange& range, bool clearFirst);
    // Puts the range on every track inside a folder; topLevel leaves an open folder alone.
    bool AddRangeToFolderTracks(const juce::Uuid& folder, const TimeRange& range, bool topLevel);

    // Lanes step by one row of the tracks view, moving or (extend) stretching the ranges.
    bool MoveSelectionUp(bool extend) override { return MoveByRow(false, extend); }
    bool MoveSelectionDown(bool extend) override { return MoveByRow(true, extend); }
    // The first range of every lane steps by one grid step, moving or (extend) moving its end.
    bool MoveSelectionLeft(bool extend) override { return MoveByGrid(false, extend); }
    bool MoveSelectionRight(bool extend) override { return MoveByGrid(true, extend); }

    // Row -> (lane, its first range) for every lane with a row.
    std::map<int32_t, std::pair<juce::Uuid, TimeRange>> GetRangesByRow() const;
    // A drag from the anchor to a time on a lane: every row between gets the same range.
    void SpanToLane(const juce::Uuid& lane, const Time& time);
    // A range click: fills the rows up to the lane and moves every lane's range to the time.
    void ExtendToLane(const juce::Uuid& lane, const Time& time);

    // The fixed corner of a dragged or extended range; clearing the ranges keeps them.
    juce::Uuid anchorLane = juce::Uuid::null();
    Time anchorTime = Time::MakeInvalid();

private:
    bool MoveByRow(bool down, bool extend);
    bool MoveByGrid(bool right, bool extend);
    void AppendIfMissing(const juce::Uuid& lane, const TimeRange& range);
};

// Whole samples of a selection position, saturating at the largest count a double holds exactly;
// NaN saturates too, so a broken position never lands inside a range.
int64_t SelectionSamplePosition(const Time& time);
} // namespace pryx
