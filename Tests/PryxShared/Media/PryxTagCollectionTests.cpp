// The JSON tag collection: label order without regard to case, the file it writes and reads back,
// and which changes are announced.
#include "../TestFolders.h"

#include "PryxShared/Media/PryxTagCollection.h"

#include <gtest/gtest.h>

#include <vector>

namespace pryx::test::tag_collection
{
using pz::Media::ETagCollectionNotificationHint;
using pz::Media::PryxTagCollection;

// Records what the collection announces, on the broadcasting thread.
class Recorder : public pz::Utils::Listener<ETagCollectionNotificationHint>
{
public:
    explicit Recorder(PryxTagCollection& collection) { StartListening(&collection); }
    std::vector<std::pair<ETagCollectionNotificationHint, juce::Uuid>> heard;

protected:
    void onNotification(const pz::Utils::Notification<ETagCollectionNotificationHint>& n) override
    {
        heard.emplace_back(n.hint, std::any_cast<juce::Uuid>(n.data));
    }
};

std::vector<juce::String> Labels(const PryxTagCollection& collection)
{
    std::vector<juce::String> labels;
    for (const auto& tag : collection.GetTags())
        labels.push_back(tag.label);
    return labels;
}

TEST(TagLabelOrder, LowersAsciiLettersAndPutsPrefixesFirst)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool aFirst;
    };
    const Case cases[] = {
        { "Alpha", "alpha2", true }, { "alpha2", "beta", true }, { "beta", "Alpha", false },
        { "9lives", "apple", true }, { "_under", "apple", true }, { "Drums", "drums", false },
        { "drums", "Drums", false }, { "", "a", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pz::Media::CompareTagLabels(juce::String::fromUTF8(c.a), juce::String::fromUTF8(c.b)), c.aFirst)
            << c.a << " / " << c.b;
}

class TagCollectionTest : public testing::Test
{
protected:
    juce::File folder = pryx_test::FreshFolder("tag_collection");
    juce::File file = folder.getChildFile("ProjectTags.json");
    PryxTagCollection collection { "ProjectTags", file };
};

TEST_F(TagCollectionTest, SavedFileListsTagsInLabelOrderAndEndsWithNul)
{
    const auto beta = collection.AddTag("beta", 0xff00ff00u);
    collection.AddTag("Alpha", 0xff33affeu);
    ASSERT_FALSE(beta.isNull());

    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    ASSERT_GT(bytes.getSize(), 2u);
    EXPECT_EQ(static_cast<const char*>(bytes.getData())[bytes.getSize() - 1], '\0');
    EXPECT_EQ(static_cast<const char*>(bytes.getData())[bytes.getSize() - 2], '}');

    PryxTagCollection reread("x", file);
    ASSERT_TRUE(reread.LoadFromFile().wasOk());
    EXPECT_EQ(reread.GetName(), "ProjectTags");
    EXPECT_EQ(Labels(reread), (std::vector<juce::String> { "Alpha", "beta" }));
    const auto loaded = reread.FindTagById(beta);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->color, 0xff00ff00u);
    EXPECT_TRUE(loaded->visible);
    EXPECT_FALSE(loaded->builtIn);
}

TEST_F(TagCollectionTest, AddingAnExistingLabelInOtherCaseReturnsItsIdSilently)
{
    const auto drums = collection.AddTag("Drums", 0xff000000u);
    Recorder recorder(collection);
    EXPECT_EQ(collection.AddTag("DRUMS", 0xffffffffu), drums);
    EXPECT_TRUE(collection.AddTag("", 0xffffffffu).isNull());
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(collection.GetTags().size(), 1u);
}

TEST_F(TagCollectionTest, UnknownIdsFailWithTagNotFound)
{
    Recorder recorder(collection);
    const juce::Uuid unknown;
    EXPECT_EQ(collection.RenameTag(unknown, "x").getErrorMessage(), "Tag not found");
    EXPECT_EQ(collection.SetTagColor(unknown, 0xff000000u).getErrorMessage(), "Tag not found");
    EXPECT_EQ(collection.RemoveTag(unknown).getErrorMessage(), "Tag not found");
    EXPECT_EQ(collection.RemoveTag(PryxTagCollection::FavouritesTagId).getErrorMessage(), "Tag not found");
    // Rename and recolour still announce the id; remove does not.
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[0].first, ETagCollectionNotificationHint::TagChanged);
    EXPECT_EQ(recorder.heard[0].second, unknown);
    EXPECT_EQ(collection.GetTagLabel(unknown), "");
    EXPECT_EQ(collection.GetTagColor(unknown), 0xff33affeu);
    EXPECT_TRUE(collection.GetTagIdByLabel("nothing").isNull());
    EXPECT_TRUE(collection.IsTagLabelFree("nothing"));
}

TEST_F(TagCollectionTest, RenameMovesTheTagAndEveryChangeIsAnnounced)
{
    const auto zulu = collection.AddTag("zulu", 0xff000000u);
    collection.AddTag("mike", 0xff000000u);
    Recorder recorder(collection);

    ASSERT_TRUE(collection.RenameTag(zulu, "Alpha").wasOk());
    EXPECT_EQ(Labels(collection), (std::vector<juce::String> { "Alpha", "mike" }));
    ASSERT_TRUE(collection.RemoveTag(zulu).wasOk());
    EXPECT_EQ(Labels(collection), (std::vector<juce::String> { "mike" }));

    PryxTagCollection reread("x", file);
    reread.LoadFromFile();
    EXPECT_EQ(Labels(reread), (std::vector<juce::String> { "mike" }));
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[0].first, ETagCollectionNotificationHint::TagChanged);
    EXPECT_EQ(recorder.heard[1].first, ETagCollectionNotificationHint::TagRemoved);
}

TEST_F(TagCollectionTest, FavouritesTagIsFoundButNeverSaved)
{
    EXPECT_EQ(collection.GetTagIdByLabel(juce::String::charToString(static_cast<juce::juce_wchar>(0x2b50))),
              PryxTagCollection::FavouritesTagId);
    ASSERT_TRUE(collection.RenameTag(PryxTagCollection::FavouritesTagId, "Stars").wasOk());
    EXPECT_EQ(collection.GetTagLabel(PryxTagCollection::FavouritesTagId), "Stars");
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(collection.GetTags().empty());
}

TEST_F(TagCollectionTest, LoadingSkipsBadEntriesAndRepeatedLabels)
{
    const auto document = juce::JSON::parse(R"({"name":"Tags","tags":[
        {"id":"0123456789abcdef0123456789abcdef","label":"Keys","color":"ff112233"},
        {"id":"1123456789abcdef0123456789abcdef","label":"KEYS","color":"ff445566"},
        {"id":"2123456789abcdef0123456789abcdef","label":"NoColour"},
        {"id":"3123456789abcdef0123456789abcdef","label":"Bass","color":"ff000000","visible":false}],
        "recentlyUsed":[]})");
    ASSERT_TRUE(collection.LoadFromVar(document).wasOk());
    EXPECT_EQ(Labels(collection), (std::vector<juce::String> { "Bass", "Keys" }));
    EXPECT_EQ(collection.GetTags()[1].color, 0xff112233u);
    EXPECT_FALSE(collection.GetTags()[0].visible);

    PryxTagCollection unnamed("x", file);
    EXPECT_TRUE(unnamed.LoadFromVar(juce::JSON::parse(R"({"name":"","tags":[]})")).failed());
    EXPECT_EQ(unnamed.GetName(), "x");
}

TEST_F(TagCollectionTest, AFailedWriteLeavesTheOldFileAlone)
{
    collection.AddTag("kept", 0xff000000u);
    const auto before = file.loadFileAsString();
    // A folder where the file should be cannot be replaced.
    PryxTagCollection blocked("ProjectTags", folder);
    EXPECT_EQ(blocked.WriteToFile().getErrorMessage(), "PryxTagCollection: WriteToFile failed");
    EXPECT_EQ(file.loadFileAsString(), before);
}
TEST_F(TagCollectionTest, LabelLookUpFoldsEveryLetterWhileTheSetFoldsOnlyAscii)
{
    const auto upper = juce::String::fromUTF8("\xc3\x89t\xc3\xa9"); // "Été"
    const auto lower = juce::String::fromUTF8("\xc3\xa9t\xc3\xa9"); // "été"
    const auto first = collection.AddTag(upper, 0xff000001u);
    const auto second = collection.AddTag(lower, 0xff000002u);
    // Two tags in the set, since only ASCII letters fold there ...
    EXPECT_NE(first, second);
    EXPECT_EQ(collection.GetTags().size(), 2u);
    // ... while a look-up by label finds the first of them either way.
    EXPECT_EQ(collection.GetTagIdByLabel(lower), first);
    EXPECT_FALSE(collection.IsTagLabelFree(lower.toUpperCase()));
    EXPECT_EQ(collection.GetTagColor(second), 0xff000002u);
}

TEST_F(TagCollectionTest, AddTagInternalStoresWithoutWritingOrAnnouncing)
{
    Recorder recorder(collection);
    EXPECT_EQ(collection.AddTagInternal(nullptr).getErrorMessage(), "AddTagInternal called with a nullptr");
    auto tag = std::make_unique<PryxTagCollection::Tag>();
    tag->label = "Pads";
    const auto id = tag->id;
    ASSERT_TRUE(collection.AddTagInternal(std::move(tag)).wasOk());
    auto sameLabel = std::make_unique<PryxTagCollection::Tag>();
    sameLabel->label = "PADS";
    EXPECT_TRUE(collection.AddTagInternal(std::move(sameLabel)).failed());
    // One id names one tag, or tag references would become ambiguous.
    auto sameId = std::make_unique<PryxTagCollection::Tag>();
    sameId->label = "Other";
    sameId->id = id;
    EXPECT_TRUE(collection.AddTagInternal(std::move(sameId)).failed());
    EXPECT_EQ(collection.GetTagLabel(id), "Pads");
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_FALSE(file.exists());
}

TEST_F(TagCollectionTest, PluginTagsFileRoundTripsWithRecentlyUsedKept)
{
    const auto plugins = folder.getChildFile("PluginTags.json");
    const juce::Uuid recent("00112233445566778899aabbccddeeff");
    {
        PryxTagCollection written("Plugins", plugins);
        ASSERT_TRUE(written.LoadFromVar(juce::JSON::parse(R"({"name":"Plugins","tags":[],"recentlyUsed":["00112233445566778899aabbccddeeff"]})")).wasOk());
        const auto synth = written.AddTag("Synth", 0x00000010u);
        ASSERT_TRUE(written.SetTagColor(synth, 0x80ff0000u).wasOk());
        written.AddTag("Bass", 0xffabcdefu);
    }
    PryxTagCollection reread("Plugins", plugins);
    ASSERT_TRUE(reread.LoadFromFile().wasOk());
    const auto tags = reread.GetTags();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].label, "Bass");
    EXPECT_EQ(tags[0].color, 0xffabcdefu);
    EXPECT_EQ(tags[1].color, 0x80ff0000u);
    EXPECT_EQ(reread.ToVar().getProperty("recentlyUsed", {})[0].toString(), recent.toString());

    // The written document, key by key: the colour without leading zeros, weight a number.
    const auto document = juce::JSON::parse(plugins.loadFileAsString());
    EXPECT_EQ(document.getProperty("name", {}).toString(), "Plugins");
    const auto bass = document.getProperty("tags", {})[0];
    EXPECT_EQ(bass.getProperty("id", {}).toString().length(), 32);
    EXPECT_EQ(bass.getProperty("color", {}).toString(), "ffabcdef");
    EXPECT_TRUE(bass.getProperty("weight", {}).isDouble());
    const auto text = plugins.loadFileAsString();
    EXPECT_LT(text.indexOf("\"name\""), text.indexOf("\"tags\""));
    EXPECT_LT(text.indexOf("\"tags\""), text.indexOf("\"recentlyUsed\""));
    EXPECT_LT(text.indexOf("\"label\""), text.indexOf("\"color\""));
    EXPECT_LT(text.indexOf("\"color\""), text.indexOf("\"visible\""));
    EXPECT_LT(text.indexOf("\"favorite\""), text.indexOf("\"weight\""));
}
} // namespace pryx::test::tag_collection
