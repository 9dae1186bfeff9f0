#include "Controller/Document/SaveTemporaries.h"

#include "Controller/Document/ProjectBackups.h"
#include "Model/AudioTrack.h"
#include "Model/MidiClip.h"
#include "Model/MidiTrack.h"
#include "Model/Project.h"
#include "Model/ProjectAttributes.h"
#include "PryxShared/Platform/FileReplace.h"
#include "PryxShared/Platform/ProcessInfo.h"
#include "UlvoPersistTOC.h"

#include <chrono>
#include <filesystem>
#include <functional>

namespace pryx::SaveTemporaries
{
namespace
{
namespace fs = std::filesystem;

constexpr const char* CopyingMark = ".copying";

// A file's time can read earlier than the clock did when it was written: the kernel stamps files
// from a clock that trails by up to a tick, and some file systems keep only every second or two.
constexpr juce::int64 StampSlackMilliseconds = 3000;

using NameTest = std::function<bool(const juce::String&)>;

fs::path PathOf(const juce::File& file)
{
    return fs::path(file.getFullPathName().toStdString());
}

// To the millisecond: juce::File reads file times here in whole seconds, and a file written later
// in the second a limit falls in would read as written before it.
bool WrittenBefore(const fs::path& path, juce::Time limit)
{
    std::error_code error;
    const auto written = fs::last_write_time(path, error);
    if (error)
        return false;
    const auto limitOnFileClock = std::chrono::file_clock::from_sys(
        std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(limit.toMilliseconds())));
    return written < limitOnFileClock;
}

// Removes the regular files directly in folder whose name passes isTemporary and that were last
// written before olderThan. A folder that is a link is left alone.
int RemoveIn(const juce::File& folder, const NameTest& isTemporary, juce::Time olderThan)
{
    std::error_code error;
    if (folder == juce::File() || fs::symlink_status(PathOf(folder), error).type() != fs::file_type::directory)
        return 0;
    int removed = 0;
    for (fs::directory_iterator it(PathOf(folder), error), end; !error && it != end; it.increment(error))
    {
        const fs::path path = it->path();
        const juce::String name = juce::String::fromUTF8(path.filename().string().c_str());
        std::error_code statusError;
        if (!isTemporary(name) || fs::symlink_status(path, statusError).type() != fs::file_type::regular)
            continue;
        const juce::File file = folder.getChildFile(name);
        if (file.getParentDirectory() != folder || !WrittenBefore(path, olderThan))
            continue;
        std::error_code removeError;
        if (fs::remove(path, removeError))
            ++removed;
    }
    return removed;
}
} // namespace

juce::File MakeCopyingFile(const juce::File& target)
{
    return target.getSiblingFile("." + target.getFileName() + CopyingMark);
}

bool IsCopyingFileFor(const juce::String& fileName, const juce::String& targetName)
{
    return targetName.isNotEmpty() && fileName == "." + targetName + CopyingMark;
}

std::set<juce::String> CollectClipFileNames(const Project& project)
{
    std::set<juce::String> names;
    for (const auto& track : project.GetAllTracks())
    {
        if (auto* audio = dynamic_cast<AudioTrack*>(track.get()))
        {
            for (const auto& clip : audio->GetClips()->GetClips())
                if (clip->GetFileName().isNotEmpty())
                    names.insert(clip->GetFileName());
        }
        else if (auto* midi = dynamic_cast<MidiTrack*>(track.get()))
        {
            for (const auto& clip : midi->GetClips()->GetClips())
                if (clip->GetFileName().isNotEmpty())
                    names.insert(clip->GetFileName());
        }
    }
    return names;
}

int RemoveStale(const juce::File& projectFile, const std::set<juce::String>& clipFileNames, juce::Time olderThan)
{
    using pz::Platform::FileReplace::IsTemporaryFileFor;
    const juce::String projectName = projectFile.getFileName();
    if (projectFile == juce::File() || projectName.isEmpty())
        return 0;
    const juce::File folder = projectFile.getParentDirectory();
    const juce::String baseName = projectFile.getFileNameWithoutExtension();
    const juce::String extension = projectFile.getFileExtension();

    int removed = RemoveIn(folder, [&](const juce::String& name) {
        return pz::UlvoPersist::UlvoFileStreamTOC::IsTempFileFor(name, projectName) || IsTemporaryFileFor(name, "meta.json");
    }, olderThan);
    removed += RemoveIn(folder.getChildFile("Audio"), [&](const juce::String& name) {
        for (const auto& clipName : clipFileNames)
            if (IsCopyingFileFor(name, clipName))
                return true;
        return false;
    }, olderThan);
    removed += RemoveIn(folder.getChildFile("Images"), [](const juce::String& name) {
        return IsTemporaryFileFor(name, ProjectAttributes::SnapshotFileName);
    }, olderThan);
    removed += RemoveIn(folder.getChildFile("Backups"), [&](const juce::String& name) {
        // ".Song [2026-2-5_9-7-3].qop.Ab3xZ9": the temporary of one of this project's backups.
        const juce::String target = name.substring(1).upToLastOccurrenceOf(".", false, false);
        return ProjectBackups::IsBackupName(target, baseName, extension) && IsTemporaryFileFor(name, target);
    }, olderThan);
    return removed;
}

int RemoveStale(const juce::File& projectFile, const Project& project)
{
    return RemoveStale(projectFile, CollectClipFileNames(project),
                       juce::Time(pz::Platform::ProcessInfo::GetStartTimeMilliseconds() - StampSlackMilliseconds));
}
} // namespace pryx::SaveTemporaries
