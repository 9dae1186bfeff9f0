// The selection kinds with rules of their own: track depth rules, ranges and stepping; clip
// rectangles and anchors; notes without ranges; time ranges spread over closed folders.
#include "SelectionTestSupport.h"

#include "Model/TrackGroup.h"

namespace
{
using namespace pryx;
using namespace pryx::test;

// T0 F1{ T2 F3{ T4 } } T5 ; depths 0 0 1 1 2 0.
struct TypedSelections : SelectionFixture
{
    TypedSelections()
    {
        t0 = Add(TrackType_Audio);
        f1 = Add(TrackType_Folder);
        t2 = Add(TrackType_Audio, f1->GetId());
        f3 = Add(TrackType_Folder, f1->GetId());
        t4 = Add(TrackType_Audio, f3->GetId());
        t5 = Add(TrackType_Audio);
    }
    void Open(const std::shared_ptr<IPryxTrack>& folder, bool open) { std::dynamic_pointer_cast<TrackGroup>(folder)->SetOpen(open); }
    std::vector<juce::Uuid> Ids(std::initializer_list<std::shared_ptr<IPryxTrack>> list)
    {
        std::vector<juce::Uuid> result;
        for (const auto& t : list)
            result.push_back(t->GetId());
        return result;
    }

    std::shared_ptr<IPryxTrack> t0, f1, t2, f3, t4, t5;
};

TEST_F(TypedSelections, SelectingATrackWithClearFirstKeepsClipsAndTimeRanges)
{
    const auto clip = AddAudioClip(t0, 1, 2);
    selection.SelectClip(clip, ESelectionMode_Replace);
    selection.GetTimeRangeSelection().GetItemsOrAdd(t5->GetId()).push_back(TimeRange { Secs(1), Secs(2) });
    selection.GetMidiNoteSelection().GetItemsOrAdd(clip).push_back(std::make_shared<PryxMidiNote>());
    selection.GetArrangerSectionSelection().GetItemsOrAdd(juce::Uuid::null()).push_back(1);
    selection.GetTrackSelection().GetItemsOrAdd(juce::Uuid::null()).push_back(t5->GetId());

    selection.GetTrackSelection().SelectItem(juce::Uuid::null(), t2->GetId(), true);
    EXPECT_EQ(Selected(), Ids({ t2 }));
    EXPECT_TRUE(selection.HasClipSelection());
    EXPECT_TRUE(selection.HasTimeRangeSelection());
    EXPECT_FALSE(selection.HasNoteSelection());
    EXPECT_TRUE(selection.GetArrangerSectionSelection().IsEmpty());
}

TEST_F(TypedSelections, ToggleOnlyAddsTracksAtTheLastTracksDepth)
{
    selection.SelectTrack(t0->GetId(), ESelectionMode_Replace);
    selection.SelectTrack(t2->GetId(), ESelectionMode_Toggle);
    EXPECT_EQ(Selected(), Ids({ t0 }));
    selection.SelectTrack(t5->GetId(), ESelectionMode_Toggle);
    EXPECT_EQ(Selected(), Ids({ t0, t5 }));
    selection.SelectTrack(t0->GetId(), ESelectionMode_Toggle);
    EXPECT_EQ(Selected(), Ids({ t5 }));
}

TEST_F(TypedSelections, RangeKeepsTheAnchorsDepth)
{
    selection.SelectTrack(t0->GetId(), ESelectionMode_Replace);
    selection.SelectTrack(t4->GetId(), ESelectionMode_Extend);
    EXPECT_EQ(Selected(), Ids({ t0, f1 }));

    selection.SelectTrack(t2->GetId(), ESelectionMode_Replace);
    selection.SelectTrack(t5->GetId(), ESelectionMode_Extend);
    EXPECT_EQ(Selected(), Ids({ t2, f3 }));
    // The range is taken again from the same anchor.
    selection.SelectTrack(t0->GetId(), ESelectionMode_Extend);
    EXPECT_EQ(Selected(), Ids({ t2 }));
}

TEST_F(TypedSelections, StepsWrapAndSkipClosedFolders)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<IPryxTrack> from;
        bool down;
        bool open;
        std::shared_ptr<IPryxTrack> expected;
    };
    const std::vector<Case> cases {
        { "down from the last wraps", t5, true, true, t0 },
        { "up from the first wraps", t0, false, true, t5 },
        { "down over a closed folder", f1, true, false, t5 },
        { "down into an open folder", f1, true, true, t2 },
        { "up into a closed folder shows it", t5, false, false, f1 },
        { "up into open folders", t5, false, true, t4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open(f1, c.open);
        Open(f3, c.open);
        selection.SelectTrack(c.from->GetId(), ESelectionMode_Replace);
        if (c.down)
            EXPECT_TRUE(selection.GetTrackSelection().MoveSelectionDown(false));
        else
            EXPECT_TRUE(selection.GetTrackSelection().MoveSelectionUp(false));
        EXPECT_EQ(Selected(), Ids({ c.expected }));
        EXPECT_EQ(tracks.GetCurrentTrack(), c.expected->GetId());
    }
}

TEST_F(TypedSelections, MovesWithSeveralTracksAndExtending)
{
    Open(f1, true);
    Open(f3, true);
    selection.SelectTracks(Ids({ t0, t5, f1 }), ESelectionMode_Replace);
    EXPECT_TRUE(selection.GetTrackSelection().MoveSelectionUp(false));
    EXPECT_EQ(Selected(), Ids({ f1 }));

    // Extending up from the first track adds nothing.
    selection.SelectTracks(Ids({ t0 }), ESelectionMode_Replace);
    EXPECT_TRUE(selection.GetTrackSelection().MoveSelectionUp(true));
    EXPECT_EQ(Selected(), Ids({ t0 }));
    EXPECT_TRUE(selection.GetTrackSelection().MoveSelectionDown(true));
    EXPECT_EQ(Selected(), Ids({ t0, f1 }));
    // Back up shrinks from the bottom.
    EXPECT_TRUE(selection.GetTrackSelection().MoveSelectionUp(true));
    EXPECT_EQ(Selected(), Ids({ t0 }));

    selection.ClearTrackSelection();
    EXPECT_FALSE(selection.GetTrackSelection().MoveSelectionDown(false));
}

TEST_F(TypedSelections, ClipRangeIsARectangleOverTracksAndTime)
{
    Open(f1, true);
    Open(f3, true);
    auto t6 = Add(TrackType_Audio);
    const auto top = AddAudioClip(t0, 4, 5);
    const auto early = AddAudioClip(t2, 0, 1);      // before the span
    const auto middle = AddAudioClip(t4, 4.5, 6);   // inside, on a deeper track
    const auto late = AddAudioClip(t5, 5.5, 7);     //
    const auto below = AddAudioClip(t6, 4.5, 6);    // under the rectangle
    selection.SelectClip(late, ESelectionMode_Replace);
    selection.SelectClip(top, ESelectionMode_Extend);
    const std::set<juce::Uuid> selected(selection.GetClipSelection().GetUnkeyedItems().begin(),
                                        selection.GetClipSelection().GetUnkeyedItems().end());
    EXPECT_EQ(selected, (std::set<juce::Uuid> { top, middle, late }));
    EXPECT_FALSE(selected.count(early) + selected.count(below));
}

TEST_F(TypedSelections, ClipAnchorIsTheEarliestClipOnTheUppermostTrack)
{
    const auto lower = AddAudioClip(t5, 0, 1);
    const auto upperLate = AddAudioClip(t0, 3, 4);
    const auto upperEarly = AddAudioClip(t0, 2, 3);
    selection.SelectClips({ lower, upperLate, upperEarly }, ESelectionMode_Replace);
    const auto* anchor = selection.GetClipSelection().GetAnchor(juce::Uuid::null());
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(**anchor, upperEarly);

    ClipSelection::ClipsBounds bounds;
    EXPECT_TRUE(selection.GetClipSelection().GetClipsBounds({ lower, upperLate, juce::Uuid() }, bounds));
    EXPECT_EQ(bounds.earliestStart, 0);
    EXPECT_EQ(bounds.latestEnd, 4 * 44100);
    EXPECT_EQ(bounds.topTrackIndex, 0u);
    EXPECT_EQ(bounds.bottomTrackIndex, 5u);
    EXPECT_EQ(bounds.topLeftClip, upperLate);
}

TEST_F(TypedSelections, ARangeClickOnANoteAddsJustThatNote)
{
    const juce::Uuid clip;
    const auto first = std::make_shared<PryxMidiNote>();
    const auto second = std::make_shared<PryxMidiNote>();
    selection.SelectNote(clip, first, ESelectionMode_Replace);
    selection.SelectNote(clip, second, ESelectionMode_Extend);
    EXPECT_EQ(selection.GetMidiNoteSelection().GetAllNotes(), (std::vector<std::shared_ptr<PryxMidiNote>> { first, second }));
    EXPECT_TRUE(selection.IsNoteSelected(clip, second));
}

TEST_F(TypedSelections, TimeRangesSpreadOverClosedFolders)
{
    const TimeRange range { Secs(2), Secs(1) };
    auto& ranges = selection.GetTimeRangeSelection();
    ranges.SelectItem(f1->GetId(), range, false);
    for (const auto& t : { f1, t2, f3, t4 })
        EXPECT_EQ(ranges.GetCount(t->GetId()), 1u);
    // Equal to a range stored the other way round: nothing more is added.
    ranges.SelectItem(t2->GetId(), TimeRange { Secs(1), Secs(2) }, false);
    EXPECT_EQ(ranges.GetCount(t2->GetId()), 1u);

    ranges.Clear();
    Open(f1, true);
    ranges.SelectItem(f1->GetId(), range, false);
    EXPECT_EQ(ranges.GetCount(), 1u);

    // Toggle and extend replace the lane's range; other lanes keep theirs.
    ranges.SelectItem(t0->GetId(), range, false);
    ranges.ToggleItem(f1->GetId(), TimeRange { Secs(3), Secs(4) });
    EXPECT_EQ(ranges.GetItems(f1->GetId()), std::vector<TimeRange> { (TimeRange { Secs(3), Secs(4) }) });
    EXPECT_EQ(ranges.GetItems(t0->GetId()), std::vector<TimeRange> { range });
}
} // namespace
