#include "Includes/UlvoPersistTools.h"
#include "TrackTestSupport.h"

#include <gtest/gtest.h>

namespace pryx::test
{
using pz::UlvoPersist::UlvoMemoryStream;
using pz::UlvoPersist::UlvoPersistDDX;

TEST(PersistUPID, FixedLayoutOfIdentifierWithEmptyTexts)
{
    UPID upid(4, 7, -1, 0);
    UlvoMemoryStream stream;
    {
        UlvoPersistDDX ddx(&stream, true, false);
        ASSERT_EQ(PersistUPID(upid, ddx), pz::Result_Success);
    }
    EXPECT_EQ(ToHex(stream.GetBuffer()), "0400000007000000ffffffff000000000000000000000000");
}

TEST(PersistUPID, RoundTripsTextsAndStopsAtTruncation)
{
    UPID original(5, 19, 2, -1, "gain", juce::String::fromUTF8("Gain \xc3\xa9"));
    UlvoMemoryStream stream;
    {
        UlvoPersistDDX ddx(&stream, true, false);
        ASSERT_EQ(PersistUPID(original, ddx), pz::Result_Success);
    }

    UPID loaded;
    {
        stream.Seek(0);
        UlvoPersistDDX ddx(&stream, false, false);
        ASSERT_EQ(PersistUPID(loaded, ddx), pz::Result_Success);
    }
    EXPECT_TRUE(loaded.Equals(original, false));

    // A stream that ends after the four numbers leaves both texts as they were.
    std::vector<uint8_t> truncated(stream.GetBuffer().begin(), stream.GetBuffer().begin() + 16);
    UlvoMemoryStream shortStream(truncated);
    UPID target(0, 0, 0, 0, "old key", "old text");
    UlvoPersistDDX ddx(&shortStream, false, false);
    EXPECT_NE(PersistUPID(target, ddx), pz::Result_Success);
    EXPECT_EQ(target.kind, 5);
    EXPECT_EQ(target.index2, -1);
    EXPECT_EQ(target.key, "old key");
    EXPECT_EQ(target.displayText, "old text");
}

TEST(PersistUuid, WritesLowercaseDigitsAndRefusesOtherTexts)
{
    juce::Uuid id("0123456789ABCDEF0123456789abcdef");
    UlvoMemoryStream stream;
    {
        UlvoPersistDDX ddx(&stream, true, false);
        ASSERT_EQ(PersistUuid(id, ddx), pz::Result_Success);
    }
    const auto& bytes = stream.GetBuffer();
    ASSERT_EQ(bytes.size(), 4u + 32u + 1u);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 36), "0123456789abcdef0123456789abcdef");

    for (const std::string& text : { std::string(31, 'a'), std::string(33, 'a'), std::string(31, 'a') + "g" })
    {
        UlvoMemoryStream bad;
        {
            std::string copy = text;
            UlvoPersistDDX writer(&bad, true, false);
            ASSERT_EQ(writer.Xfer(copy), pz::Result_Success);
        }
        bad.Seek(0);
        juce::Uuid target = id;
        UlvoPersistDDX reader(&bad, false, false);
        EXPECT_EQ(PersistUuid(target, reader), pz::Result_BadRead) << text;
        EXPECT_EQ(target, id);
    }
}
} // namespace pryx::test
