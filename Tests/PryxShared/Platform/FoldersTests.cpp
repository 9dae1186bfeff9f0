#include "PryxShared/Platform/Folders.h"
#include "../TestFolders.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace
{
using pryx_test::FreshFolder;

TEST(Folders, FollowTheXdgVariablesAndIgnoreRelativeOnes)
{
    const auto folder = FreshFolder("xdg");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig != nullptr ? oldConfig : "";
    const char* oldDirs = std::getenv("XDG_DATA_DIRS");
    const std::string savedDirs = oldDirs != nullptr ? oldDirs : "";

    ::setenv("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ(pz::Platform::Folders::GetUserSettingsFolder(), folder.getChildFile("Quarlon/Ostra"));
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ(pz::Platform::Folders::GetUserSettingsFolder(),
              juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config/Quarlon/Ostra"));
    ::setenv("XDG_DATA_DIRS", "/opt/a:/opt/b", 1);
    EXPECT_EQ(pz::Platform::Folders::GetMachineDataFolder(), juce::File("/opt/a/Quarlon/Ostra"));
    ::unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(pz::Platform::Folders::GetMachineDataFolder(), juce::File("/usr/share/Quarlon/Ostra"));

    ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    if (oldDirs != nullptr)
        ::setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1);
}
} // namespace
