#include "util/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/ErrorReport.h"
#include "core/Notice.h"

namespace fs = std::filesystem;

namespace
{
constexpr char kSeparator = '/';

bool sameContent(std::ifstream& a, std::ifstream& b)
{
    a.clear();
    b.clear();
    a.seekg(0);
    b.seekg(0);
    char bufA[16384];
    char bufB[16384];
    for (;;)
    {
        a.read(bufA, sizeof bufA);
        b.read(bufB, sizeof bufB);
        const std::streamsize na = a.gcount();
        const std::streamsize nb = b.gcount();
        if (na != nb || std::memcmp(bufA, bufB, static_cast<size_t>(na)) != 0)
            return false;
        if (na == 0 || !a || !b)
            return !a && !b;
    }
}

std::string lastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of(kSeparator);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

std::string pathToUtf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::vector<std::string> getFileNames(const std::string& directory)
{
    if (!ZB_ASSERT_AS(fs::exists(directory), "fs::exists(directory)", "getFileNames",
                      "directory doesn't exist. directory:%s", directory.c_str()))
        return {};
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
    {
        if (!entry.is_regular_file())
            continue;
        std::string name = pathToUtf8(entry.path().filename());
        if (!name.empty() && name[0] != '.')
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> getFilePaths(const std::string& directory, std::vector<std::string>& extensions)
{
    if (!ZB_ASSERT_AS(fs::exists(directory), "fs::exists(directory)", "getFilePaths",
                      "getFilePaths() directory doesn't exist. directory:%s", directory.c_str()))
        return {};
    if (!ZB_ASSERT_AS(!extensions.empty(), "!extensions.empty()", "getFilePaths",
                      "Need to specify at least one extension"))
        return {};
    for (std::string& ext : extensions)
    {
        if (!ext.empty() && ext[0] == '.')
            ext.erase(0, 1);
        for (char& c : ext)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (!ZB_ASSERT_AS(!ext.empty(), "!ext.empty()", "getFilePaths", "Extension cannot be empty string"))
            return {};
    }
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(directory))
    {
        const std::string path = pathToUtf8(entry.path());
        const std::string ext = getExtension(path, false);
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
            paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> getFilePaths(const std::string& directory, const std::string& extension)
{
    std::vector<std::string> extensions { extension };
    return getFilePaths(directory, extensions);
}

std::vector<std::string> findDuplicateFiles(const std::string& filePath, const std::string& directory)
{
    if (!ZB_ASSERT_AS(fs::exists(filePath), "fs::exists(filePath)", "findDuplicateFiles", "Does not exist, filePath:%s",
                      filePath.c_str()))
        return {};
    if (!ZB_ASSERT_AS(fs::is_directory(directory), "fs::is_directory(directory)", "findDuplicateFiles",
                      "Not a directory:%s", directory.c_str()))
        return {};
    std::ifstream f1(filePath, std::ios::binary);
    if (!ZB_ASSERT_AS(!f1.fail(), "!f1.fail()", "findDuplicateFiles", "Cannot open file, filePath:%s",
                      filePath.c_str()))
        return {};

    std::error_code ec;
    const auto size = fs::file_size(filePath, ec);
    std::vector<std::string> duplicates;
    for (const auto& entry : fs::directory_iterator(directory))
    {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError) || entry.file_size(entryError) != size || entryError)
            continue;
        if (fs::equivalent(entry.path(), filePath, entryError))
            continue;
        std::ifstream f2(entry.path(), std::ios::binary);
        if (!f2)
            continue;
        if (sameContent(f1, f2))
            duplicates.push_back(pathToUtf8(entry.path()));
    }
    std::sort(duplicates.begin(), duplicates.end());
    return duplicates;
}

bool filesEqual(const std::string& pathA, const std::string& pathB)
{
    std::ifstream a(pathA, std::ios::binary);
    std::ifstream b(pathB, std::ios::binary);
    if (!a || !b)
        return false;
    a.seekg(0, std::ios::end);
    b.seekg(0, std::ios::end);
    if (a.tellg() != b.tellg())
        return false;
    return sameContent(a, b);
}

std::string readFileToString(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
    {
        zb::notice("#### Couldn't open file %s\n", path.c_str());
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path)
{
    return fs::exists(fs::path(path));
}

bool isDirectory(const std::string& path)
{
    return fs::is_directory(fs::path(path));
}

DirectoryCheck checkDirectory(const std::string& path)
{
    DirectoryCheck check;
    check.isDirectory = fs::is_directory(fs::path(path), check.error);
    return check;
}

uint32_t getFileSize(const std::string& path)
{
    std::error_code ec;
    const auto size = fs::file_size(fs::path(path), ec);
    return ec ? 0u : static_cast<uint32_t>(size);
}

bool resizeFile(const std::string& path, uint64_t newSize)
{
    std::error_code ec;
    fs::resize_file(fs::path(path), newSize, ec);
    if (ec)
        return false;
    const auto size = fs::file_size(fs::path(path), ec);
    return !ec && size == newSize;
}

int64_t getFreeDiskSpace(const std::string& path)
{
    std::error_code ec;
    const fs::space_info info = fs::space(fs::path(path), ec);
    if (ec)
    {
        zb::notice("AudioEngine: Problem getting free disk space - code: %d, %s\n", ec.value(), ec.message().c_str());
        return 0;
    }
    return static_cast<int64_t>(info.available);
}

zb::Result renameFile(const std::string& oldPath, const std::string& newPath)
{
    if (oldPath == newPath)
        return zb::Result(false, -1, zb::formatCLocale("Paths are identical. oldPath/newPath:%s ", oldPath.c_str()));
    const std::string newDir = getDirectory(newPath);
    if (!exists(newDir))
        return zb::Result(false, -1,
                          zb::formatCLocale("Directory for newPath doesn't exist. oldPath:%s, newPath:%s, newDir:%s ",
                                            oldPath.c_str(), newPath.c_str(), newDir.c_str()));
    const bool oldBefore = exists(oldPath);
    const bool newBefore = exists(newPath);
    // rename() replaces an existing target atomically; removing it first would lose it if the rename failed.
    const int rc = std::rename(oldPath.c_str(), newPath.c_str());
    const int err = errno;
    const bool oldAfter = exists(oldPath);
    const bool newAfter = exists(newPath);
    if (rc != 0 || !newAfter)
        return zb::Result(false, -1,
                          zb::formatCLocale("Rename failed. errno:%d, strerror(errno):%s, oldExists before/after:%d/%d, "
                                            "newExists before/after:%d/%d, oldPath:%s, newPath:%s, freeSpace:%ld ",
                                            err, std::strerror(err), oldBefore ? 1 : 0, oldAfter ? 1 : 0,
                                            newBefore ? 1 : 0, newAfter ? 1 : 0, oldPath.c_str(), newPath.c_str(),
                                            static_cast<long>(getFreeDiskSpace(newDir))));
    return zb::Result(true, 0, "");
}

std::string getExtension(const std::string& path, bool keepDot)
{
    std::string component = lastComponent(path);
    if (component == "." || component == "..")
        return {};
    const size_t dot = component.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string ext = component.substr(dot);
    if (!keepDot && ext.size() > 1)
        ext.erase(0, 1);
    return ext;
}

std::string getFileName(const std::string& path, bool withoutExtension)
{
    std::string component = lastComponent(removeTrailingBackslash(path));
    if (withoutExtension && component != "." && component != "..")
    {
        const size_t dot = component.find_last_of('.');
        if (dot != std::string::npos && dot != 0)
            component.erase(dot);
    }
    return component;
}

std::string getDirectory(const std::string& path)
{
    const size_t slash = path.find_last_of(kSeparator);
    std::string dir = slash == std::string::npos ? path : path.substr(0, slash);
    ensureTrailingBackslash(dir);
    return dir;
}

bool endsWithBackslash(const std::string& text)
{
    return !text.empty() && text.back() == kSeparator;
}

std::string removeTrailingBackslash(const std::string& text)
{
    return endsWithBackslash(text) ? text.substr(0, text.size() - 1) : text;
}

void ensureTrailingBackslash(std::string& text)
{
    if (!endsWithBackslash(text))
        text.push_back(kSeparator);
}
