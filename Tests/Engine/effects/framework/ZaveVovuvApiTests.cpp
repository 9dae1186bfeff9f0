#include "effects/framework/ZaveVovuvApi.h"

#include <gtest/gtest.h>

TEST (ZaveVovuvApi, VersionsZeroToFourAscendingWithTheLatestLast)
{
    const auto& versions = supportedVersions();
    ASSERT_EQ (versions.size(), 5u);
    for (int32_t minor = 0; minor <= 4; ++minor)
    {
        const auto& v = versions[(size_t) minor]->getVersion();
        EXPECT_EQ (versionToString (v), versionToString (Version { 0, minor, -1, -1 }));
    }
    EXPECT_EQ (versions.back()->getVersion().minor, 4);
}

TEST (ZaveVovuvApi, LookupMatchesAllFourParts)
{
    auto first = findZaveVovuvApi (Version { 0, 0, -1, -1 });
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getPresetSlugs(),
               (std::vector<std::string> { "classic", "bigHarmony", "duet", "robot", "modernRap" }));
    EXPECT_EQ (findZaveVovuvApi (Version { 0, 4, -1, -1 }), supportedVersions().back());
    EXPECT_EQ (findZaveVovuvApi (Version { 0, 4, 0, -1 }), nullptr);
    EXPECT_EQ (findZaveVovuvApi (Version { 0, 5, -1, -1 }), nullptr);
}
