#include "PryxShared/Platform/FileReplace.h"
#include "../TestFolders.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <sys/stat.h>

namespace
{
using pryx_test::FreshFolder;

TEST(FileReplace, ReplacesContentKeepsPermissionsAndLeavesNoTemporaryFile)
{
    const auto folder = FreshFolder("file-replace");
    const auto target = folder.getChildFile("data.txt");
    ASSERT_TRUE(target.replaceWithText("old"));
    ::chmod(target.getFullPathName().toRawUTF8(), 0600);

    ASSERT_TRUE(pz::Platform::FileReplace::ReplaceFileText(target, "new content"));
    EXPECT_EQ(target.loadFileAsString(), "new content");
    struct stat info {};
    ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, ".*").size(), 0);
}

TEST(FileReplace, TheTemporaryNameOfAKilledReplaceIsRecognisedAndNothingElse)
{
    struct Case
    {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {
        { ".meta.json.Ab3xZ9", true },
        { ".meta.json.000000", true },
        { ".meta.json.XXXXXX", true },
        { ".meta.json.Ab3xZ", false },
        { ".meta.json.Ab3xZ9a", false },
        { ".meta.json.Ab3-Z9", false },
        { ".meta.json.Ab3 Z9", false },
        { "meta.json.Ab3xZ9", false },
        { ".meta.jsonXAb3xZ9", false },
        { ".Meta.json.Ab3xZ9", false },
        { ".other.json.Ab3xZ9", false },
        { ".meta.json", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pz::Platform::FileReplace::IsTemporaryFileFor(c.name, "meta.json"), c.temporary) << c.name;
    EXPECT_FALSE(pz::Platform::FileReplace::IsTemporaryFileFor("..Ab3xZ9", ""));
}

TEST(FileReplace, CreatesMissingFolderAndRefusesADirectoryTarget)
{
    const auto folder = FreshFolder("file-replace-2");
    const auto nested = folder.getChildFile("a/b/c.bin");
    const char bytes[] = { 0, 1, 2, 3 };
    ASSERT_TRUE(pz::Platform::FileReplace::ReplaceFileContents(nested, bytes, sizeof(bytes)));
    EXPECT_EQ(nested.getSize(), 4);
    // A new file gets the mode any newly created file would get.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(nested.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);

    const auto directory = folder.getChildFile("dir");
    directory.getChildFile("inside.txt").create();
    EXPECT_FALSE(pz::Platform::FileReplace::ReplaceFileText(directory, "x"));
    EXPECT_TRUE(directory.getChildFile("inside.txt").existsAsFile());
}
} // namespace
