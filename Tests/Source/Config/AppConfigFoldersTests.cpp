#include "ConfigTestFixture.h"

namespace pryx::test
{
namespace
{
juce::File F(const std::string& path)
{
    return juce::File(juce::String(path));
}

void MakeFile(const juce::File& file, int bytes)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock block(static_cast<size_t>(bytes), true);
    ASSERT_TRUE(file.replaceWithData(block.getData(), block.getSize()));
}
} // namespace

using AppConfigFolders = ConfigTest;

TEST_F(AppConfigFolders, FilesAndFoldersFollowTheXdgLocations)
{
    auto config = Started();
    EXPECT_EQ(F(config->GetKeyMappingsFile()), UserSettingsFile().getSiblingFile("KeyMappings.xml"));
    EXPECT_EQ(F(config->GetAppDataFolder(true, false)), UserDataFolder());
    EXPECT_TRUE(UserDataFolder().isDirectory()); // created by Init

    EXPECT_EQ(F(config->GetAppDataFolder(false, true)), MachineDataFolder());
    EXPECT_EQ(F(config->GetProjectTemplatesFolder(true)), MachineDataFolder().getChildFile("Templates/Project"));
    EXPECT_FALSE(MachineDataFolder().exists()); // machine-wide data is never created

    EXPECT_EQ(F(config->GetProjectsFolder(false)), ProjectsBase());
    EXPECT_EQ(F(config->GetProjectTemplatesFolder(false)), ProjectsBase().getChildFile("Templates/Project"));
    EXPECT_TRUE(ProjectsBase().getChildFile("Templates/Project").isDirectory());
    EXPECT_EQ(F(config->GetPluginCatalogFile()), UserDataFolder().getChildFile("Plugins/PluginCatalog.xml"));
    EXPECT_TRUE(UserDataFolder().getChildFile("Plugins").isDirectory());
    EXPECT_EQ(F(config->GetLogFilePath()), UserDataFolder().getChildFile("Logs/Ostra.log"));
    EXPECT_TRUE(F(config->GetCrashReportsFolder()).isDirectory());

    const auto scanner = F(config->GetPluginScannerPath());
    EXPECT_EQ(scanner.getFileName(), "PryxPluginScan");
    EXPECT_EQ(scanner.getParentDirectory(), juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory());
}

TEST_F(AppConfigFolders, ProjectFoldersAreNamedAfterTheProjectFile)
{
    auto config = Started();
    const auto projects = ProjectsBase().getChildFile("Projects");
    EXPECT_EQ(F(config->GetProjectDataFolder("/music/Song.final.qop", false)), projects.getChildFile("Song.final"));
    EXPECT_EQ(F(config->GetProjectDataFolder("/music/Song", false)), projects.getChildFile("Song"));
    EXPECT_EQ(F(config->GetProjectAudioFolder("/music/Song.qop", true)), projects.getChildFile("Song/Audio"));
    EXPECT_TRUE(projects.getChildFile("Song/Audio").isDirectory());
}

TEST_F(AppConfigFolders, LoopCacheFolderIsCreatedOnlyWhenAsked)
{
    auto config = Started();
    const auto chosen = root.getChildFile("loops/here");
    ASSERT_EQ(config->SetLoopCacheFolder(chosen.getFullPathName().toStdString()), pz::Result_Success);
    EXPECT_EQ(F(config->GetLoopCacheFolder(false)), chosen);
    EXPECT_FALSE(chosen.exists());
    config->GetLoopCacheFolder(true);
    EXPECT_TRUE(chosen.isDirectory());
}

TEST_F(AppConfigFolders, UserNamesFormOneFolderOnly)
{
    auto config = Started();
    const auto cache = UserDataFolder().getChildFile("Users Cache");
    EXPECT_EQ(F(config->GetUserCacheFolder("ann")), cache.getChildFile("ann"));
    for (const std::string evil : { "../../escape", "..", "", "a/b" })
    {
        const auto folder = config->GetUserCacheFolder(evil);
        if (!folder.empty())
        {
            EXPECT_EQ(F(folder).getParentDirectory(), cache) << evil;
        }
    }
    EXPECT_FALSE(UserDataFolder().getParentDirectory().getChildFile("escape").exists());
    EXPECT_FALSE(root.getChildFile("escape").exists());
}

TEST_F(AppConfigFolders, TrimRemovesLeastRecentlyUsedThumbnailsDownToThreeQuarters)
{
    auto config = Started();
    config->SetCacheSize(1000);
    const auto cache = UserDataFolder().getChildFile("ProjectsCache");
    const auto now = juce::Time::getCurrentTime();
    const char* names[] = { "newest", "oldest", "middle" };
    const int ageHours[] = { 1, 30, 20 };
    for (int i = 0; i < 3; ++i)
    {
        const auto file = cache.getChildFile("Thumbnails").getChildFile(names[i]);
        MakeFile(file, 400);
        ASSERT_TRUE(file.setLastAccessTime(now - juce::RelativeTime::hours(ageHours[i])));
    }
    MakeFile(cache.getChildFile("Audio/a.ospeaks"), 10);
    MakeFile(cache.getChildFile("Audio/b.zxpeaks"), 10);
    MakeFile(cache.getChildFile("Audio/keep.wav"), 10);
    MakeFile(cache.getChildFile("Audio/sub/c.ospeaks"), 10);

    config->TrimProjectsCache();

    EXPECT_TRUE(cache.getChildFile("Thumbnails/newest").existsAsFile());
    EXPECT_FALSE(cache.getChildFile("Thumbnails/oldest").exists());
    EXPECT_FALSE(cache.getChildFile("Thumbnails/middle").exists());
    EXPECT_FALSE(cache.getChildFile("Audio/a.ospeaks").exists());
    EXPECT_FALSE(cache.getChildFile("Audio/b.zxpeaks").exists());
    EXPECT_TRUE(cache.getChildFile("Audio/keep.wav").existsAsFile());
    EXPECT_TRUE(cache.getChildFile("Audio/sub/c.ospeaks").existsAsFile());
}

TEST_F(AppConfigFolders, WithoutAHomeNothingIsCreatedOrDeleted)
{
    auto config = Started();
    ::setenv("HOME", "", 1);
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(config->GetProjectsCacheFolder(true), "");
    EXPECT_EQ(config->GetAppDataFolder(true, true), "");
    config->TrimProjectsCache(); // must not look for a cache anywhere else
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("relative").exists());
}

TEST_F(AppConfigFolders, TrimLeavesACacheBelowItsLimit)
{
    auto config = Started();
    config->SetCacheSize(1000);
    const auto thumbnails = UserDataFolder().getChildFile("ProjectsCache/Thumbnails");
    MakeFile(thumbnails.getChildFile("a"), 450);
    MakeFile(thumbnails.getChildFile("b"), 450);
    config->TrimProjectsCache();
    EXPECT_EQ(thumbnails.getNumberOfChildFiles(juce::File::findFiles), 2);
}

TEST_F(AppConfigFolders, VersionChangeRenamesOldExtensionsAndKeepsBothWhenTheNewNameExists)
{
    const auto projects = ProjectsBase().getChildFile("Projects");
    MakeFile(projects.getChildFile("one/Song.zxp"), 5);
    MakeFile(projects.getChildFile("Both.zxp"), 5);
    MakeFile(projects.getChildFile("Both.qop"), 7);
    MakeFile(ProjectsBase().getChildFile("Templates/Project/T.zxt"), 5);
    MakeFile(ProjectsBase().getChildFile("Templates/Track/R.zxr"), 5);
    WriteSettings(UserSettingsFile(), { { "LastRunBuildNumber", "0.1" } });

    auto config = Started();
    EXPECT_TRUE(projects.getChildFile("one/Song.qop").existsAsFile());
    EXPECT_FALSE(projects.getChildFile("one/Song.zxp").exists());
    EXPECT_EQ(projects.getChildFile("Both.qop").getSize(), 7);
    EXPECT_TRUE(projects.getChildFile("Both.zxp").existsAsFile());
    EXPECT_TRUE(ProjectsBase().getChildFile("Templates/Project/T.qot").existsAsFile());
    EXPECT_TRUE(ProjectsBase().getChildFile("Templates/Track/R.qok").existsAsFile());
}

TEST_F(AppConfigFolders, SameVersionRenamesNothing)
{
    const auto old = ProjectsBase().getChildFile("Projects/Song.zxp");
    MakeFile(old, 5);
    WriteSettings(UserSettingsFile(), { { "LastRunBuildNumber", PRYX_VERSION_STRING } });
    auto config = Started();
    EXPECT_TRUE(old.existsAsFile());
}
} // namespace pryx::test
