#include "WavTestSupport.h"

#include "wav/WavFileUtils.h"
#include "wav/WavWriter.h"

#include <filesystem>

using namespace wav_test;
namespace fs = std::filesystem;

namespace
{
int32_t headerFrames(const std::string& path)
{
    int32_t frames = -1;
    getWavInfo(path, nullptr, &frames, nullptr, nullptr);
    return frames;
}
} // namespace

TEST(WavWriter, EarlierFileStaysUntilTheNewOneIsClosed)
{
    TempFolder folder;
    const std::string path = folder.file("take.wav");
    writeFile(path, "old contents");

    WavWriter writer;
    ASSERT_TRUE(writer.open(path, 44100, 1));
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_TRUE(fs::exists(path + ".temp"));
    ASSERT_TRUE(writer.write(std::vector<float>(100, 0.25f)));
    writer.close();
    EXPECT_FALSE(fs::exists(path + ".temp"));
    EXPECT_EQ(headerFrames(path), 100);
    EXPECT_EQ(fs::file_size(path), 44u + 200u);
}

TEST(WavWriter, AbandonedWriterLeavesTheTargetUntouched)
{
    TempFolder folder;
    const std::string path = folder.file("take.wav");
    writeFile(path, "old contents");
    {
        WavWriter writer;
        ASSERT_TRUE(writer.open(path, 44100, 2));
        writer.write(std::vector<float>(64, 0.5f));
    }
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_FALSE(fs::exists(path + ".temp"));

    const std::string fresh = folder.file("fresh.wav");
    {
        WavWriter writer;
        ASSERT_TRUE(writer.open(fresh, 44100, 2));
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_FALSE(fs::exists(fresh + ".temp"));
}

TEST(WavWriter, EachOpenStartsAFreshFile)
{
    TempFolder folder;
    WavWriter writer;
    ASSERT_TRUE(writer.open(folder.file("a.wav"), 44100, 1));
    writer.write(std::vector<float>(100, 0.1f));
    ASSERT_TRUE(writer.open(folder.file("b.wav"), 44100, 1)); // closes a.wav first
    writer.write(std::vector<float>(30, 0.1f));
    writer.close();
    EXPECT_EQ(headerFrames(folder.file("a.wav")), 100);
    EXPECT_EQ(headerFrames(folder.file("b.wav")), 30);
}

TEST(WavWriter, PartialFramesAndEmptyWrites)
{
    TempFolder folder;
    WavWriter writer;
    ReportCount reports;
    EXPECT_FALSE(writer.write(std::vector<float>(4, 0.0f))); // never opened
    EXPECT_FALSE(writer.writeBytes({ 1, 2 }));
    EXPECT_FALSE(writer.reserveLength(10));
    EXPECT_EQ(reports.count(), 3u);

    ASSERT_TRUE(writer.open(folder.file("s.wav"), 44100, 2));
    EXPECT_TRUE(writer.write(std::vector<float>(5, 0.5f)));
    EXPECT_EQ(writer.getNumFramesWritten(), 2);
    EXPECT_TRUE(writer.writeAudio(nullptr, 0));
    EXPECT_TRUE(writer.writeBytes(std::vector<uint8_t>(8, 0)));
    EXPECT_EQ(writer.getNumFramesWritten(), 4);
    writer.close();
    EXPECT_EQ(headerFrames(folder.file("s.wav")), 4);
}

TEST(WavWriter, ReservedAndForcedLengths)
{
    TempFolder folder;
    const std::string reserved = folder.file("reserved.wav");
    WavWriter writer;
    ASSERT_TRUE(writer.openWithFormat(reserved, 48000, 2, 24, false));
    ASSERT_TRUE(writer.reserveLength(1000));
    EXPECT_EQ(fs::file_size(reserved + ".temp"), 44u + 6000u);
    writer.write(std::vector<float>(20, 0.5f));
    writer.close();
    EXPECT_EQ(fs::file_size(reserved), 44u + 10u * 6u);

    const std::string forced = folder.file("forced.wav");
    ASSERT_TRUE(writer.open(forced, 44100, 1));
    writer.write(std::vector<float>(10, 0.5f));
    writer.closeWithNumFrames(20);
    std::vector<float> back;
    int32_t rate = 0, channels = 0;
    ASSERT_TRUE(readWavFile(forced, back, rate, channels, 0.0f).ok);
    ASSERT_EQ(back.size(), 20u);
    EXPECT_NEAR(back[9], 0.5f, 1e-4f);
    EXPECT_EQ(back[10], 0.0f);
    EXPECT_EQ(back[19], 0.0f);
}

TEST(WavWriter, RefusesUnsupportedFormatsAndMissingFolders)
{
    TempFolder folder;
    WavWriter writer;
    ReportCount reports;
    EXPECT_FALSE(writer.openWithFormat(folder.file("x.wav"), 44100, 1, 24, true));
    EXPECT_FALSE(writer.openWithFormat(folder.file("x.wav"), 44100, 1, 64, false));
    EXPECT_FALSE(writer.open(folder.file("missing/x.wav"), 44100, 1));
    EXPECT_EQ(reports.count(), 3u);
    EXPECT_FALSE(writer.isOpen());
}
