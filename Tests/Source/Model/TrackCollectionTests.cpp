#include "ProjectTestSupport.h"

#include "Model/AudioTrack.h"
#include "Model/BusTrack.h"
#include "Model/MidiTrack.h"

namespace pryx::test
{
namespace
{
class RootGroup final : public ITrackGroup
{
public:
    juce::Uuid GetContainerId() const override { return juce::Uuid::null(); }
    IPryxTrack* GetContainerTrack() override { return nullptr; }
};

class CollectionHints final : public pz::Utils::Listener<ETrackCollectionHint>
{
public:
    explicit CollectionHints(TrackCollection& c) : collection(c) { StartListening(&collection); }
    struct Entry
    {
        int32_t hint;
        bool stillListed;
    };
    std::vector<Entry> entries;

protected:
    void onNotification(const pz::Utils::Notification<ETrackCollectionHint>& n) override
    {
        juce::Uuid id = juce::Uuid::null();
        if (const auto* value = std::any_cast<juce::Uuid>(&n.data))
            id = *value;
        else if (const auto* info = std::any_cast<InsertedTrackInfo>(&n.data))
            id = (*std::get<1>(*info))->GetId();
        entries.push_back({ static_cast<int32_t>(n.hint), collection.Contains(id) });
    }

private:
    TrackCollection& collection;
};

struct CollectionFixture
{
    TestEngineController engine;
    std::recursive_mutex& engineMutex = engine.GetEngineMutex();
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);
    RootGroup root;
    TrackCollection collection { &root };
};
} // namespace

TEST(TrackCollectionTests, InsertAndRemoveSendTheirHintsInOrder)
{
    CollectionFixture f;
    CollectionHints hints(f.collection);
    auto a = std::make_shared<AudioTrack>(f.graph);
    auto b = std::make_shared<BusTrack>(f.graph);
    a->SetParentId(juce::Uuid());
    f.collection.Insert(a, 0);
    f.collection.Append(b);
    EXPECT_TRUE(a->GetParentId().isNull());
    ASSERT_EQ(f.collection.size(), 2u);
    EXPECT_EQ(f.collection[0], a);
    EXPECT_EQ(f.collection[1], b);

    f.collection.Remove(a->GetId());
    const std::vector<std::pair<int32_t, bool>> expected { { 1, true }, { 0, true }, { 1, true }, { 0, true }, { 2, true }, { 3, false } };
    ASSERT_EQ(hints.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(hints.entries[i].hint, expected[i].first) << i;
        EXPECT_EQ(hints.entries[i].stillListed, expected[i].second) << i;
    }
    // An id that is not listed takes nothing with it.
    f.collection.Remove(juce::Uuid());
    EXPECT_EQ(f.collection.size(), 1u);
}

TEST(TrackCollectionTests, CountsAndFilteredPositions)
{
    CollectionFixture f;
    auto audio = std::make_shared<AudioTrack>(f.graph);
    auto bus = std::make_shared<BusTrack>(f.graph);
    auto folder = std::make_shared<TrackGroup>(f.graph);
    for (int i = 0; i < 3; ++i)
        folder->GetChildren().Append(std::make_shared<MidiTrack>(f.graph));
    auto midi = std::make_shared<MidiTrack>(f.graph);
    f.collection.Append(audio);
    f.collection.Append(bus);
    f.collection.Append(folder);
    f.collection.Append(midi);

    EXPECT_EQ(folder->GetChildren()[0]->GetParentId(), folder->GetId());
    const TrackFilter midiOnly { TrackType_Instrument, 3, true };
    const TrackFilter folders { TrackType_Folder, 3, true };
    EXPECT_EQ(f.collection.GetCount(TrackScope_List, AllTracksFilter()), 4u);
    EXPECT_EQ(f.collection.GetCount(TrackScope_Subtree, AllTracksFilter()), 7u);
    EXPECT_EQ(folder->GetChildren().GetCount(TrackScope_List, AllTracksFilter()), 3u);
    // Folders are entered even when the filter rejects them.
    EXPECT_EQ(f.collection.GetCount(TrackScope_Subtree, midiOnly), 4u);
    EXPECT_EQ(f.collection.GetCount(TrackScope_List, midiOnly), 1u);
    EXPECT_EQ(f.collection.GetCount(7, AllTracksFilter()), 0u);

    // The first two tracks fail the filter, so the folder is at position 0.
    EXPECT_EQ(f.collection.IndexOfIdInList(folder->GetId(), folders), 0u);
    EXPECT_EQ(f.collection.IndexOfIdInList(midi->GetId(), AllTracksFilter()), 3u);
    EXPECT_EQ(f.collection.GetTrackAt(0, folders), folder);
    EXPECT_EQ(f.collection.GetTrackAt(1, folders), nullptr);
    EXPECT_EQ(f.collection.GetTrackAt(4, AllTracksFilter()), nullptr);
    EXPECT_EQ(f.collection.GetTrackAt(3, AllTracksFilter()), midi);
}

TEST(TrackCollectionTests, CopyMakesNewTracksInTheSameOrder)
{
    CollectionFixture f;
    auto folder = std::make_shared<TrackGroup>(f.graph);
    folder->GetChildren().Append(std::make_shared<MidiTrack>(f.graph));
    folder->GetChildren().Append(std::make_shared<MidiTrack>(f.graph));
    f.collection.Append(std::make_shared<AudioTrack>(f.graph));
    f.collection.Append(folder);
    f.collection.Append(std::make_shared<BusTrack>(f.graph));

    RootGroup otherRoot;
    TrackCollection copy(f.collection, &otherRoot, f.graph, false);
    ASSERT_EQ(copy.size(), 3u);
    const std::vector<int32_t> kinds { TrackType_Audio, TrackType_Folder, TrackType_Bus };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(copy[i]->GetType(), kinds[i]);
        EXPECT_NE(copy[i]->GetId(), f.collection[i]->GetId());
    }
    auto* folderCopy = dynamic_cast<TrackGroup*>(copy[1].get());
    ASSERT_NE(folderCopy, nullptr);
    ASSERT_EQ(folderCopy->GetChildren().size(), 2u);
    EXPECT_EQ(folderCopy->GetChildren()[0]->GetType(), TrackType_Instrument);
    EXPECT_NE(folderCopy->GetChildren()[0]->GetId(), folder->GetChildren()[0]->GetId());
    EXPECT_EQ(folderCopy->GetChildren()[1]->GetParentId(), folderCopy->GetId());
}
} // namespace pryx::test
