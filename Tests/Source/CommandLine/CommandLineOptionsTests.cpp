#include "CommandLine/CommandLineOptions.h"

#include <gtest/gtest.h>

namespace pryx
{
namespace
{
struct ParseCase
{
    const char* commandLine;
    CommandLineOptions::OptionMap expected;
};

// Test runners list each case by its command line rather than by raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.commandLine; }

class ParseCommandLineTable : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseCommandLineTable, BuildsTheOptions)
{
    CommandLineOptions options;
    options.ParseCommandLine(juce::String::fromUTF8(GetParam().commandLine));
    EXPECT_EQ(options.GetOptions(), GetParam().expected) << GetParam().commandLine;
    EXPECT_EQ(options.GetCommandLine(), juce::String::fromUTF8(GetParam().commandLine));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLineOptions, ParseCommandLineTable,
    testing::Values(
        // An unquoted value is cut at "-" or "/"; the rest becomes an option of its own.
        ParseCase { R"(-open C:\Songs\my-song.qop)", { { "open", R"(C:\Songs\my)" }, { "song.qop", "" } } },
        ParseCase { R"(-open "C:\Songs\my-song.qop")", { { "open", R"(C:\Songs\my-song.qop)" } } },
        ParseCase { "/OPEN=x", { { "OPEN", "x" } } },
        ParseCase { "-open", { { "open", "" } } },
        ParseCase { "-A=1 -a=2", { { "A", "1" }, { "a", "2" } } },
        ParseCase { "-x=1 -x=2", { { "x", "2" } } },
        ParseCase { "-name value", { { "name", "value" } } },
        ParseCase { R"(-n   "v w"  )", { { "n", "v w" } } },
        ParseCase { "ignored text -flag", { { "flag", "" } } },
        ParseCase { R"(C:\a b.qop)", {} },
        ParseCase { "", {} },
        ParseCase { "- -- /", { { "", "" } } },
        ParseCase { R"("-quoted token")", {} },
        // A quoted leading path never turns its own parts into options.
        ParseCase { R"("/srv/open/song.qop")", {} },
        ParseCase { R"("/home/u/open x.qop")", {} },
        ParseCase { R"("x-y" -open z)", { { "open", "z" } } },
        ParseCase { R"("/a/b.qop" -open "/c/d-e.qop")", { { "open", "/c/d-e.qop" } } }));

TEST(CommandLineOptions, OptionNamesCompareWithoutCase)
{
    CommandLineOptions options;
    options.ParseCommandLine("/OPEN=x");
    EXPECT_TRUE(options.HasOption("open"));
    EXPECT_EQ(options.GetOptionValue("Open"), "x");
    EXPECT_FALSE(options.HasOption("opens"));
    EXPECT_EQ(options.GetOptionValue("other"), "");

    // The upper-case name sorts first and wins.
    options.ParseCommandLine("-A=1 -a=2");
    EXPECT_EQ(options.GetOptionValue("a"), "1");

    // A new parse forgets the old options.
    options.ParseCommandLine("plain");
    EXPECT_FALSE(options.HasOption("a"));
}

class FileToOpen : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("cmdline");
        ASSERT_TRUE(folder.createDirectory());
        file = folder.getChildFile("my song-1.qop");
        ASSERT_TRUE(file.replaceWithText("x"));
    }
    void TearDown() override { folder.deleteRecursively(); }

    static juce::String FromArguments(const juce::StringArray& arguments)
    {
        CommandLineOptions options;
        options.ParseCommandLine(CommandLineOptions::BuildCommandLine(arguments));
        return options.GetFileToOpen();
    }

    juce::File folder;
    juce::File file;
};

TEST_F(FileToOpen, LinuxArgumentsKeepPathsWhole)
{
    const auto path = file.getFullPathName();

    EXPECT_EQ(FromArguments({ path }), path);
    EXPECT_EQ(FromArguments({ "-open", path }), path);
    EXPECT_EQ(FromArguments({ "-open=" + path }), path);
    EXPECT_EQ(FromArguments({ "-OPEN", path, "-other" }), path);

    // "open" names its file without checking it.
    EXPECT_EQ(FromArguments({ "-open", "/no/such-file.qop" }), "/no/such-file.qop");
    // A bare -open asks for nothing.
    EXPECT_EQ(FromArguments({ "-open" }), "");
    // A first token that is not an existing file or folder gives nothing.
    EXPECT_EQ(FromArguments({ "/no/such-file.qop" }), "");
    EXPECT_EQ(FromArguments({}), "");
    // A folder whose name is an option name is a plain path, not the option.
    const auto openFolder = folder.getChildFile("open");
    ASSERT_TRUE(openFolder.createDirectory());
    CommandLineOptions options;
    options.ParseCommandLine(CommandLineOptions::BuildCommandLine({ openFolder.getFullPathName() }));
    EXPECT_FALSE(options.HasOption("open"));
    EXPECT_EQ(options.GetFileToOpen(), openFolder.getFullPathName());
}

TEST_F(FileToOpen, UnquotedBlankCutsThePath)
{
    CommandLineOptions options;
    options.ParseCommandLine(folder.getChildFile("my").getFullPathName() + " song-1.qop");
    EXPECT_EQ(options.GetFileToOpen(), "");
    options.ParseCommandLine(file.getFullPathName().quoted());
    EXPECT_EQ(options.GetFileToOpen(), file.getFullPathName());
}

TEST_F(FileToOpen, RelativePathsBecomeAbsoluteBeforeAHandOver)
{
    const auto arguments = CommandLineOptions::MakePathsAbsolute({ "my song-1.qop", "-open=sub/x.qop", "-v", "-open", "../y" }, folder);
    EXPECT_EQ(arguments[0], file.getFullPathName());
    EXPECT_EQ(arguments[1], "-open=" + folder.getChildFile("sub/x.qop").getFullPathName());
    EXPECT_EQ(arguments[2], "-v");
    EXPECT_EQ(arguments[3], "-open");
    EXPECT_EQ(arguments[4], folder.getParentDirectory().getChildFile("y").getFullPathName());

    CommandLineOptions options;
    options.ParseCommandLine(CommandLineOptions::BuildCommandLine(CommandLineOptions::MakePathsAbsolute({ "my song-1.qop" }, folder)));
    EXPECT_EQ(options.GetFileToOpen(), file.getFullPathName());
}
} // namespace
} // namespace pryx
