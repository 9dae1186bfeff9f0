#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "util/StringUtils.h"

namespace
{
TEST(StringUtils, TextHelpers)
{
    std::string s = "AbC-\xC3\x89t\xC3\xA9";
    StringUtils::toLower(s);
    EXPECT_EQ(s, "abc-\xC3\x89t\xC3\xA9");
    EXPECT_EQ(StringUtils::toLowerCopy("XY"), "xy");
    EXPECT_EQ(StringUtils::prefixBeforeDash("en-US-x"), "en");
    EXPECT_EQ(StringUtils::prefixBeforeDash("-x"), "");
    EXPECT_EQ(StringUtils::prefixBeforeDash("plain"), "plain");
    EXPECT_TRUE(approxEqual(1.0, 1.5, 0.5));
    EXPECT_TRUE(approxEqual(1.0, 1.0, 0.0));
    EXPECT_FALSE(approxEqual(NAN, 1.0, 1.0));
}

TEST(UUIDUtils, GeneratedIdsAreVersion4LowerCaseAndDistinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        const std::string id = UUIDUtils::generateUUID();
        ASSERT_EQ(id.size(), 36u);
        EXPECT_TRUE(UUIDUtils::isUUID(id));
        EXPECT_EQ(id, StringUtils::toLowerCopy(id));
        EXPECT_EQ(id[14], '4');
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
        EXPECT_TRUE(seen.insert(id).second);
    }
    const std::string id = *seen.begin();
    std::string upper = id;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(UUIDUtils::isUUID(upper));
    std::string moved = id;
    std::swap(moved[8], moved[9]);
    std::string noDashes = id;
    std::erase(noDashes, '-');
    std::string badLetter = id;
    badLetter[0] = 'g';
    for (const std::string& bad : { "{" + id + "}", noDashes, moved, badLetter, id + "0", id.substr(1) })
        EXPECT_FALSE(UUIDUtils::isUUID(bad)) << bad;
    std::array<uint8_t, 16> bytes {};
    for (uint8_t i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i * 17);
    EXPECT_EQ(UUIDUtils::uuidToString(bytes), "00112233-4455-6677-8899-aabbccddeeff");
}

TEST(VersionUtils, ParseFormatAndOrder)
{
    struct Case
    {
        const char* text;
        Version v;
    };
    const Case cases[] = {
        { "0.4", { 0, 4, -1, -1 } },       { "1.2.3", { 1, 2, 3, -1 } },   { "10.2.31.7", { 10, 2, 31, 7 } },
        { "01.02", { 1, 2, -1, -1 } },     { "1", {} },                   { "1.2.3.4.5", {} },
        { "1.2a", {} },                    { " 1.2", {} },                { "", {} },
        { "99999999999.1", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseVersion(c.text), c.v) << c.text;
    EXPECT_EQ(versionToString({ 1, 2, -1, -1 }), "1.2");
    EXPECT_EQ(versionToString({ 1, 2, 0, -1 }), "1.2.0");
    EXPECT_EQ(versionToString({}), "-1.-1");
    EXPECT_TRUE((Version { 1, 2, -1, -1 }) < (Version { 1, 2, 0, -1 }));
    EXPECT_TRUE((Version { 2, 0, -1, -1 }) > (Version { 1, 9, 9, 9 }));
    EXPECT_TRUE((Version { 1, 2, 0, -1 }) >= (Version { 1, 2, 0, -1 }));
}
} // namespace
