#include "WavTestSupport.h"

#include "wav/WavFileUtils.h"
#include "wav/WavWriter.h"

#include <filesystem>

using namespace wav_test;

namespace
{
std::string write16(const TempFolder& folder, const std::string& name, int32_t frames, int32_t channels, int32_t rate,
                    float value = 0.25f)
{
    const std::string path = folder.file(name);
    WavWriter writer;
    EXPECT_TRUE(writer.open(path, rate, channels));
    writer.write(std::vector<float>(static_cast<size_t>(frames * channels), value));
    writer.close();
    return path;
}
} // namespace

TEST(WavFileUtils, ReadWholeOrFirstSeconds)
{
    TempFolder folder;
    const auto path = write16(folder, "a.wav", 1000, 2, 44100);
    struct Case
    {
        float maxDurSecs;
        size_t frames;
        int32_t code;
    };
    for (const Case& c : { Case { 0.01f, 441, 1 }, Case { 0.0f, 1000, 0 }, Case { 1.0f, 1000, 0 }, Case { 1e12f, 1000, 0 } })
    {
        std::vector<float> samples;
        int32_t rate = 0, channels = 0;
        const auto result = readWavFile(path, samples, rate, channels, c.maxDurSecs);
        ASSERT_TRUE(result.ok) << c.maxDurSecs;
        EXPECT_EQ(result.errorCode, c.code) << c.maxDurSecs;
        EXPECT_EQ(result.message, " ");
        EXPECT_EQ(samples.size(), c.frames * 2) << c.maxDurSecs;

        std::vector<int16_t> ints;
        const auto fast = readWavFileInt16(path, ints, rate, channels, c.maxDurSecs);
        ASSERT_TRUE(fast.ok);
        EXPECT_EQ(fast.message, c.code == 1 ? "truncated" : " ");
        EXPECT_EQ(ints.size(), c.frames * 2);
        EXPECT_EQ(ints[0], 8192);
    }
}

TEST(WavFileUtils, SampleRateBoundsAndTheFastPath)
{
    TempFolder folder;
    const auto high = write16(folder, "high.wav", 100, 1, 384000);
    std::vector<float> samples;
    int32_t rate = 0, channels = 0;
    const auto refused = readWavFile(high, samples, rate, channels, 0.0f);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "Invalid sample rate sr:384000 ");

    std::vector<int16_t> ints;
    EXPECT_TRUE(readWavFileInt16(high, ints, rate, channels, 0.0f).ok);
    EXPECT_EQ(rate, 384000);
    const std::string upper = folder.file("HIGH.WAV");
    std::filesystem::copy_file(high, upper);
    const auto slow = readWavFileInt16(upper, ints, rate, channels, 0.0f);
    EXPECT_FALSE(slow.ok);
    EXPECT_EQ(slow.message, " ");
    EXPECT_TRUE(ints.empty());
}

TEST(WavFileUtils, HeaderClaimsBeyondTheFileAreRefusedWithoutAllocating)
{
    TempFolder folder;
    const std::string fmt = chunk("fmt ", fmtBody({ 1, 2, 44100, 16 }));
    const std::string body = std::string(40, '\x01');
    for (uint32_t claimed : { 400u, 0xFFFFFF00u, 0xF0000000u })
    {
        const std::string path = folder.file("claim.wav");
        writeFile(path, riff(fmt) + "data" + le32(claimed) + body);
        std::vector<float> samples;
        int32_t rate = 0, channels = 0;
        const auto result = readWavFile(path, samples, rate, channels, 0.0f);
        EXPECT_FALSE(result.ok) << claimed;
        EXPECT_EQ(result.message.rfind("Couldn't read audio data.", 0), 0u) << result.message;
        EXPECT_TRUE(samples.empty());

        std::vector<int16_t> ints;
        const auto fast = readWavFileInt16(path, ints, rate, channels, 0.0f);
        EXPECT_FALSE(fast.ok) << claimed;
        EXPECT_EQ(fast.message.rfind("numFrames:", 0), 0u) << fast.message;

        EXPECT_FALSE(checkWavFile(path, 0, 0).ok) << claimed;
    }
}

TEST(WavFileUtils, AudioWriteReplacesTheTargetWhole)
{
    TempFolder folder;
    const std::string path = folder.file("w.wav");
    writeFile(path, "old");
    ReportCount reports;
    EXPECT_TRUE(audioWrite(path, std::vector<int16_t> { 1, 2, 3, 4, 5 }, 44100, 2));
    EXPECT_EQ(reports.count(), 1u); // the partial frame
    int32_t frames = 0;
    ASSERT_TRUE(getWavInfo(path, nullptr, &frames, nullptr, nullptr));
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(std::filesystem::exists(path + ".temp"));

    EXPECT_FALSE(audioWrite(folder.file("missing/w.wav"), std::vector<float> { 0.5f }, 44100, 1));
    EXPECT_FALSE(audioWrite(path, std::vector<float> { 0.5f }, 44100, 0));
    EXPECT_FALSE(audioWrite(path, std::vector<float> { 0.5f }, 0, 1));
    EXPECT_EQ(reports.count(), 4u);
    EXPECT_TRUE(getWavInfo(path, nullptr, &frames, nullptr, nullptr)); // the written file is still there
}

TEST(WavFileUtils, InfoDurationAndChecks)
{
    TempFolder folder;
    const auto path = write16(folder, "c.wav", 4410, 2, 44100);
    int32_t rate = 0, frames = 0;
    int16_t channels = 0, bits = 0;
    ASSERT_TRUE(getWavInfo(path, &rate, &frames, &channels, &bits));
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(frames, 4410);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 16);
    EXPECT_DOUBLE_EQ(getWavDurationSecs(path), 0.1);
    EXPECT_EQ(getWavDurationSecs(folder.file("none.wav")), 0.0);
    const std::string empty = folder.file("empty.wav");
    writeFile(empty, "");
    EXPECT_FALSE(getWavInfo(empty, &rate, nullptr, nullptr, nullptr));

    struct Case
    {
        int32_t rate, maxCh;
        bool ok;
    };
    for (const Case& c : { Case { 44100, 2, true }, Case { 0, 0, true }, Case { -1, -1, true }, Case { 48000, 0, false },
                           Case { 0, 1, false } })
        EXPECT_EQ(checkWavFile(path, c.rate, c.maxCh).ok, c.ok) << c.rate << " " << c.maxCh;
    EXPECT_EQ(checkWavFile(path, 48000).message, "Unexpected sample rate sr:44100, expectedSampleRate:48000, wavPath:" + path + " ");
    EXPECT_EQ(checkWavFile(folder.file("none.wav"), 0).message, "Wav does not exist. " + folder.file("none.wav") + " ");
}

TEST(WavFileUtils, SilenceIsJudgedByBytes)
{
    TempFolder folder;
    const std::string eightBit = folder.file("eight.wav");
    writeFile(eightBit, riff(chunk("fmt ", fmtBody({ 1, 1, 8000, 8 })) + chunk("data", std::string(100, '\x80'))));
    EXPECT_FALSE(wavIsSilent(eightBit));
    EXPECT_TRUE(wavIsSilent(write16(folder, "zeros.wav", 10000, 1, 44100, 0.0f)));
    EXPECT_FALSE(wavIsSilent(write16(folder, "quiet.wav", 10000, 1, 44100, 0.001f)));
    const std::string noFrames = folder.file("none.wav");
    writeFile(noFrames, riff(chunk("fmt ", fmtBody({})) + chunk("data", "")));
    EXPECT_TRUE(wavIsSilent(noFrames));
    ReportCount reports;
    EXPECT_FALSE(wavIsSilent(folder.file("missing.wav")));
    EXPECT_EQ(reports.count(), 1u);
}

TEST(WavFileUtils, PeakOfAStretch)
{
    TempFolder folder;
    const std::string path = folder.file("peak.wav");
    std::vector<float> samples(8000, 0.1f);
    samples[3000] = -0.75f;
    samples[5000] = 0.9f;
    {
        WavWriter writer;
        ASSERT_TRUE(writer.openWithFormat(path, 8000, 1, 32, true));
        writer.write(samples);
        writer.close();
    }
    EXPECT_FLOAT_EQ(getAbsMaxSample(path, -0.5, 1.0), 0.75f); // frames 0 to 3999
    EXPECT_FLOAT_EQ(getAbsMaxSample(path, 0.0, 1.0), 0.9f);
    EXPECT_FLOAT_EQ(getAbsMaxSample(path, 2.0, 1.0), 0.0f);
    ReportCount reports;
    EXPECT_FLOAT_EQ(getAbsMaxSample(path, 0.0, -1.0), -1.0f);
    EXPECT_FLOAT_EQ(getAbsMaxSample(folder.file("missing.wav"), 0.0, 1.0), -1.0f);
    EXPECT_EQ(reports.count(), 2u);
}
