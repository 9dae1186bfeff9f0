#include "util/StringUtils.h"

#include <cctype>
#include <cmath>
#include <regex>
#include <stdexcept>
#include <sys/random.h>
#include <tuple>

namespace StringUtils
{
void toLower(std::string& text)
{
    for (char& c : text)
    {
        const auto u = static_cast<unsigned char>(c);
        // Only A-Z: bytes of multi-byte UTF-8 characters must pass unchanged whatever the locale.
        if (u >= 'A' && u <= 'Z')
            c = static_cast<char>(u - 'A' + 'a');
    }
}

std::string toLowerCopy(const std::string& text)
{
    std::string copy = text;
    toLower(copy);
    return copy;
}

std::string prefixBeforeDash(const std::string& text)
{
    const size_t dash = text.find('-');
    return dash == std::string::npos ? text : text.substr(0, dash);
}
} // namespace StringUtils

bool approxEqual(double a, double b, double tolerance)
{
    if (std::isnan(a) || std::isnan(b) || std::isnan(tolerance))
        return false;
    return tolerance >= std::fabs(a - b);
}

namespace UUIDUtils
{
bool isUUID(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < 36; ++i)
    {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (c != '-')
                return false;
        }
        else if (!std::isxdigit(static_cast<unsigned char>(c)))
        {
            return false;
        }
    }
    return true;
}

std::string uuidToString(const std::array<uint8_t, 16>& id)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(hex[id[i] >> 4]);
        out.push_back(hex[id[i] & 0x0F]);
    }
    return out;
}

std::string generateUUID()
{
    std::array<uint8_t, 16> id {};
    size_t filled = 0;
    while (filled < id.size())
    {
        const ssize_t n = getrandom(id.data() + filled, id.size() - filled, 0);
        if (n > 0)
            filled += static_cast<size_t>(n);
        else if (errno != EINTR)
            throw std::runtime_error("getrandom failed");
    }
    id[6] = static_cast<uint8_t>((id[6] & 0x0F) | 0x40); // version 4
    id[8] = static_cast<uint8_t>((id[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuidToString(id);
}
} // namespace UUIDUtils

namespace
{
auto parts(const Version& v)
{
    return std::tie(v.major, v.minor, v.patch, v.build);
}
} // namespace

bool Version::operator<(const Version& other) const
{
    return parts(*this) < parts(other);
}
bool Version::operator==(const Version& other) const
{
    return parts(*this) == parts(other);
}
bool Version::operator>(const Version& other) const
{
    return parts(*this) > parts(other);
}
bool Version::operator>=(const Version& other) const
{
    return parts(*this) >= parts(other);
}

Version parseVersion(const std::string& text)
{
    static const std::regex pattern(R"((\d+)\.(\d+)(?:\.(\d+))?(?:\.(\d+))?)", std::regex::ECMAScript);
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return {};
    // A part beyond 32 bits is not a version we can hold.
    try
    {
        Version v;
        v.major = std::stoi(match[1].str());
        v.minor = std::stoi(match[2].str());
        v.patch = match[3].matched ? std::stoi(match[3].str()) : -1;
        v.build = match[4].matched ? std::stoi(match[4].str()) : -1;
        if (v.major >= 0 && v.minor >= 0)
            return v;
    }
    catch (const std::out_of_range&)
    {
    }
    return {};
}

std::string versionToString(const Version& version)
{
    // Appended piece by piece: GCC 12 misreads "." + std::string as an overlapping copy at -O3.
    const auto appendPart = [](std::string& text, int32_t part)
    {
        text += '.';
        text += std::to_string(part);
    };
    std::string out = std::to_string(version.major);
    appendPart(out, version.minor);
    if (version.patch >= 0)
        appendPart(out, version.patch);
    if (version.build >= 0)
        appendPart(out, version.build);
    return out;
}
