#include "PryxShared/Platform/Folders.h"

#include <cstdlib>

namespace pz::Platform::Folders
{
namespace
{
const char* const kMakerFolder = "Quarlon";
const char* const kProductFolder = "Ostra";

juce::File Home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// The XDG rules: a variable that is unset, empty or not an absolute path counts as unset.
juce::File FromVariable(const char* name, bool firstOfList, const juce::File& fallback)
{
    const char* raw = std::getenv(name);
    juce::String value = raw != nullptr ? juce::String::fromUTF8(raw) : juce::String();
    if (firstOfList)
        value = value.upToFirstOccurrenceOf(":", false, false);
    if (value.isEmpty() || !juce::File::isAbsolutePath(value))
        return fallback;
    return juce::File(value);
}

juce::File Product(const juce::File& base)
{
    if (base == juce::File())
        return {};
    return base.getChildFile(kMakerFolder).getChildFile(kProductFolder);
}
} // namespace

static juce::File HomeChild(const char* relative)
{
    const auto home = Home();
    return home == juce::File() ? juce::File() : home.getChildFile(relative);
}

juce::File GetUserSettingsFolder()
{
    return Product(FromVariable("XDG_CONFIG_HOME", false, HomeChild(".config")));
}

juce::File GetMachineSettingsFolder()
{
    return Product(FromVariable("XDG_CONFIG_DIRS", true, juce::File("/etc/xdg")));
}

juce::File GetUserDataFolder()
{
    return Product(FromVariable("XDG_DATA_HOME", false, HomeChild(".local/share")));
}

juce::File GetMachineDataFolder()
{
    return Product(FromVariable("XDG_DATA_DIRS", true, juce::File("/usr/share")));
}

juce::File GetDefaultProjectsFolder()
{
    const auto home = Home();
    if (home == juce::File() || !home.isDirectory())
        return {};
    return Product(home);
}

juce::File GetProgramFolder()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
}

juce::String GetExecutableName(const juce::String& stem)
{
    return stem;
}
} // namespace pz::Platform::Folders
