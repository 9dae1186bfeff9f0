#include "effects/framework/ZaveVovuvApi.h"

#include "core/ErrorReport.h"

#include <algorithm>

namespace ap
{
ZaveVovuvApi::ZaveVovuvApi (Version dataVersion, std::vector<std::string> presets)
    : version (dataVersion), presetSlugs (std::move (presets))
{
}
} // namespace ap

const std::vector<std::shared_ptr<ap::ZaveVovuvApi>>& supportedVersions()
{
    // Later data versions keep the presets of 0.0; the pitch correction adds its own when it lands.
    static const std::vector<std::shared_ptr<ap::ZaveVovuvApi>> versions = [] {
        const std::vector<std::string> presets { "classic", "bigHarmony", "duet", "robot", "modernRap" };
        std::vector<std::shared_ptr<ap::ZaveVovuvApi>> list;
        for (int32_t minor = 0; minor <= 4; ++minor)
            list.push_back (std::make_shared<ap::ZaveVovuvApi> (Version { 0, minor, -1, -1 }, presets));
        const bool sorted = std::is_sorted (list.begin(), list.end(), [] (const auto& a, const auto& b) {
            return a->getVersion() < b->getVersion();
        });
        ZB_ASSERT_AS (sorted, "sorted", "supportedVersions", "versions not sorted");
        return list;
    }();
    return versions;
}

std::shared_ptr<ap::ZaveVovuvApi> findZaveVovuvApi (const Version& version)
{
    for (const auto& entry : supportedVersions())
    {
        const auto& v = entry->getVersion();
        if (v.major == version.major && v.minor == version.minor && v.patch == version.patch && v.build == version.build)
            return entry;
    }
    return nullptr;
}
