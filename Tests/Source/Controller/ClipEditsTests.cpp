// The clip controller's edits of placement and timing: split with undo and redo, loop toggling,
// time base, fades and crossfades, range copies and extents.
#include "ClipControllerTestSupport.h"

#include "Model/AudioClip.h"

#include <set>

namespace
{
using namespace pryx;
using namespace pryx::test;

using ClipEdits = ClipControllerFixture;

std::set<MediaClip*> Objects(const ClipController::AudioClipList& list)
{
    std::set<MediaClip*> result;
    for (const auto& clip : list)
        result.insert(clip.get());
    return result;
}

std::set<juce::Uuid> Ids(const ClipController::AudioClipList& list)
{
    std::set<juce::Uuid> result;
    for (const auto& clip : list)
        result.insert(clip->GetId());
    return result;
}

TEST_F(ClipEdits, SplitOfTheSelectedClipUndoesAndRedoesWithTheSameObjects)
{
    const auto track = Add(TrackType_Audio);
    const juce::Uuid a = Import(track, 0.0);
    const juce::Uuid b = Import(track, 2.0);
    selection.SelectClip(a, 4);
    const Region before = RegionOf(a);

    ASSERT_EQ(clips.SplitClips(undo, Secs(0.25)), pz::Result_Success);
    EXPECT_EQ(undo.getUndoDescription(), "Split Clips");
    const auto afterSplit = clips.GetTrackAudioClips(track->GetId());
    ASSERT_EQ(afterSplit.size(), 3u) << "only the selected clip is cut";
    EXPECT_NEAR(EndOf(a), 0.25, 1e-9);
    EXPECT_NEAR(EndOf(b), 3.0, 1e-9);
    juce::Uuid piece;
    for (const auto& clip : afterSplit)
        if (clip->GetId() != a && clip->GetId() != b)
            piece = clip->GetId();
    EXPECT_NEAR(StartOf(piece), 0.25, 1e-9);
    EXPECT_NEAR(EndOf(piece), 1.0, 1e-9);
    EXPECT_EQ(SelectedClips(), std::vector<juce::Uuid> { a }) << "the setting's default selects the shortened clip";

    ASSERT_TRUE(undo.undo());
    const auto undone = clips.GetTrackAudioClips(track->GetId());
    EXPECT_EQ(Ids(undone), (std::set<juce::Uuid> { a, b }));
    EXPECT_FALSE(clips.IsClipRegistered(piece));
    EXPECT_EQ(RegionOf(a).GetRenderEnd(), before.GetRenderEnd());

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(undo.redo());
        const auto redone = clips.GetTrackAudioClips(track->GetId());
        EXPECT_EQ(Objects(redone), Objects(afterSplit));
        EXPECT_EQ(Ids(redone), Ids(afterSplit));
        EXPECT_EQ(clips.GetClipTrackId(piece), track->GetId());
        EXPECT_NEAR(EndOf(a), 0.25, 1e-9);
        if (round == 0)
        {
            ASSERT_TRUE(undo.undo());
        }
    }
}

TEST_F(ClipEdits, SplitWithNothingSelectedCutsEveryTrackAndSkipsOthersOfARangeSelection)
{
    const auto first = Add(TrackType_Audio);
    const auto second = Add(TrackType_Audio);
    const juce::Uuid a = Import(first, 0.0);
    const juce::Uuid b = Import(second, 0.0);
    ASSERT_EQ(SelectedClips(), std::vector<juce::Uuid> { b }) << "an import selects its clip";
    selection.ClearSelection(255, false);

    ASSERT_EQ(clips.SplitClips(undo, Secs(0.5)), pz::Result_Success);
    EXPECT_EQ(clips.GetTrackAudioClips(first->GetId()).size(), 2u);
    EXPECT_EQ(clips.GetTrackAudioClips(second->GetId()).size(), 2u);
    const auto selected = SelectedClips();
    EXPECT_EQ(std::set<juce::Uuid>(selected.begin(), selected.end()), (std::set<juce::Uuid> { a, b }));
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(clips.GetTrackAudioClips(first->GetId()).size(), 1u);

    // A time range on the second track: only that track is cut, at the range's two ends.
    selection.ClearSelection(255, false);
    selection.SelectTimeRanges(second->GetId(), { TimeRange { Secs(0.2), Secs(0.6) } }, 4);
    ASSERT_EQ(clips.SplitClips(undo, Secs(0.5)), pz::Result_Success);
    EXPECT_EQ(clips.GetTrackAudioClips(first->GetId()).size(), 1u);
    EXPECT_EQ(clips.GetTrackAudioClips(second->GetId()).size(), 3u);

    // A selected clip on a track that holds a selected range is not cut there.
    ASSERT_TRUE(undo.undo());
    selection.SelectTimeRanges(second->GetId(), { TimeRange { Secs(0.2), Secs(0.6) } }, 4);
    selection.GetClipSelection().SelectItem(juce::Uuid::null(), b, true);
    ASSERT_TRUE(selection.HasClipSelection());
    ASSERT_EQ(clips.SplitClips(undo, Secs(0.5)), pz::Result_Success);
    EXPECT_EQ(clips.GetTrackAudioClips(second->GetId()).size(), 1u);
}

TEST_F(ClipEdits, SplitWithoutAProjectFailsWithoutATransaction)
{
    source.project = nullptr;
    EXPECT_EQ(clips.SplitClips(undo, Secs(1.0)), pz::Result_Error);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(ClipEdits, LoopToggleTurnsEachClipFromItsOwnStateAndUndoesBoth)
{
    const auto track = Add(TrackType_Audio);
    const juce::Uuid looped = Import(track, 0.0);
    const juce::Uuid plain = Import(track, 2.0);
    ASSERT_EQ(clips.SetClipLoop(looped, true), pz::Result_Success);
    ASSERT_TRUE(clips.IsClipLooped(looped));
    EXPECT_FALSE(clips.IsClipAbsoluteTime(looped)) << "a looped clip follows musical time";
    ASSERT_TRUE(clips.IsClipAbsoluteTime(plain));
    selection.SelectClips({ looped, plain, juce::Uuid() }, 4);

    EXPECT_EQ(clips.ToggleSelectedClipsLoop(undo), pz::Result_NotFound) << "a selected clip that is gone";
    EXPECT_EQ(undo.getUndoDescription(), "Set Clips Loop Status");
    EXPECT_FALSE(clips.IsClipLooped(looped));
    EXPECT_TRUE(clips.IsClipLooped(plain));
    EXPECT_FALSE(clips.IsClipAbsoluteTime(plain));

    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(clips.IsClipLooped(looped));
    EXPECT_FALSE(clips.IsClipLooped(plain));
    EXPECT_TRUE(clips.IsClipAbsoluteTime(plain)) << "undo puts the time base back";
    EXPECT_NEAR(EndOf(plain), 3.0, 1e-6);
}

TEST_F(ClipEdits, TimeBaseSwitchesDirectlyAndNotWhileLooped)
{
    const auto track = Add(TrackType_Audio);
    const juce::Uuid id = Import(track, 1.0);
    ASSERT_TRUE(clips.IsClipAbsoluteTime(id));
    EXPECT_EQ(clips.SetClipAbsoluteTime(id, false), pz::Result_Success);
    EXPECT_FALSE(clips.IsClipAbsoluteTime(id));
    EXPECT_TRUE(RegionOf(id).GetRenderStart().IsUTicks());
    EXPECT_NEAR(StartOf(id), 1.0, 1e-6) << "the clip stays where it was";
    EXPECT_EQ(clips.SetClipAbsoluteTime(id, true), pz::Result_Success);
    EXPECT_TRUE(RegionOf(id).GetRenderStart().IsSeconds());
    EXPECT_FALSE(undo.canUndo()) << "no undo step";

    ASSERT_EQ(clips.SetClipLoop(id, true), pz::Result_Success);
    EXPECT_EQ(clips.SetClipAbsoluteTime(id, true), pz::Result_Success);
    EXPECT_FALSE(clips.IsClipAbsoluteTime(id)) << "a looped clip keeps musical time";
    EXPECT_EQ(clips.SetClipAbsoluteTime(juce::Uuid(), true), pz::Result_NotFound);
}

TEST_F(ClipEdits, FadeLengthsTakeSecondsOnlyAndDropTheCrossfade)
{
    const auto track = Add(TrackType_Audio);
    const juce::Uuid id = Import(track, 1.0);
    auto clip = clips.GetClip(id);
    struct Case
    {
        Time given;
        double expected; // seconds
    };
    const std::vector<Case> cases {
        { Secs(0.25), 0.25 },
        { Secs(-0.5), 0.0 },
        { Ticks(480), 0.0 },  // ignored: keeps the previous length
        { Secs(0.1), 0.1 },
    };
    for (const bool fadeIn : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(fadeIn ? "in " : "out ") + std::to_string(c.expected));
            if (fadeIn)
            {
                clip->SetRegionFadeInPre(0, true);
                clips.SetClipFadeIn(id, c.given);
            }
            else
            {
                clip->SetRegionFadeOutPost(0, true);
                clips.SetClipFadeOut(id, c.given);
            }
            const Region region = RegionOf(id);
            const Time length = fadeIn ? region.GetFadeInLength() : region.GetFadeOutLength();
            EXPECT_NEAR(ClipClock::ConvertTo(length, Time::Seconds).GetValue(), c.expected, 1e-9);
            if (c.given.IsSeconds())
            {
                EXPECT_FALSE(fadeIn ? region.IsFadeInPre() : region.IsFadeOutPost());
            }
        }
}

TEST_F(ClipEdits, DetachedCrossfadesAreClearedAndTouchingOnesKept)
{
    const auto track = Add(TrackType_Audio);
    const juce::Uuid a = Import(track, 0.0);
    const juce::Uuid b = Import(track, 1.0);
    const juce::Uuid c = Import(track, 3.0);
    for (const auto& [id, fadeIn] : std::vector<std::pair<juce::Uuid, bool>> { { a, false }, { b, true }, { b, false }, { c, true } })
    {
        auto clip = clips.GetClip(id);
        if (fadeIn)
        {
            clip->SetRegionFadeInPre(0, true);
            clip->SetRegionFadeInLength(0, Secs(0.05));
        }
        else
        {
            clip->SetRegionFadeOutPost(0, true);
            clip->SetRegionFadeOutLength(0, Secs(0.05));
        }
    }

    clips.RemoveDetachedCrossfades(track->GetId(), juce::Uuid::null());
    EXPECT_TRUE(RegionOf(a).IsFadeOutPost()) << "a and b touch";
    EXPECT_TRUE(RegionOf(b).IsFadeInPre());
    EXPECT_FALSE(RegionOf(b).IsFadeOutPost()) << "c starts a second after b ends";
    EXPECT_TRUE(RegionOf(b).GetFadeOutLength().IsZero());
    EXPECT_FALSE(RegionOf(c).IsFadeInPre());

    // The excluded clip counts as gone for its neighbours.
    clips.RemoveDetachedCrossfades(track->GetId(), a);
    EXPECT_TRUE(RegionOf(a).IsFadeOutPost()) << "the excluded clip itself is left alone";
    EXPECT_FALSE(RegionOf(b).IsFadeInPre());
}

TEST_F(ClipEdits, StretchResetWithoutStretchedClipsMakesNoUndoStep)
{
    const auto track = Add(TrackType_Audio);
    const auto notes = Add(TrackType_Instrument);
    const juce::Uuid audio = Import(track, 0.0);
    selection.SelectClips({ audio }, 4);
    EXPECT_FALSE(clips.AnySelectedClipStretched());
    EXPECT_EQ(clips.ResetSelectedClipsStretching(undo), pz::Result_Success);
    EXPECT_FALSE(undo.canUndo());

    const juce::Uuid midi = AddMidiClip(notes, 0, 1);
    selection.SelectClips({ audio, midi }, 4);
    EXPECT_EQ(clips.ResetSelectedClipsStretching(undo), pz::Result_NotFound) << "a MIDI clip has no stretching to reset";
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(ClipEdits, RangeCopiesAreCutToTheRange)
{
    const auto track = Add(TrackType_Audio);
    const juce::Uuid id = Import(track, 1.0);
    ASSERT_EQ(clips.SetClipBounds(id, Time::MakeInvalid(), Secs(1.8), 0), pz::Result_Success);
    struct Case
    {
        double from, to;
        int copies;
        double start, end;
    };
    const std::vector<Case> cases {
        { 0.0, 1.5, 1, 1.0, 1.5 },  // ends inside
        { 1.5, 3.0, 1, 1.5, 1.8 },  // starts inside
        { 1.2, 1.4, 1, 1.2, 1.4 },  // inside the clip
        { 1.0, 1.8, 1, 1.0, 1.8 },  // exactly the clip: uncut
        { 0.0, 5.0, 1, 1.0, 1.8 },  // around it
        { 1.8, 3.0, 0, 0, 0 },      // starts where the clip ends
        { 0.0, 1.0, 0, 0, 0 },      // ends where it starts
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        const auto copies = clips.CopyClipsInRange(track->GetId(), Secs(c.from), Secs(c.to));
        ASSERT_EQ(static_cast<int>(copies.size()), c.copies);
        if (c.copies == 0)
            continue;
        const Region region = copies.front()->GetRegion(0);
        EXPECT_NE(copies.front()->GetId(), id);
        EXPECT_NEAR(ClipClock::ConvertTo(region.GetRenderStart(), Time::Seconds).GetValue(), c.start, 1e-6);
        EXPECT_NEAR(ClipClock::ConvertTo(region.GetRenderEnd(), Time::Seconds).GetValue(), c.end, 1e-6);
    }
    EXPECT_NEAR(EndOf(id), 1.8, 1e-9) << "the original is untouched";
}

TEST_F(ClipEdits, ExtentSpansTheClipsAndFailsOnAMissingOne)
{
    const auto track = Add(TrackType_Audio);
    const juce::Uuid a = Import(track, 2.0);
    const juce::Uuid b = Import(track, 0.5);
    Time start = Secs(-7), end = Secs(-7);
    ASSERT_EQ(clips.GetClipsExtent({ a, b }, start, end), pz::Result_Success);
    EXPECT_TRUE(start.IsSeconds());
    EXPECT_NEAR(start.GetValue(), 0.5, 1e-9);
    EXPECT_NEAR(end.GetValue(), 3.0, 1e-9);

    Time untouched = Secs(-7);
    Time untouchedEnd = Secs(-7);
    EXPECT_EQ(clips.GetClipsExtent({ a, juce::Uuid() }, untouched, untouchedEnd), pz::Result_NotFound);
    EXPECT_EQ(untouched.GetValue(), -7.0);
    EXPECT_TRUE(clips.HasOverlappingClips(track->GetId(), Secs(0), Secs(10)));
    EXPECT_FALSE(clips.HasOverlappingClips(track->GetId(), Secs(2.1), Secs(2.5)));
}
} // namespace
