#include "Controller/Document/ProjectBackups.h"

#include "PryxShared/Platform/FileReplace.h"

#include <algorithm>
#include <regex>

namespace pryx::ProjectBackups
{
namespace
{
juce::String WithoutDot(const juce::String& extension)
{
    return extension.trimCharactersAtStart(".");
}
} // namespace

juce::String MakeBackupName(const juce::String& baseName, const juce::Time& savedAt, const juce::String& extension)
{
    const juce::String stamp = juce::String(savedAt.getYear()) + "-" + juce::String(savedAt.getMonth()) + "-"
                             + juce::String(savedAt.getDayOfMonth()) + "_" + juce::String(savedAt.getHours()) + "-"
                             + juce::String(savedAt.getMinutes()) + "-" + juce::String(savedAt.getSeconds());
    return baseName + " [" + stamp + "]." + WithoutDot(extension);
}

bool IsBackupName(const juce::String& fileName, const juce::String& baseName, const juce::String& extension)
{
    const juce::String prefix = baseName + " [";
    const juce::String suffix = "]." + WithoutDot(extension);
    if (baseName.isEmpty() || fileName.length() <= prefix.length() + suffix.length() || !fileName.startsWith(prefix)
        || !fileName.endsWith(suffix))
        return false;
    // "Y-M-D_h-m-s", each a plain number.
    static const std::regex stampShape("[0-9]{1,5}-[0-9]{1,2}-[0-9]{1,2}_[0-9]{1,2}-[0-9]{1,2}-[0-9]{1,2}");
    const juce::String stamp = fileName.substring(prefix.length(), fileName.length() - suffix.length());
    return std::regex_match(stamp.toStdString(), stampShape);
}

juce::Array<juce::File> FindBackups(const juce::File& projectFolder, const juce::String& extension)
{
    const juce::File folder = projectFolder.getChildFile("Backups");
    juce::Array<juce::File> files = folder.findChildFiles(juce::File::findFiles, false, "*." + WithoutDot(extension));
    // Linux keeps no creation time; the modification time of a copy is when it was made.
    std::stable_sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        return a.getLastModificationTime() < b.getLastModificationTime();
    });
    return files;
}

bool WriteBackup(const juce::File& projectFile, const juce::String& extension)
{
    if (!projectFile.existsAsFile())
        return false;
    const juce::File projectFolder = projectFile.getParentDirectory();
    const juce::File folder = projectFolder.getChildFile("Backups");
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return false;

    const juce::Array<juce::File> existing = FindBackups(projectFolder, extension);
    for (int i = 0; i < existing.size() - (MaxBackups - 1); ++i)
        existing[i].deleteFile();

    juce::MemoryBlock bytes;
    if (!projectFile.loadFileAsData(bytes))
        return false;
    const juce::File target = folder.getChildFile(
        MakeBackupName(projectFile.getFileNameWithoutExtension(), projectFile.getLastModificationTime(), extension));
    return pz::Platform::FileReplace::ReplaceFileContents(target, bytes.getData(), bytes.getSize());
}
} // namespace pryx::ProjectBackups
