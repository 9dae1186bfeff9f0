// The project document: the project folder it lays out, the file it writes through a temporary
// file, and loads that refuse damaged or incompatible files without losing the open project.
#include "AutomationTestSupport.h"
#include "ProjectTestSupport.h"

#include "Engine/Source/Processor.h"
#include "Model/PryxDocument.h"
#include "UlvoPersistDDX.h"

#include "Support/ChunkLayout.h"

#include <gtest/gtest.h>

namespace pryx::test
{
namespace
{
struct PryxDocumentTests : ::testing::Test
{
    PryxDocumentTests()
    {
        root = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("PryxDocumentTests", "", false);
        root.createDirectory();
    }
    ~PryxDocumentTests() override { root.deleteRecursively(); }

    std::unique_ptr<PryxDocument> MakeDocument()
    {
        auto doc = std::make_unique<PryxDocument>(graph, clock, services, ".qop", "*.qop", "Open Project", "Save Project", "Pryx", "1.0.0");
        doc->NewProject({});
        return doc;
    }

    // master, audio, folder { midi, folder { bus } }, bus; named and coloured, the MIDI track
    // routed to the outer bus.
    void BuildTree(Project& p)
    {
        p.GetOrCreateMasterBus();
        auto audio = p.insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
        auto folder = p.insertTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
        auto midi = p.insertTrack(TrackType_Instrument, folder->GetId(), juce::Uuid::null());
        auto inner = p.insertTrack(TrackType_Folder, folder->GetId(), juce::Uuid::null());
        p.insertTrack(TrackType_Bus, inner->GetId(), juce::Uuid::null());
        p.insertTrack(TrackType_Bus, juce::Uuid::null(), juce::Uuid::null());
        uint32_t colour = 0xff102030;
        for (const auto& track : p.GetAllTracks())
        {
            track->SetName("Track " + track->GetId().toString().substring(0, 6));
            track->SetColours(colour, colour + 1, colour + 2);
            colour += 0x10;
        }
    }

    static std::vector<uint8_t> Bytes(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        const auto* data = static_cast<const uint8_t*>(block.getData());
        return std::vector<uint8_t>(data, data + block.getSize());
    }

    juce::File root;
    AutomationTest::Clock clock;
    TestEngineController engine;
    std::recursive_mutex& engineMutex = engine.GetEngineMutex();
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);
    std::shared_ptr<TestProjectServices> services = std::make_shared<TestProjectServices>();
};

struct TrackSummary
{
    juce::Uuid id, parent;
    int32_t type;
    juce::String name;
    uint32_t colour;
    juce::Uuid target;

    bool operator==(const TrackSummary&) const = default;
};

std::vector<TrackSummary> Summarise(const Project& p)
{
    std::vector<TrackSummary> out;
    for (const auto& t : p.GetAllTracks())
    {
        auto routing = t->GetOutputRoutingInfo();
        out.push_back({ t->GetId(), t->GetParentId(), t->GetType(), t->GetName(), t->GetColour(0),
                        routing != nullptr ? routing->GetTargetId() : juce::Uuid::null() });
    }
    return out;
}
} // namespace

TEST_F(PryxDocumentTests, SaveLaysOutTheProjectFolderAndLoadRestoresTheTree)
{
    auto doc = MakeDocument();
    BuildTree(*doc->GetProject());
    const auto expected = Summarise(*doc->GetProject());
    const juce::Uuid projectId = doc->GetProject()->GetAttributes().GetProjectUuid();
    doc->GetFileParts()->SetCycleActive(true);
    doc->GetFileParts()->SetCycleRange(Time::FromUTicks(10), Time::FromUTicks(960000000));
    doc->GetFileParts()->GetTimeModel().SetTempo(97.0);

    // A new project saved as Music/Song.qop gets its own folder Music/Song.
    const juce::File requested = root.getChildFile("Song.qop");
    ASSERT_TRUE(doc->saveDocument(requested).wasOk());
    const juce::File folder = root.getChildFile("Song");
    const juce::File saved = folder.getChildFile("Song.qop");
    EXPECT_EQ(doc->getFile(), saved);
    EXPECT_TRUE(saved.existsAsFile());
    EXPECT_TRUE(folder.getChildFile("Audio").isDirectory());
    EXPECT_TRUE(folder.getChildFile("Images").isDirectory());
    EXPECT_FALSE(folder.getChildFile("Backups").exists());
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false).size(), 2); // no temporary file left
    const juce::var meta = juce::JSON::parse(folder.getChildFile("meta.json"));
    const juce::String uuid = meta.getProperty("ProjectUuid", {}).toString();
    EXPECT_EQ(uuid, projectId.toDashedString());
    EXPECT_EQ(uuid.length(), 36);
    EXPECT_EQ(uuid, uuid.toLowerCase());
    EXPECT_EQ(doc->getDocumentTitle(), "Song"); // "New Project" takes the file's name
    EXPECT_EQ(TopLevelChunks(saved), (std::vector<std::string> { "docu", "toc1" }));

    auto other = MakeDocument();
    ASSERT_TRUE(other->loadDocument(saved).wasOk());
    EXPECT_EQ(Summarise(*other->GetProject()), expected);
    EXPECT_TRUE(other->GetProject()->GetTrack(doc->GetProject()->GetMasterBusId())->IsMasterBus());
    EXPECT_EQ(juce::String(other->GetProject()->GetAttributes().GetPath()), saved.getFullPathName());
    EXPECT_EQ(other->GetProject()->GetAudioFolder(), folder.getChildFile("Audio").getFullPathName());
    EXPECT_TRUE(other->GetFileParts()->GetCycleActive());
    EXPECT_EQ(other->GetFileParts()->GetCycleEnd().GetUTicks(), 960000000);
    EXPECT_NEAR(other->GetFileParts()->GetTimeModel().GetTempoMap().GetSegmentAtTicks(0).bpm, 97.0, 1e-6);

    // Saving again to the same file stays in place.
    ASSERT_TRUE(doc->saveDocument(saved).wasOk());
    EXPECT_FALSE(folder.getChildFile("Song").exists());
}

TEST_F(PryxDocumentTests, ExistingForeignFolderGetsAUniqueName)
{
    root.getChildFile("Song").createDirectory();
    root.getChildFile("Song(1)").createDirectory();
    auto doc = MakeDocument();
    ASSERT_TRUE(doc->saveDocument(root.getChildFile("Song.qop")).wasOk());
    EXPECT_TRUE(root.getChildFile("Song(2)").getChildFile("Song.qop").existsAsFile());

    EXPECT_EQ(PryxDocument::MakeUniqueFile(root.getChildFile("Song(3)"), root), root.getChildFile("Song(4)"));
    EXPECT_EQ(PryxDocument::MakeUniqueFile(root.getChildFile("My Song (x)"), root), root.getChildFile("My Song (1)"));
}

TEST_F(PryxDocumentTests, FailedSaveLeavesThePreviousFileUntouched)
{
    auto doc = MakeDocument();
    BuildTree(*doc->GetProject());
    const juce::File file = root.getChildFile("Song").getChildFile("Song.qop");
    ASSERT_TRUE(doc->saveDocument(file).wasOk());
    const auto before = Bytes(file);

    // Without its tempo automation the time model cannot be written: the exchange fails midway.
    doc->GetProject()->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    doc->GetFileParts()->GetTimeModel().ResetTempoBinding();
    const juce::Result result = doc->saveDocument(file);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.getErrorMessage(), "Error: Unable to save project!");
    EXPECT_EQ(Bytes(file), before);
    EXPECT_EQ(file.getParentDirectory().findChildFiles(juce::File::findFiles, false).size(), 2);

    // A target that cannot be replaced: a folder stands where the file would go.
    const juce::File blocked = root.getChildFile("Blocked").getChildFile("Blocked.qop");
    blocked.createDirectory();
    blocked.getChildFile("keep").replaceWithText("x");
    EXPECT_EQ(doc->saveDocument(blocked).getErrorMessage(), "Error: Unable to save project!");
    EXPECT_EQ(blocked.getChildFile("keep").loadFileAsString(), "x");
}

TEST_F(PryxDocumentTests, DamagedOrIncompatibleFilesAreRefusedAndTheOpenProjectStays)
{
    auto source = MakeDocument();
    BuildTree(*source->GetProject());
    const juce::File file = root.getChildFile("Song").getChildFile("Song.qop");
    ASSERT_TRUE(source->saveDocument(file).wasOk());
    const auto bytes = Bytes(file);

    auto doc = MakeDocument();
    BuildTree(*doc->GetProject());
    Project* open = doc->GetProject();
    const auto openTree = Summarise(*open);
    const int64_t openMaster = open->GetMasterProcessorId();

    const juce::File damaged = root.getChildFile("Damaged.qop");
    const auto expectRefused = [&](const std::vector<uint8_t>& content, const juce::String& message)
    {
        damaged.replaceWithData(content.data(), content.size());
        const juce::Result result = doc->loadDocument(damaged);
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(result.getErrorMessage(), message);
        EXPECT_EQ(doc->GetProject(), open);
        EXPECT_EQ(Summarise(*doc->GetProject()), openTree);
        EXPECT_EQ(graph->GetMasterProcessorId(), openMaster);
    };
    for (size_t cut : { size_t(0), size_t(5), size_t(14), size_t(40), bytes.size() / 4, bytes.size() / 2, bytes.size() - 30, bytes.size() - 1 })
    {
        SCOPED_TRACE(cut);
        expectRefused(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), "Error: Unable to load project");
    }
    // Damage inside a track's chunk, table intact.
    auto corrupted = bytes;
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        corrupted[i] = 0xff;
    expectRefused(corrupted, "Error: Unable to load project");

    // A file written by a version older than the reader's minimum.
    auto old = bytes;
    const std::string from = "1.41.0.0", to = "1.40.0.0";
    auto at = std::search(old.begin(), old.end(), from.begin(), from.end());
    ASSERT_NE(at, old.end());
    std::copy(to.begin(), to.end(), at);
    expectRefused(old, "Project version is not compatible");

    EXPECT_TRUE(doc->loadDocument(file).wasOk());
    EXPECT_NE(doc->GetProject(), nullptr);
}
TEST_F(PryxDocumentTests, ProjectNameFollowsTheFileOnlyForNewProjects)
{
    const std::vector<std::pair<std::string, juce::String>> cases {
        { "New Project 2", "Song" }, { "", "Song" }, { "My Song", "My Song" },
    };
    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE(name);
        auto doc = MakeDocument();
        doc->GetProject()->GetAttributes().SetName(name);
        const juce::File folder = root.getChildFile(juce::Uuid().toString());
        ASSERT_TRUE(doc->saveDocument(folder.getChildFile("Song").getChildFile("Song.qop")).wasOk());
        EXPECT_EQ(doc->getDocumentTitle(), expected);
    }
}

TEST_F(PryxDocumentTests, ErrorIgnoringKindsLoadWithoutAFile)
{
    auto doc = MakeDocument();
    Project* open = doc->GetProject();
    EXPECT_TRUE(doc->loadDocument(root.getChildFile("Missing.qxf")).wasOk());
    EXPECT_EQ(doc->GetProject(), open);
    EXPECT_EQ(doc->loadDocument(root.getChildFile("Missing.qop")).getErrorMessage(), "Error: Unable to load project");
}
} // namespace pryx::test
