#include "LZEncoder.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint8_t kMarker = 0x00;
constexpr size_t kMinMatch = 4;
constexpr size_t kMaxDistance = 99999;
constexpr size_t kMaxLength = (1u << 21) - 1; // three varint bytes
constexpr int kMaxChain = 48;
constexpr unsigned kHashBits = 16;

uint32_t hash4(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
}

size_t varintSize(uint32_t v)
{
    size_t n = 1;
    while (v >= 128)
    {
        v >>= 7;
        ++n;
    }
    return n;
}

void putVarint(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t groups[5];
    int n = 0;
    groups[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
    while (v > 0)
    {
        groups[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    while (n > 0)
        out.push_back(groups[--n]);
}

void putLiteral(std::vector<uint8_t>& out, uint8_t b)
{
    out.push_back(b);
    if (b == kMarker)
        out.push_back(0x00);
}
} // namespace

std::vector<uint8_t> lzCompress(const std::vector<uint8_t>& input)
{
    std::vector<uint8_t> out;
    out.reserve(input.size() / 2 + 16);
    out.push_back(kMarker);

    const size_t n = input.size();
    const uint8_t* data = input.data();
    std::vector<int64_t> head(size_t(1) << kHashBits, -1);
    std::vector<int64_t> prev(n, -1);

    auto insert = [&](size_t pos) {
        if (pos + kMinMatch > n)
            return;
        const uint32_t h = hash4(data + pos);
        prev[pos] = head[h];
        head[h] = static_cast<int64_t>(pos);
    };

    size_t i = 0;
    while (i < n)
    {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        if (i + kMinMatch <= n)
        {
            int64_t candidate = head[hash4(data + i)];
            const size_t maxLength = std::min(kMaxLength, n - i);
            for (int chain = 0; chain < kMaxChain && candidate >= 0; ++chain)
            {
                const size_t distance = i - static_cast<size_t>(candidate);
                if (distance > kMaxDistance)
                    break;
                const uint8_t* a = data + candidate;
                const uint8_t* b = data + i;
                size_t length = 0;
                while (length < maxLength && a[length] == b[length])
                    ++length;
                if (length > bestLength)
                {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == maxLength)
                        break;
                }
                candidate = prev[static_cast<size_t>(candidate)];
            }
        }

        const size_t cost = bestLength ? 1 + varintSize(static_cast<uint32_t>(bestLength)) +
                                             varintSize(static_cast<uint32_t>(bestDistance))
                                       : 0;
        if (bestLength >= kMinMatch && bestLength > cost)
        {
            out.push_back(kMarker);
            putVarint(out, static_cast<uint32_t>(bestLength));
            putVarint(out, static_cast<uint32_t>(bestDistance));
            for (size_t k = 0; k < bestLength; ++k)
                insert(i + k);
            i += bestLength;
        }
        else
        {
            putLiteral(out, data[i]);
            insert(i);
            ++i;
        }
    }
    return out;
}
