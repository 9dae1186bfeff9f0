// A track's clip list: order, lookups, the lazily kept extent, emptied clips, and "vclp".
#include "ClipTestSupport.h"
#include "Model/MediaClipVector.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace pryx;
using namespace pryx::test;
using List = MediaClipVector<AudioKindClip>;

std::shared_ptr<AudioKindClip> ClipAt(double start, double end)
{
    auto clip = std::make_shared<AudioKindClip>();
    clip->SetSourceLength(Secs(60));
    clip->SetTimebase(true);
    clip->AddRegion(Secs(start), Secs(0), Secs(end - start), Time::MakeInvalid());
    return clip;
}

std::vector<uint8_t> SaveThroughParent(List& list)
{
    pz::UlvoPersist::UlvoMemoryStream stream;
    {
        pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, true);
        EXPECT_EQ(ddx.Xfer(list), pz::Result_Success);
    }
    return stream.GetBuffer();
}

pz::Result LoadThroughParent(List& list, const std::vector<uint8_t>& bytes)
{
    pz::UlvoPersist::UlvoMemoryStream stream(bytes);
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, false);
    return ddx.Xfer(list);
}

class ClipListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        List::Factory = [] { return std::shared_ptr<MediaClip>(std::make_shared<AudioKindClip>()); };
    }
    void TearDown() override { List::Factory = nullptr; }

    InstalledClock clock;
};

TEST_F(ClipListTest, ExtentWidensOnAddAndShrinksAfterRemoval)
{
    List list;
    list.UpdateExtent();
    EXPECT_TRUE(list.GetStart().IsSamples() && list.GetStart().IsZero());
    EXPECT_TRUE(list.GetEnd().IsSamples() && list.GetEnd().IsZero());

    auto first = ClipAt(1, 3);
    auto second = ClipAt(5, 6);
    EXPECT_EQ(list.AddClip(first), first->GetId());
    EXPECT_TRUE(list.GetStart().IsSamples());
    EXPECT_EQ(list.GetEnd().GetValue(), 3.0);
    list.AddClip(second);
    EXPECT_EQ(list.GetEnd().GetValue(), 6.0);
    EXPECT_FALSE(list.IsExtentDirty());

    EXPECT_EQ(list.RemoveClipById(second->GetId()), second);
    EXPECT_TRUE(list.IsExtentDirty());
    list.UpdateExtent();
    EXPECT_TRUE(list.GetStart().IsSeconds() && list.GetStart().IsZero());
    EXPECT_EQ(list.GetEnd().GetValue(), 3.0);
    EXPECT_EQ(list.RemoveClipById(second->GetId()), nullptr);

    // A clip without regions widens only when added.
    auto bare = std::make_shared<AudioKindClip>();
    bare->SetEnd(Secs(10));
    list.AddClip(bare);
    EXPECT_EQ(list.GetEnd().GetValue(), 10.0);
    list.MarkExtentDirty();
    list.UpdateExtent();
    EXPECT_EQ(list.GetEnd().GetValue(), 3.0);
}

TEST_F(ClipListTest, LookupsKeepInsertionOrder)
{
    List list;
    auto a = ClipAt(0, 1);
    auto b = ClipAt(2, 3);
    auto c = ClipAt(4, 5);
    b->SetId(a->GetId());
    for (auto& clip : { a, b, c })
        list.AddClip(clip);

    EXPECT_EQ(list.GetClipById(a->GetId()), a);
    EXPECT_EQ(list.GetClipAt(2), c);
    EXPECT_EQ(list.GetClipAt(3), nullptr);
    EXPECT_EQ(list.GetClipAt(static_cast<uint32_t>(-1)), nullptr);
    EXPECT_EQ(list.RemoveClipById(a->GetId()), a);
    const auto rest = list.GetClips();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0], b);
    EXPECT_EQ(rest[1], c);
    EXPECT_EQ(list.GetClipById(juce::Uuid()), nullptr);
}

TEST_F(ClipListTest, EmptiedClips)
{
    List list;
    EXPECT_TRUE(list.AreAllClipsEmptied());
    auto a = ClipAt(0, 1);
    auto b = ClipAt(2, 3);
    list.AddClip(a);
    list.AddClip(b);
    a->SetEmptied(true);
    EXPECT_FALSE(list.AreAllClipsEmptied());
    b->SetEmptied(true);
    EXPECT_TRUE(list.AreAllClipsEmptied());
}

TEST_F(ClipListTest, SaveDropsEmptiedClipsAndLoadRestoresTheRest)
{
    const juce::File folder = juce::File::createTempFile("clip-list");
    ASSERT_TRUE(folder.createDirectory());
    const juce::File kept = folder.getChildFile("kept.wav");
    const juce::File dropped = folder.getChildFile("dropped.wav");
    ASSERT_TRUE(kept.replaceWithText("k") && dropped.replaceWithText("d"));

    List list;
    auto a = ClipAt(1, 3);
    auto b = ClipAt(4, 9);
    auto c = ClipAt(10, 12);
    a->SetFilePath("kept.wav");
    b->SetFilePath("dropped.wav");
    for (auto& clip : { a, b, c })
        list.AddClip(clip);
    list.SetMediaFolder(folder.getFullPathName());
    b->SetEmptied(true);

    const auto bytes = SaveThroughParent(list);
    int32_t storedCount = 0;
    std::memcpy(&storedCount, bytes.data() + 14, sizeof(storedCount));
    EXPECT_EQ(storedCount, 2);
    EXPECT_EQ(list.GetClipCount(), 2u);
    EXPECT_FALSE(dropped.exists());
    EXPECT_TRUE(kept.exists());

    List loaded;
    loaded.SetMediaFolder("/elsewhere/Audio");
    ASSERT_EQ(LoadThroughParent(loaded, bytes), pz::Result_Success);
    const auto clips = loaded.GetClips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->GetId(), a->GetId());
    EXPECT_EQ(clips[1]->GetId(), c->GetId());
    EXPECT_EQ(clips[0]->GetMediaFolder(), "/elsewhere/Audio");
    EXPECT_EQ(clips[0]->GetFileName(), "kept.wav");
    EXPECT_TRUE(loaded.GetStart().IsSeconds() && loaded.GetStart().IsZero());
    EXPECT_EQ(loaded.GetEnd().GetValue(), 12.0);
    folder.deleteRecursively();
}

TEST_F(ClipListTest, DamagedOrUnreadableListsAreRefused)
{
    List list;
    list.AddClip(ClipAt(1, 2));
    const auto bytes = SaveThroughParent(list);

    auto newer = bytes;
    newer[12] = 1;
    List untouched;
    untouched.AddClip(ClipAt(0, 1));
    EXPECT_NE(LoadThroughParent(untouched, newer), pz::Result_Success);

    for (const int32_t count : { int32_t(0x7fffffff), int32_t(-1), int32_t(3) })
    {
        SCOPED_TRACE(count);
        auto damaged = bytes;
        std::memcpy(damaged.data() + 14, &count, sizeof(count));
        List loaded;
        EXPECT_NE(LoadThroughParent(loaded, damaged), pz::Result_Success);
    }
    for (size_t length = 0; length < bytes.size(); length += 3)
    {
        List loaded;
        EXPECT_NE(LoadThroughParent(loaded, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length))), pz::Result_Success);
    }

    // A kind that cannot make its clips refuses a stored list that holds some.
    List::Factory = nullptr;
    List unreadable;
    EXPECT_NE(LoadThroughParent(unreadable, bytes), pz::Result_Success);
}
} // namespace
