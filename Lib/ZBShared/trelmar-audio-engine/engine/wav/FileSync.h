#pragma once

#include <string>

// Flushes a finished file's bytes to the disk before it is renamed into place, and the folder entry after.
// Both are best effort: false when the file or folder cannot be opened or synced.
bool syncFileToDisk(const std::string& path);
bool syncFolderOf(const std::string& path);
