#include "PryxShared/Platform/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pz::Platform::FileReplace
{
namespace
{
// mkstemp() replaces these with letters and digits.
constexpr const char* UniqueSuffix = "XXXXXX";
constexpr int UniqueLength = 6;

juce::String TemporaryPrefix(const juce::String& targetName)
{
    return "." + targetName + ".";
}

bool WriteAll(int fd, const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const ssize_t written = ::write(fd, data, numBytes);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        numBytes -= static_cast<size_t>(written);
    }
    return true;
}
// The mode a newly created file gets from open(): 0666 less the process's umask. Read without
// changing it, as umask() would for a moment on every thread.
mode_t NewFileMode()
{
    mode_t mask = 022;
    const auto status = juce::File("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf("Umask:", false, false).upToFirstOccurrenceOf("\n", false, false).trim();
    if (line.isNotEmpty() && line.containsOnly("01234567"))
        mask = static_cast<mode_t>(std::strtol(line.toRawUTF8(), nullptr, 8));
    return 0666 & ~mask;
}
} // namespace

bool ReplaceFileContents(const juce::File& target, const void* data, size_t numBytes)
{
    const auto folder = target.getParentDirectory();
    if (target.getFullPathName().isEmpty() || target.isDirectory() || !folder.createDirectory())
        return false;

    juce::String tempPath = folder.getChildFile(TemporaryPrefix(target.getFileName()) + UniqueSuffix).getFullPathName();
    juce::HeapBlock<char> pattern(tempPath.getNumBytesAsUTF8() + 1, true);
    std::memcpy(pattern.get(), tempPath.toRawUTF8(), tempPath.getNumBytesAsUTF8());

    const int fd = ::mkstemp(pattern.get());
    if (fd < 0)
        return false;

    // Keep the permissions of the file being replaced.
    struct stat old {};
    ::fchmod(fd, ::stat(target.getFullPathName().toRawUTF8(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode());

    bool ok = WriteAll(fd, static_cast<const char*>(data), numBytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(pattern.get(), target.getFullPathName().toRawUTF8()) == 0;
    if (!ok)
    {
        ::unlink(pattern.get());
        return false;
    }

    const int dirFd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool ReplaceFileText(const juce::File& target, const juce::String& text)
{
    return ReplaceFileContents(target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool IsTemporaryFileFor(const juce::String& fileName, const juce::String& targetName)
{
    const juce::String prefix = TemporaryPrefix(targetName);
    if (targetName.isEmpty() || fileName.length() != prefix.length() + UniqueLength || !fileName.startsWith(prefix))
        return false;
    return fileName.substring(prefix.length())
        .containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}
} // namespace pz::Platform::FileReplace
