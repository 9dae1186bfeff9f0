#pragma once

#include "core/ErrorReport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace wav_test
{
// A fresh folder per test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<int> counter { 0 };
        path = std::filesystem::temp_directory_path()
               / ("zbwav-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string le16(uint32_t v) { return { static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF) }; }
inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// One chunk with its pad byte when the size is odd.
inline std::string chunk(const std::string& id, const std::string& body)
{
    std::string out = id + le32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() % 2 == 1)
        out.push_back('\0');
    return out;
}

struct Fmt
{
    uint32_t format = 1;
    uint32_t channels = 1;
    uint32_t rate = 44100;
    uint32_t bits = 16;
    int32_t byteRateError = 0;
};

inline std::string fmtBody(const Fmt& f)
{
    const uint32_t byteRate = f.channels * f.bits * f.rate / 8 + static_cast<uint32_t>(f.byteRateError);
    return le16(f.format) + le16(f.channels) + le32(f.rate) + le32(byteRate) + le16(f.channels * f.bits / 8) + le16(f.bits);
}

// Extension of an extensible format chunk: size, valid bits, channel mask, sub-format GUID.
inline std::string extensibleTail(uint32_t extensionSize, uint32_t subFormat, uint32_t bits)
{
    static const char guidTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, static_cast<char>(0x80),
                                       0x00, 0x00, static_cast<char>(0xAA), 0x00, 0x38, static_cast<char>(0x9B), 0x71 };
    return le16(extensionSize) + le16(bits) + le32(0) + le16(subFormat) + std::string(guidTail, 14);
}

inline std::string riff(const std::string& chunks) { return "RIFF" + le32(static_cast<uint32_t>(chunks.size() + 4)) + "WAVE" + chunks; }

// Counts engine error reports made during its life.
struct ReportCount
{
    uint64_t start = getEngineErrorListener().getErrorCount();
    uint64_t count() const { return getEngineErrorListener().getErrorCount() - start; }
};
} // namespace wav_test
