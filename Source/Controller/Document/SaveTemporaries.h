#pragma once

// The temporary files a save writes beside a project, and the removal of those a killed save left
// behind. Every name removed here is one the save's own writers make, recognised by the code
// that makes it.
#include <juce_core/juce_core.h>

#include <set>

namespace pryx
{
class Project;
}

namespace pryx::SaveTemporaries
{
// A media file copied into a project is written as ".take.wav.copying" first and takes its own
// name only once complete.
juce::File MakeCopyingFile(const juce::File& target);
bool IsCopyingFileFor(const juce::String& fileName, const juce::String& targetName);

// The media file names the project's clips use.
std::set<juce::String> CollectClipFileNames(const Project& project);

// Removes the temporaries a save of projectFile makes and that were last written before
// olderThan (to the millisecond): beside the project file (its own and meta.json's), in "Audio"
// (copies of the clip files named in clipFileNames), "Images" (the snapshot's) and "Backups"
// (copies of this project). Only regular files directly in those folders go; links, folders and every other name
// stay, and a link in place of one of those folders is not followed. Answers how many went.
int RemoveStale(const juce::File& projectFile, const std::set<juce::String>& clipFileNames, juce::Time olderThan);

// The same for a project just saved or opened, for temporaries written some seconds before this
// process started: nothing this run wrote goes, a save running now included, even where file
// times are coarse or the clock has been set back.
int RemoveStale(const juce::File& projectFile, const Project& project);
} // namespace pryx::SaveTemporaries
