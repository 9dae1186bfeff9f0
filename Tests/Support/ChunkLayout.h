#pragma once

// Reads the top-level chunk ids of a saved file: each chunk starts with its 8-byte size and
// 4-byte id.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pryx::test
{
inline std::vector<std::string> TopLevelChunks(const juce::File& file)
{
    juce::MemoryBlock data;
    std::vector<std::string> ids;
    if (!file.loadFileAsData(data))
        return ids;
    const auto* bytes = static_cast<const uint8_t*>(data.getData());
    const size_t total = data.getSize();
    size_t at = 0;
    while (at + 12 <= total)
    {
        uint64_t size = 0;
        uint32_t id = 0;
        std::memcpy(&size, bytes + at, 8);
        std::memcpy(&id, bytes + at + 8, 4);
        ids.push_back({ char(id >> 24), char(id >> 16), char(id >> 8), char(id) });
        if (size < 14 || size > total - at)
            break;
        at += size;
    }
    return ids;
}
} // namespace pryx::test
