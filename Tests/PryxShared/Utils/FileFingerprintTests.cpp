// File fingerprints: MD5 of the size digits and the first 1024 bytes; empty results for nothing to
// read, and those never count as a match; folder searches find a moved file and survive link loops.
#include "../TestFolders.h"

#include "PryxShared/Utils/FileFingerprint.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pryx::test::file_fingerprint
{
using pz::Utils::GetFileFingerprint;

std::string Md5Of(const std::string& message)
{
    return juce::MD5(message.data(), message.size()).toHexString().toStdString();
}

juce::File Write(const juce::File& folder, const char* name, const std::string& bytes)
{
    auto file = folder.getChildFile(name);
    file.replaceWithData(bytes.data(), bytes.size());
    return file;
}

// Bytes whose position is visible in every byte, so a shifted or cut read changes the digest.
std::string Pattern(size_t size, char tail = 'x')
{
    std::string bytes(size, tail);
    for (size_t i = 0; i < std::min<size_t>(size, 1024); ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

TEST(FileFingerprint, DigestsTheSizeDigitsAndAtMostTheFirst1024Bytes)
{
    const auto folder = pryx_test::FreshFolder("fingerprint-digest");
    EXPECT_EQ(GetFileFingerprint(Write(folder, "abc", "abc")), Md5Of("3abc"));
    EXPECT_EQ(GetFileFingerprint(Write(folder, "abc", "abc")), "2f4fe09bb4f6bb9ad8ee6e7579e8f5e1");
    EXPECT_EQ(GetFileFingerprint(Write(folder, "1024", Pattern(1024))), Md5Of("1024" + Pattern(1024)));
    EXPECT_EQ(GetFileFingerprint(Write(folder, "1025", Pattern(1025))), Md5Of("1025" + Pattern(1024)));

    const auto fingerprint = GetFileFingerprint(Write(folder, "any", "\x01\xff"));
    ASSERT_EQ(fingerprint.size(), 32u);
    EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(FileFingerprint, SizeAndHeadDecideNotTheTailNameOrFolder)
{
    const auto folder = pryx_test::FreshFolder("fingerprint-compare");
    folder.getChildFile("elsewhere").createDirectory();
    const auto a = GetFileFingerprint(Write(folder, "a.wav", Pattern(5000, 'x')));
    const auto b = GetFileFingerprint(Write(folder.getChildFile("elsewhere"), "b.wav", Pattern(5000, 'y')));
    const auto longer = GetFileFingerprint(Write(folder, "c.wav", Pattern(5001, 'x')));
    EXPECT_EQ(a, b) << "they differ only after the first 1024 bytes";
    EXPECT_NE(a, longer);
}

TEST(FileFingerprint, NothingToReadGivesEmptyTextWhichNeverMatches)
{
    const auto folder = pryx_test::FreshFolder("fingerprint-empty");
    const struct
    {
        const char* what;
        juce::File file;
    } cases[] = { { "empty path", juce::File() },
                  { "missing", folder.getChildFile("missing.wav") },
                  { "folder", folder },
                  { "empty file", Write(folder, "empty.wav", "") } };
    for (const auto& c : cases)
        EXPECT_EQ(GetFileFingerprint(c.file), "") << c.what;

    EXPECT_FALSE(pz::Utils::FingerprintsMatch("", ""));
    EXPECT_TRUE(pz::Utils::FingerprintsMatch(Md5Of("3abc"), Md5Of("3abc")));
}

TEST(FileFingerprint, AnUnreadableFileIsKnownByItsSizeAlone)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const auto folder = pryx_test::FreshFolder("fingerprint-unreadable");
    auto file = Write(folder, "locked.wav", "abc");
    ASSERT_TRUE(file.setReadOnly(true));
    ASSERT_EQ(chmod(file.getFullPathName().toRawUTF8(), 0), 0);
    EXPECT_EQ(GetFileFingerprint(file), Md5Of("3"));
    chmod(file.getFullPathName().toRawUTF8(), 0644);
}

TEST(FileFingerprint, AFolderSearchFindsTheMovedFileAndDoesNotFollowLinkedFolders)
{
    const auto folder = pryx_test::FreshFolder("fingerprint-search");
    const auto deep = folder.getChildFile("kits/808");
    ASSERT_TRUE(deep.createDirectory());
    Write(folder, "decoy.wav", Pattern(4000));
    Write(deep, "moved.txt", Pattern(5000)); // right content, wrong pattern
    const auto moved = Write(deep, "moved.wav", Pattern(5000));
    // A link back to the top would make the walk endless.
    ASSERT_TRUE(folder.createSymbolicLink(deep.getChildFile("loop"), true));

    const auto wanted = GetFileFingerprint(moved);
    EXPECT_EQ(pz::Utils::FindFileWithFingerprint(folder, "*.wav", wanted), moved);
    EXPECT_EQ(pz::Utils::FindFileWithFingerprint(folder, "*.wav", Md5Of("1x")), juce::File());
    // An empty saved fingerprint finds nothing, not the first empty file.
    Write(folder, "blank.wav", "");
    EXPECT_EQ(pz::Utils::FindFileWithFingerprint(folder, "*.wav", ""), juce::File());
}
} // namespace pryx::test::file_fingerprint
