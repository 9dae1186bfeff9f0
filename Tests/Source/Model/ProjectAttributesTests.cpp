#include "ProjectTestSupport.h"
#include "TrackTestSupport.h"

#include "Model/AudioTrack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>

namespace pryx::test
{
TEST(ProjectAttributesTests, DurationText)
{
    const std::vector<std::pair<double, const char*>> cases {
        { 0.0, "00:00:00" }, { 3725.9, "01:02:05" }, { 59.999, "00:00:59" }, { 360000.0, "100:00:00" }, { -5.0, "00:00:00" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ProjectAttributes::FormatDuration(seconds), text) << seconds;
}

TEST(ProjectAttributesTests, JsonObjectHasItsKeysInOrder)
{
    ProjectAttributes attributes;
    attributes.SetName("Song");
    attributes.SetAuthorName("Ann");
    attributes.SetGenre("Pop");
    attributes.SetTags({ "b", "a" });
    attributes.SetImageChoice(103);
    attributes.SetDurationValue(Time::FromSeconds(3725.9));
    const auto modified = juce::Time(2026, 2, 5, 15, 7);
    attributes.SetModifiedOn(modified.toMilliseconds());
    attributes.SetPath("/tmp/songs/Song.pryx", false);

    const juce::var json = ProjectAttributes::ToVar(&attributes);
    auto* object = json.getDynamicObject();
    ASSERT_NE(object, nullptr);
    juce::StringArray keys;
    for (const auto& property : object->getProperties())
        keys.add(property.name.toString());
    EXPECT_EQ(keys.joinIntoString(","), "path,name,authorName,genre,modifiedOn,duration,previewPath,iconPath,snapshotPath,imageChoice,album,description,tags,status");
    EXPECT_EQ(json["name"].toString(), "Song");
    EXPECT_EQ(json["duration"].toString(), "01:02:05");
    EXPECT_EQ(json["modifiedOn"].toString(), "5 Mar 2026 3:07pm");
    EXPECT_EQ(static_cast<int>(json["imageChoice"]), 103);
    EXPECT_EQ(json["previewPath"].toString(), "/tmp/songs/Audio/" + attributes.GetProjectUuid().toString() + ".mp3");
    ASSERT_TRUE(json["tags"].isArray());
    EXPECT_EQ(json["tags"][0].toString(), "a");
    EXPECT_EQ(json["tags"][1].toString(), "b");

    EXPECT_EQ(ProjectAttributes::ToVar(nullptr)["name"].toString(), "Error loading attributes.");

    const ProjectAttributesRecord record(json);
    EXPECT_EQ(record.name, "Song");
    EXPECT_EQ(record.duration, "01:02:05");
    EXPECT_EQ(record.imageChoice, 103);
    EXPECT_EQ(record.tags, (std::set<juce::String> { "a", "b" }));
}

TEST(ProjectAttributesTests, RecordFromUnusualJson)
{
    const ProjectAttributesRecord fromText(juce::var("not an object"));
    EXPECT_TRUE(fromText.name.isEmpty());
    EXPECT_EQ(fromText.imageChoice, 0);

    const auto parsed = juce::JSON::parse(R"({"name":"N","tags":"x"})");
    const ProjectAttributesRecord noArray(parsed);
    EXPECT_EQ(noArray.name, "N");
    EXPECT_EQ(noArray.imageChoice, 0);
    EXPECT_TRUE(noArray.tags.empty());

    const ProjectAttributesRecord dupes(juce::JSON::parse(R"({"tags":["b","a","b"]})"));
    EXPECT_EQ(dupes.tags, (std::set<juce::String> { "a", "b" }));
}

TEST(ProjectAttributesTests, SaveAndLoadRoundTripWithNewRevisions)
{
    ProjectAttributes saved;
    saved.SetName("Round");
    saved.SetTags({ "b", "a" });
    saved.SetDurationValue(Time::FromSeconds(12.5));
    saved.SetSchema1Number(7);
    saved.GetAssets().assets.try_emplace("/a.wav").first->second.path = "/a.wav";
    const auto first = SaveChunk(saved);
    const juce::Uuid firstRevision = saved.GetRevisionId();
    SaveChunk(saved);
    EXPECT_NE(saved.GetRevisionId(), firstRevision);

    ProjectAttributes loaded;
    ASSERT_EQ(LoadChunk(loaded, first), pz::Result_Success);
    EXPECT_EQ(loaded.GetName(), "Round");
    EXPECT_EQ(loaded.GetProjectUuid(), saved.GetProjectUuid());
    EXPECT_EQ(loaded.GetRevisionId(), firstRevision);
    EXPECT_EQ(loaded.GetTagSet(), (std::set<std::string> { "a", "b" }));
    EXPECT_TRUE(loaded.GetDuration().IsSeconds());
    EXPECT_EQ(loaded.GetDuration().GetValue(), 12.5);
    EXPECT_EQ(loaded.GetSchema1Number(), 7);
    EXPECT_EQ(loaded.GetAssets().assets.count("/a.wav"), 1u);

    // Every truncation fails cleanly.
    for (size_t cut : { size_t(10), first.size() / 3, first.size() - 1 })
    {
        ProjectAttributes broken;
        EXPECT_NE(LoadChunk(broken, { first.begin(), first.begin() + static_cast<std::ptrdiff_t>(cut) }), pz::Result_Success) << cut;
    }
}

TEST(ProjectAttributesTests, RetiredRecordsAreSkippedOnLoad)
{
    ProjectAttributes saved;
    saved.SetName("Old");
    saved.SetTags({ "t" });
    auto bytes = SaveChunk(saved);
    // The retired count (0) sits right before the piano-roll value (-1).
    const std::vector<uint8_t> pattern { 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff };
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, bytes.end());
    *at = 2;
    bytes.insert(at + 4, 26, 0xAB);
    // Grow the outer chunk and the version-0 chunk that hold the inserted bytes.
    for (size_t offset : { size_t(0), size_t(14) })
    {
        uint64_t size = 0;
        std::memcpy(&size, bytes.data() + offset, 8);
        size += 26;
        std::memcpy(bytes.data() + offset, &size, 8);
    }
    ProjectAttributes loaded;
    ASSERT_EQ(LoadChunk(loaded, bytes), pz::Result_Success);
    EXPECT_EQ(loaded.GetName(), "Old");
    EXPECT_EQ(loaded.GetTagSet(), (std::set<std::string> { "t" }));
}

TEST(ProjectAttributesTests, ProjectAnswersLiveTrackCounts)
{
    ProjectFixture f;
    auto& attributes = f.project->GetAttributes();
    auto audio = f.project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    f.project->insertTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
    EXPECT_EQ(attributes.GetTrackCount(), 2);
    EXPECT_EQ(attributes.GetContentTrackCount(), 0);
    audio->SetInputEcho(2);
    EXPECT_EQ(attributes.GetContentTrackCount(), 1);

    ProjectAttributes standalone;
    EXPECT_EQ(standalone.GetTrackCount(), 0);
    EXPECT_EQ(standalone.GetTempo(), 120.0);
    EXPECT_EQ(standalone.GetGridMode(1), (GridMode { 1, 7, 0 }));
    EXPECT_EQ(standalone.GetGridMode(9), (GridMode { 0, 7, 0 }));
}
} // namespace pryx::test

namespace pryx::test
{
TEST(ProjectAttributesTests, SnapshotIsFittedIntoASquareOnlyWhenLarge)
{
    juce::Image wide(juce::Image::ARGB, 1000, 400, true);
    wide.clear(wide.getBounds(), juce::Colours::red);
    const auto fitted = ProjectAttributes::FitSnapshot(wide);
    EXPECT_EQ(fitted.getWidth(), 256);
    EXPECT_EQ(fitted.getHeight(), 256);
    // A band about 102 pixels high in the middle; above and below stay transparent.
    EXPECT_EQ(fitted.getPixelAt(128, 10).getAlpha(), 0);
    EXPECT_EQ(fitted.getPixelAt(128, 128).getRed(), 255);
    EXPECT_EQ(fitted.getPixelAt(128, 245).getAlpha(), 0);

    juce::Image small(juce::Image::ARGB, 200, 100, true);
    EXPECT_EQ(ProjectAttributes::FitSnapshot(small).getWidth(), 200);
    EXPECT_EQ(ProjectAttributes::FitSnapshot(small).getHeight(), 100);
}

TEST(ProjectAttributesTests, SnapshotFileIsWrittenIntoTheImagesFolder)
{
    const auto folder = juce::File::createTempFile("project");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    juce::Component content;
    content.setSize(300, 120);
    ProjectAttributes attributes;
    attributes.TakeSnapshot(folder, &content);
    const auto file = folder.getChildFile("Images").getChildFile("ProjectSnapshot.png");
    EXPECT_EQ(attributes.GetSnapshotPath(), file.getFullPathName().toStdString());
    const auto image = juce::ImageFileFormat::loadFrom(file);
    EXPECT_EQ(image.getWidth(), 256);
    EXPECT_EQ(image.getHeight(), 256);

    ProjectAttributes none;
    none.TakeSnapshot(folder, nullptr);
    EXPECT_TRUE(none.GetSnapshotPath().empty());
    folder.deleteRecursively();
}
} // namespace pryx::test
