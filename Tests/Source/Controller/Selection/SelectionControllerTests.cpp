// The selection controller: the hints it sends and their order, keyboard modes, clears by mask and
// the combined clears, snapshots, suspension, and the tests that enable commands.
#include "SelectionTestSupport.h"

#include "Model/TrackGroup.h"

#include <stdexcept>

namespace
{
using namespace pryx;
using namespace pryx::test;

struct SelectionControllerTest : SelectionFixture
{
    SelectionControllerTest()
    {
        a = Add(TrackType_Audio);
        b = Add(TrackType_Audio);
        folder = Add(TrackType_Folder);
        inner = Add(TrackType_Audio, folder->GetId());
        clip = AddAudioClip(a, 1, 2);
    }
    // One item in every container, put in directly so nothing is broadcast.
    void SelectEverything()
    {
        auto& s = selection;
        s.GetTrackSelection().GetItemsOrAdd(juce::Uuid::null()).push_back(a->GetId());
        s.GetClipSelection().GetItemsOrAdd(juce::Uuid::null()).push_back(clip);
        s.GetMidiNoteSelection().GetItemsOrAdd(clip).push_back(std::make_shared<PryxMidiNote>());
        s.GetInspectorModuleSelection().GetItemsOrAdd(juce::Uuid::null()).push_back(juce::Uuid());
        s.GetArrangerSectionSelection().GetItemsOrAdd(juce::Uuid::null()).push_back(3);
        s.GetLyricLineSelection().GetItemsOrAdd(juce::Uuid::null()).push_back(4);
        s.GetTimeRangeSelection().GetItemsOrAdd(b->GetId()).push_back(TimeRange { Secs(1), Secs(2) });
        s.GetAutomationPointSelection().GetItemsOrAdd(juce::Uuid()).push_back(5);
    }
    int NonEmptyMask()
    {
        int mask = 0;
        for (const int type : { 1, 2, 4, 8, 16, 32, 64, 128 })
            if (!selection.getContainer(type).IsEmpty())
                mask |= type;
        return mask;
    }

    std::shared_ptr<IPryxTrack> a, b, folder, inner;
    juce::Uuid clip;
};

TEST_F(SelectionControllerTest, TrackSelectionMovesTheCurrentTrackBeforeItsHint)
{
    SelectionHintRecorder hints(selection, *f.project);
    selection.SelectTracks({ a->GetId(), b->GetId() }, ESelectionMode_Replace);
    // Once for the change, once from the scope's end, by when the current track is set.
    EXPECT_EQ(hints.entries, (std::vector<std::pair<int, juce::Uuid>> { { 1, juce::Uuid::null() }, { 1, b->GetId() } }));
    EXPECT_EQ(tracks.GetCurrentTrack(), b->GetId());

    hints.entries.clear();
    selection.SelectTracks({ a->GetId(), b->GetId() }, ESelectionMode_Replace);
    EXPECT_EQ(hints.Hints(), std::vector<int> { 1 });
    EXPECT_EQ(f.project->GetCurrentTrackId(), b->GetId());

    hints.entries.clear();
    selection.DeselectTrack(b->GetId());
    EXPECT_EQ(hints.Hints(), (std::vector<int> { 1, 1 }));
    EXPECT_EQ(tracks.GetCurrentTrack(), a->GetId());
    EXPECT_EQ(f.project->GetCurrentTrackId(), a->GetId());

    hints.entries.clear();
    selection.DeselectTrack(b->GetId());
    EXPECT_EQ(hints.Hints(), std::vector<int> { 1 });

    hints.entries.clear();
    selection.ClearTrackSelection();
    selection.ClearTrackSelection();
    EXPECT_EQ(hints.Hints(), (std::vector<int> { 1, 1 }));
    EXPECT_TRUE(tracks.GetCurrentTrack().isNull());
    EXPECT_TRUE(f.project->GetCurrentTrackId().isNull());
}

TEST_F(SelectionControllerTest, KeyboardModeFromModifierKeys)
{
    using MK = juce::ModifierKeys;
    const std::vector<std::pair<int, int>> cases {
        { 0, 0 },
        { MK::shiftModifier, 1 },
        { MK::shiftModifier | MK::ctrlModifier, 1 },
        { MK::ctrlModifier, 2 },
        { MK::ctrlModifier | MK::leftButtonModifier, 2 },
        { MK::altModifier, 0 },
        { MK::ctrlModifier | MK::altModifier, 0 },
        { MK::leftButtonModifier, 0 },
    };
    for (const auto& [flags, mode] : cases)
    {
        HeldModifiers held(flags);
        EXPECT_EQ(SelectionController::GetSelectionModifiers(), mode) << flags;
    }
}

TEST_F(SelectionControllerTest, PlainClickOnASelectedClipClearsThenSelectsIt)
{
    selection.SelectClip(clip, ESelectionMode_Replace);
    SelectionHintRecorder hints(selection, *f.project);
    HeldModifiers none(0);
    selection.SelectClip(clip, ESelectionMode_FromModifiers);
    EXPECT_EQ(hints.Hints(), (std::vector<int> { 3, 3 }));
    EXPECT_EQ(selection.GetLastSelectedClip(), clip);

    // An explicit mode does not empty the clips first.
    hints.entries.clear();
    selection.SelectClip(clip, ESelectionMode_Replace);
    EXPECT_TRUE(hints.Hints().empty());
}

TEST_F(SelectionControllerTest, ClearByMaskSendsHintsInHintOrder)
{
    SelectEverything();
    SelectionHintRecorder hints(selection, *f.project);
    selection.ClearSelection(255, true);
    selection.ClearSelection(0, false);
    EXPECT_TRUE(hints.Hints().empty());

    selection.ClearSelection(ESelectionTypes_LyricLines | ESelectionTypes_Clips, false);
    EXPECT_EQ(hints.Hints(), (std::vector<int> { 3, 8 }));
    EXPECT_EQ(NonEmptyMask(), 255 & ~34);

    hints.entries.clear();
    selection.ClearSelection(ESelectionTypes_TimeRanges | ESelectionTypes_AutomationPoints | ESelectionTypes_ArrangerSections, false);
    EXPECT_EQ(hints.Hints(), (std::vector<int> { 6, 7, 9 }));
}

TEST_F(SelectionControllerTest, CombinedClearsKeepTheirKindAndKeepTheirOrder)
{
    struct Case
    {
        const char* name;
        void (SelectionController::*clear)();
        int remaining;
        std::vector<int> hints;
    };
    const std::vector<Case> cases {
        { "tracks", &SelectionController::ClearAllButTracks, 1, { 3, 4, 5, 6, 7, 8, 6, 6 } },
        { "clips", &SelectionController::ClearAllButClips, 2 | 16, { 1, 4, 5, 6, 8, 6, 6 } },
        { "modules", &SelectionController::ClearAllButInspectorModules, 8, { 3, 4, 1, 6, 7, 8, 6, 6 } },
        { "notes", &SelectionController::ClearAllButNotes, 4, { 3, 1, 5, 6, 7, 8, 6, 6 } },
        { "sections", &SelectionController::ClearAllButArrangerSections, 16, { 3, 4, 1, 5, 6, 8, 6, 6 } },
        { "lyrics", &SelectionController::ClearAllButLyricSections, 32, { 3, 4, 1, 5, 6, 7, 6, 6 } },
        { "points", &SelectionController::ClearAllButAutomationPoints, 128, { 3, 4, 1, 5, 6, 7, 8 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        selection.ClearAll();
        SelectEverything();
        SelectionHintRecorder hints(selection, *f.project);
        (selection.*c.clear)();
        EXPECT_EQ(NonEmptyMask(), c.remaining);
        EXPECT_EQ(hints.Hints(), c.hints);
    }
}

TEST_F(SelectionControllerTest, RestoreAndSuspension)
{
    SelectEverything();
    const SelectionSet snapshot = selection.GetSelections();
    SelectionHintRecorder hints(selection, *f.project);
    selection.RestoreSelection(snapshot);
    EXPECT_EQ(hints.Hints(), (std::vector<int> { 1, 3, 4, 5, 7, 8, 6, 9 }));

    hints.entries.clear();
    {
        SelectionController::ScopedSuspend quiet(selection);
        selection.ClearAll();
        selection.SelectTracks({ b->GetId() }, ESelectionMode_Replace);
        selection.RestoreSelection(snapshot);
        selection.NotifyWithPayload(a->GetId());
        EXPECT_EQ(selection.GetLastSelectedTrack(), a->GetId());
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(hints.Hints().empty());
    EXPECT_FALSE(selection.notificationsSuspended);
    EXPECT_EQ(NonEmptyMask(), 255);
}

TEST_F(SelectionControllerTest, HasSelectionAndInvalidTypes)
{
    selection.SelectClip(clip, ESelectionMode_Replace);
    EXPECT_TRUE(selection.HasSelection(3));
    EXPECT_FALSE(selection.HasSelection(1));
    EXPECT_FALSE(selection.HasSelection(64));
    selection.GetTimeRangeSelection().GetItemsOrAdd(juce::Uuid()).push_back(TimeRange {});
    EXPECT_TRUE(selection.HasSelection(64));
    EXPECT_TRUE(selection.IsClipSelectionOnly());
    EXPECT_TRUE(selection.IsAudioClipSelectionOnly());

    try
    {
        selection.getContainer(3);
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "pryx::SelectionController::getContainer(): Invalid ESelectionTypes value.");
    }
    EXPECT_THROW(SelectionController::getNotificationHint(0), std::out_of_range);
}

TEST_F(SelectionControllerTest, CommandTests)
{
    services.projectTrackId = a->GetId();
    selection.SelectTrack(a->GetId(), ESelectionMode_Replace);
    EXPECT_FALSE(selection.CanCopySelection(1));
    EXPECT_FALSE(selection.CanDeleteSelection(1));
    selection.SelectTrack(b->GetId(), ESelectionMode_Add);
    EXPECT_TRUE(selection.CanCopySelection(1));

    selection.ClearAll();
    selection.SelectClip(clip, ESelectionMode_Replace);
    EXPECT_TRUE(selection.CanDeleteSelection(1));
    EXPECT_TRUE(selection.CanCopySelection(2));
    EXPECT_FALSE(selection.CanCopySelection(1));
    EXPECT_FALSE(selection.CanCopySelection(3));

    // A range over the clip is content to copy; a caret is not.
    selection.ClearAll();
    selection.GetTimeRangeSelection().GetItemsOrAdd(a->GetId()).push_back(TimeRange { Secs(3), Secs(1.5) });
    EXPECT_TRUE(selection.TimeRangeSelectionHasTrackContent());
    EXPECT_TRUE(selection.CanCopySelection(2));
    selection.ClearAll();
    selection.GetTimeRangeSelection().GetItemsOrAdd(a->GetId()).push_back(TimeRange { Secs(1.5), Secs(1.5) });
    EXPECT_FALSE(selection.TimeRangeSelectionHasContent(true, false, false));
}

TEST_F(SelectionControllerTest, FolderTestsOfTheSelectedTracks)
{
    EXPECT_TRUE(selection.CanCreateTrackFolder());
    EXPECT_FALSE(selection.CanGroupSelectedTracks());

    selection.SelectTracks({ folder->GetId() }, ESelectionMode_Replace);
    EXPECT_TRUE(selection.CanUngroupSelectedFolder());
    EXPECT_TRUE(selection.CanGroupSelectedTracks());
    EXPECT_FALSE(selection.SelectedTracksShareParentFolder());

    selection.SelectTracks({ inner->GetId() }, ESelectionMode_Replace);
    EXPECT_FALSE(selection.CanUngroupSelectedFolder());
    EXPECT_TRUE(selection.SelectedTracksShareParentFolder());
    EXPECT_TRUE(selection.CanCreateTrackFolder());

    // A folder with three levels of folders under it cannot go into another one.
    auto f2 = Add(TrackType_Folder, folder->GetId());
    auto f3 = Add(TrackType_Folder, f2->GetId());
    Add(TrackType_Folder, f3->GetId());
    selection.SelectTracks({ folder->GetId() }, ESelectionMode_Replace);
    EXPECT_FALSE(selection.CanGroupSelectedTracks());
}

TEST_F(SelectionControllerTest, TracksSortedByIndexNotBySelectionOrder)
{
    selection.SelectTracks({ inner->GetId(), a->GetId(), folder->GetId() }, ESelectionMode_Replace);
    EXPECT_EQ(selection.GetTracksSortedByIndex(), (std::vector<juce::Uuid> { a->GetId(), folder->GetId(), inner->GetId() }));
    EXPECT_EQ(selection.GetLastSelectedTrack(), folder->GetId());
}

TEST_F(SelectionControllerTest, TimeRangeOnAllLanesAndClipsUnderIt)
{
    selection.SelectClip(clip, ESelectionMode_Replace);
    SelectionHintRecorder hints(selection, *f.project);
    HeldModifiers none(0);
    selection.SelectTimeRange(juce::Uuid::null(), TimeRange { Secs(0.5), Secs(1.5) });
    EXPECT_FALSE(selection.HasClipSelection());
    EXPECT_EQ(hints.Hints().front(), 3);
    EXPECT_EQ(hints.Hints().back(), 6);
    for (const auto& track : { a, b, folder, inner })
        EXPECT_EQ(selection.GetSelectedTimeRanges()[track->GetId()], std::vector<TimeRange> { (TimeRange { Secs(0.5), Secs(1.5) }) });
    EXPECT_EQ(selection.GetLaneKind(services.GetTempoLaneId()), 8);
    EXPECT_FALSE(selection.GetSelectedTimeRanges()[services.GetTempoLaneId()].empty());
    EXPECT_EQ(selection.GetTrackTimeRanges().size(), 4u);

    EXPECT_TRUE(selection.IsClipInTimeRangeSelection(clip));
    EXPECT_TRUE(selection.IsPositionInClipTimeRange(Secs(1.2), clip));
    EXPECT_FALSE(selection.IsPositionInClipTimeRange(Secs(1.7), clip));

    // A range that ends where the clip starts only touches it.
    selection.SelectTimeRange(a->GetId(), TimeRange { Secs(0.5), Secs(1.0) });
    EXPECT_FALSE(selection.IsClipInTimeRangeSelection(clip));

    // A caret on all lanes removes the fixed lanes' ranges.
    selection.SetTimeRangeCaret(juce::Uuid::null(), Secs(3));
    EXPECT_FALSE(selection.HasTimeRangeOnLaneKind(2 | 4 | 8));
}
} // namespace
