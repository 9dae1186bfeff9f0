#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace StringUtils
{
void toLower(std::string& text);
std::string toLowerCopy(const std::string& text);
// The bytes before the first "-", or the whole text when it has none.
std::string prefixBeforeDash(const std::string& text);
} // namespace StringUtils

// True when tolerance >= |a - b|; false when any argument is NaN.
bool approxEqual(double a, double b, double tolerance);

namespace UUIDUtils
{
// 36 characters, hex digits in groups 8-4-4-4-12; either case.
bool isUUID(const std::string& text);
// A new random version-4 UUID in lower case.
std::string generateUUID();
std::string uuidToString(const std::array<uint8_t, 16>& id);
} // namespace UUIDUtils

struct Version
{
    int32_t major = -1;
    int32_t minor = -1;
    int32_t patch = -1;
    int32_t build = -1;

    bool operator<(const Version& other) const;
    bool operator==(const Version& other) const;
    bool operator>(const Version& other) const;
    bool operator>=(const Version& other) const;
};

// "1.2", "1.2.3" or "1.2.3.4" (whole text); anything else gives {-1, -1, -1, -1}.
Version parseVersion(const std::string& text);
std::string versionToString(const Version& version);
