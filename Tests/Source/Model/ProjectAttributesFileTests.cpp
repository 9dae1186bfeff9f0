// The attributes through their interface, and the attributes of a project file read without
// opening the project.
#include "AutomationTestSupport.h"
#include "ProjectTestSupport.h"

#include "Engine/Source/Processor.h"
#include "Model/IProjectAttributes.h"
#include "Model/PryxDocument.h"
#include "Time/MeterMap.h"
#include "Time/TimeSignature.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace pryx::test
{
namespace
{
using TextGet = const std::string& (IProjectAttributes::*)() const;
using TextSet = void (IProjectAttributes::*)(std::string);
using NumberGet = int32_t (IProjectAttributes::*)() const;
using NumberSet = void (IProjectAttributes::*)(int32_t);
using IdGet = const juce::Uuid& (IProjectAttributes::*)() const;
using IdSet = void (IProjectAttributes::*)(const juce::Uuid&);
using TimeGet = int64_t (IProjectAttributes::*)() const;
using TimeSet = void (IProjectAttributes::*)(int64_t);
} // namespace

TEST(ProjectAttributesInterfaceTests, EveryValueReadsBackWhatWasSet)
{
    ProjectAttributes record;
    IProjectAttributes& attributes = record;

    const std::vector<std::tuple<const char*, TextSet, TextGet>> texts {
        { "name", &IProjectAttributes::SetName, &IProjectAttributes::GetName },
        { "icon", &IProjectAttributes::SetIconPath, &IProjectAttributes::GetIconPath },
        { "snapshot", &IProjectAttributes::SetSnapshotPath, &IProjectAttributes::GetSnapshotPath },
        { "preview", &IProjectAttributes::SetPreviewPath, &IProjectAttributes::GetPreviewPath },
        { "status", &IProjectAttributes::SetStatus, &IProjectAttributes::GetStatus },
        { "author", &IProjectAttributes::SetAuthorName, &IProjectAttributes::GetAuthorName },
        { "genre", &IProjectAttributes::SetGenre, &IProjectAttributes::GetGenre },
        { "album", &IProjectAttributes::SetAlbum, &IProjectAttributes::GetAlbum },
        { "description", &IProjectAttributes::SetDescription, &IProjectAttributes::GetDescription },
        { "text1", &IProjectAttributes::SetText1, &IProjectAttributes::GetText1 },
        { "text2", &IProjectAttributes::SetText2, &IProjectAttributes::GetText2 },
        { "text3", &IProjectAttributes::SetText3, &IProjectAttributes::GetText3 },
    };
    // Every field gets its own value first, so a setter that writes the wrong field shows.
    for (const auto& [label, set, get] : texts)
        (attributes.*set)(std::string(label) + " \xc3\xa9");
    for (const auto& [label, set, get] : texts)
        EXPECT_EQ((attributes.*get)(), std::string(label) + " \xc3\xa9") << label;

    const std::vector<std::tuple<const char*, NumberSet, NumberGet>> numbers {
        { "viewMode2", &IProjectAttributes::SetViewMode2, &IProjectAttributes::GetViewMode2 },
        { "laneViewMode", &IProjectAttributes::SetLaneViewMode, &IProjectAttributes::GetLaneViewMode },
        { "imageChoice", &IProjectAttributes::SetImageChoice, &IProjectAttributes::GetImageChoice },
        { "number3", &IProjectAttributes::SetNumber3, &IProjectAttributes::GetNumber3 },
        { "number4", &IProjectAttributes::SetNumber4, &IProjectAttributes::GetNumber4 },
        { "number5", &IProjectAttributes::SetNumber5, &IProjectAttributes::GetNumber5 },
        { "schema1Number", &IProjectAttributes::SetSchema1Number, &IProjectAttributes::GetSchema1Number },
    };
    int32_t value = -3;
    for (const auto& [label, set, get] : numbers)
        (attributes.*set)(value += 1000);
    value = -3;
    for (const auto& [label, set, get] : numbers)
        EXPECT_EQ((attributes.*get)(), value += 1000) << label;

    const std::vector<std::tuple<const char*, IdSet, IdGet>> ids {
        { "projectUuid", &IProjectAttributes::SetProjectUuid, &IProjectAttributes::GetProjectUuid },
        { "songId", &IProjectAttributes::SetSongId, &IProjectAttributes::GetSongId },
        { "auxiliaryId", &IProjectAttributes::SetAuxiliaryId, &IProjectAttributes::GetAuxiliaryId },
        { "revisionId", &IProjectAttributes::SetRevisionId, &IProjectAttributes::GetRevisionId },
        { "parentRevisionId", &IProjectAttributes::SetParentRevisionId, &IProjectAttributes::GetParentRevisionId },
    };
    std::vector<juce::Uuid> given;
    for (const auto& [label, set, get] : ids)
        (attributes.*set)(given.emplace_back());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ((attributes.*std::get<2>(ids[i]))(), given[i]) << std::get<0>(ids[i]);

    const std::vector<std::tuple<const char*, TimeSet, TimeGet>> times {
        { "modifiedOn", &IProjectAttributes::SetModifiedOn, &IProjectAttributes::GetModifiedOn },
        { "createdOn", &IProjectAttributes::SetCreatedOn, &IProjectAttributes::GetCreatedOn },
    };
    for (const auto& [label, set, get] : times)
        (attributes.*set)(int64_t { 1 } << 41 | static_cast<int64_t>(std::strlen(label)));
    for (const auto& [label, set, get] : times)
        EXPECT_EQ((attributes.*get)(), int64_t { 1 } << 41 | static_cast<int64_t>(std::strlen(label))) << label;

    attributes.SetFlag(true);
    EXPECT_TRUE(attributes.GetFlag());
    attributes.SetJson(juce::JSON::parse(R"({"TrackType": 2, "HasInstrument": true})"));
    EXPECT_EQ(static_cast<int>(attributes.GetJson().getProperty("TrackType", {})), 2);
    EXPECT_TRUE(static_cast<bool>(attributes.GetJson().getProperty("HasInstrument", {})));

    attributes.SetTags({ "b", "a", "b" });
    juce::StringArray tagTexts { "first" };
    attributes.GetTags(tagTexts);
    EXPECT_EQ(tagTexts, juce::StringArray({ "first", "a", "b" }));
    EXPECT_EQ(attributes.GetTagSet(), (std::set<std::string> { "a", "b" }));

    attributes.SetGridMode(5, GridMode { 2, 9, 1 });
    const GridMode stored = attributes.GetGridMode(5);
    const GridMode missing = attributes.GetGridMode(6);
    EXPECT_EQ(std::make_tuple(stored.mode, stored.division, stored.modifier), std::make_tuple(2, 9, 1));
    EXPECT_EQ(std::make_tuple(missing.mode, missing.division, missing.modifier), std::make_tuple(0, 7, 0));

    EXPECT_EQ(&attributes.GetPersist(), static_cast<pz::UlvoPersist::UlvoPersistStream*>(&record));
}

namespace
{
struct ProjectFileAttributesTests : ::testing::Test
{
    ProjectFileAttributesTests()
    {
        root = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("ProjectFileAttributesTests", "", false);
        root.createDirectory();
    }
    ~ProjectFileAttributesTests() override { root.deleteRecursively(); }

    std::unique_ptr<PryxDocument> MakeDocument()
    {
        auto doc = std::make_unique<PryxDocument>(graph, clock, services, ".qop", "*.qop", "Open Project", "Save Project", "Pryx", "1.0.0");
        doc->NewProject({});
        return doc;
    }

    // A saved project with a few tracks and described attributes.
    juce::File SaveSong()
    {
        auto doc = MakeDocument();
        Project& project = *doc->GetProject();
        project.GetOrCreateMasterBus();
        project.insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
        project.insertTrack(TrackType_Bus, juce::Uuid::null(), juce::Uuid::null());
        auto& attributes = project.GetAttributes();
        attributes.SetName("Night Drive");
        attributes.SetAuthorName("Ann");
        attributes.SetGenre("Synthwave");
        attributes.SetAlbum("Roads");
        attributes.SetTags({ "retro", "demo" });
        attributes.SetImageChoice(104);
        attributes.SetText2("kept");
        const juce::File file = root.getChildFile("Night Drive").getChildFile("Night Drive.qop");
        EXPECT_TRUE(doc->saveDocument(file).wasOk());
        savedProjectId = attributes.GetProjectUuid();
        savedRevisionId = attributes.GetRevisionId();
        return file;
    }

    juce::File root;
    AutomationTest::Clock clock;
    TestEngineController engine;
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);
    std::shared_ptr<TestProjectServices> services = std::make_shared<TestProjectServices>();
    juce::Uuid savedProjectId, savedRevisionId;
};
} // namespace

TEST_F(ProjectFileAttributesTests, AttributesOfASavedProjectAreReadWithoutOpeningIt)
{
    const juce::File file = SaveSong();

    ProjectAttributes read;
    ASSERT_EQ(ProjectAttributes::ReadFromFile(file, read), pz::Result_Success);
    EXPECT_EQ(read.GetName(), "Night Drive");
    EXPECT_EQ(read.GetAuthorName(), "Ann");
    EXPECT_EQ(read.GetText2(), "kept");
    EXPECT_EQ(read.GetTagSet(), (std::set<std::string> { "demo", "retro" }));
    EXPECT_EQ(read.GetProjectUuid(), savedProjectId);
    EXPECT_EQ(read.GetRevisionId(), savedRevisionId);
    EXPECT_EQ(read.GetTrackCount(), 3); // master, audio and bus, as stored

    const juce::var json = ReadProjectFileAttributes(file);
    ASSERT_TRUE(json.isObject());
    EXPECT_EQ(json.getProperty("name", {}).toString(), "Night Drive");
    EXPECT_EQ(json.getProperty("genre", {}).toString(), "Synthwave");
    EXPECT_EQ(json.getProperty("album", {}).toString(), "Roads");
    EXPECT_EQ(static_cast<int>(json.getProperty("imageChoice", {})), 104);
    EXPECT_EQ(json.getProperty("path", {}).toString(), file.getFullPathName());
}

TEST_F(ProjectFileAttributesTests, DamagedOrMissingFilesGiveAnErrorAndStayUntouched)
{
    const juce::File file = SaveSong();
    juce::MemoryBlock whole;
    ASSERT_TRUE(file.loadFileAsData(whole));

    const juce::File damaged = root.getChildFile("Damaged.qop");
    for (const size_t size : { whole.getSize() / 2, whole.getSize() - 3, size_t { 10 }, size_t { 0 } })
    {
        ASSERT_TRUE(damaged.replaceWithData(whole.getData(), size));
        ProjectAttributes read;
        read.SetName("untouched");
        EXPECT_NE(ProjectAttributes::ReadFromFile(damaged, read), pz::Result_Success) << size;
        EXPECT_TRUE(ReadProjectFileAttributes(damaged).isVoid()) << size;
        EXPECT_EQ(damaged.getSize(), static_cast<int64_t>(size));
    }

    ProjectAttributes read;
    EXPECT_EQ(ProjectAttributes::ReadFromFile(root.getChildFile("Missing.qop"), read), pz::Result_NotFound);
    EXPECT_TRUE(ReadProjectFileAttributes(root.getChildFile("Missing.qop")).isVoid());
}

TEST_F(ProjectFileAttributesTests, TempoAndMeterAreReadLiveFromTheOpenProjectAndStoredOnSave)
{
    auto doc = MakeDocument();
    Project& project = *doc->GetProject();
    auto& timeModel = doc->GetFileParts()->GetTimeModel();
    timeModel.SetTempo(96.5);
    ASSERT_TRUE(timeModel.GetMeterMap().SetEntry(1, TimeSignature(6, 8)));

    const auto& attributes = project.GetAttributes();
    EXPECT_DOUBLE_EQ(attributes.GetTempo(), 96.5);
    EXPECT_EQ(attributes.GetMeterNumerator(), 6);
    EXPECT_EQ(attributes.GetMeterDenominator(), 8);

    const juce::File file = root.getChildFile("Live").getChildFile("Live.qop");
    ASSERT_TRUE(doc->saveDocument(file).wasOk());
    ProjectAttributes read;
    ASSERT_EQ(ProjectAttributes::ReadFromFile(file, read), pz::Result_Success);
    EXPECT_DOUBLE_EQ(read.GetTempo(), 96.5);
    EXPECT_EQ(read.GetMeterNumerator(), 6);
    EXPECT_EQ(read.GetMeterDenominator(), 8);

    // Without an owner the stored values answer.
    ProjectAttributes standalone;
    EXPECT_DOUBLE_EQ(standalone.GetTempo(), 120.0);
    EXPECT_EQ(standalone.GetMeterDenominator(), 4);
}
} // namespace pryx::test
