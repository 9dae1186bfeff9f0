#include "WavTestSupport.h"

#include "wav/WavReader.h"
#include "wav/WavWriter.h"

#include <cmath>
#include <memory>
#include <thread>

using namespace wav_test;

namespace
{
// Frame k of channel c holds k * 1e-5 + c (float files keep it exactly).
std::string writeRamp(const TempFolder& folder, const std::string& name, int32_t frames, int32_t channels,
                      int32_t rate = 44100, bool isFloat = true, int16_t bits = 32)
{
    const std::string path = folder.file(name);
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(frames * channels));
    for (int32_t k = 0; k < frames; ++k)
        for (int32_t c = 0; c < channels; ++c)
            samples.push_back(static_cast<float>(k) * 1e-5f + static_cast<float>(c));
    WavWriter writer;
    EXPECT_TRUE(writer.openWithFormat(path, rate, channels, bits, isFloat));
    writer.write(samples);
    writer.close();
    return path;
}

float rampValue(int32_t frame) { return static_cast<float>(frame) * 1e-5f; }

class CollectingConsumer : public WavBlockConsumer
{
public:
    void onBlock(const std::vector<uint8_t>& bytes, float timeSecs) override
    {
        sizes.push_back(bytes.size());
        times.push_back(timeSecs);
    }
    std::vector<size_t> sizes;
    std::vector<float> times;
};
} // namespace

TEST(WavReader, OpenPrimesFirstAndLastBlocks)
{
    TempFolder folder;
    const auto path = writeRamp(folder, "long.wav", 45000, 1);
    WavReader reader;
    ASSERT_TRUE(reader.openFile(path).ok);
    EXPECT_EQ(reader.getNumFrames(), 45000);
    const std::vector<int32_t> expected { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12 };
    EXPECT_EQ(reader.getCachedSourceBlocks(), expected);

    // The last block holds 1992 frames, then silence.
    std::vector<float> tail(100, -1.0f);
    reader.getAudio(44990, 100, tail.data(), WavReader::kNoLoop, 0, false);
    EXPECT_FLOAT_EQ(tail[9], rampValue(44999));
    EXPECT_EQ(tail[10], 0.0f);
    EXPECT_EQ(tail[99], 0.0f);
}

TEST(WavReader, ReadsAcrossBlocksAndOutsideTheFile)
{
    TempFolder folder;
    const auto path = writeRamp(folder, "r.wav", 45000, 1);
    WavReader reader;
    ASSERT_TRUE(reader.openFile(path).ok);

    std::vector<float> span(20);
    reader.getAudio(2040, 20, span.data(), WavReader::kNoLoop, 0, false);
    for (int i = 0; i < 20; ++i)
        EXPECT_FLOAT_EQ(span[static_cast<size_t>(i)], rampValue(2040 + i));

    std::vector<float> before(200, -1.0f);
    reader.getAudio(-100, 200, before.data(), WavReader::kNoLoop, 0, false);
    EXPECT_EQ(before[99], 0.0f);
    EXPECT_FLOAT_EQ(before[100], rampValue(0));
    EXPECT_FLOAT_EQ(before[199], rampValue(99));
    EXPECT_EQ(reader.getLastReadPosition(), 100);

    // With smoothing, the jump from silence into frame 0 rises over 1 ms instead of stepping.
    const std::string dc = folder.file("dc.wav");
    {
        WavWriter writer;
        ASSERT_TRUE(writer.openWithFormat(dc, 44100, 1, 32, true));
        writer.write(std::vector<float>(4000, 0.5f));
        writer.close();
    }
    WavReader dcReader;
    ASSERT_TRUE(dcReader.openFile(dc).ok);
    std::vector<float> rise(200, -1.0f);
    dcReader.getAudio(-100, 200, rise.data(), WavReader::kNoLoop, 0, true);
    EXPECT_EQ(rise[99], 0.0f);
    EXPECT_LT(rise[100], 0.1f);
    EXPECT_GT(rise[120], rise[100]);
    EXPECT_FLOAT_EQ(rise[199], 0.5f);

    // Far beyond the end: silence without moving the read position.
    std::vector<float> far(10, -1.0f);
    reader.getAudio(45000 + 44100 * 3600 + 1, 10, far.data(), WavReader::kNoLoop, 0, true);
    EXPECT_EQ(far, std::vector<float>(10, 0.0f));
    EXPECT_EQ(reader.getLastReadPosition(), 100);

    reader.getAudio(30000, 500, nullptr, WavReader::kNoLoop, 0, true); // loads, writes nothing
    EXPECT_EQ(reader.getLastReadPosition(), 30500);
}

TEST(WavReader, LoopedRead)
{
    TempFolder folder;
    const auto path = writeRamp(folder, "loop.wav", 1000, 1);
    WavReader reader;
    ASSERT_TRUE(reader.openFile(path).ok);
    std::vector<float> out(100);
    reader.getAudio(120, 100, out.data(), 50, 100, false);
    std::vector<int32_t> frames;
    for (int32_t f = 120; f < 150; ++f)
        frames.push_back(f);
    for (int32_t f = 100; f < 150; ++f)
        frames.push_back(f);
    for (int32_t f = 100; f < 120; ++f)
        frames.push_back(f);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_FLOAT_EQ(out[i], rampValue(frames[i])) << i;
    EXPECT_EQ(reader.getLastReadPosition(), 120);

    // A loop the read could never leave is reported and read as no loop; the read still ends.
    ReportCount reports;
    reader.getAudio(200, 10, out.data(), 50, 100, false);
    EXPECT_EQ(reports.count(), 1u);
    EXPECT_FLOAT_EQ(out[0], rampValue(200));
    reader.getAudio(10, 10, out.data(), 0, 10, false);
    EXPECT_FLOAT_EQ(out[9], rampValue(19));
}

TEST(WavReader, MonoAsStereoDeliversEachSampleTwice)
{
    TempFolder folder;
    const auto path = writeRamp(folder, "m.wav", 500, 1);
    WavReader reader(true);
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.getNumChannels(), 2);
    const auto samples = reader.getAudio(10, 100);
    ASSERT_EQ(samples.size(), 200u);
    EXPECT_FLOAT_EQ(samples[0], samples[1]);
    EXPECT_FLOAT_EQ(samples[198], rampValue(109));
    EXPECT_FLOAT_EQ(samples[199], rampValue(109));
    EXPECT_TRUE(reader.getAudio(0, -5).empty());
}

TEST(WavReader, PrefetchLoadsTheBlocksAroundAPosition)
{
    TempFolder folder;
    const auto path = writeRamp(folder, "p.wav", 30 * 2048, 1);
    WavReader reader;
    ASSERT_TRUE(reader.openFile(path).ok);
    reader.prefetchAt(0); // blocks 0..4 and 26..29 are cached already
    EXPECT_TRUE(reader.getPrefetchQueue().empty());

    reader.prefetchAt(15 * 2048 + 7);
    const auto cached = reader.getCachedSourceBlocks();
    for (int32_t b = 11; b <= 19; ++b)
        EXPECT_NE(std::find(cached.begin(), cached.end(), b), cached.end()) << b;
    std::vector<float> out(10);
    reader.getAudio(15 * 2048, 10, out.data(), WavReader::kNoLoop, 0, false);
    EXPECT_FLOAT_EQ(out[3], rampValue(15 * 2048 + 3));
}

TEST(WavReader, UntrustedHeadersAreBoundedByTheBytesPresent)
{
    TempFolder folder;
    const std::string fmt = chunk("fmt ", fmtBody({ 1, 1, 44100, 16 }));
    const std::string samples = le16(1000) + le16(2000) + le16(3000);
    struct Case
    {
        const char* name;
        uint32_t claimedBytes;
        int32_t frames;
    };
    for (const Case& c : { Case { "truncated", 200, 3 }, Case { "huge", 0xFFFFFF00u, 3 }, Case { "negative frames", 0xF0000000u, 3 } })
    {
        const std::string path = folder.file(std::string(c.name) + ".wav");
        writeFile(path, riff(fmt) + "data" + le32(c.claimedBytes) + samples);
        ReportCount reports;
        WavReader reader;
        const auto result = reader.openFile(path);
        ASSERT_TRUE(result.ok) << c.name << " " << result.message;
        EXPECT_EQ(reader.getNumFrames(), c.frames) << c.name;
        EXPECT_EQ(reports.count(), 1u) << c.name;
        const auto audio = reader.getAudio(0, 4);
        EXPECT_NEAR(audio[2], 3000.0f / 32768.0f, 1e-6f) << c.name;
        EXPECT_EQ(audio[3], 0.0f) << c.name;
    }
}

TEST(WavReader, FailedOpenLeavesTheReaderClosed)
{
    TempFolder folder;
    WavReader reader;
    const auto missing = reader.openFile(folder.file("none.wav"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, "File not found. wavPath:" + folder.file("none.wav") + " ");

    const std::string bad = folder.file("bad.wav");
    writeFile(bad, "RIFF0000WAVEjunk");
    const auto unreadable = reader.openFile(bad);
    EXPECT_FALSE(unreadable.ok);
    EXPECT_EQ(unreadable.message.rfind("readWavHeader() failed. wavPath:", 0), 0u);
    EXPECT_FALSE(reader.is_open());
    EXPECT_EQ(reader.getNumFrames(), 0);

    const std::string pcm64 = folder.file("pcm64.wav");
    writeFile(pcm64, riff(chunk("fmt ", fmtBody({ 1, 1, 44100, 64 })) + chunk("data", std::string(16, '\0'))));
    EXPECT_EQ(reader.openFile(pcm64).message, "Unsupported format. wavPath:" + pcm64 + ", audioFormat:1, bitsPerSample:64 ");
    EXPECT_TRUE(reader.getAudio(0, 10).empty()); // closed, no widening: nothing delivered
}

TEST(WavReader, ExcerptIsDeliveredInBlocksWithTheirTimes)
{
    TempFolder folder;
    const auto path = writeRamp(folder, "x.wav", 50000, 1, 44100, false, 16);
    WavReader reader;
    ASSERT_TRUE(reader.openFile(path).ok);
    auto consumer = std::make_shared<CollectingConsumer>();
    reader.read(0.0f, 1.0f, 0.01f, 4096, consumer);
    ASSERT_EQ(consumer->sizes.size(), 11u);
    EXPECT_EQ(consumer->sizes.back(), 3140u * 2u);
    EXPECT_FLOAT_EQ(consumer->times[1], 4096.0f / 44100.0f);

    ReportCount reports;
    auto none = std::make_shared<CollectingConsumer>();
    reader.read(0.0f, -1.0f, 0.0f, 4096, none);
    EXPECT_TRUE(none->sizes.empty());
    reader.read(0.1f, 0.01f, 0.01f, 4096, none); // fades longer than the excerpt: reported, no fades
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_EQ(none->sizes.size(), 1u);
}

TEST(WavReader, ExcerptFadesInAndOut)
{
    TempFolder folder;
    const std::string path = folder.file("dc.wav");
    {
        WavWriter writer;
        ASSERT_TRUE(writer.open(path, 44100, 1));
        writer.write(std::vector<float>(44100, 0.5f));
        writer.close();
    }
    WavReader reader;
    ASSERT_TRUE(reader.openFile(path).ok);
    struct Collect : WavBlockConsumer
    {
        void onBlock(const std::vector<uint8_t>& bytes, float) override
        {
            for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        }
        std::vector<int16_t> samples;
    };
    auto consumer = std::make_shared<Collect>();
    reader.read(0.1f, 0.5f, 0.01f, 1024, consumer); // starts inside the file, ends before its end
    ASSERT_EQ(consumer->samples.size(), 22050u);
    EXPECT_EQ(consumer->samples.front(), 0);
    EXPECT_EQ(consumer->samples[22050 / 2], 16384);
    EXPECT_EQ(consumer->samples.back(), 0);
}

TEST(WavReader, ReadsStayCorrectWhilePrefetchRunsOnAnotherThread)
{
    TempFolder folder;
    const int32_t frames = 60 * 2048;
    const auto path = writeRamp(folder, "shared.wav", frames, 2);
    WavReader reader;
    ASSERT_TRUE(reader.openFile(path).ok);
    std::atomic<bool> done { false };
    std::thread worker([&] {
        int32_t position = 0;
        while (!done.load())
        {
            reader.prefetchAt(position);
            position = (position + 5 * 2048 + 123) % frames;
        }
    });
    std::vector<float> out(2 * 300);
    int32_t position = 7;
    for (int i = 0; i < 400; ++i)
    {
        reader.getAudio(position, 300, out.data(), WavReader::kNoLoop, 0, false);
        for (int32_t k = 0; k < 300; k += 50)
        {
            const int32_t frame = position + k;
            const float expected = frame < frames ? rampValue(frame) : 0.0f;
            ASSERT_FLOAT_EQ(out[static_cast<size_t>(2 * k)], expected) << frame;
        }
        position = (position + 7919) % frames;
    }
    done = true;
    worker.join();
}
