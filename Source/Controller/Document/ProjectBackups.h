#pragma once

// Timestamped copies of a saved project file in the "Backups" folder beside it.
#include <juce_core/juce_core.h>

namespace pryx::ProjectBackups
{
// The most backups a project folder keeps.
constexpr int MaxBackups = 10;

// "Song [2026-2-5_9-7-3].qop" for Song.qop saved on 5 March 2026 at 09:07:03 local time: numbers
// without leading zeros, and the month counted from 0, as earlier versions named them.
juce::String MakeBackupName(const juce::String& baseName, const juce::Time& savedAt, const juce::String& extension);
// True for exactly the names MakeBackupName gives a project named baseName.
bool IsBackupName(const juce::String& fileName, const juce::String& baseName, const juce::String& extension);

// Makes room (the oldest backups by modification time go until MaxBackups - 1 are left), then
// copies the project file into "Backups" under the name of its modification time. The copy
// reaches the disk before it takes its name. False when the copy could not be made.
bool WriteBackup(const juce::File& projectFile, const juce::String& extension);

// The backups of a project folder, oldest first.
juce::Array<juce::File> FindBackups(const juce::File& projectFolder, const juce::String& extension);
} // namespace pryx::ProjectBackups
