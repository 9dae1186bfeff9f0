#include "TrackTestSupport.h"

#include <gtest/gtest.h>

namespace pryx::test
{
using Hint = ETrackChangeHint;

namespace
{
const UPID volume(0, 0, 0, -1, "Volume");
const UPID pan(0, 1, 0, -1, "Pan");
const UPID mute(0, 2, 0, -1, "Mute");
} // namespace

TEST(TrackAutomationLanes, AddingALaneNotifiesHeightThenAddedAndOpensTheLanes)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    ASSERT_EQ(track->GetLaneViewMode(), 1);
    HintRecorder hints(*track);

    const auto lane = track->AddAutomationLane(volume);
    auto entries = hints.Take();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].hint, Hint::AutomationLaneHeightChanged);
    EXPECT_EQ((std::any_cast<std::pair<juce::Uuid, unsigned>>(entries[0].data)), std::make_pair(lane, 64u));
    EXPECT_EQ(entries[1].hint, Hint::AutomationLaneAdded);
    EXPECT_EQ((std::any_cast<std::pair<juce::Uuid, UPID>>(entries[1].data).second), volume);
    EXPECT_EQ(entries[2].hint, Hint::LaneViewModeChanged);
    EXPECT_EQ(track->GetLaneViewMode(), 3);
    EXPECT_EQ(f.services->projectModeCalls, (std::vector<std::pair<int32_t, bool>> { { 3, false } }));
    EXPECT_EQ(track->GetAutomationLaneIndex(lane), 0);
    EXPECT_EQ(track->GetAutomationLaneHeight(lane), 64);

    // In mode 2 the mode stays.
    auto other = f.MakeTrack();
    other->SetLaneViewMode(2);
    other->AddAutomationLane(pan);
    EXPECT_EQ(other->GetLaneViewMode(), 2);
}

TEST(TrackAutomationLanes, DefaultLanesFillTheFirstGap)
{
    // Indices into the track's Volume, Pan and Mute; -1: no lane is added.
    struct Case
    {
        std::vector<int> existing;
        int added;
    };
    for (const auto& c : std::vector<Case> { { {}, 0 }, { { 0 }, 1 }, { { 0, 2 }, 1 }, { { 0, 1, 2 }, -1 } })
    {
        TrackFixture f;
        auto track = f.MakeTrack();
        const UPID strip[] = { track->GetVolumeParameter()->GetUPID(), track->GetPanParameter()->GetUPID(),
                               track->GetMuteParameter()->GetUPID() };
        for (int index : c.existing)
            track->AddAutomationLane(strip[index]);
        const auto lane = track->AddDefaultLane();
        if (c.added >= 0)
        {
            ASSERT_FALSE(lane.isNull());
            EXPECT_EQ(track->GetAutomationLaneParameter(lane), strip[c.added]);
        }
        else
        {
            EXPECT_TRUE(lane.isNull());
            EXPECT_EQ(track->GetAutomationLaneCount(), 3);
        }
    }

    TrackFixture f;
    EXPECT_TRUE(f.MakeTrack(false)->AddDefaultLane().isNull());
    const auto defaults = f.MakeTrack()->GetDefaultLaneParameters();
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(defaults[0].name, "Volume");
    EXPECT_EQ(defaults[1].name, "Pan");
    EXPECT_EQ(defaults[2].name, "Mute");
}

TEST(TrackAutomationLanes, MovingKeepsDisplayIndicesInStep)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    const auto a = track->AddAutomationLane(volume);
    const auto b = track->AddAutomationLane(pan);
    const auto c = track->AddAutomationLane(mute);
    HintRecorder hints(*track);

    EXPECT_EQ(track->MoveAutomationLane(c, 0), pz::Result_Success);
    EXPECT_EQ(track->GetAutomationLaneOrder(), (std::vector<juce::Uuid> { c, a, b }));
    EXPECT_EQ(track->MoveAutomationLane(c, 99), pz::Result_Success);
    EXPECT_EQ(track->GetAutomationLaneOrder(), (std::vector<juce::Uuid> { a, b, c }));
    EXPECT_EQ(track->MoveAutomationLane(a, 1), pz::Result_Success);
    EXPECT_EQ(track->GetAutomationLaneOrder(), (std::vector<juce::Uuid> { b, a, c }));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(track->GetAutomationLaneIndex(track->GetAutomationLaneOrder()[static_cast<size_t>(i)]), i);
    EXPECT_EQ(hints.TakeHints(), std::vector<Hint>(3, Hint::AutomationLanesReordered));
}

TEST(TrackAutomationLanes, RemovingTheLastLaneClosesTheLanes)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    const auto a = track->AddAutomationLane(volume);
    const auto b = track->AddAutomationLane(pan);
    f.services->projectModeCalls.clear();
    HintRecorder hints(*track);

    EXPECT_EQ(track->RemoveAutomationLane(a), pz::Result_Success);
    EXPECT_EQ(track->GetLaneViewMode(), 3);
    EXPECT_EQ(track->GetAutomationLaneIndex(b), 0);
    EXPECT_EQ(hints.TakeHints(), (std::vector<Hint> { Hint::AutomationLaneRemoving, Hint::AutomationLaneRemoved }));

    // Another track still has lanes: the project mode stays.
    f.services->projectLaneCount = 2;
    EXPECT_EQ(track->RemoveAutomationLane(b), pz::Result_Success);
    EXPECT_EQ(track->GetLaneViewMode(), 1);
    EXPECT_TRUE(f.services->projectModeCalls.empty());

    const auto c = track->AddAutomationLane(mute);
    f.services->projectModeCalls.clear();
    f.services->projectLaneCount = 0;
    track->RemoveAutomationLane(c);
    EXPECT_EQ(f.services->projectModeCalls, (std::vector<std::pair<int32_t, bool>> { { 1, false } }));
}

TEST(TrackAutomationLanes, LaneSettersAlwaysNotify)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    const auto lane = track->AddAutomationLane(volume);
    HintRecorder hints(*track);
    track->SetAutomationLaneHeight(lane, 64);
    track->SetAutomationLaneParameter(lane, pan);
    track->SetAutomationLaneParameter(lane, pan);
    EXPECT_EQ(hints.TakeHints(), (std::vector<Hint> { Hint::AutomationLaneHeightChanged, Hint::AutomationLaneParameterChanged,
                                                      Hint::AutomationLaneParameterChanged }));
    EXPECT_TRUE(track->HasAutomationLaneFor(pan));
    EXPECT_FALSE(track->HasAutomationLaneFor(UPID(0, 1, 0, -1, "Pan", "other text")));
    track->SetAutomationLaneHeight(lane, 30);
    track->AddAutomationLane(mute);
    EXPECT_EQ(track->GetAutomationLanesHeight(), 94u);
    EXPECT_THROW(track->GetAutomationLaneHeight(juce::Uuid()), std::out_of_range);
}

TEST(TrackAutomationLanes, LanesWithIdAndCopies)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    const juce::Uuid fixedId("0123456789abcdef0123456789abcdef");
    HintRecorder hints(*track);
    EXPECT_EQ(track->AddAutomationLaneWithId(fixedId, volume, 80), fixedId);
    EXPECT_EQ(track->GetAutomationLaneHeight(fixedId), 80);
    EXPECT_EQ(hints.TakeHints(), (std::vector<Hint> { Hint::AutomationLaneAdded, Hint::LaneViewModeChanged }));

    const auto other = track->AddAutomationLane(pan);
    // The same id again keeps the existing lane and moves it last.
    track->AddAutomationLaneWithId(fixedId, mute, 10);
    EXPECT_EQ(track->GetAutomationLaneOrder(), (std::vector<juce::Uuid> { other, fixedId }));
    EXPECT_EQ(track->GetAutomationLaneParameter(fixedId), volume);

    AutomationTrackLane copy(fixedId, mute, 40, 1);
    track->InsertAutomationLaneCopy(copy, 0);
    EXPECT_EQ(track->GetAutomationLaneOrder(), (std::vector<juce::Uuid> { fixedId, other }));
    EXPECT_EQ(track->GetAutomationLaneParameter(fixedId), mute);
    EXPECT_EQ(track->GetAutomationLaneCount(), 2);
}

TEST(TrackAutomationLanes, UnusedLanesAreThoseWithoutParameter)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    const auto kept = track->AddAutomationLane(track->GetVolumeParameter()->GetUPID());
    track->AddAutomationLane(UPID(7, 3, 2, -1, "removed plug-in parameter"));
    EXPECT_EQ(track->RemoveUnusedAutomationLanes(false), pz::Result_Success);
    EXPECT_EQ(track->GetAutomationLaneIds(), std::vector<juce::Uuid> { kept });
}

TEST(TrackAutomationLanes, DamagedLaneCountFailsTheCollection)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    track->AddAutomationLane(volume);
    auto bytes = SaveChunk(track->GetAutomationLaneCollection());
    // The count follows the header (14) and the owner id text (37).
    const int64_t hugeCount = int64_t(1) << 40;
    std::memcpy(bytes.data() + 14 + 37, &hugeCount, sizeof hugeCount);
    AutomationTrackLaneCollection target(juce::Uuid {});
    EXPECT_NE(LoadChunk(target, bytes), pz::Result_Success);
    EXPECT_EQ(target.GetCount(), 0);
}
} // namespace pryx::test
