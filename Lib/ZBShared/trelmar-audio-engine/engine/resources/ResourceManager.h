#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Result.h"

// One built-in file: stored raw (encoding 0) or LZ-compressed (encoding 1).
struct ResourceEntry
{
    int32_t id = 0;
    int32_t encoding = 0;
    int32_t originalSize = 0;
    int32_t encodedSize = 0;
    const uint8_t* data = nullptr;
};

// The built-in resources by name (byte order). Built on first use and never changed.
const std::map<std::string, ResourceEntry>& getResourceMap();

// Answers requests for built-in files; there is no instance and no state.
class ResourceManager
{
public:
    static zb::Result getResourceData(const std::string& resourceName, std::vector<uint8_t>& out);
    static zb::Result getResourceAsString(const std::string& resourceName, std::string& out);
    static bool hasResource(const std::string& resourceName);
    // Names with that extension (no dot, case-sensitive) in name order, without the one-knob chains.
    static std::vector<std::string> getResourceNamesWithExtension(const std::string& extension);
    static std::vector<std::string> getResourceNames(const std::string& extension)
    {
        return getResourceNamesWithExtension(extension);
    }

    // Restores one entry's content into `out` (sized to originalSize).
    static zb::Result decodeEntry(const ResourceEntry& entry, std::vector<uint8_t>& out);
};
