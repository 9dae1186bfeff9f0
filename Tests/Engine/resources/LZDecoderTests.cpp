#include <gtest/gtest.h>

#include <vector>

#include "resources/LZDecoder.h"
#include "resources/ResourceManager.h"

namespace
{
std::vector<uint8_t> decode(const std::vector<uint8_t>& stream, size_t capacity, bool* corrupt = nullptr)
{
    std::vector<uint8_t> out(capacity, 0xEE);
    const zb::LZDecodeResult r = zb::lzDecompress(stream.data(), stream.size(), out.data(), out.size());
    if (corrupt)
        *corrupt = r.corrupt;
    out.resize(r.outSize);
    return out;
}

TEST(LZDecoder, ReferenceStreams)
{
    struct Case
    {
        std::vector<uint8_t> stream;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        { { 0x00, 0x61, 0x62, 0x63, 0x00, 0x03, 0x03 }, { 0x61, 0x62, 0x63, 0x61, 0x62, 0x63 } },
        { { 0x00, 0x61, 0x00, 0x00, 0x62 }, { 0x61, 0x00, 0x62 } },
        { { 0x7E, 0x61, 0x7E, 0x05, 0x01 }, std::vector<uint8_t>(6, 0x61) },
        { { 0x00, 0x61, 0x00, 0x81, 0x00, 0x01 }, std::vector<uint8_t>(129, 0x61) },
        // marker that the content also holds, escaped
        { { 0x61, 0x62, 0x61, 0x00, 0x63 }, { 0x62, 0x61, 0x63 } },
        // three-byte varint: 81 80 00 = 16384
        { { 0x00, 0x7A, 0x00, 0x81, 0x80, 0x00, 0x01 }, std::vector<uint8_t>(16385, 0x7A) },
        { {}, {} },
        { { 0x00 }, {} },
    };
    for (const auto& c : cases)
    {
        bool corrupt = true;
        EXPECT_EQ(decode(c.stream, c.expected.size(), &corrupt), c.expected);
        EXPECT_FALSE(corrupt);
    }
}

TEST(LZDecoder, CorruptStreamsStayInBounds)
{
    struct Case
    {
        std::vector<uint8_t> stream;
        size_t capacity;
        size_t produced;
    };
    const Case cases[] = {
        { { 0x00, 0x61, 0x00, 0x05, 0x02 }, 10, 1 },        // reaches before the output
        { { 0x00, 0x00, 0x05, 0x01 }, 10, 0 },              // reference with nothing written yet
        { { 0x00, 0x61, 0x00, 0x20, 0x01 }, 10, 1 },        // longer than the output holds
        { { 0x00, 0x61, 0x62, 0x63, 0x64 }, 2, 2 },         // literals beyond the output
        { { 0x00, 0x61, 0x00 }, 10, 1 },                    // marker at the end
        { { 0x00, 0x61, 0x00, 0x81 }, 10, 1 },              // varint cut off
        { { 0x00, 0x61, 0x00, 0x04 }, 10, 1 },              // distance missing
        { { 0x00, 0x61, 0x00, 0x04, 0x00 }, 10, 1 },        // distance 0
        { { 0x00, 0x61, 0x00, 0x00 }, 1, 1 },               // escaped marker beyond the output
        { { 0x00, 0x61, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01 }, 10, 1 }, // huge length
    };
    for (const auto& c : cases)
    {
        bool corrupt = false;
        const auto out = decode(c.stream, c.capacity, &corrupt);
        EXPECT_TRUE(corrupt);
        EXPECT_EQ(out.size(), c.produced);
    }
}

TEST(LZDecoder, TruncatedAndGarbledResourcesNeverOverrun)
{
    // Every compressed built-in entry, cut short and with bytes flipped, decodes without leaving its buffers.
    uint64_t seed = 12345;
    for (const auto& [name, entry] : getResourceMap())
    {
        if (entry.encoding != 1)
            continue;
        const std::vector<uint8_t> stored(entry.data, entry.data + entry.encodedSize);
        for (size_t cut : { size_t(1), stored.size() / 3, stored.size() - 1 })
        {
            std::vector<uint8_t> truncated(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(cut));
            std::vector<uint8_t> out(static_cast<size_t>(entry.originalSize));
            const auto r = zb::lzDecompress(truncated.data(), truncated.size(), out.data(), out.size());
            EXPECT_LT(r.outSize, out.size()) << name << " cut " << cut;
        }
        for (int round = 0; round < 8; ++round)
        {
            std::vector<uint8_t> garbled = stored;
            for (int k = 0; k < 16; ++k)
            {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                garbled[1 + (seed >> 33) % (garbled.size() - 1)] = static_cast<uint8_t>(seed >> 13);
            }
            // A smaller output than the entry needs, so every overrun would show under sanitizers.
            std::vector<uint8_t> out(static_cast<size_t>(entry.originalSize) / 2 + 1);
            const auto r = zb::lzDecompress(garbled.data(), garbled.size(), out.data(), out.size());
            EXPECT_LE(r.outSize, out.size());
        }
    }
}
} // namespace
