#include "resources/ResourceManager.h"

#include <cstring>

#include "core/ErrorReport.h"
#include "resources/BuiltInResourceTable.h"
#include "resources/LZDecoder.h"
#include "util/FileUtils.h"

const std::map<std::string, ResourceEntry>& getResourceMap()
{
    // Built on first use so that a lookup from another static initialiser still finds the table.
    static const std::map<std::string, ResourceEntry> map = [] {
        std::map<std::string, ResourceEntry> m;
        for (size_t i = 0; i < kBuiltInResourceCount; ++i)
        {
            const BuiltInResourceRecord& r = kBuiltInResources[i];
            m.emplace_hint(m.end(), r.name,
                           ResourceEntry { static_cast<int32_t>(i), r.encoding, r.originalSize, r.encodedSize, r.data });
        }
        return m;
    }();
    return map;
}

zb::Result ResourceManager::decodeEntry(const ResourceEntry& entry, std::vector<uint8_t>& out)
{
    if (entry.encoding != 0 && entry.encoding != 1)
        return zb::Result(false, -1, "Unknown encoding:" + std::to_string(entry.encoding));

    const size_t originalSize = entry.originalSize > 0 ? static_cast<size_t>(entry.originalSize) : 0;
    const size_t encodedSize = entry.encodedSize > 0 && entry.data ? static_cast<size_t>(entry.encodedSize) : 0;
    if (entry.encoding == 1)
    {
        out.resize(originalSize);
        const zb::LZDecodeResult decoded = zb::lzDecompress(entry.data, encodedSize, out.data(), out.size());
        const auto outSize = static_cast<uint32_t>(decoded.outSize);
        ZB_ASSERT_AS((int)outSize == entry.originalSize, "(int)outSize == entry.originalSize",
                     "ResourceManager::getResourceData", "Size mismatch. outSize:%d, originalSize:%d",
                     static_cast<int>(outSize), entry.originalSize);
    }
    else
    {
        ZB_ASSERT_AS(entry.encodedSize == entry.originalSize, "entry.encodedSize == entry.originalSize",
                     "ResourceManager::getResourceData", "Size mismatch. encodedSize:%d, originalSize:%d",
                     entry.encodedSize, entry.originalSize);
        out.assign(originalSize, 0);
        // Only the stored bytes exist; the rest stays zero.
        const size_t stored = std::min(encodedSize, originalSize);
        if (stored > 0)
            std::memcpy(out.data(), entry.data, stored);
    }
    return zb::Result(true, 0, "");
}

zb::Result ResourceManager::getResourceData(const std::string& resourceName, std::vector<uint8_t>& out)
{
    const auto& map = getResourceMap();
    const auto it = map.find(resourceName);
    if (it == map.end())
        return zb::Result(false, -1, "Resource file not found. resourceName:" + resourceName);
    return decodeEntry(it->second, out);
}

zb::Result ResourceManager::getResourceAsString(const std::string& resourceName, std::string& out)
{
    if (!ZB_ASSERT_AS(!resourceName.empty(), "!resourceName.empty()", "ResourceManager::getResourceAsString",
                      "resourceName must not be empty"))
        return zb::Result(false, -1, "");
    std::vector<uint8_t> bytes;
    zb::Result result = getResourceData(resourceName, bytes);
    if (!result.ok)
        return result;
    out.assign(bytes.begin(), bytes.end());
    return zb::Result(true, 0, "");
}

bool ResourceManager::hasResource(const std::string& resourceName)
{
    const auto& map = getResourceMap();
    return map.find(resourceName) != map.end();
}

std::vector<std::string> ResourceManager::getResourceNamesWithExtension(const std::string& extension)
{
    static const char* const excludedPrefixes[] = { "oneKnob" };
    std::vector<std::string> names;
    for (const auto& [name, entry] : getResourceMap())
    {
        bool excluded = false;
        for (const char* prefix : excludedPrefixes)
            excluded = excluded || name.rfind(prefix, 0) == 0;
        if (!excluded && getExtension(name, false) == extension)
            names.push_back(name);
    }
    return names;
}
