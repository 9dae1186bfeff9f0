#pragma once

// Shared by the tests of the audio, instrument and bus tracks: their fixture, controller answers the
// test sets, a stream that fails after a number of bytes, and the damaged copies of a saved chunk.
#include "Model/ITrackKindServices.h"
#include "Model/TrackImageCache.h"
#include "TrackTestSupport.h"
#include "UlvoBasicStream.h"

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pryx::test
{
class TestKindServices final : public ITrackKindServices
{
public:
    juce::Uuid GetAutoArmedTrackId() override { return autoArmedTrackId; }
    bool IsRecordingEngaged() override { return recordingEngaged; }
    void AddSelectionListener(pz::Utils::Listener<ESelectionHint>* listener) override { listener->StartListening(&selection); }
    void RemoveSelectionListener(pz::Utils::Listener<ESelectionHint>* listener) override { listener->StopListening(&selection); }
    bool IsTrackSelected(const juce::Uuid& trackId) override { return selectedTracks.count(trackId) != 0; }

    juce::Uuid autoArmedTrackId = juce::Uuid::null();
    bool recordingEngaged = false;
    SelectionController selection;
    std::set<juce::Uuid> selectedTracks;
};

// Tracks of one kind in the shared graph, or each in a graph of its own as a project being opened
// would make them. A kind's fixture says how one of its tracks is made in a given graph.
template <typename Kind>
struct TrackKindFixture : ::testing::Test
{
    TrackFixture base;
    std::vector<std::unique_ptr<TestEngineController>> otherEngines;
    std::vector<std::shared_ptr<ProcessorGraph>> otherGraphs;

    virtual std::shared_ptr<Kind> MakeTrackIn(std::shared_ptr<IProcessorGraph> graph) = 0;

    std::shared_ptr<Kind> MakeTrack() { return MakeTrackIn(base.graph); }
    std::shared_ptr<Kind> MakeTrackElsewhere()
    {
        otherEngines.push_back(std::make_unique<TestEngineController>());
        otherGraphs.push_back(std::make_shared<ProcessorGraph>(*otherEngines.back()));
        return MakeTrackIn(otherGraphs.back());
    }
};

// Accepts writeLimit bytes, then refuses every write (a full disk).
class LimitedWriteStream final : public pz::UlvoPersist::IBasicStream
{
public:
    explicit LimitedWriteStream(uint64_t limit) : writeLimit(limit) {}

    pz::Result Read(void* destination, uint64_t count) override { return inner.Read(destination, count); }
    pz::Result Write(const void* source, uint64_t count) override
    {
        if (written + count > writeLimit)
            return pz::Result_NotWriteable;
        written += count;
        return inner.Write(source, count);
    }
    pz::Result Seek(uint64_t position) override { return inner.Seek(position); }
    pz::Result Tell(uint64_t* position) override { return inner.Tell(position); }
    pz::Result Size(uint64_t* size) override { return inner.Size(size); }

private:
    pz::UlvoPersist::UlvoMemoryStream inner;
    uint64_t writeLimit = 0;
    uint64_t written = 0;
};

// Loads every shortened copy of a chunk into a fresh object; each must fail without crashing.
inline void ExpectTruncationsFail(const std::vector<uint8_t>& bytes,
                                  const std::function<pz::UlvoPersist::UlvoPersistStream&()>& makeTarget)
{
    for (size_t length = 0; length < bytes.size(); length += (length < 64 ? 1 : 5))
    {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_NE(LoadChunk(makeTarget(), cut), pz::Result_Success) << "length " << length;
    }
}

// The index of the first occurrence of a chunk id (as stored, little-endian) in saved bytes.
inline size_t FindChunkId(const std::vector<uint8_t>& bytes, const std::string& fourCC)
{
    uint32_t id = 0;
    for (char c : fourCC)
        id = (id << 8) | static_cast<uint8_t>(c);
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    {
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + i, 4);
        if (value == id)
            return i;
    }
    return std::string::npos;
}

inline int32_t IconIdOf(const Track& track)
{
    auto* cache = TrackImageCache::getInstance();
    return cache != nullptr ? cache->GetIconId(track.GetImage()) : -2;
}

// A kind made with the shared track services and kind services of its own (audio, instrument).
template <typename Kind>
struct ServicedTrackKindFixture : TrackKindFixture<Kind>
{
    std::shared_ptr<TestKindServices> kindServices = std::make_shared<TestKindServices>();

    std::shared_ptr<Kind> MakeTrackIn(std::shared_ptr<IProcessorGraph> graph) override
    {
        return std::make_shared<Kind>(std::move(graph), this->base.services, kindServices);
    }

    // Arms the track as the automatic arm: a save leaves the arm out and puts it back, also when
    // the save fails while writing the recorder chunk. Call through ASSERT_NO_FATAL_FAILURE.
    void CheckAutomaticArmIsNotStored(Kind& track, Kind& loaded, const std::string& recorderChunk)
    {
        track.SetArmed(true);
        kindServices->autoArmedTrackId = track.GetId();

        ASSERT_EQ(LoadChunk(loaded, SaveChunk(track)), pz::Result_Success);
        EXPECT_FALSE(loaded.IsArmed());
        EXPECT_TRUE(track.IsArmed());

        pz::UlvoPersist::UlvoMemoryStream full;
        ASSERT_EQ(track.SaveObject(&full, false), pz::Result_Success);
        const auto recorderAt = FindChunkId(full.GetBuffer(), recorderChunk);
        ASSERT_NE(recorderAt, std::string::npos);
        LimitedWriteStream shortStream(recorderAt + 8);
        EXPECT_NE(track.SaveObject(&shortStream, false), pz::Result_Success);
        EXPECT_TRUE(track.IsArmed());
    }
};
} // namespace pryx::test
