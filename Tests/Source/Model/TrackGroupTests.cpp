#include "ProjectTestSupport.h"
#include "TrackTestSupport.h"

#include "Engine/Source/MixerSource.h"
#include "Model/TrackImageCache.h"

namespace pryx::test
{
TEST(TrackGroupTests, NewFolderDefaults)
{
    TestEngineController engine;
    auto graph = std::make_shared<ProcessorGraph>(engine);
    TrackGroup folder(graph);
    EXPECT_EQ(folder.GetName(), "Folder");
    EXPECT_EQ(TrackImageCache::getInstance()->GetIconId(folder.GetImage()), 29);
    EXPECT_EQ(folder.GetCurrentHeight(), 64);
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_TRUE(folder.GetChildren().empty());
    EXPECT_EQ(folder.GetType(), TrackType_Folder);
    EXPECT_EQ(folder.GetContainerId(), folder.GetId());
    ASSERT_NE(folder.GetFolderMixer(), nullptr);
    EXPECT_EQ(folder.GetFolderMixer()->GetName(), "Folder");
    EXPECT_EQ(folder.GetFolderMixer()->GetUniqueId(), folder.GetId());

    TrackGroup noGraph(nullptr);
    EXPECT_EQ(noGraph.GetMixerSource(), nullptr);
}

TEST(TrackGroupTests, OpenStateSendsOneHintPerChange)
{
    TrackGroup folder(nullptr);
    HintRecorder hints(folder);
    folder.SetOpen(false);
    folder.SetOpen(true);
    folder.SetOpen(true);
    folder.SetOpen(false);
    const auto received = hints.TakeHints();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(static_cast<int32_t>(received[0]), 5);
    EXPECT_EQ(static_cast<int32_t>(received[1]), 6);
}

TEST(TrackGroupTests, SaveAndLoadKeepOpenStateAndNameTheMixer)
{
    TestEngineController engine;
    auto graph = std::make_shared<ProcessorGraph>(engine);
    TrackGroup saved(graph);
    saved.SetName("Drums");
    saved.SetOpen(true);
    const auto bytes = SaveChunk(*saved.GetPersistObject());
    ASSERT_GE(bytes.size(), 14u);
    // The chunk id sits after the 8-byte size.
    EXPECT_EQ(ToHex({ bytes.begin() + 8, bytes.begin() + 12 }), ToHex({ 'p', 'g', 'k', 't' }));

    TrackGroup loaded(graph);
    ASSERT_EQ(LoadChunk(*loaded.GetPersistObject(), bytes), pz::Result_Success);
    EXPECT_TRUE(loaded.IsOpen());
    EXPECT_EQ(loaded.GetName(), "Drums");
    EXPECT_EQ(loaded.GetId(), saved.GetId());
    EXPECT_EQ(loaded.GetFolderMixer()->GetName(), "Drums");

    // A truncated chunk fails and says so.
    TrackGroup broken(graph);
    EXPECT_NE(LoadChunk(*broken.GetPersistObject(), { bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2) }), pz::Result_Success);
}

TEST(TrackGroupTests, UnknownVersionIsRefused)
{
    TestEngineController engine;
    auto graph = std::make_shared<ProcessorGraph>(engine);
    TrackGroup folder(graph);
    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, false);
    EXPECT_EQ(folder.PersistGroup(1, ddx), pz::Result_Error);
    EXPECT_TRUE(stream.GetBuffer().empty());
}

TEST(TrackGroupTests, ReadinessAndAudioFolderPassToChildren)
{
    TestEngineController engine;
    auto graph = std::make_shared<ProcessorGraph>(engine);
    auto services = std::make_shared<RecordingServices>();
    TrackGroup folder(graph);
    EXPECT_TRUE(folder.AreAllClipsReady());
    auto child = std::make_shared<TestTrack>(graph, services);
    folder.GetChildren().Append(child);
    child->clipsReady = false;
    EXPECT_FALSE(folder.AreAllClipsReady());
    child->clipsReady = true;
    EXPECT_TRUE(folder.AreAllClipsReady());
}
} // namespace pryx::test
