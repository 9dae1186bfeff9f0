#include "Engine/Source/CVUMeterClient.h"
#include "Engine/Source/CVUMeterServer.h"
#include "Time/TimeManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <thread>

namespace pryx::test
{
namespace
{
constexpr int FrameSamples = 1920; // 40 ms at 48 kHz

double Db(double amplitude) { return 20.0 * std::log10(amplitude); }

// A sine of `amplitude` with 40 samples per cycle, so each frame holds whole cycles and reaches
// its peak exactly.
juce::AudioBuffer<float> Sine(int samples, float leftAmplitude, float rightAmplitude)
{
    juce::AudioBuffer<float> buffer(2, samples);
    for (int i = 0; i < samples; ++i)
    {
        const float s = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / 40.0));
        buffer.setSample(0, i, leftAmplitude * s);
        buffer.setSample(1, i, rightAmplitude * s);
    }
    return buffer;
}

juce::AudioBuffer<float> Constant(int samples, float value)
{
    juce::AudioBuffer<float> buffer(2, samples);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, samples);
    return buffer;
}

juce::AudioBuffer<float> Silence(int samples)
{
    juce::AudioBuffer<float> buffer(2, samples);
    buffer.clear();
    return buffer;
}

struct ClientDeleter
{
    void operator()(CVUMeterClient* client) const { delete client; }
};
using ClientPtr = std::unique_ptr<CVUMeterClient, ClientDeleter>;

class MeterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<CVUMeterServer>(400000, CVUMeterServer::LengthInTime, &clock);
        server->SetUnclocked();
        const auto format = WaveFormat::MakeFloat(2, 48000);
        ASSERT_EQ(server->SetFormat(&format), pz::Result_Success);
    }

    ClientPtr MakeClient(int32_t flags)
    {
        CVUMeterClient* raw = nullptr;
        EXPECT_EQ(server->CreateClient(&raw), pz::Result_Success);
        ClientPtr client(raw);
        client->SetFlags(flags);
        client->SetDisplayClock([this] { return displayNow; });
        return client;
    }

    TimeManager clock;
    std::unique_ptr<CVUMeterServer> server;
    uint32_t displayNow = 0;
};
} // namespace

TEST(CVUMeterServerFormat, FrameLengthAndRingFollowTheRate)
{
    struct Case
    {
        uint32_t rate;
        int64_t samplesPerFrame;
        int32_t ring;
    };
    for (const Case c : { Case { 48000, 1920, 100 }, Case { 44100, 1764, 100 }, Case { 96000, 3840, 100 } })
    {
        CVUMeterServer server(400000, CVUMeterServer::LengthInTime, nullptr);
        const auto format = WaveFormat::MakeFloat(2, c.rate);
        ASSERT_EQ(server.SetFormat(&format), pz::Result_Success);
        EXPECT_EQ(server.GetSamplesPerFrame(), c.samplesPerFrame) << c.rate;
        EXPECT_EQ(server.GetRingCapacity(), c.ring) << c.rate;
        EXPECT_EQ(server.GetFrameDuration(), 400000);
    }

    CVUMeterServer bySamples(480, CVUMeterServer::LengthInSamples, nullptr);
    const auto format = WaveFormat::MakeFloat(2, 48000);
    ASSERT_EQ(bySamples.SetFormat(&format), pz::Result_Success);
    EXPECT_EQ(bySamples.GetFrameDuration(), 100000); // 10 ms
    EXPECT_EQ(bySamples.GetRingCapacity(), 400);

    // Frames so long that four seconds hold fewer than six of them are refused.
    CVUMeterServer tooLong(10000000, CVUMeterServer::LengthInTime, nullptr);
    EXPECT_EQ(tooLong.SetFormat(&format), pz::Result_Memory);
    EXPECT_EQ(tooLong.SetFormat(nullptr), pz::Result_Param);
}

TEST_F(MeterTest, KnownSignalsGiveTheirPeakAndRms)
{
    struct Case
    {
        const char* name;
        WaveFormat format;
        float amplitude;
    };
    const Case cases[] = {
        { "float32", WaveFormat::MakeFloat(2, 48000, 32), 0.5f },
        { "float64", WaveFormat::MakeFloat(2, 48000, 64), 0.25f },
        { "int16", WaveFormat::MakePcm16(2, 48000), 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(server->SetFormat(&c.format), pz::Result_Success);
        auto client = MakeClient(CVUMeterServer::FlagPeak | CVUMeterServer::FlagRms);
        ASSERT_EQ(client->GetNumChannels(), 2);

        // Left at the amplitude, right 12 dB lower; one whole frame.
        ASSERT_EQ(server->AddSamples(Sine(FrameSamples, c.amplitude, c.amplitude / 4.0f)), pz::Result_Success);
        ASSERT_EQ(server->GetFramesCommitted(), 1);

        VUMeterLevel levels[2];
        ASSERT_EQ(client->GetLevels(2, levels), pz::Result_Success);
        EXPECT_NEAR(levels[0].peak, Db(c.amplitude), 0.01);
        EXPECT_NEAR(levels[1].peak, Db(c.amplitude / 4.0), 0.01);
        EXPECT_NEAR(levels[0].power, Db(c.amplitude / std::sqrt(2.0)), 0.01);
        EXPECT_NEAR(levels[1].power, Db(c.amplitude / 4.0 / std::sqrt(2.0)), 0.01);
        client.reset();
        server->Reset();
    }
}

TEST_F(MeterTest, SilenceFallsToTheFloorAndCountsBeyondTheChannelsAreEmpty)
{
    auto client = MakeClient(CVUMeterServer::FlagPeak);
    server->AddSamples(Constant(FrameSamples, 0.5f));
    VUMeterLevel levels[2];
    ASSERT_EQ(client->GetLevels(2, levels), pz::Result_Success);
    EXPECT_NEAR(levels[0].peak, Db(0.5), 0.01);

    // Blocks marked clear still complete frames, so the meter falls.
    server->AddSamples(Silence(FrameSamples));
    ASSERT_EQ(client->GetLevels(2, levels), pz::Result_Success);
    EXPECT_NEAR(levels[0].peak, -97.0, 0.1);

    VUMeterLevel many[3];
    ASSERT_EQ(client->GetLevels(3, many), pz::Result_Success);
    for (const auto& level : many)
    {
        EXPECT_EQ(level.peak, VUMeterNoLevel);
        EXPECT_EQ(level.power, VUMeterNoLevel);
    }
}

TEST_F(MeterTest, BlocksAreCutIntoFramesWhetherSoundingOrClear)
{
    auto client = MakeClient(CVUMeterServer::FlagPeak);
    for (const bool clear : { false, true })
    {
        SCOPED_TRACE(clear ? "clear" : "sounding");
        server->Reset();
        const auto block = [&](int n) { return clear ? Silence(n) : Constant(n, 0.1f); };
        server->AddSamples(block(3000));
        EXPECT_EQ(server->GetFramesCommitted(), 1);
        // 840 samples were left to fill the second frame.
        server->AddSamples(block(839));
        EXPECT_EQ(server->GetFramesCommitted(), 1);
        server->AddSamples(block(1));
        EXPECT_EQ(server->GetFramesCommitted(), 2);
        server->AddSamples(block(3 * FrameSamples));
        EXPECT_EQ(server->GetFramesCommitted(), 5);
        EXPECT_EQ(server->GetTotalSamples(), 3840 + 3 * FrameSamples);
    }

    // Setting the same format again restarts the frame in progress.
    server->Reset();
    server->AddSamples(Constant(1000, 0.1f));
    const auto same = server->GetFormat();
    ASSERT_EQ(server->SetFormat(&same), pz::Result_Success);
    server->AddSamples(Constant(1000, 0.1f));
    EXPECT_EQ(server->GetFramesCommitted(), 0);
    server->AddSamples(Constant(920, 0.1f));
    EXPECT_EQ(server->GetFramesCommitted(), 1);
}

TEST_F(MeterTest, NanShowsAsAnOverloadedPeak)
{
    auto client = MakeClient(CVUMeterServer::FlagPeak);
    auto block = Constant(FrameSamples, 0.25f);
    block.setSample(0, 100, std::numeric_limits<float>::quiet_NaN());
    server->AddSamples(block);
    VUMeterLevel levels[2];
    ASSERT_EQ(client->GetLevels(2, levels), pz::Result_Success);
    // A raw peak of 8.0 in squared amplitude: about +9 dB.
    EXPECT_NEAR(levels[0].peak, 10.0 * std::log10(8.0), 0.01);
    EXPECT_NEAR(levels[1].peak, Db(0.25), 0.01);
}

TEST_F(MeterTest, HoldStandsThenFallsThenDisappears)
{
    struct Case
    {
        int32_t decay; // 0: the default
        uint32_t at;
        double expected; // dB relative to the held peak; NaN: gone
    };
    const double gone = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        { 0, 0, 0.0 }, { 0, 750, 0.0 }, { 0, 790, -1.0 }, { 0, 1150, -10.0 }, { 0, 5760, -125.25 }, { 0, 5761, gone },
        { 40, 3841, -77.275 }, { 40, 3842, gone },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "decay " << c.decay << " at " << c.at);
        server->Reset();
        auto client = MakeClient(CVUMeterServer::FlagPeak | CVUMeterServer::FlagHold);
        if (c.decay > 0)
            client->SetHoldDecay(c.decay);
        VUMeterLevel levels[2];
        displayNow = 0;
        server->AddSamples(Constant(FrameSamples, 0.5f));
        ASSERT_EQ(client->GetLevels(2, levels), pz::Result_Success);
        const float held = levels[0].hold;
        ASSERT_NEAR(held, Db(0.5), 0.01);

        server->AddSamples(Silence(FrameSamples));
        displayNow = c.at;
        ASSERT_EQ(client->GetLevels(2, levels), pz::Result_Success);
        if (std::isnan(c.expected))
            EXPECT_EQ(levels[0].hold, VUMeterNoLevel);
        else
            EXPECT_NEAR(levels[0].hold, held + c.expected, 0.01);
    }
}

TEST_F(MeterTest, ChangeThresholdKeepsTheDisplayForSmallChanges)
{
    auto client = MakeClient(CVUMeterServer::FlagPeak);
    ASSERT_EQ(client->SetChangeThreshold(-6.0f), pz::Result_Success);
    float threshold = 0.0f;
    ASSERT_EQ(client->GetChangeThreshold(&threshold), pz::Result_Success);
    EXPECT_NEAR(threshold, -6.0f, 1e-4);

    // Changes are measured against the last raw level shown, in squared amplitude.
    VUMeterLevel levels[2];
    server->AddSamples(Constant(FrameSamples, 0.8f)); // 0.64 squared
    client->GetLevels(2, levels);
    EXPECT_NEAR(levels[0].peak, Db(0.8), 0.01);

    server->AddSamples(Constant(FrameSamples, 0.9f)); // 0.81: a change of 0.17
    client->GetLevels(2, levels);
    EXPECT_NEAR(levels[0].peak, Db(0.8), 0.01);

    server->AddSamples(Constant(FrameSamples, 0.3f)); // 0.09: a change of 0.55
    client->GetLevels(2, levels);
    EXPECT_NEAR(levels[0].peak, Db(0.3), 0.01);

    // -1e30 makes every change show.
    client->SetChangeThreshold(VUMeterNoLevel);
    server->AddSamples(Constant(FrameSamples, 0.31f));
    client->GetLevels(2, levels);
    EXPECT_NEAR(levels[0].peak, Db(0.31), 0.01);
}

TEST_F(MeterTest, AccumulatedLevelsKeepTheLoudestFrameAndTheMean)
{
    auto client = MakeClient(CVUMeterServer::FlagPeak | CVUMeterServer::FlagRms);
    int64_t peakTime = 0;
    EXPECT_EQ(client->GetPeakTime(&peakTime), pz::Result_OutOfRange);

    server->AddSamples(Constant(FrameSamples, 0.25f));
    server->AddSamples(Constant(FrameSamples, 0.5f));
    server->AddSamples(Constant(FrameSamples, 0.25f));

    VUMeterLevel levels[2];
    ASSERT_EQ(client->GetAccumulatedLevels(2, levels), pz::Result_Success);
    EXPECT_NEAR(levels[0].peak, Db(0.5), 0.01);
    const double meanSquare = (0.0625 + 0.25 + 0.0625) / 3.0;
    EXPECT_NEAR(levels[0].power, 10.0 * std::log10(meanSquare), 0.01);
    ASSERT_EQ(client->GetPeakTime(&peakTime), pz::Result_Success);
    EXPECT_EQ(peakTime, 400000); // the second frame

    ASSERT_EQ(server->ResetAccumulated(), pz::Result_Success);
    EXPECT_EQ(client->GetPeakTime(&peakTime), pz::Result_OutOfRange);
    server->AddSamples(Constant(FrameSamples, 0.125f));
    ASSERT_EQ(client->GetAccumulatedLevels(2, levels), pz::Result_Success);
    EXPECT_NEAR(levels[0].peak, Db(0.125), 0.01);
}

TEST_F(MeterTest, SourceChannelShowsOneChannelEverywhere)
{
    auto client = MakeClient(CVUMeterServer::FlagPeak);
    EXPECT_EQ(server->SetSourceChannel(2), pz::Result_Param);
    ASSERT_EQ(server->SetSourceChannel(1), pz::Result_Success);
    server->AddSamples(Sine(FrameSamples, 0.5f, 0.125f));
    VUMeterLevel levels[2];
    ASSERT_EQ(client->GetLevels(2, levels), pz::Result_Success);
    EXPECT_NEAR(levels[0].peak, Db(0.125), 0.01);
    EXPECT_NEAR(levels[1].peak, Db(0.125), 0.01);
}

TEST_F(MeterTest, ClientsComeAndGo)
{
    EXPECT_EQ(server->CreateClient(nullptr), pz::Result_Param);
    EXPECT_FALSE(server->IsInUse());

    auto client = MakeClient(CVUMeterServer::FlagPeak);
    EXPECT_TRUE(server->IsInUse());
    EXPECT_EQ(server->GetUnionFlags(), CVUMeterServer::FlagPeak);

    struct Counter : IVUMeter::Listener
    {
        void ChannelCountChanged(int32_t channels) override { last = channels; }
        int32_t last = 0;
    } counter;
    client->AddListener(&counter);
    const auto mono = WaveFormat::MakeFloat(1, 48000);
    ASSERT_EQ(server->SetFormat(&mono), pz::Result_Success);
    EXPECT_EQ(counter.last, 1);
    EXPECT_EQ(client->GetNumChannels(), 1);
    WaveFormat copy;
    ASSERT_EQ(client->GetFormat(&copy), pz::Result_Success);
    EXPECT_EQ(copy, mono);
    client->RemoveListener(&counter);

    // Releasing the last client resets the server: 0 with a format, 1 without one.
    EXPECT_EQ(server->ReleaseClient(client.get()), pz::Result_Success);
    EXPECT_EQ(client->GetServer(), nullptr);
    VUMeterLevel level;
    EXPECT_EQ(client->GetLevels(1, &level), pz::Result_Error);
    EXPECT_FALSE(server->IsInUse());

    CVUMeterServer bare(400000, CVUMeterServer::LengthInTime, nullptr);
    CVUMeterClient* raw = nullptr;
    ASSERT_EQ(bare.CreateClient(&raw), pz::Result_Success);
    ClientPtr unformatted(raw);
    EXPECT_EQ(bare.ReleaseClient(raw), pz::Result_Error);

    // A client outliving its server is unbound, not dangling.
    auto survivor = MakeClient(CVUMeterServer::FlagPeak);
    server.reset();
    EXPECT_EQ(survivor->GetServer(), nullptr);
}

TEST_F(MeterTest, AFullRingKeepsTheNewestFramesWithoutGrowing)
{
    auto client = MakeClient(CVUMeterServer::FlagPeak);
    // 150 frames with nobody reading: the ring holds 100.
    for (int i = 0; i < 149; ++i)
        server->AddSamples(Constant(FrameSamples, 0.25f));
    server->AddSamples(Constant(FrameSamples, 0.5f));
    EXPECT_EQ(server->GetFramesCommitted(), 150);
    EXPECT_EQ(server->GetRingCapacity(), 100);
    EXPECT_EQ(server->GetDroppedFrameCount(), 0);

    VUMeterLevel levels[2];
    ASSERT_EQ(client->GetLevels(2, levels), pz::Result_Success);
    EXPECT_NEAR(levels[0].peak, Db(0.5), 0.01);
}

TEST_F(MeterTest, FeedingSkipsABlockInsteadOfWaitingForConfiguration)
{
    auto client = MakeClient(CVUMeterServer::FlagPeak);

    // The channel-count notice arrives while SetFormat holds the server's locks; the audio
    // thread feeds a block meanwhile and must come back without waiting.
    struct Feeder : IVUMeter::Listener
    {
        void ChannelCountChanged(int32_t) override
        {
            auto done = std::async(std::launch::async, [this] { return meter->AddSamples(*block); });
            returned = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            // A view polling meanwhile keeps what it showed.
            auto polled = std::async(std::launch::async, [this] { return viewer->GetLevels(1, &shown); });
            pollReturned = polled.wait_for(std::chrono::seconds(10)) == std::future_status::ready
                           && polled.get() == pz::Result_Success;
        }
        CVUMeterServer* meter = nullptr;
        CVUMeterClient* viewer = nullptr;
        const juce::AudioBuffer<float>* block = nullptr;
        bool returned = false;
        bool pollReturned = false;
        VUMeterLevel shown { 12.0f, 34.0f, 56.0f };
    } feeder;
    auto viewer = MakeClient(CVUMeterServer::FlagPeak);
    feeder.viewer = viewer.get();
    const auto block = Constant(FrameSamples, 0.5f);
    feeder.meter = server.get();
    feeder.block = &block;
    client->AddListener(&feeder);

    const auto mono = WaveFormat::MakeFloat(1, 48000);
    ASSERT_EQ(server->SetFormat(&mono), pz::Result_Success);
    EXPECT_TRUE(feeder.returned);
    EXPECT_TRUE(feeder.pollReturned);
    EXPECT_EQ(feeder.shown.peak, 12.0f);
    EXPECT_EQ(feeder.shown.power, 34.0f);
    EXPECT_EQ(server->GetSkippedBlockCount(), 1);
    EXPECT_EQ(server->GetFramesCommitted(), 0);
    client->RemoveListener(&feeder);
}

TEST(CVUMeterHistory, NeedsItsFileAndDeletesItWhenStopped)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("meter-history", "", false);
    ASSERT_TRUE(folder.createDirectory());
    const std::string path = (folder.getFullPathName() + juce::File::getSeparatorString()).toStdString();

    CVUMeterServer server(400000, CVUMeterServer::LengthInTime, nullptr);
    const auto format = WaveFormat::MakeFloat(2, 48000);
    server.SetFormat(&format);
    EXPECT_EQ(server.StartHistory(4, 4, 100, nullptr), pz::Result_Param);
    EXPECT_EQ(server.StartHistory(4, 4, 100, path.c_str()), pz::Result_NotFound);

    const auto file = folder.getChildFile(CVUMeterServer::HistoryFileName);
    ASSERT_TRUE(file.create().wasOk());
    EXPECT_EQ(server.StartHistory(4, 4, 100, path.c_str()), pz::Result_Success);
    EXPECT_TRUE(server.IsHistoryActive());
    int64_t duration = 0;
    server.GetHistoryDuration(&duration);
    EXPECT_EQ(duration, 100 * 400000);
    void* data = &duration;
    server.GetHistoryData(&data);
    EXPECT_EQ(data, nullptr);

    EXPECT_EQ(server.StopHistory(), pz::Result_Success);
    EXPECT_FALSE(file.exists());
    folder.deleteRecursively();
}
} // namespace pryx::test
