#include "wav/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace
{
bool syncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

bool syncFileToDisk(const std::string& path) { return syncPath(path, O_RDONLY); }

bool syncFolderOf(const std::string& path)
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    return syncPath(folder.string(), O_RDONLY | O_DIRECTORY);
}
