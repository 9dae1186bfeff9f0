#include "WavTestSupport.h"

#include "wav/WavFileUtils.h"
#include "wav/WavFormat.h"
#include "wav/WavWriter.h"

#include <cmath>
#include <sstream>

using namespace wav_test;

TEST(WavFormat, EveryWrittenFormatReadsBack)
{
    struct Case
    {
        bool isFloat;
        int16_t bits;
        int32_t channels;
        float tolerance;
    };
    const Case cases[] = {
        { false, 8, 1, 1.0f / 128 },       { false, 8, 2, 1.0f / 128 },       { false, 16, 1, 1.0f / 32768 },
        { false, 16, 2, 1.0f / 32768 },    { false, 24, 1, 1.0f / 8388608 }, { false, 24, 2, 1.0f / 8388608 },
        { false, 32, 1, 1e-7f },           { false, 32, 2, 1e-7f },           { true, 32, 1, 0.0f },
        { true, 32, 2, 0.0f },             { true, 64, 1, 0.0f },             { true, 64, 2, 0.0f },
    };
    TempFolder folder;
    for (const auto& c : cases)
    {
        const std::string path = folder.file("round.wav");
        std::vector<float> samples;
        for (int i = 0; i < 3000 * c.channels; ++i)
            samples.push_back(std::sin(0.01f * static_cast<float>(i)) * 0.9f);
        WavWriter writer;
        ASSERT_TRUE(writer.openWithFormat(path, 48000, c.channels, c.bits, c.isFloat));
        ASSERT_TRUE(writer.write(samples));
        writer.close();

        std::vector<float> back;
        int32_t rate = 0, channels = 0;
        const auto result = readWavFile(path, back, rate, channels, 0.0f);
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(rate, 48000);
        EXPECT_EQ(channels, c.channels);
        ASSERT_EQ(back.size(), samples.size()) << c.bits;
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_NEAR(back[i], samples[i], c.tolerance) << "bits " << c.bits << " float " << c.isFloat << " at " << i;
    }
}

TEST(WavFormat, EncodingEdges)
{
    struct Case
    {
        uint16_t format;
        int32_t bits;
        float value;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        { 1, 8, 1.0f, { 255 } },
        { 1, 8, -1.0f, { 0 } },
        { 1, 8, 0.0f, { 128 } },
        { 1, 8, 0.5f, { 192 } },
        { 1, 16, 1.0f, { 0xFF, 0x7F } },
        { 1, 16, -1.0f, { 0x00, 0x80 } },
        { 1, 16, 2.0f, { 0xFF, 0x7F } },
        { 1, 24, 1.0f, { 0xFF, 0xFF, 0x7F } },
        { 1, 24, -1.0f, { 0x00, 0x00, 0x80 } },
        { 1, 24, 0.0f, { 0x00, 0x00, 0x00 } },
        { 1, 24, -0.000000001f, { 0xFF, 0xFF, 0xFF } }, // rounds towards minus infinity below the 32-bit step
        { 1, 32, 1.0f, { 0xFF, 0xFF, 0xFF, 0x7F } },
        { 1, 32, -1.0f, { 0x00, 0x00, 0x00, 0x80 } },
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> out(c.bytes.size(), 0xAB);
        PCMFloat32_to_PCMRaw(&c.value, c.format, c.bits, out.data(), 1);
        EXPECT_EQ(out, c.bytes) << c.bits << " bits, value " << c.value;
    }
    const uint8_t minus[3] = { 0x00, 0x00, 0x80 }, plus[3] = { 0xFF, 0xFF, 0x7F };
    float decoded = 0.0f;
    PCMRaw_to_PCMfloat32(minus, 1, 24, &decoded, 1);
    EXPECT_EQ(decoded, -1.0f);
    PCMRaw_to_PCMfloat32(plus, 1, 24, &decoded, 1);
    EXPECT_EQ(decoded, 1.0f - std::ldexp(1.0f, -23));

    ReportCount reports;
    uint8_t untouched = 0x5A;
    const float one = 1.0f;
    PCMFloat32_to_PCMRaw(&one, 3, 16, &untouched, 1);
    EXPECT_EQ(untouched, 0x5A);
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_FALSE(formatComboIsSupported(1, 64));
    EXPECT_TRUE(formatComboIsSupported(3, 64));
}

TEST(WavFormat, HeaderFields)
{
    std::ostringstream empty;
    writeWavHeader(empty, 1, 44100, 0, 1, 16);
    const std::string e = empty.str();
    ASSERT_EQ(e.size(), 44u);
    EXPECT_EQ(e.substr(4, 4), le32(36));
    EXPECT_EQ(e.substr(40, 4), le32(0));

    std::ostringstream full;
    writeWavHeader(full, 1, 48000, 10, 2, 24);
    const std::string f = full.str();
    EXPECT_EQ(f.substr(0, 4), "RIFF");
    EXPECT_EQ(f.substr(4, 4), le32(96));
    EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(f.substr(16, 4), le32(16));
    EXPECT_EQ(f.substr(28, 4), le32(288000));
    EXPECT_EQ(f.substr(32, 2), le16(6));
    EXPECT_EQ(f.substr(36, 8), "data" + le32(60));
}

TEST(WavFormat, HeaderParsingAmongOtherChunks)
{
    const std::string data = chunk("data", std::string(8, '\0'));
    Fmt stereoFloat { 3, 2, 48000, 32 };
    struct Case
    {
        const char* name;
        std::string bytes;
        bool ok;
        uint16_t format;
        int32_t frames;
    };
    const Case cases[] = {
        { "LIST before fmt", riff(chunk("LIST", "INFOabcd") + chunk("fmt ", fmtBody({})) + data), true, 1, 4 },
        { "odd chunk before data", riff(chunk("fmt ", fmtBody({})) + chunk("junk", "abc") + data), true, 1, 4 },
        { "data before fmt", riff(data + chunk("fmt ", fmtBody({}))), true, 1, 4 },
        { "18-byte fmt", riff(chunk("fmt ", fmtBody({}) + le16(0)) + data), true, 1, 4 },
        { "extensible float", riff(chunk("fmt ", fmtBody({ 0xFFFE, 2, 48000, 32 }) + extensibleTail(22, 3, 32)) + data), true, 3, 1 },
        { "384000 Hz", riff(chunk("fmt ", fmtBody({ 1, 1, 384000, 16 })) + data), true, 1, 4 },
        { "no data chunk", riff(chunk("fmt ", fmtBody(stereoFloat))), true, 3, 0 },
        { "7999 Hz", riff(chunk("fmt ", fmtBody({ 1, 1, 7999, 16 })) + data), false, 0, 0 },
        { "384001 Hz", riff(chunk("fmt ", fmtBody({ 1, 1, 384001, 16 })) + data), false, 0, 0 },
        { "3 channels", riff(chunk("fmt ", fmtBody({ 1, 3, 44100, 16 })) + data), false, 0, 0 },
        { "12 bits", riff(chunk("fmt ", fmtBody({ 1, 1, 44100, 12 })) + data), false, 0, 0 },
        { "byte rate off", riff(chunk("fmt ", fmtBody({ 1, 1, 44100, 16, 1 })) + data), false, 0, 0 },
        { "extension size", riff(chunk("fmt ", fmtBody({ 0xFFFE, 1, 44100, 16 }) + extensibleTail(20, 1, 16)) + data), false, 0, 0 },
        { "ends inside fmt", riff(chunk("fmt ", fmtBody({}))).substr(0, 30), false, 0, 0 },
        { "not RIFF", "RIFX" + riff(data).substr(4), false, 0, 0 },
        { "data size 0xFFFFFFFF", riff(chunk("fmt ", fmtBody({}))) + "data" + le32(0xFFFFFFFFu), false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        std::istringstream stream(c.bytes);
        uint16_t format = 0;
        int32_t rate = 0, frames = -1;
        int16_t channels = 0, bits = 0;
        const bool ok = readWavHeader(stream, format, rate, frames, channels, bits);
        EXPECT_EQ(ok, c.ok) << c.name;
        if (ok && c.ok)
        {
            EXPECT_EQ(format, c.format) << c.name;
            EXPECT_EQ(frames, c.frames) << c.name;
        }
    }
}

TEST(WavFormat, ChunkSearchGivesUpAfter100Chunks)
{
    std::string chunks;
    for (int i = 0; i < 100; ++i)
        chunks += chunk("pad ", "xx");
    chunks += chunk("data", "abcd");
    std::istringstream stream(chunks);
    EXPECT_EQ(findWavChunk(stream, wavChunkId("data")), 0u);
    std::istringstream found(chunk("pad ", "x") + chunk("data", "abcd"));
    EXPECT_EQ(findWavChunk(found, wavChunkId("data")), 4u);
    EXPECT_EQ(found.get(), 'a');
}
