// Track and clip queries of the controllers over a project the test builds: the folder tree,
// depths and nesting limits, clips overlapping a span, and the clip lookups through the item map.
#include "Selection/SelectionTestSupport.h"

#include "Model/ClipRegion.h"
#include "Model/TrackGroup.h"

namespace
{
using namespace pryx;
using namespace pryx::test;

// A(audio) F1{ M(midi) F2{ F3{ B(bus) } } } C(audio); flat order A F1 M F2 F3 B C.
struct TrackQueries : SelectionFixture
{
    TrackQueries()
    {
        a = Add(TrackType_Audio);
        f1 = Add(TrackType_Folder);
        m = Add(TrackType_Instrument, f1->GetId());
        f2 = Add(TrackType_Folder, f1->GetId());
        f3 = Add(TrackType_Folder, f2->GetId());
        b = Add(TrackType_Bus, f3->GetId());
        c = Add(TrackType_Audio);
    }
    std::shared_ptr<IPryxTrack> a, f1, m, f2, f3, b, c;
};

TEST_F(TrackQueries, FlatListFollowsDisplayOrderAndKindMask)
{
    const auto ids = [](const TrackController::TrackList& list)
    {
        std::vector<juce::Uuid> result;
        for (const auto& t : list)
            result.push_back(t->GetId());
        return result;
    };
    EXPECT_EQ(ids(tracks.GetFlatTrackList(15)),
              (std::vector<juce::Uuid> { a->GetId(), f1->GetId(), m->GetId(), f2->GetId(), f3->GetId(), b->GetId(), c->GetId() }));
    EXPECT_EQ(ids(tracks.GetFlatTrackList(TrackType_Audio | TrackType_Bus)), (std::vector<juce::Uuid> { a->GetId(), b->GetId(), c->GetId() }));
    EXPECT_EQ(tracks.GetTrackCount(), 7);
    EXPECT_EQ(tracks.GetTrackIdAt(5), b->GetId());
    EXPECT_TRUE(tracks.GetTrackIdAt(7).isNull());
    EXPECT_TRUE(tracks.GetTrackIdAt(-1).isNull());
}

TEST_F(TrackQueries, TreeQueriesPerTrack)
{
    struct Row
    {
        std::shared_ptr<IPryxTrack> track;
        int flatIndex, depth, type, maxChildDepth;
        juce::Uuid parent;
        int indexInParent;
    };
    const std::vector<Row> rows {
        { a, 0, 0, 1, 0, juce::Uuid::null(), 0 },   { f1, 1, 0, 4, 2, juce::Uuid::null(), 1 }, { m, 2, 1, 2, 1, f1->GetId(), 0 },
        { f2, 3, 1, 4, 2, f1->GetId(), 1 },          { f3, 4, 2, 4, 2, f2->GetId(), 0 },        { b, 5, 3, 8, 3, f3->GetId(), 0 },
        { c, 6, 0, 1, 0, juce::Uuid::null(), 2 },
    };
    for (const auto& row : rows)
    {
        const auto id = row.track->GetId();
        SCOPED_TRACE(row.flatIndex);
        EXPECT_EQ(tracks.GetFlatTrackIndex(id), row.flatIndex);
        EXPECT_EQ(tracks.GetTrackIndex(id, false), row.flatIndex);
        EXPECT_EQ(tracks.GetTrackIndex(id, true), row.indexInParent);
        EXPECT_EQ(tracks.GetTrackDepth(id), row.depth);
        EXPECT_EQ(tracks.GetTrackType(id), row.type);
        EXPECT_EQ(tracks.IsFolderTrack(id), row.type == 4);
        EXPECT_EQ(tracks.GetMaxChildTrackDepth(id), row.maxChildDepth);
        EXPECT_EQ(tracks.GetParentId(id), row.parent);
        EXPECT_TRUE(tracks.HasTrack(id));
        EXPECT_EQ(tracks.GetTrack(id), row.track);
    }
}

TEST_F(TrackQueries, FolderContentsAndOpenState)
{
    EXPECT_EQ(tracks.GetTrackCountInFolder(f1->GetId()), 4);
    EXPECT_EQ(tracks.GetTrackCountInFolder(f3->GetId()), 1);
    EXPECT_EQ(tracks.GetTrackCountInFolder(a->GetId()), 0);
    EXPECT_EQ(tracks.GetChildTrackIds(f1->GetId(), false), (std::vector<juce::Uuid> { m->GetId(), f2->GetId() }));
    EXPECT_EQ(tracks.GetChildTrackIds(f1->GetId(), true), (std::vector<juce::Uuid> { m->GetId(), f2->GetId(), f3->GetId(), b->GetId() }));
    EXPECT_TRUE(tracks.GetChildTrackIds(a->GetId(), true).empty());

    EXPECT_FALSE(tracks.IsFolderOpen(f1->GetId()));
    std::dynamic_pointer_cast<TrackGroup>(f1)->SetOpen(true);
    EXPECT_TRUE(tracks.IsFolderOpen(f1->GetId()));
    EXPECT_FALSE(tracks.IsFolderOpen(a->GetId()));
    EXPECT_FALSE(tracks.IsFolderOpen(juce::Uuid()));
}

TEST_F(TrackQueries, NestingAndGroupingTests)
{
    // Folder depth 3 is the deepest that still takes another folder.
    auto f4 = Add(TrackType_Folder, f3->GetId());
    auto deep = Add(TrackType_Audio, f4->GetId());
    EXPECT_TRUE(tracks.CanNestInFolder(juce::Uuid::null()));
    EXPECT_TRUE(tracks.CanNestInFolder(f4->GetId()));  // 3 folders above it
    EXPECT_FALSE(tracks.CanNestInFolder(deep->GetId())); // 4 folders above it
    EXPECT_FALSE(tracks.CanNestInFolder(juce::Uuid()));  // no such track

    EXPECT_TRUE(tracks.CanGroupTracks({}));
    EXPECT_TRUE(tracks.CanGroupTracks({ a->GetId(), b->GetId() }));
    EXPECT_FALSE(tracks.CanGroupTracks({ a->GetId(), deep->GetId() }));
    EXPECT_FALSE(tracks.CanGroupTracks({ a->GetId(), juce::Uuid::null() }));
    EXPECT_FALSE(tracks.CanGroupTracks({ juce::Uuid() }));

    EXPECT_TRUE(tracks.IsSingleFolder({ f2->GetId() }));
    EXPECT_FALSE(tracks.IsSingleFolder({ a->GetId() }));
    EXPECT_FALSE(tracks.IsSingleFolder({ f2->GetId(), f3->GetId() }));

    EXPECT_TRUE(tracks.HaveSameParent({ m->GetId(), f2->GetId() }));
    EXPECT_FALSE(tracks.HaveSameParent({ m->GetId(), f3->GetId() }));
    EXPECT_FALSE(tracks.HaveSameParent({ a->GetId(), c->GetId() })); // top level has no parent folder
    EXPECT_FALSE(tracks.HaveSameParent({}));
    EXPECT_FALSE(tracks.HaveSameParent({ m->GetId(), juce::Uuid() }));
}

TEST_F(TrackQueries, MissingTracksAndNoProjectGiveDefaults)
{
    const juce::Uuid stranger;
    EXPECT_EQ(tracks.GetTrackType(stranger), 0);
    EXPECT_EQ(tracks.GetTrackType(juce::Uuid::null()), 0);
    EXPECT_FALSE(tracks.HasTrack(stranger));
    EXPECT_EQ(tracks.GetTrack(stranger), nullptr);
    EXPECT_TRUE(tracks.GetParentId(stranger).isNull());

    source.project = nullptr;
    EXPECT_EQ(tracks.GetTrackCount(), 0);
    EXPECT_TRUE(tracks.GetFlatTrackList(15).empty());
    EXPECT_FALSE(tracks.HasTrack(a->GetId()));
    EXPECT_TRUE(tracks.GetClipsInRange(a->GetId(), Secs(0), Secs(10)).empty());
}

TEST_F(TrackQueries, ClipsInRangeOverlapButDoNotTouch)
{
    const auto first = AddAudioClip(a, 1, 2);
    const auto second = AddAudioClip(a, 3, 5);
    struct Case
    {
        double from, to;
        std::set<juce::Uuid> expected;
    };
    const std::vector<Case> cases {
        { 0, 1, {} },                  // ends where the first starts
        { 0, 1.5, { first } },         //
        { 2, 3, {} },                  // the gap between them
        { 1.5, 4, { first, second } }, //
        { 4, 1.5, { first, second } }, // given back to front
        { 6, 9, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.from);
        std::set<juce::Uuid> found;
        for (const auto& [id, clip] : tracks.GetClipsInRange(a->GetId(), Secs(c.from), Secs(c.to)))
            found.insert(id);
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(tracks.HasClipsInRange(a->GetId(), Secs(c.from), Secs(c.to)), !c.expected.empty());
    }
    EXPECT_TRUE(tracks.GetClipsInRange(f1->GetId(), Secs(0), Secs(10)).empty());
}

TEST_F(TrackQueries, ClipLookupsThroughTheItemMap)
{
    const auto audio = AddAudioClip(a, 1, 2);
    const auto midi = AddMidiClip(m, 3, 4);

    EXPECT_TRUE(clips.ClipExists(audio));
    EXPECT_EQ(clips.GetClipKind(audio), 1);
    EXPECT_EQ(clips.GetClipKind(midi), 2);
    EXPECT_EQ(clips.GetClipTrackId(audio), a->GetId());
    EXPECT_EQ(clips.GetClipTrackId(midi), m->GetId());
    EXPECT_EQ(clips.GetClipEventCollection(audio), nullptr);
    EXPECT_NE(clips.GetClipEventCollection(midi), nullptr);

    Region region;
    ASSERT_EQ(clips.GetClipRegion(audio, region), pz::Result_Success);
    EXPECT_DOUBLE_EQ(ClipClock::ConvertTo(region.GetRenderStart(), Time::Seconds).GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(ClipClock::ConvertTo(region.GetRenderEnd(), Time::Seconds).GetValue(), 2.0);
    EXPECT_NE(clips.CopyClipRegion(audio, 0), nullptr);
    EXPECT_EQ(clips.CopyClipRegion(audio, 1), nullptr);

    const juce::Uuid stranger;
    EXPECT_FALSE(clips.ClipExists(stranger));
    EXPECT_EQ(clips.GetClipKind(stranger), 0);
    EXPECT_TRUE(clips.GetClipTrackId(stranger).isNull());
    EXPECT_EQ(clips.GetClipRegion(stranger, region), pz::Result_NotFound);
}
} // namespace
