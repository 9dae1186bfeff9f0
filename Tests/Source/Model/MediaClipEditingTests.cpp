// Region edits through the clip: the timeline, data and fade rules, the extent, loops, moves and
// trims, each keeping the regions consistent.
#include "ClipTestSupport.h"
#include "Model/MediaClip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace pryx;
using namespace pryx::test;

constexpr double OneSample = 1.0 / 44100.0;

// An absolute audio clip over a 10-second source with one region [start, start + length).
std::unique_ptr<AudioKindClip> AbsoluteClip(double start = 2.0, double dataStart = 0.0, double length = 10.0)
{
    auto clip = std::make_unique<AudioKindClip>();
    clip->SetSourceLength(Secs(10));
    clip->SetTimebase(true);
    clip->AddRegion(Secs(start), Secs(dataStart), Secs(length), Time::MakeInvalid());
    return clip;
}

TEST(MediaClipEditing, AddRegionFillsFromTheSource)
{
    InstalledClock clock;
    auto clip = AbsoluteClip(2.0, 0.0, -1.0);
    clip->ClearRegions();
    EXPECT_EQ(clip->AddRegion(Secs(2), Secs(0), Time::MakeInvalid(), Time::MakeInvalid()), 0);
    EXPECT_EQ(clip->GetRegionRenderStart(0).GetValue(), 2.0);
    EXPECT_EQ(clip->GetRegionRenderEnd(0).GetValue(), 12.0);
    EXPECT_EQ(clip->GetRegionPosition(0).GetValue(), 2.0);
    EXPECT_EQ(clip->GetRegionDataLength(0).GetValue(), 10.0);
    EXPECT_EQ(clip->GetRegionFadeInLength(0).GetValue(), 0.004);
    EXPECT_EQ(clip->GetRegionFadeOutLength(0).GetValue(), 0.004);
    EXPECT_EQ(clip->GetStart().GetValue(), 2.0);
    EXPECT_EQ(clip->GetEnd().GetValue(), 12.0);

    // A negative position in seconds starts at 0; a negative data start too.
    EXPECT_EQ(clip->AddRegion(Secs(-3), Secs(-1), Secs(1), Time::MakeInvalid()), 1);
    EXPECT_EQ(clip->GetRegionRenderStart(1).GetValue(), 0.0);
    EXPECT_EQ(clip->GetRegionDataStart(1).GetValue(), 0.0);
    EXPECT_EQ(clip->GetStart().GetValue(), 0.0);
}

TEST(MediaClipEditing, TimelineRuleKeepsWindowsUsable)
{
    InstalledClock clock;
    struct Case
    {
        const char* name;
        RegionChanges changes;
        double start, end, position;
    };
    const double nan = std::nan("");
    const std::vector<Case> cases = {
        { "end before start", { .renderEnd = Secs(1) }, 2.0, 2.0 + OneSample, 2.0 },
        { "negative start shifts the window", { .renderStart = Secs(-1), .renderEnd = Secs(3) }, 0.0, 4.0, 0.0 },
        { "micro-ticks become seconds", { .renderStart = Ticks(1920), .renderEnd = Ticks(7680) }, 1.0, 4.0, 1.0 },
        { "not a number", { .renderEnd = Secs(nan) }, 2.0, 2.0 + OneSample, 2.0 },
        { "invalid start", { .renderStart = Time::MakeInvalid() }, 0.0, 12.0, 0.0 },
        { "plain region follows its start", { .position = Secs(7) }, 2.0, 12.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto clip = AbsoluteClip();
        clip->ApplyRegionChanges(c.changes);
        EXPECT_TRUE(clip->GetRegionRenderStart(0).IsSeconds());
        EXPECT_NEAR(clip->GetRegionRenderStart(0).GetValue(), c.start, 1e-9);
        EXPECT_NEAR(clip->GetRegionRenderEnd(0).GetValue(), c.end, 1e-9);
        EXPECT_NEAR(clip->GetRegionPosition(0).GetValue(), c.position, 1e-9);
    }

    auto clip = AbsoluteClip();
    clip->SetRegionRenderEnd(0, Secs(1));
    EXPECT_NEAR(clip->GetRegionRenderEnd(0).GetValue(), 2.0 + OneSample, 1e-12);
    EXPECT_NEAR(clip->GetEnd().GetValue(), 2.0 + OneSample, 1e-12);
}

TEST(MediaClipEditing, DataRuleKeepsDataInsideTheSource)
{
    InstalledClock clock;
    struct Case
    {
        Time start, length;
        double expectedStart, expectedLength;
    };
    const std::vector<Case> cases = {
        { Secs(8), Secs(5), 8.0, 2.0 },
        { Secs(12), Secs(1), 10.0, 0.0 },
        { Secs(-1), Secs(3), 0.0, 3.0 },
        { Ticks(960), Secs(1), 0.0, 1.0 },
        { Secs(1), Time::MakeInvalid(), 1.0, 0.0 },
        { Secs(3), Secs(7), 3.0, 7.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expectedStart);
        auto clip = AbsoluteClip();
        clip->ApplyRegionChanges({ .dataStart = c.start, .dataLength = c.length });
        EXPECT_TRUE(clip->GetRegionDataStart(0).IsSeconds());
        EXPECT_DOUBLE_EQ(clip->GetRegionDataStart(0).GetValue(), c.expectedStart);
        EXPECT_DOUBLE_EQ(clip->GetRegionDataLength(0).GetValue(), c.expectedLength);
    }

    auto clip = AbsoluteClip();
    clip->ApplyRegionChanges({ .dataLength = Secs(4) });
    clip->SetRegionDataStartClamped(Secs(9));
    EXPECT_DOUBLE_EQ(clip->GetRegionDataStart(0).GetValue(), 6.0);
}

TEST(MediaClipEditing, FadesFitTheWindowAndWidenTheExtent)
{
    InstalledClock clock;
    {
        auto clip = AbsoluteClip(0.0, 0.0, 4.0);
        clip->SetRegionFadeOutLength(0, Secs(3));
        clip->SetRegionFadeInLength(0, Secs(3));
        EXPECT_DOUBLE_EQ(clip->GetRegionFadeInLength(0).GetValue(), 3.0);
        EXPECT_DOUBLE_EQ(clip->GetRegionFadeOutLength(0).GetValue(), 1.0);
        clip->SetRegionFadeOutLength(0, Secs(9));
        EXPECT_DOUBLE_EQ(clip->GetRegionFadeOutLength(0).GetValue(), 4.0);
        EXPECT_DOUBLE_EQ(clip->GetRegionFadeInLength(0).GetValue(), 0.0);
    }
    {
        auto clip = AbsoluteClip(2.0);
        clip->SetRegionFadeInPre(0, true);
        clip->SetRegionFadeInLength(0, Secs(0.5));
        EXPECT_DOUBLE_EQ(clip->GetStart().GetValue(), 1.5);
        clip->SetRegionFadeOutPost(0, true);
        clip->SetRegionFadeOutLength(0, Secs(1));
        EXPECT_DOUBLE_EQ(clip->GetEnd().GetValue(), 13.0);
        clip->SetRegionFadeInLength(0, Secs(-2));
        EXPECT_TRUE(clip->GetRegionFadeInLength(0).IsZero());
        EXPECT_DOUBLE_EQ(clip->GetStart().GetValue(), 2.0);
    }
    {
        // A looped region keeps its fades in micro-ticks; lengths in seconds cannot stay.
        AudioKindClip clip;
        clip.SetSourceLength(Secs(10));
        Region looped(Ticks(0), Ticks(3840), Secs(1), Secs(0), Ticks(0), Secs(0.5), Secs(0.25));
        looped.SetLoop(true);
        clip.AppendRegion(looped);
        EXPECT_TRUE(clip.GetRegionFadeInLength(0).IsUTicks() && clip.GetRegionFadeInLength(0).IsZero());
        EXPECT_TRUE(clip.GetRegionFadeOutLength(0).IsUTicks() && clip.GetRegionFadeOutLength(0).IsZero());
    }
}

TEST(MediaClipEditing, LoopSwitching)
{
    InstalledClock clock;
    struct Case
    {
        const char* name;
        int64_t renderEnd;
        int64_t expectedEnd;
    };
    // A 1-second loop is 1920 ticks at 120 bpm; the window starts a quarter into it.
    const std::vector<Case> cases = {
        { "ends with the sounding iteration", 3840, 1920 },
        { "old end comes first", 1000, 1000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioKindClip clip;
        clip.SetSourceLength(Secs(10));
        clip.AddRegion(Ticks(0), Secs(0), Secs(1), Ticks(1920));
        clip.SetRegionLoop(0, true);
        clip.ApplyRegionChanges({ .renderStart = Ticks(480), .renderEnd = Ticks(c.renderEnd) });
        ASSERT_EQ(clip.GetRegionPosition(0).GetUTicks(), 0);
        EXPECT_TRUE(clip.GetRegionFadeInLength(0).IsUTicks());

        ClipHintRecorder hints(clip);
        clip.SetRegionLoop(0, false);
        EXPECT_FALSE(clip.GetRegionLooped(0));
        EXPECT_NEAR(clip.GetRegionDataStart(0).GetValue(), 0.25, 1e-6);
        EXPECT_EQ(clip.GetRegionRenderStart(0).GetUTicks(), 480 * Tick);
        EXPECT_EQ(clip.GetRegionPosition(0).GetUTicks(), 480 * Tick);
        EXPECT_NEAR(static_cast<double>(clip.GetRegionRenderEnd(0).GetUTicks()), static_cast<double>(c.expectedEnd * Tick), 1.0 * Tick);
        EXPECT_NEAR(clip.GetRegionDataLength(0).GetValue(), (c.expectedEnd - 480) / 1920.0, 1e-4);
        EXPECT_TRUE(clip.GetRegionFadeInLength(0).IsSeconds());
        ASSERT_EQ(hints.hints.size(), 1u);
        EXPECT_EQ(hints.hints[0].first, EClipChangeHint::LoopSwitched);
    }

    // The time base cannot change under a loop.
    AudioKindClip clip;
    clip.AddRegion(Ticks(0), Secs(0), Secs(1), Ticks(1920));
    clip.SetRegionLoop(0, true);
    ClipHintRecorder hints(clip);
    clip.SetTimebase(true);
    EXPECT_FALSE(clip.IsAbsoluteTimebase());
    EXPECT_TRUE(clip.GetRegionRenderStart(0).IsUTicks());
    EXPECT_TRUE(hints.hints.empty());
    clip.SetRegionLoop(0, true);
    EXPECT_TRUE(hints.hints.empty());
}

TEST(MediaClipEditing, MoveKeepsTheWindowLength)
{
    InstalledClock clock;
    {
        auto clip = AbsoluteClip(2.0, 1.0, 4.0);
        ClipHintRecorder hints(*clip);
        clip->Move(Secs(5));
        EXPECT_DOUBLE_EQ(clip->GetRegionRenderStart(0).GetValue(), 5.0);
        EXPECT_DOUBLE_EQ(clip->GetRegionRenderEnd(0).GetValue(), 9.0);
        EXPECT_DOUBLE_EQ(clip->GetRegionDataStart(0).GetValue(), 1.0);
        EXPECT_DOUBLE_EQ(clip->GetEnd().GetValue(), 9.0);
        ASSERT_EQ(hints.hints.size(), 1u);
        EXPECT_EQ(hints.hints[0], std::make_pair(EClipChangeHint::RegionsChanged, 0));
        clip->Move(Ticks(1920));
        EXPECT_DOUBLE_EQ(clip->GetRegionRenderStart(0).GetValue(), 1.0);
    }
    {
        // Musical audio keeps its length in seconds: after a slower tempo it covers fewer ticks.
        ASSERT_TRUE(clock.tempo.SetTempoAt(3840 * Tick, 60.0));
        AudioKindClip clip;
        clip.SetSourceLength(Secs(10));
        clip.AddRegion(Ticks(0), Secs(0), Secs(1), Ticks(1920));
        clip.Move(Ticks(3840));
        EXPECT_EQ(clip.GetRegionRenderStart(0).GetUTicks(), 3840 * Tick);
        EXPECT_NEAR(static_cast<double>(clip.GetRegionRenderEnd(0).GetUTicks()), 4800.0 * Tick, 1.0 * Tick);

        MidiKindClip midi;
        midi.AddRegion(Ticks(0), Ticks(0), Ticks(1920), Ticks(1920));
        midi.Move(Ticks(3840));
        EXPECT_EQ(midi.GetRegionRenderEnd(0).GetUTicks(), 5760 * Tick);
    }
}

TEST(MediaClipEditing, RangesTrimTheWindowAndTheData)
{
    InstalledClock clock;
    struct Case
    {
        const char* name;
        Time start, end;
        double expectedStart, expectedEnd, expectedDataStart;
    };
    const std::vector<Case> cases = {
        { "only an end before the start", Time::MakeInvalid(), Secs(1), 2.0, 2.0 + OneSample, 1.0 },
        { "only a start after the end", Secs(20), Time::MakeInvalid(), 6.0 - OneSample, 6.0, 5.0 - OneSample },
        { "start before the source begins", Secs(0), Secs(6), 1.0, 6.0, 0.0 },
        { "end beyond the source", Secs(3), Secs(30), 3.0, 11.0, 2.0 },
        { "inner trim", Secs(3), Secs(5), 3.0, 5.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto clip = AbsoluteClip(2.0, 1.0, 4.0);
        clip->SetRange(c.start, c.end, false);
        EXPECT_NEAR(clip->GetRegionRenderStart(0).GetValue(), c.expectedStart, 1e-9);
        EXPECT_NEAR(clip->GetRegionRenderEnd(0).GetValue(), c.expectedEnd, 1e-9);
        EXPECT_NEAR(clip->GetRegionDataStart(0).GetValue(), c.expectedDataStart, 1e-9);
        EXPECT_NEAR(clip->GetRegionDataLength(0).GetValue(), c.expectedEnd - c.expectedStart, 1e-9);
        EXPECT_NEAR(clip->GetStart().GetValue(), c.expectedStart, 1e-9);
        EXPECT_NEAR(clip->GetEnd().GetValue(), c.expectedEnd, 1e-9);
    }

    auto clip = AbsoluteClip(2.0, 1.0, 4.0);
    ClipHintRecorder hints(*clip);
    clip->SetRange(Time::MakeInvalid(), Time::MakeInvalid(), false);
    EXPECT_TRUE(hints.hints.empty());
    clip->SetRange(Secs(3), Secs(5), false);
    ASSERT_EQ(hints.hints.size(), 1u);
    EXPECT_EQ(hints.hints[0], std::make_pair(EClipChangeHint::RegionsChanged, 0));
}

TEST(MediaClipEditing, OutOfRangeIndexesChangeNothing)
{
    InstalledClock clock;
    auto clip = AbsoluteClip();
    ClipHintRecorder hints(*clip);
    for (const int index : { -1, 1, 100 })
    {
        clip->SetRegionRenderStart(index, Secs(0));
        clip->SetRegionRenderEnd(index, Secs(1));
        clip->SetRegionDataStart(index, Secs(3));
        clip->SetRegionDataLength(index, Secs(3));
        clip->SetRegionPosition(index, Secs(3));
        clip->SetRegionFadeInLength(index, Secs(1));
        clip->SetRegionFadeOutLength(index, Secs(1));
        clip->SetRegionLoop(index, true);
        clip->FitFades(index, true);
        EXPECT_TRUE(clip->GetRegionRenderStart(index).IsInvalid());
        EXPECT_FALSE(clip->GetRegionLooped(index));
        EXPECT_TRUE(clip->GetRegionDefaultSyncPoints(index).empty());
    }
    EXPECT_TRUE(hints.hints.empty());
    EXPECT_EQ(clip->GetRegionRenderStart(0).GetValue(), 2.0);
    EXPECT_EQ(clip->GetRegionRenderEnd(0).GetValue(), 12.0);

    AudioKindClip empty;
    EXPECT_EQ(empty.ReplaceRegion(Region()), pz::Result_NotFound);
    EXPECT_EQ(clip->ReplaceRegion(Region(Secs(1), Secs(2), Secs(1), Secs(0), Secs(1), Secs(0), Secs(0))), pz::Result_Success);
    EXPECT_EQ(clip->GetEnd().GetValue(), 2.0);
}

int extentMarks = 0;
void CountMark(const MediaClip&) { ++extentMarks; }

TEST(MediaClipEditing, NestedEditsRecomputeTheExtentOnce)
{
    InstalledClock clock;
    auto clip = AbsoluteClip(0.0, 0.0, 4.0);
    clip->SetRegionFadeOutLength(0, Secs(3));
    MediaClip::SetClipListChangedHook(&CountMark);
    extentMarks = 0;
    // Fade length -> FitFades -> ApplyRegionChanges -> FitFades: one recompute, marking start and end.
    clip->SetRegionFadeInLength(0, Secs(3));
    MediaClip::SetClipListChangedHook(nullptr);
    EXPECT_EQ(extentMarks, 2);
    EXPECT_DOUBLE_EQ(clip->GetRegionFadeOutLength(0).GetValue(), 1.0);
}
} // namespace
