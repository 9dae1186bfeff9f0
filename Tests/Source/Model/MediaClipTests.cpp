// The media clip as an object: identity, names and paths, copies, tempo notifications, and the
// "clip" chunk with its round trip and damaged forms.
#include "ClipTestSupport.h"
#include "Model/MediaClip.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
using namespace pryx;
using namespace pryx::test;

class ProbeClip : public AudioKindClip
{
public:
    ProbeClip() = default;
    ProbeClip(const ProbeClip& other) = default;
    void SetDigest(const juce::String& digest) { m_AssetMD5 = digest; }
    void ForceDefaultStretched(bool on) { m_bIsDefaultStretched = on; }
    void ForceFollowTempo(bool on) { m_bIsFollowTempoStretched = on; }
    void OnTimeManagerChanged() override { ++tempoChanges; }
    int tempoChanges = 0;
};

// A "clip" chunk as an older build wrote it: version 0 with the schema-0 fields only. A current
// save nests that very chunk first inside its outer chunk.
std::vector<uint8_t> SchemaZeroOnly(const std::vector<uint8_t>& bytes)
{
    uint64_t innerSize = 0;
    std::memcpy(&innerSize, bytes.data() + 14, sizeof(innerSize));
    return std::vector<uint8_t>(bytes.begin() + 14, bytes.begin() + 14 + static_cast<long>(innerSize));
}

TEST(MediaClip, NewClipIsAnEmptyDetachedValue)
{
    const MediaClip a;
    const MediaClip b;
    EXPECT_NE(a.GetId(), b.GetId());
    EXPECT_FALSE(a.GetId().isNull());
    EXPECT_FALSE(a.GetTrackId().isNull());
    EXPECT_EQ(a.GetRegionCount(), 0);
    EXPECT_TRUE(a.GetStart().IsUTicks() && a.GetStart().IsZero());
    EXPECT_TRUE(a.GetEnd().IsUTicks() && a.GetEnd().IsZero());
    EXPECT_TRUE(a.GetSourceLength().IsSamples() && a.GetSourceLength().IsZero());
    EXPECT_FALSE(a.IsAbsoluteTimebase());
    EXPECT_FALSE(a.IsInitialized());
    EXPECT_EQ(a.GetClipType(), 0);

    const auto properties = a.GetDebugProperties();
    EXPECT_EQ(properties.at("timebase"), "musical");
    EXPECT_EQ(properties.at("numRegions"), "0");
    EXPECT_EQ(properties.at("m_bIsInitialized"), "No");
    EXPECT_EQ(properties.at("m_guid"), a.GetId().toString());
}

TEST(MediaClip, NameChangesAreAnnouncedOnce)
{
    MediaClip clip;
    ClipHintRecorder hints(clip);
    clip.SetName("Verse");
    clip.SetName("Verse");
    ASSERT_EQ(hints.hints.size(), 1u);
    EXPECT_EQ(hints.hints[0].first, EClipChangeHint::NameChanged);
    clip.SetName(juce::String::fromUTF8("Vers\xc3\xa9"));
    EXPECT_EQ(hints.hints.size(), 2u);
}

TEST(MediaClip, FilePathKeepsOnlyTheFileNameAndNamesTheClip)
{
    struct Case
    {
        const char* path;
        const char* existingName;
        const char* fileName;
        const char* name;
    };
    const std::vector<Case> cases = {
        { "C:\\Users\\me\\Audio\\Take 1.wav", "", "Take 1.wav", "Take 1" },
        { "/home/me/Audio/Take 2.flac", "", "Take 2.flac", "Take 2" },
        { "Take 3.wav", "Lead", "Take 3.wav", "Lead" },
        { "folder.v2\\noextension", "", "noextension", "noextension" },
        { "a.b.c.wav", "", "a.b.c.wav", "a.b.c" },
        // Stored names are data: never a way out of the media folder.
        { "..\\..", "", "", "" },
        { "../../etc/passwd", "", "passwd", "passwd" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        MediaClip clip;
        clip.SetName(c.existingName);
        clip.SetFilePath(c.path);
        EXPECT_EQ(clip.GetFileName(), juce::String(c.fileName));
        EXPECT_EQ(clip.GetName(), juce::String(c.name));
    }

    MediaClip clip;
    clip.SetFilePath("Take.wav");
    EXPECT_EQ(clip.GetFilePath(true), "Take.wav");
    clip.SetMediaFolder("/tmp/project/Audio");
    EXPECT_EQ(clip.GetFilePath(true), "/tmp/project/Audio/Take.wav");
    EXPECT_EQ(clip.GetFilePath(false), "Take.wav");
    juce::File resolved;
    EXPECT_FALSE(clip.ResolveMediaFilePath(resolved));
}

TEST(MediaClip, CopyIsANewClipWithTheSameContent)
{
    InstalledClock clock;
    ProbeClip source;
    source.SetSourceLength(Secs(10));
    source.SetTimebase(true);
    source.AddRegion(Secs(2), Secs(0), Time::MakeInvalid(), Time::MakeInvalid());
    source.SetFilePath("Take.wav");
    source.SetName("Chorus");
    source.SetDigest("abc");
    source.SetEmptied(true);

    const ProbeClip copy(source);
    EXPECT_NE(copy.GetId(), source.GetId());
    EXPECT_EQ(copy.GetTrackId(), source.GetTrackId());
    EXPECT_EQ(copy.GetName(), "Chorus");
    EXPECT_EQ(copy.GetFileName(), "Take.wav");
    EXPECT_TRUE(copy.GetAssetMD5().isEmpty());
    EXPECT_TRUE(copy.IsAbsoluteTimebase());
    EXPECT_TRUE(copy.IsEmptied());
    ASSERT_EQ(copy.GetRegionCount(), 1);
    EXPECT_EQ(copy.GetRegionRenderEnd(0).GetValue(), 12.0);
    EXPECT_EQ(copy.GetEnd().GetValue(), 12.0);
}

TEST(MediaClip, TempoChangesReachAnInitialisedClipOnly)
{
    InstalledClock clock;
    ProbeClip clip;
    clock.clock.Broadcast(ETimeManagerHint::TempoChanged);
    EXPECT_EQ(clip.tempoChanges, 0);
    clip.Initialize();
    EXPECT_TRUE(clip.IsInitialized());
    clock.clock.Broadcast(ETimeManagerHint::TempoChanged);
    clock.clock.Broadcast(ETimeManagerHint::TimeSignatureChanged);
    EXPECT_EQ(clip.tempoChanges, 1);
    clip.Uninitialize();
    clock.clock.Broadcast(ETimeManagerHint::TempoChanged);
    EXPECT_EQ(clip.tempoChanges, 1);
    EXPECT_FALSE(clip.IsInitialized());
}

TEST(MediaClip, ClipChunkRoundTrip)
{
    InstalledClock clock;
    ProbeClip clip;
    clip.SetSourceLength(Secs(10));
    clip.SetTimebase(true);
    clip.AddRegion(Secs(2), Secs(1), Secs(4), Time::MakeInvalid());
    clip.AddRegion(Secs(8), Secs(0), Secs(2), Time::MakeInvalid());
    clip.SetFilePath("Take 7.wav");
    clip.SetName(juce::String::fromUTF8("Basse \xc3\xa9lectrique"));
    clip.SetDigest("0123456789abcdef0123456789abcdef");
    clip.ForceDefaultStretched(true); // no sync points: the save clears it
    clip.ForceFollowTempo(true);
    const auto bytes = SaveChunk(*clip.GetPersistObject());
    EXPECT_FALSE(clip.IsDefaultStretched());

    ProbeClip loaded;
    loaded.SetSourceLength(Secs(10));
    loaded.AddRegion(Secs(0), Secs(0), Secs(1), Time::MakeInvalid()); // replaced by the load
    ASSERT_EQ(LoadChunk(*loaded.GetPersistObject(), bytes), pz::Result_Success);
    EXPECT_EQ(loaded.GetId(), clip.GetId());
    EXPECT_EQ(loaded.GetAssetMD5(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(loaded.GetFileName(), "Take 7.wav");
    EXPECT_EQ(loaded.GetName(), clip.GetName());
    EXPECT_TRUE(loaded.IsAbsoluteTimebase());
    EXPECT_FALSE(loaded.IsDefaultStretched());
    EXPECT_TRUE(loaded.IsFollowTempoStretched());
    ASSERT_EQ(loaded.GetRegionCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(loaded.GetRegionRenderStart(i).GetValue(), clip.GetRegionRenderStart(i).GetValue()) << i;
        EXPECT_EQ(loaded.GetRegionRenderEnd(i).GetValue(), clip.GetRegionRenderEnd(i).GetValue()) << i;
        EXPECT_EQ(loaded.GetRegionDataStart(i).GetValue(), clip.GetRegionDataStart(i).GetValue()) << i;
        EXPECT_EQ(loaded.GetRegionDataLength(i).GetValue(), clip.GetRegionDataLength(i).GetValue()) << i;
    }
    // The extent is recomputed from the loaded regions.
    EXPECT_EQ(loaded.GetStart().GetValue(), 2.0);
    EXPECT_EQ(loaded.GetEnd().GetValue(), 10.0);
}

TEST(MediaClip, ASaveThatRepairsARegionMovesTheExtentWithIt)
{
    InstalledClock clock;
    ProbeClip clip;
    clip.SetSourceLength(Secs(20));
    clip.SetTimebase(true);
    clip.AddRegion(Secs(2), Secs(0), Secs(4), Time::MakeInvalid());
    clip.AddRegion(Secs(10), Secs(0), Secs(4), Time::MakeInvalid());
    // Switching the time base converts the first region only; the save brings the second along.
    clip.SetTimebase(false);
    ASSERT_TRUE(clip.GetRegionRenderEnd(1).IsSeconds());
    const auto bytes = SaveChunk(*clip.GetPersistObject());
    ASSERT_TRUE(clip.GetRegionRenderEnd(1).IsUTicks());
    EXPECT_TRUE(clip.GetEnd().IsUTicks());
    EXPECT_EQ(clip.GetEnd().GetUTicks(), clip.GetRegionRenderEnd(1).GetUTicks());

    // A save with nothing to repair leaves the same bytes and the same extent.
    const Time end = clip.GetEnd();
    EXPECT_EQ(SaveChunk(*clip.GetPersistObject()), bytes);
    EXPECT_EQ(clip.GetEnd().GetUTicks(), end.GetUTicks());
}

TEST(MediaClip, FollowTempoDerivedFromOlderChunksAndOverriddenByNewer)
{
    InstalledClock clock;
    ProbeClip clip;
    clip.SetSourceLength(Secs(10));
    clip.AddRegion(Ticks(0), Secs(0), Secs(1), Ticks(3840));
    clip.SetRegionLoop(0, true);
    ASSERT_TRUE(clip.GetRegionLooped(0));
    ASSERT_FALSE(clip.IsFollowTempoStretched());
    const auto bytes = SaveChunk(*clip.GetPersistObject());

    ProbeClip current;
    ASSERT_EQ(LoadChunk(*current.GetPersistObject(), bytes), pz::Result_Success);
    EXPECT_FALSE(current.IsFollowTempoStretched());

    ProbeClip older;
    ASSERT_EQ(LoadChunk(*older.GetPersistObject(), SchemaZeroOnly(bytes)), pz::Result_Success);
    EXPECT_TRUE(older.IsFollowTempoStretched());
    EXPECT_TRUE(older.GetRegionLooped(0));
}

TEST(MediaClip, DamagedClipChunksFailWithoutCrashing)
{
    InstalledClock clock;
    ProbeClip clip;
    clip.SetName("ZZZZ");
    const auto empty = SaveChunk(*clip.GetPersistObject());

    // Without regions the count sits before the placeholder parameter id (4 x 4 bytes, two empty
    // texts of 4 bytes) and the schema-1 chunk (15 bytes).
    const size_t countOffset = empty.size() - 15 - 24 - 4;
    for (const int32_t count : { int32_t(1000000), int32_t(-5), int32_t(1) })
    {
        SCOPED_TRACE(count);
        auto damaged = empty;
        std::memcpy(damaged.data() + countOffset, &count, sizeof(count));
        ProbeClip loaded;
        EXPECT_NE(LoadChunk(*loaded.GetPersistObject(), damaged), pz::Result_Success);
    }

    auto badText = empty;
    const auto at = std::search(badText.begin(), badText.end(), std::begin("ZZZZ"), std::begin("ZZZZ") + 4);
    ASSERT_NE(at, badText.end());
    std::fill(at, at + 4, uint8_t(0xff));
    ProbeClip badName;
    EXPECT_NE(LoadChunk(*badName.GetPersistObject(), badText), pz::Result_Success);

    clip.SetSourceLength(Secs(10));
    clip.SetTimebase(true);
    clip.AddRegion(Secs(2), Secs(0), Secs(3), Time::MakeInvalid());
    const auto full = SaveChunk(*clip.GetPersistObject());
    for (size_t length = 0; length < full.size(); ++length)
    {
        ProbeClip loaded;
        EXPECT_NE(LoadChunk(*loaded.GetPersistObject(), std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(length))),
                  pz::Result_Success)
            << length;
    }

    pz::UlvoPersist::UlvoMemoryStream stream(full);
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, false);
    EXPECT_EQ(clip.ObjectPersist(2, ddx), pz::Result_Error);
    EXPECT_EQ(clip.GetRegionCount(), 1);
}
} // namespace
