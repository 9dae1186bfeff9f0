#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Engine/core/ReportCounter.h"
#include "util/FileUtils.h"

namespace fs = std::filesystem;

using zbtest::ReportCounter;

namespace
{
class FileUtilsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("zbfiles-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& content)
    {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

    fs::path dir;
};

TEST_F(FileUtilsTest, ListingsAreSortedAndFiltered)
{
    write("b.wav", "1");
    write("A.wav", "2");
    write(".hidden", "3");
    write("x.wav", "4");
    write("y.flac", "5");
    write("z.WAV", "6");
    fs::create_directory(dir / "c");
    EXPECT_EQ(getFileNames(dir.string()), (std::vector<std::string> { "A.wav", "b.wav", "x.wav", "y.flac", "z.WAV" }));

    std::vector<std::string> extensions { ".WAV", "flac" };
    const auto paths = getFilePaths(dir.string(), extensions);
    EXPECT_EQ(extensions, (std::vector<std::string> { "wav", "flac" }));
    const std::string d = dir.string() + "/";
    EXPECT_EQ(paths, (std::vector<std::string> { d + "A.wav", d + "b.wav", d + "x.wav", d + "y.flac" }));

    ReportCounter reports;
    EXPECT_TRUE(getFileNames((dir / "missing").string()).empty());
    std::vector<std::string> none;
    EXPECT_TRUE(getFilePaths(dir.string(), none).empty());
    std::vector<std::string> dot { "." };
    EXPECT_TRUE(getFilePaths(dir.string(), dot).empty());
    EXPECT_EQ(reports.finish(), 3u);
}

TEST_F(FileUtilsTest, DuplicatesAndEquality)
{
    const std::string a = write("a.bin", "same bytes");
    write("b.bin", "same bytes");
    write("c.bin", "diff bytes");
    write("d.bin", "short");
    const auto dups = findDuplicateFiles(a, dir.string());
    EXPECT_EQ(dups, (std::vector<std::string> { (dir / "b.bin").string() }));
    EXPECT_TRUE(filesEqual(a, (dir / "b.bin").string()));
    EXPECT_FALSE(filesEqual(a, (dir / "c.bin").string()));
    EXPECT_FALSE(filesEqual(a, (dir / "nope").string()));
    EXPECT_TRUE(filesEqual(write("e1", ""), write("e2", "")));
}

TEST_F(FileUtilsTest, SizesAndRenames)
{
    const std::string a = write("a.txt", "hello");
    EXPECT_EQ(getFileSize(a), 5u);
    EXPECT_EQ(readFileToString(a), "hello");
    EXPECT_TRUE(resizeFile(a, 2));
    EXPECT_EQ(readFileToString(a), "he");

    const std::string b = write("b.txt", "old");
    const zb::Result same = renameFile(a, a);
    EXPECT_FALSE(same.ok);
    EXPECT_EQ(same.message, "Paths are identical. oldPath/newPath:" + a + " ");
    const zb::Result moved = renameFile(a, b);
    EXPECT_TRUE(moved.ok) << moved.message;
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(readFileToString(b), "he");
    const zb::Result noDir = renameFile(b, (dir / "missing" / "x").string());
    EXPECT_FALSE(noDir.ok);
    EXPECT_EQ(noDir.message.rfind("Directory for newPath doesn't exist.", 0), 0u);
    EXPECT_TRUE(exists(b));
    EXPECT_GT(getFreeDiskSpace(dir.string()), 0);

    // The size is answered in 32 bits: a sparse file of 4 GiB and 10 bytes reads as 10.
    const std::string big = write("big.bin", "");
    if (resizeFile(big, (uint64_t(1) << 32) + 10))
    {
        EXPECT_EQ(getFileSize(big), 10u);
    }
    fs::remove(big);
}

TEST(FileUtilsText, PathPieces)
{
    EXPECT_EQ(getExtension("/a/b.tar.gz", false), "gz");
    EXPECT_EQ(getExtension("/a/b.tar.gz", true), ".gz");
    EXPECT_EQ(getExtension(".bashrc", false), "");
    EXPECT_EQ(getExtension("name.", false), ".");
    EXPECT_EQ(getExtension("name.", true), ".");
    EXPECT_EQ(getExtension("/a/..", true), "");
    EXPECT_EQ(getDirectory("/a/b.wav"), "/a/");
    EXPECT_EQ(getDirectory("b.wav"), "b.wav/");
    EXPECT_EQ(getFileName("/a/b.wav", true), "b");
    EXPECT_EQ(getFileName("/a/b.wav", false), "b.wav");
    EXPECT_EQ(getFileName("/a/dir/", false), "dir");
    std::string empty;
    ensureTrailingBackslash(empty);
    EXPECT_EQ(empty, "/");
    EXPECT_EQ(removeTrailingBackslash("/x/"), "/x");
    EXPECT_EQ(addTrailingBackslash("/x"), "/x/");
}
} // namespace
