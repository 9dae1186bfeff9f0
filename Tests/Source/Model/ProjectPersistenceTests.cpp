#include "ProjectTestSupport.h"
#include "TrackTestSupport.h"

#include "Model/IProjectFileParts.h"
#include "UlvoPersistDDX.h"

namespace pryx::test
{
namespace
{
// Stands in for the metronome and the time model: one value each, in their own chunks.
class ValueChunk final : public pz::UlvoPersist::UlvoPersistObject<ValueChunk>
{
public:
    explicit ValueChunk(uint32_t id) : chunkId(id) {}
    uint32_t GetChunkId() override { return chunkId; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override { return ddx.Xfer(value); }
    int32_t value = 0;

private:
    uint32_t chunkId;
};

class TestFileParts final : public IProjectFileParts
{
public:
    pz::UlvoPersist::UlvoPersistStream& GetMetronomePersist() override { return metronome; }
    pz::UlvoPersist::UlvoPersistStream& GetTimeModelPersist() override { return timeModel; }
    Time GetNowTime() override { return now; }
    void SetNowTime(const Time& time) override { now = time; }
    bool GetCycleActive() override { return cycle; }
    void SetCycleActive(bool active) override { cycle = active; }
    Time GetCycleStart() override { return cycleStart; }
    Time GetCycleEnd() override { return cycleEnd; }
    void SetCycleRange(const Time& start, const Time& end) override
    {
        cycleStart = start;
        cycleEnd = end;
    }
    void SetTempo(double bpm) override { tempo = bpm; }

    ValueChunk metronome { pz::UlvoPersist::MakeChunkId("mtps") };
    ValueChunk timeModel { pz::UlvoPersist::MakeChunkId("timo") };
    Time now = Time::FromUTicks(0);
    bool cycle = false;
    Time cycleStart = Time::FromUTicks(0), cycleEnd = Time::FromUTicks(0);
    double tempo = 0.0;
};

class FileServices final : public DefaultProjectServices
{
public:
    IProjectFileParts* GetFileParts() override { return &parts; }
    void SetLoadProgressText(const juce::String& text) override { progressTexts.add(text); }
    void SetLoadProgress(int64_t done, int64_t total) override { progress.push_back({ done, total }); }
    TestFileParts parts;
    juce::StringArray progressTexts;
    std::vector<std::pair<int64_t, int64_t>> progress;
};

struct FileProject
{
    TestEngineController engine;
    std::recursive_mutex& engineMutex = engine.GetEngineMutex();
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);
    std::shared_ptr<FileServices> services = std::make_shared<FileServices>();
    Project project { graph, services };

    int64_t ProcessorOf(const std::shared_ptr<IPryxTrack>& t) const { return t->GetMixerSource()->GetMixerProcessor().GetProcessorId(); }
};

std::vector<uint8_t> Save(Project& project)
{
    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, false);
    EXPECT_EQ(ddx.Xfer(project.GetPersistObject()), pz::Result_Success);
    return stream.GetBuffer();
}

pz::Result Load(Project& project, std::vector<uint8_t> bytes)
{
    pz::UlvoPersist::UlvoMemoryStream stream(std::move(bytes));
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, false);
    return ddx.Xfer(project.GetPersistObject());
}

void ReplaceText(std::vector<uint8_t>& bytes, const juce::String& from, const juce::String& to, size_t startAt = 0)
{
    const std::string a = from.toStdString(), b = to.toStdString();
    auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(startAt), bytes.end(), a.begin(), a.end());
    ASSERT_NE(at, bytes.end());
    std::copy(b.begin(), b.end(), at);
}

size_t FindText(const std::vector<uint8_t>& bytes, const juce::String& text, size_t from = 0)
{
    const std::string a = text.toStdString();
    return static_cast<size_t>(std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), a.begin(), a.end()) - bytes.begin());
}

// master, audio, folder { midi, folder { bus } }, bus
struct SavedSample
{
    FileProject source;
    std::shared_ptr<IPryxTrack> master, audio, folder, midi, inner, innerBus, bus;
    std::vector<uint8_t> bytes;

    SavedSample()
    {
        auto& p = source.project;
        master = p.GetOrCreateMasterBus();
        audio = p.insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
        folder = p.insertTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
        midi = p.insertTrack(TrackType_Instrument, folder->GetId(), juce::Uuid::null());
        inner = p.insertTrack(TrackType_Folder, folder->GetId(), juce::Uuid::null());
        innerBus = p.insertTrack(TrackType_Bus, inner->GetId(), juce::Uuid::null());
        bus = p.insertTrack(TrackType_Bus, juce::Uuid::null(), juce::Uuid::null());
        p.SetCurrentTrackId(midi->GetId());
        source.services->parts.cycle = true;
        source.services->parts.cycleEnd = Time::FromUTicks(1234);
        bytes = Save(p);
    }
};
} // namespace

TEST(ProjectPersistenceTests, TreeRoutesAndTimesSurviveSaveAndLoad)
{
    SavedSample s;
    FileProject loaded;
    ASSERT_EQ(Load(loaded.project, s.bytes), pz::Result_Success);

    const auto original = s.source.project.GetAllTracks();
    const auto copy = loaded.project.GetAllTracks();
    ASSERT_EQ(copy.size(), original.size());
    for (size_t i = 0; i < copy.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy[i]->GetId(), original[i]->GetId());
        EXPECT_EQ(copy[i]->GetType(), original[i]->GetType());
        EXPECT_EQ(copy[i]->GetParentId(), original[i]->GetParentId());
        EXPECT_EQ(copy[i]->GetName(), original[i]->GetName());
        EXPECT_EQ(copy[i]->GetNumberText(), original[i]->GetNumberText());
        EXPECT_EQ(copy[i]->GetColour(0), original[i]->GetColour(0));
    }
    EXPECT_EQ(loaded.project.GetMasterBusId(), s.master->GetId());
    auto master = loaded.project.GetTrack(s.master->GetId());
    EXPECT_TRUE(master->IsMasterBus());
    EXPECT_EQ(loaded.project.GetMasterProcessorId(), loaded.ProcessorOf(master));
    EXPECT_EQ(loaded.project.GetCurrentTrackId(), s.midi->GetId());
    EXPECT_TRUE(loaded.services->parts.cycle);
    EXPECT_EQ(loaded.services->parts.cycleEnd.GetUTicks(), 1234);

    auto bus = loaded.project.GetTrack(s.bus->GetId());
    EXPECT_TRUE(loaded.graph->IsConnected(loaded.ProcessorOf(bus), 0, loaded.project.GetMasterProcessorId(), 1));
    auto midi = loaded.project.GetTrack(s.midi->GetId());
    auto folder = loaded.project.GetTrack(s.folder->GetId());
    EXPECT_TRUE(loaded.graph->IsConnected(loaded.ProcessorOf(midi), 0, loaded.ProcessorOf(folder), 0));
    EXPECT_EQ(midi->GetOutputRoutingInfo()->GetTargetId(), s.folder->GetId());
    EXPECT_EQ(loaded.graph->GetDestinations(loaded.ProcessorOf(midi)), (std::vector<int64_t> { loaded.ProcessorOf(folder) }));
    auto audio = loaded.project.GetTrack(s.audio->GetId());
    EXPECT_TRUE(loaded.graph->IsConnected(loaded.ProcessorOf(audio), 0, loaded.project.GetMasterProcessorId(), 0));
    EXPECT_TRUE(loaded.graph->IsConnected(loaded.project.GetMasterProcessorId(), 0, loaded.project.GetSinkProcessorId(), 0));

    EXPECT_EQ(loaded.services->progressTexts[0], "Loading metadata...");
    EXPECT_TRUE(loaded.services->progressTexts.contains("Loading track 7 of 7..."));
    EXPECT_EQ(loaded.services->progress.back(), (std::pair<int64_t, int64_t> { 7, 7 }));
}

TEST(ProjectPersistenceTests, ItemOwnersGoOutFromTheHighestKeyAndComeBack)
{
    FileProject source;
    const juce::Uuid low("00000000000000000000000000000001"), high("ff000000000000000000000000000000");
    const juce::Uuid ownerLow("11111111111111111111111111111111"), ownerHigh("22222222222222222222222222222222");
    source.project.AddItemOwner(low, ownerLow);
    source.project.AddItemOwner(high, ownerHigh);
    const auto bytes = Save(source.project);
    EXPECT_LT(FindText(bytes, high.toString()), FindText(bytes, low.toString()));

    FileProject loaded;
    ASSERT_EQ(Load(loaded.project, bytes), pz::Result_Success);
    EXPECT_EQ(loaded.project.GetTrackIdOfItem(low), ownerLow);
    EXPECT_EQ(loaded.project.GetTrackIdOfItem(high), ownerHigh);
}

TEST(ProjectPersistenceTests, UnsoundTreesAreRefused)
{
    struct Case
    {
        const char* name;
        pz::Result expected;
        std::function<void(SavedSample&, std::vector<uint8_t>&)> damage;
    };
    const std::vector<Case> cases {
        { "duplicate track id", pz::Result_Duplicate,
          [](SavedSample& s, std::vector<uint8_t>& b) { ReplaceText(b, s.midi->GetId().toString(), s.audio->GetId().toString(), FindText(b, s.folder->GetId().toString())); } },
        { "parent that is not a folder", pz::Result_BadRead,
          [](SavedSample& s, std::vector<uint8_t>& b)
          {
              // The child's own chunk comes after the folder's; its parent id follows its id.
              const size_t child = FindText(b, s.midi->GetId().toString(), FindText(b, s.folder->GetId().toString()));
              ReplaceText(b, s.folder->GetId().toString(), s.audio->GetId().toString(), child);
          } },
        { "master bus id naming an audio track", pz::Result_BadRead,
          [](SavedSample& s, std::vector<uint8_t>& b) { ReplaceText(b, s.master->GetId().toString(), s.audio->GetId().toString()); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SavedSample s;
        auto bytes = s.bytes;
        c.damage(s, bytes);
        FileProject loaded;
        EXPECT_EQ(Load(loaded.project, bytes), c.expected);
    }
}

TEST(ProjectPersistenceTests, KindsOutsideTheKnownOnesAreRefused)
{
    const std::vector<std::pair<int32_t, pz::Result>> cases { { 3, pz::Result_NotFound }, { 32, pz::Result_OutOfRange }, { 0, pz::Result_OutOfRange } };
    for (const auto& [kind, expected] : cases)
    {
        FileProject source;
        auto audio = source.project.insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
        auto bytes = Save(source.project);
        // The kind (1) is the 4 bytes right before the track's "autk" chunk header.
        const size_t chunk = FindText(bytes, "ktua");
        ASSERT_LT(chunk, bytes.size());
        const size_t kindAt = chunk - 8 - 4;
        ASSERT_EQ(bytes[kindAt], 1);
        std::memcpy(bytes.data() + kindAt, &kind, 4);
        FileProject loaded;
        EXPECT_EQ(Load(loaded.project, bytes), expected) << kind;
    }
}

TEST(ProjectPersistenceTests, WithoutFilePartsNothingIsWritten)
{
    ProjectFixture f;
    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, false);
    EXPECT_NE(ddx.Xfer(f.project->GetPersistObject()), pz::Result_Success);
}
} // namespace pryx::test
