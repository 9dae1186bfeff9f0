#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/Result.h"

// Paths and files. Text helpers use '/' as the folder separator. Listings are sorted by name in
// byte order (directory order is arbitrary on Linux).

std::vector<std::string> getFileNames(const std::string& directory);
std::vector<std::string> getFilePaths(const std::string& directory, std::vector<std::string>& extensions);
std::vector<std::string> getFilePaths(const std::string& directory, const std::string& extension);
std::vector<std::string> findDuplicateFiles(const std::string& filePath, const std::string& directory);

std::string readFileToString(const std::string& path);
bool exists(const std::string& path);
bool isDirectory(const std::string& path);

struct DirectoryCheck
{
    bool isDirectory = false;
    std::error_code error;
};
DirectoryCheck checkDirectory(const std::string& path);

uint32_t getFileSize(const std::string& path);
bool resizeFile(const std::string& path, uint64_t newSize);
bool filesEqual(const std::string& pathA, const std::string& pathB);
int64_t getFreeDiskSpace(const std::string& path);
zb::Result renameFile(const std::string& oldPath, const std::string& newPath);

std::string pathToUtf8(const std::filesystem::path& path);
std::string getFileName(const std::string& path, bool withoutExtension);
std::string getExtension(const std::string& path, bool keepDot);
std::string getDirectory(const std::string& path);

bool endsWithBackslash(const std::string& text);
std::string removeTrailingBackslash(const std::string& text);
void ensureTrailingBackslash(std::string& text);

// Names the effect framework uses for the same services.
inline bool pathExists(const std::string& path) { return exists(path); }
inline std::string readFileAsString(const std::string& path) { return readFileToString(path); }
inline std::string getDirectoryPath(const std::string& path) { return getDirectory(path); }
inline std::string getFileExtension(const std::string& path, bool withDot) { return getExtension(path, withDot); }
inline std::string addTrailingBackslash(std::string text)
{
    ensureTrailingBackslash(text);
    return text;
}
