#pragma once

// Where the program keeps its files on this system (XDG base directories).
#include <juce_core/juce_core.h>

namespace pz::Platform::Folders
{
// $XDG_CONFIG_HOME (default ~/.config) + "/Quarlon/Ostra".
juce::File GetUserSettingsFolder();
// First entry of $XDG_CONFIG_DIRS (default /etc/xdg) + "/Quarlon/Ostra"; read-only for the program.
juce::File GetMachineSettingsFolder();
// $XDG_DATA_HOME (default ~/.local/share) + "/Quarlon/Ostra".
juce::File GetUserDataFolder();
// First entry of $XDG_DATA_DIRS (default /usr/share) + "/Quarlon/Ostra"; never created or written.
juce::File GetMachineDataFolder();
// ~/Quarlon/Ostra; an empty File when the home folder is unknown.
juce::File GetDefaultProjectsFolder();
// The folder of the running program's executable.
juce::File GetProgramFolder();
// The file name of a helper program beside the executable ("lame" for "lame").
juce::String GetExecutableName(const juce::String& stem);
} // namespace pz::Platform::Folders
