#pragma once

// Saved chunks compared byte for byte, written as spaced upper-case hex pairs.
#include <cstdint>
#include <string>
#include <vector>

namespace HexTest
{
// The bytes from `from` on, e.g. "6D 70 6D 6D".
inline std::string Hex(const std::vector<uint8_t>& bytes, size_t from = 0)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = from; i < bytes.size(); ++i)
    {
        if (i > from)
            out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
} // namespace HexTest
