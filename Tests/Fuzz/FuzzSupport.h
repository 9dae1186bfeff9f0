#pragma once

// The readers under test take paths, so each input is written to a scratch file first. The file
// lives in TMPDIR (tools/fuzz.sh points it at the run's own folder) and is named per process, so
// targets running side by side never share one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace pryx::fuzz
{
inline const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path folder = []
    {
        const char* tmp = std::getenv("TMPDIR");
        auto path = std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / ("pryx-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Replaces the scratch file's content by the input; the same path every call.
inline std::string WriteScratch(const uint8_t* data, size_t size, const std::string& fileName)
{
    const auto path = (ScratchFolder() / fileName).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}
} // namespace pryx::fuzz
