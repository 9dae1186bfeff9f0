#include "resources/LZDecoder.h"

#include <cstring>

namespace zb
{
namespace
{
// Reads one varint; false when the stream ends inside it.
inline bool readVarint(const uint8_t* in, size_t inSize, size_t& pos, uint32_t& value) noexcept
{
    uint32_t v = 0;
    while (pos < inSize)
    {
        const uint8_t b = in[pos++];
        v = (v << 7) | (b & 0x7Fu);
        if ((b & 0x80u) == 0)
        {
            value = v;
            return true;
        }
    }
    return false;
}
} // namespace

LZDecodeResult lzDecompress(const uint8_t* in, size_t inSize, uint8_t* out, size_t outCapacity) noexcept
{
    LZDecodeResult result;
    if (in == nullptr || inSize == 0)
        return result;

    const uint8_t marker = in[0];
    size_t i = 1;
    size_t o = 0;
    while (i < inSize)
    {
        if (in[i] != marker)
        {
            // A run of literals up to the next marker, copied in one go.
            const void* next = std::memchr(in + i, marker, inSize - i);
            const size_t run = next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - (in + i)) : inSize - i;
            const size_t room = outCapacity - o;
            if (run > room)
            {
                if (room > 0)
                    std::memcpy(out + o, in + i, room);
                o += room;
                result.corrupt = true;
                break;
            }
            std::memcpy(out + o, in + i, run);
            o += run;
            i += run;
            continue;
        }

        ++i;
        if (i >= inSize)
        {
            result.corrupt = true;
            break;
        }
        if (in[i] == 0)
        {
            ++i;
            if (o >= outCapacity)
            {
                result.corrupt = true;
                break;
            }
            out[o++] = marker;
            continue;
        }

        uint32_t length = 0;
        uint32_t distance = 0;
        if (!readVarint(in, inSize, i, length) || !readVarint(in, inSize, i, distance) || distance == 0 ||
            distance > o || length > outCapacity - o)
        {
            result.corrupt = true;
            break;
        }
        uint8_t* dst = out + o;
        const uint8_t* src = dst - distance;
        if (distance >= length)
        {
            std::memcpy(dst, src, length);
        }
        else
        {
            // Overlapping reference: repeats the last `distance` bytes.
            for (uint32_t k = 0; k < length; ++k)
                dst[k] = src[k];
        }
        o += length;
    }
    result.outSize = o;
    return result;
}
} // namespace zb
