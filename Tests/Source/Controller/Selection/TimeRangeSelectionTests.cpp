// Time ranges over lanes: extending a range to a time, dragging over rows, range clicks that fill
// rows, and the arrow keys stepping ranges by rows.
#include "SelectionTestSupport.h"

namespace
{
using namespace pryx;
using namespace pryx::test;

struct TimeRanges : SelectionFixture
{
    TimeRanges()
    {
        for (int i = 0; i < 6; ++i)
            t.push_back(Add(TrackType_Audio));
    }
    juce::Uuid Id(int i) const { return t[static_cast<size_t>(i)]->GetId(); }
    // Rows holding a range, with that range's start and end in seconds.
    std::map<int32_t, std::pair<double, double>> Rows()
    {
        std::map<int32_t, std::pair<double, double>> rows;
        for (const auto& [row, entry] : selection.GetTimeRangeSelection().GetRangesByRow())
            rows[row] = { entry.second.start.GetValue(), entry.second.end.GetValue() };
        return rows;
    }
    using RowMap = std::map<int32_t, std::pair<double, double>>;

    std::vector<std::shared_ptr<IPryxTrack>> t;
};

TEST(TimeRangeValue, ExtendedToMovesTheNearerEndpoint)
{
    const TimeRange range { Secs(6), Secs(2) };
    struct Case
    {
        double to, start, end;
    };
    const std::vector<Case> cases {
        { 2, 6, 2 }, // an endpoint: unchanged
        { 6, 6, 2 }, //
        { 3, 6, 3 }, // inside, nearer the earlier end
        { 5, 2, 5 }, // inside, nearer the later end
        { 1, 6, 1 }, // before
        { 8, 2, 8 }, // after
    };
    for (const auto& c : cases)
    {
        const TimeRange result = range.ExtendedTo(Secs(c.to));
        EXPECT_EQ(result.start.GetValue(), c.start) << c.to;
        EXPECT_EQ(result.end.GetValue(), c.end) << c.to;
    }
    EXPECT_EQ(range, (TimeRange { Secs(2), Secs(6) }));
    EXPECT_FALSE(range == (TimeRange { Time::FromSamples(2), Time::FromSamples(6) }));
}

TEST_F(TimeRanges, DragFromTheAnchorSpansEveryRowBetween)
{
    const auto clip = AddAudioClip(t[0], 1, 2);
    selection.SelectClip(clip, ESelectionMode_Replace);
    auto& ranges = selection.GetTimeRangeSelection();
    ranges.GetItemsOrAdd(Id(5)).push_back(TimeRange { Secs(1), Secs(1) });
    ranges.anchorLane = Id(5);
    ranges.anchorTime = Secs(1);

    SelectionHintRecorder hints(selection, *f.project);
    selection.SpanTimeRangeSelectionToLane(Id(2), Secs(0.5));
    EXPECT_EQ(hints.Hints(), (std::vector<int> { 3, 6, 6 }));
    EXPECT_EQ(Rows(), (RowMap { { 2, { 1, 0.5 } }, { 3, { 1, 0.5 } }, { 4, { 1, 0.5 } }, { 5, { 1, 0.5 } } }));
}

TEST_F(TimeRanges, RangeClickFillsRowsAndSetsTheAnchor)
{
    auto& ranges = selection.GetTimeRangeSelection();
    ranges.GetItemsOrAdd(Id(1)).push_back(TimeRange { Secs(1), Secs(2) });

    selection.ExtendTimeRangeSelectionToLane(services.GetTempoLaneId(), Secs(4));
    EXPECT_EQ(Rows(), (RowMap { { 1, { 1, 2 } } }));

    selection.ExtendTimeRangeSelectionToLane(Id(3), Secs(4));
    EXPECT_EQ(Rows(), (RowMap { { 1, { 1, 4 } }, { 2, { 1, 4 } }, { 3, { 1, 4 } } }));
    EXPECT_EQ(ranges.anchorLane, Id(1));
    EXPECT_EQ(ranges.anchorTime.GetValue(), 1.0);
}

TEST_F(TimeRanges, ArrowKeysStepRangesByRows)
{
    auto& ranges = selection.GetTimeRangeSelection();
    ranges.GetItemsOrAdd(Id(2)).push_back(TimeRange { Secs(1), Secs(2) });
    ranges.GetItemsOrAdd(Id(3)).push_back(TimeRange { Secs(1), Secs(2) });
    ranges.anchorLane = Id(2);
    const juce::KeyPress down(juce::KeyPress::downKey), up(juce::KeyPress::upKey);

    {
        HeldModifiers ctrl(juce::ModifierKeys::ctrlModifier);
        EXPECT_FALSE(selection.HandleTimeRangeArrowKey(down));
    }
    EXPECT_EQ(Rows().size(), 2u);

    HeldModifiers none(0);
    EXPECT_FALSE(selection.HandleTimeRangeArrowKey(juce::KeyPress('a')));
    SelectionHintRecorder hints(selection, *f.project);
    EXPECT_TRUE(selection.HandleTimeRangeArrowKey(down));
    EXPECT_EQ(hints.Hints(), std::vector<int> { 6 });
    EXPECT_EQ(Rows(), (RowMap { { 3, { 1, 2 } }, { 4, { 1, 2 } } }));
    EXPECT_EQ(ranges.anchorLane, Id(3));

    {
        HeldModifiers shift(juce::ModifierKeys::shiftModifier);
        EXPECT_TRUE(selection.HandleTimeRangeArrowKey(up)); // shrinks from the bottom
    }
    EXPECT_EQ(Rows(), (RowMap { { 3, { 1, 2 } } }));
    {
        HeldModifiers shift(juce::ModifierKeys::shiftModifier);
        EXPECT_TRUE(selection.HandleTimeRangeArrowKey(up)); // grows upward
    }
    EXPECT_EQ(Rows(), (RowMap { { 2, { 1, 2 } }, { 3, { 1, 2 } } }));
}

TEST_F(TimeRanges, RangesInTheFirstRowAfterTheBusesDoNotMoveUp)
{
    Add(TrackType_Bus); // the bus takes row 0
    auto& ranges = selection.GetTimeRangeSelection();
    ranges.GetItemsOrAdd(Id(0)).push_back(TimeRange { Secs(1), Secs(2) });
    EXPECT_EQ(Rows(), (RowMap { { 1, { 1, 2 } } }));
    EXPECT_TRUE(ranges.MoveSelectionUp(false));
    EXPECT_EQ(Rows(), (RowMap { { 1, { 1, 2 } } }));
    EXPECT_TRUE(ranges.MoveSelectionDown(false));
    EXPECT_EQ(Rows(), (RowMap { { 2, { 1, 2 } } }));
}

TEST_F(TimeRanges, LeftAndRightStepByTheGridAndStopAtZero)
{
    auto& ranges = selection.GetTimeRangeSelection();
    ranges.GetItemsOrAdd(Id(0)).push_back(TimeRange { Ticks(1500), Ticks(3000) });
    EXPECT_FALSE(ranges.MoveSelectionLeft(false)); // no grid known

    services.gridStep = 960 * Tick;
    struct Step
    {
        bool right, extend;
        int64_t start, end; // ticks afterwards
    };
    const std::vector<Step> steps {
        { false, false, 960, 2460 }, // back to the grid line before the start
        { false, false, 0, 1500 },   // a whole step
        { false, false, 0, 1500 },   // never before zero
        { true, true, 0, 1920 },     // the end goes one step past its grid line
        { false, true, 0, 960 },     // an end on a grid line goes back one step
        { true, false, 960, 1920 },
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE(step.right ? ranges.MoveSelectionRight(step.extend) : ranges.MoveSelectionLeft(step.extend));
        const TimeRange& range = ranges.GetItems(Id(0)).front();
        EXPECT_EQ(range.start.GetUTicks(), step.start * Tick);
        EXPECT_EQ(range.end.GetUTicks(), step.end * Tick);
    }
}
} // namespace
