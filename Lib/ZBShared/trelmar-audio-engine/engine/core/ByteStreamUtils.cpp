#include "core/ByteStreamUtils.h"

#include <istream>
#include <ostream>
#include <stdexcept>

uint8_t readUInt8(std::istream& in)
{
    char c = 0;
    if (!in.get(c))
        throw std::runtime_error("readUInt8");
    return static_cast<uint8_t>(c);
}

uint16_t readUInt16BE(std::istream& in)
{
    const uint16_t hi = readUInt8(in);
    const uint16_t lo = readUInt8(in);
    return static_cast<uint16_t>(hi * 256 + lo);
}

uint32_t readUInt32BE(std::istream& in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | readUInt8(in);
    return v;
}

uint32_t readVarLen(std::istream& in)
{
    uint32_t result = 0;
    int count = 0;
    uint8_t b = 0;
    do
    {
        b = readUInt8(in);
        result = (result << 7) | (b & 0x7Fu);
        ++count;
    } while (b & 0x80u);
    if (count > 5)
        throw std::runtime_error("Variable-length number should never have more than 5 bytes, numBytes:" +
                                 std::to_string(count));
    return result;
}

void writeUInt8(std::ostream& out, int value)
{
    out.put(static_cast<char>(value & 0xFF));
}

void writeUInt16BE(std::ostream& out, int value)
{
    writeUInt8(out, value >> 8);
    writeUInt8(out, value);
}

void writeUInt32BE(std::ostream& out, int value)
{
    const auto v = static_cast<uint32_t>(value);
    writeUInt8(out, static_cast<int>(v >> 24));
    writeUInt8(out, static_cast<int>(v >> 16));
    writeUInt8(out, static_cast<int>(v >> 8));
    writeUInt8(out, static_cast<int>(v));
}

void writeVarLen(std::ostream& out, uint32_t value)
{
    uint8_t groups[5];
    int n = 0;
    groups[n++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
    while (value > 0)
    {
        groups[n++] = static_cast<uint8_t>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    while (n > 0)
        writeUInt8(out, groups[--n]);
}

uint32_t findChunk(std::istream& in, uint32_t chunkId)
{
    for (int i = 0; i < 100 && in.peek() != std::char_traits<char>::eof(); ++i)
    {
        const std::streampos p = in.tellg();
        const uint32_t id = readUInt32BE(in);
        const uint32_t length = readUInt32BE(in);
        if (id == chunkId)
            return length;
        in.seekg(p + static_cast<std::streamoff>(8) + static_cast<std::streamoff>(length));
        if (!in)
            break;
    }
    return 0;
}

void throwIfFalse(bool condition, const std::string& text)
{
    if (!condition)
        throw std::runtime_error(text);
}

int64_t bpmToMicrosPerQuarter(double bpm)
{
    return static_cast<int64_t>(60000000.0 / bpm);
}

double microsPerQuarterToBpm(uint32_t microsPerQuarter)
{
    return 60000000.0 / static_cast<double>(microsPerQuarter);
}

int64_t bytesRemaining(std::istream& in)
{
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1))
        return -1;
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(here);
    if (end == std::streampos(-1) || !in)
    {
        in.clear();
        in.seekg(here);
        return -1;
    }
    return static_cast<int64_t>(end - here);
}
