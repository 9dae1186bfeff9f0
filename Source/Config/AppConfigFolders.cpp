// The settings object's data folders, helper programs and cache maintenance.
#include "Config/AppConfig.h"
#include "Config/AppConfigText.h"

#include "PryxShared/Platform/Folders.h"

#include <limits>

namespace pryx
{
namespace
{
juce::File PerUserBase(bool create)
{
    const auto folder = pz::Platform::Folders::GetUserDataFolder();
    if (create && folder != juce::File())
        folder.createDirectory();
    return folder;
}

// The machine-wide folder belongs to the installation: it is never created or written.
juce::File MachineBase()
{
    return pz::Platform::Folders::GetMachineDataFolder();
}

juce::File Child(const juce::File& base, const juce::String& relative)
{
    return base == juce::File() ? juce::File() : base.getChildFile(relative);
}

std::string PathOf(const juce::File& file, bool create)
{
    if (file == juce::File())
        return {};
    if (create)
        file.createDirectory();
    return ToStd(file.getFullPathName());
}

juce::File FileOf(const std::string& path)
{
    const auto text = FromStd(path);
    return juce::File::isAbsolutePath(text) ? juce::File(text) : juce::File();
}

// A user name from the web service may form one folder name only.
juce::String SingleComponent(const std::string& name)
{
    const auto legal = juce::File::createLegalFileName(FromStd(name)).trim();
    if (legal.isEmpty() || legal == "." || legal == "..")
        return {};
    return legal;
}

// Only a folder that resolves to a real absolute path below the root may have files deleted in it.
bool IsSafeToClean(const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    return folder != juce::File() && juce::File::isAbsolutePath(path) && folder.getParentDirectory() != folder
           && folder.getParentDirectory().getParentDirectory() != folder.getParentDirectory();
}

void DeleteMatching(const juce::File& folder, const juce::String& pattern)
{
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, pattern))
        file.deleteFile();
}

void MigrateExtension(const juce::File& folder, const juce::String& oldPattern, const juce::String& newExtension)
{
    if (!folder.isDirectory())
        return;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, true, oldPattern))
    {
        // A file already under the new name is the newer one; the old file is kept beside it.
        const auto target = file.withFileExtension(newExtension);
        if (!target.exists())
            file.moveFileTo(target);
    }
}
} // namespace

std::string AppConfig::PerUserChild(const juce::String& relativePath) const
{
    return PathOf(Child(PerUserBase(true), relativePath), false);
}

std::string AppConfig::MachineChild(const juce::String& relativePath) const
{
    return PathOf(Child(MachineBase(), relativePath), false);
}

std::string AppConfig::ProgramChild(const juce::String& stem) const
{
    return PathOf(pz::Platform::Folders::GetProgramFolder().getChildFile(pz::Platform::Folders::GetExecutableName(stem)),
                  false);
}

std::string AppConfig::GetAppDataFolder(bool perUser, bool create)
{
    return perUser ? PathOf(PerUserBase(false), create) : PathOf(MachineBase(), false);
}

std::string AppConfig::GetProjectsFolder(bool create)
{
    auto folder = ReadText("ProjectsFolder", {}, {});
    if (folder.isEmpty() || !juce::File::isAbsolutePath(folder))
        folder = FromStd(defaultProjectsFolder);
    if (folder.isEmpty())
        return {};
    return PathOf(juce::File(folder), create);
}

pz::Result AppConfig::SetProjectsFolder(const std::string& path)
{
    if (path.empty() || !HasStorage())
        return pz::Result_Error;
    WriteValue("ProjectsFolder", FromStd(path));
    return pz::Result_Success;
}

std::string AppConfig::GetUserProjectsFolder(bool create)
{
    const auto base = FileOf(GetProjectsFolder(create));
    return PathOf(Child(base, "Projects"), create);
}

std::string AppConfig::GetProjectDataFolder(const std::string& projectFilePath, bool create)
{
    const auto name = juce::File::createFileWithoutCheckingPath(FromStd(projectFilePath)).getFileNameWithoutExtension();
    if (name.isEmpty() || name == "." || name == "..")
        return {};
    const auto projects = FileOf(GetUserProjectsFolder(true));
    return PathOf(Child(projects, name), create);
}

std::string AppConfig::GetProjectAudioFolder(const std::string& projectFilePath, bool create)
{
    return PathOf(Child(FileOf(GetProjectDataFolder(projectFilePath, true)), "Audio"), create);
}

std::string AppConfig::GetProjectThumbnailFolder(const std::string& projectFilePath, bool create)
{
    return PathOf(Child(FileOf(GetProjectDataFolder(projectFilePath, true)), "Thumbnail"), create);
}

std::string AppConfig::GetProjectRendersFolder(const std::string& projectFilePath, bool create)
{
    return PathOf(Child(FileOf(GetProjectDataFolder(projectFilePath, true)), "Renders"), create);
}

std::string AppConfig::GetProjectsCacheFolder(bool create)
{
    return PathOf(Child(PerUserBase(true), "ProjectsCache"), create);
}

pz::Result AppConfig::SetLoopCacheFolder(const std::string& path)
{
    if (path.empty() || !HasStorage())
        return pz::Result_Error;
    WriteValue("LoopCacheFolder", FromStd(path));
    return pz::Result_Success;
}

std::string AppConfig::GetLoopCacheFolder(bool create)
{
    const auto stored = ReadText("LoopCacheFolder", {}, {});
    if (stored.isNotEmpty() && juce::File::isAbsolutePath(stored))
        return PathOf(juce::File(stored), create);
    return PathOf(Child(PerUserBase(create), "LoopCache"), create);
}

std::string AppConfig::GetAccountFolder(bool create) { return PathOf(Child(PerUserBase(true), "Account"), create); }

std::string AppConfig::GetKeyMappingsFile()
{
    const auto folder = pz::Platform::Folders::GetUserSettingsFolder();
    if (folder == juce::File())
        return {};
    folder.createDirectory();
    return ToStd(folder.getChildFile("KeyMappings.xml").getFullPathName());
}

std::string AppConfig::GetMp3EncoderPath() { return ProgramChild("lame"); }
std::string AppConfig::GetPluginScannerPath() { return ProgramChild("PryxPluginScan"); }
std::string AppConfig::GetServicesHelperPath() { return ProgramChild("QuelmServices"); }

std::string AppConfig::GetPluginCatalogFile()
{
    PathOf(Child(PerUserBase(true), "Plugins"), true);
    return PerUserChild("Plugins/PluginCatalog.xml");
}

std::string AppConfig::GetPluginAssetsFile()
{
    PathOf(Child(PerUserBase(true), "Plugins"), true);
    return PerUserChild("Plugins/PluginAssets.xml");
}

std::string AppConfig::GetPluginTagsFile()
{
    PathOf(Child(PerUserBase(true), "Plugins"), true);
    return PerUserChild("Plugins/PluginTags.json");
}

std::string AppConfig::GetProjectTagsFile() { return PerUserChild("ProjectTags.json"); }
std::string AppConfig::GetTrackTemplateTagsFile() { return PerUserChild("TrackTemplateTags.json"); }
std::string AppConfig::GetLogFilePath() { return PerUserChild("Logs/" + juce::String(GetApplicationName()) + ".log"); }

std::string AppConfig::GetDownloadsFolder() { return PathOf(Child(FileOf(GetProjectsFolder(true)), "Downloads"), false); }
std::string AppConfig::GetUserTemplatesFolder() { return PathOf(Child(FileOf(GetProjectsFolder(true)), "Templates"), false); }
std::string AppConfig::GetFactoryTemplatesFolder() { return MachineChild("Templates"); }

std::string AppConfig::GetProjectTemplatesFolder(bool factory)
{
    const auto base = FileOf(factory ? GetFactoryTemplatesFolder() : GetUserTemplatesFolder());
    return PathOf(Child(base, "Project"), !factory);
}

std::string AppConfig::GetArrangerTemplatesFolder(bool factory)
{
    const auto base = FileOf(factory ? GetFactoryTemplatesFolder() : GetUserTemplatesFolder());
    return PathOf(Child(base, "Arranger"), !factory);
}

std::string AppConfig::GetTrackTemplatesFolder(bool factory)
{
    const auto base = FileOf(factory ? GetFactoryTemplatesFolder() : GetUserTemplatesFolder());
    return PathOf(Child(base, "Track"), !factory);
}

std::string AppConfig::GetTrackTemplateImagesFolder()
{
    return PathOf(Child(FileOf(GetTrackTemplatesFolder(false)), "Temp Images"), false);
}

std::string AppConfig::GetTemplateImageName() { return "TemplateImg"; }
bool AppConfig::GetSaveTrackTemplatesToFactoryFolder() { return ReadBool("SaveTrackTemplatesToFactoryFolder", false, false); }
std::string AppConfig::GetEffectsFolder() { return MachineChild("Effects"); }
std::string AppConfig::GetSoundbanksFolder() { return MachineChild("Soundbanks"); }
std::string AppConfig::GetDemoProjectsFolder() { return MachineChild("Demo Projects"); }
std::string AppConfig::GetCrashReportsFolder() { return PathOf(Child(PerUserBase(true), "Crash Reports"), true); }

std::string AppConfig::GetUserCacheFolder(const std::string& userName)
{
    const auto name = SingleComponent(userName);
    if (name.isEmpty())
        return {};
    return PathOf(Child(PerUserBase(true), "Users Cache/" + name), true);
}

std::string AppConfig::GetUserImagesFolder(const std::string& userName)
{
    return PathOf(Child(FileOf(GetUserCacheFolder(userName)), "Images"), true);
}

//==============================================================================
void AppConfig::DeletePeakFiles(bool audio, bool thumbnails)
{
    const auto cache = FileOf(GetProjectsCacheFolder(true));
    if (!IsSafeToClean(PerUserBase(false)) || !IsSafeToClean(cache))
        return;

    const auto pattern = "*." + GetPeakFileExtension();
    for (const auto& [wanted, name] : { std::pair { audio, "Audio" }, std::pair { thumbnails, "Thumbnails" } })
    {
        if (!wanted)
            continue;
        const auto folder = cache.getChildFile(name);
        DeleteMatching(folder, pattern);
        DeleteMatching(folder, "*.zxpeaks");
    }
}

void AppConfig::TrimProjectsCache()
{
    const double limit = static_cast<double>(GetCacheSize());
    DeletePeakFiles(true, false);

    const auto cache = FileOf(GetProjectsCacheFolder(false));
    if (!IsSafeToClean(cache))
        return;
    const auto folder = cache.getChildFile("Thumbnails");

    struct Entry
    {
        juce::File file;
        int64_t size;
        juce::int64 accessed;
        bool chosen;
    };
    std::vector<Entry> entries;
    double total = 0.0;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
    {
        const auto size = file.getSize();
        entries.push_back({ file, size, file.getLastAccessTime().toMilliseconds(), false });
        total += static_cast<double>(size);
    }

    const double target = 0.75 * limit;
    if (total < limit || !(total > target))
        return;

    while (total > target)
    {
        Entry* oldest = nullptr;
        for (auto& entry : entries)
            if (!entry.chosen && (oldest == nullptr || entry.accessed < oldest->accessed))
                oldest = &entry;
        if (oldest == nullptr)
            return;
        oldest->chosen = true;
        total -= static_cast<double>(oldest->size);
        oldest->file.deleteFile();
    }
}

void AppConfig::MigrateOldExtensions()
{
    // Only the user's own folders: the machine-wide folders belong to the installation.
    MigrateExtension(FileOf(GetUserProjectsFolder(false)), "*.zxp", "qop");
    MigrateExtension(FileOf(GetProjectsCacheFolder(false)), "*.zxp", "qop");
    const auto userTemplates = FileOf(GetUserTemplatesFolder());
    MigrateExtension(userTemplates, "*.zxt", "qot");
    MigrateExtension(userTemplates, "*.zxr", "qok");
}
} // namespace pryx
