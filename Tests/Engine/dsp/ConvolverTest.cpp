#include "dsp/Convolver.h"

#include "wav/WavFileUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <vector>

namespace
{
// An impulse response dense over its first 1000 frames and sparse after, with its last frame set, so long
// responses have silent and audible partitions.
std::vector<float> makeResponse(size_t frames, uint32_t numCh, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> ir(frames * numCh, 0.0f);
    for (size_t f = 0; f < frames; ++f)
    {
        const bool set = f < 1000 || f + 1 == frames || rng() % 400 == 0;
        for (uint32_t c = 0; c < numCh; ++c)
            if (set)
                ir[f * numCh + c] = dist(rng) / (1.0f + (float) f * 0.01f);
    }
    return ir;
}

// Noise with stretches of exact silence, one channel a scaled copy of the other in places.
std::vector<float> makeInput(size_t frames, uint32_t numCh, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(frames * numCh, 0.0f);
    for (size_t f = 0; f < frames; ++f)
    {
        const size_t region = f / 3000;
        if (region % 4 == 3)
            continue; // silence
        const float v = dist(rng);
        for (uint32_t c = 0; c < numCh; ++c)
            x[f * numCh + c] = region % 4 == 1 ? v : dist(rng); // identical channels in region 1
    }
    return x;
}

std::vector<double> directConvolution(const std::vector<float>& x, const std::vector<float>& h, uint32_t numCh,
                                      size_t outFrames)
{
    const size_t xf = x.size() / numCh, hf = h.size() / numCh;
    std::vector<double> y(outFrames * numCh, 0.0);
    for (uint32_t c = 0; c < numCh; ++c)
        for (size_t j = 0; j < hf; ++j)
        {
            const double hv = h[j * numCh + c];
            if (hv == 0.0)
                continue;
            for (size_t i = 0; i < xf && i + j < outFrames; ++i)
                y[(i + j) * numCh + c] += hv * x[i * numCh + c];
        }
    return y;
}
} // namespace

TEST(Convolver, MatchesDirectConvolutionForEveryLengthBlockPatternAndThreading)
{
    const uint32_t numCh = 2;
    const std::vector<uint64_t> blockPattern{ 20, 1, 1024, 7, 32, 33, 64, 100, 256, 31, 512, 1000, 3, 20 };
    for (size_t len : { 1u, 63u, 64u, 100u, 1000u, 70000u })
    {
        const size_t frames = len > 10000 ? len + 12000 : 13000;
        const auto ir = makeResponse(len, numCh, (uint32_t) len);
        const auto x = makeInput(frames, numCh, 5);
        const auto want = directConvolution(x, ir, numCh, frames);
        double peak = 0;
        for (double v : want)
            peak = std::max(peak, std::abs(v));
        // Sub-blocks of 32 frames (the default) and of a 256-frame host block.
        for (auto [threads, hostBlock] : { std::pair{ false, 32u }, std::pair{ true, 32u }, std::pair{ false, 256u },
                                           std::pair{ true, 256u } })
        {
            Convolver conv;
            conv.init(48000, numCh, threads);
            conv.setHostBlockSize(hostBlock);
            conv.wetGain = 1.0f;
            conv.dryGain = 0.0f;
            conv.setImpulseResponse(ir.data(), len, false);
            ASSERT_TRUE(conv.isReady());
            std::vector<float> y(x.size());
            size_t pos = 0, b = 0;
            while (pos < frames)
            {
                const uint64_t n = std::min<uint64_t>(blockPattern[b++ % blockPattern.size()], frames - pos);
                conv.process(x.data() + pos * numCh, y.data() + pos * numCh, n);
                pos += n;
            }
            double maxErr = 0;
            for (size_t i = 0; i < y.size(); ++i)
                maxErr = std::max(maxErr, std::abs(y[i] - want[i]));
            EXPECT_LT(maxErr, 1e-5 * peak + 1e-6) << "length " << len << " threads " << threads << " host block "
                                                  << hostBlock;
        }
    }
}

TEST(Convolver, InPlaceMonoWithDryMix)
{
    const auto ir = makeResponse(300, 1, 3);
    const auto x = makeInput(5000, 1, 4);
    const auto wet = directConvolution(x, ir, 1, 5000);
    Convolver conv;
    conv.init(44100, 1, false);
    conv.setReverbLevel(0.5f);
    EXPECT_FLOAT_EQ(conv.wetGain, 0.70710677f);
    EXPECT_FLOAT_EQ(conv.dryGain, 0.70710677f);
    conv.setImpulseResponse(ir.data(), 300, false);
    std::vector<float> y(x);
    for (size_t pos = 0; pos < y.size(); pos += 20)
        conv.process(y.data() + pos, y.data() + pos, 20);
    for (size_t i = 0; i < y.size(); ++i)
        ASSERT_NEAR(y[i], 0.70710677 * (x[i] + wet[i]), 1e-4) << i;
}

TEST(Convolver, UnitImpulsePassesTheInput)
{
    std::vector<float> ir(64, 0.0f);
    ir[0] = 1.0f;
    Convolver conv;
    conv.init(48000, 1, false);
    conv.wetGain = 1.0f;
    conv.dryGain = 0.0f;
    conv.setImpulseResponse(ir.data(), 64, false);
    EXPECT_EQ(conv.getTaskLayout(), (std::vector<std::pair<uint32_t, size_t>>{ { 64, 1 } }));
    const auto x = makeInput(1000, 1, 8);
    std::vector<float> y(x.size());
    conv.process(x.data(), y.data(), x.size());
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i], 1e-6) << i;
}

TEST(Convolver, PartitionLayout)
{
    using Layout = std::vector<std::pair<uint32_t, size_t>>;
    struct Case
    {
        uint64_t frames;
        Layout layout;
        uint32_t hostBlock = 32;
    };
    const std::vector<Case> cases{
        { 10, { { 64, 1 } } }, // short responses are padded to 64
        { 100, { { 64, 1 }, { 32, 2 } } },
        { 256, { { 64, 1 }, { 32, 2 }, { 64, 2 } } },
        { 1000, { { 64, 1 }, { 32, 2 }, { 64, 2 }, { 128, 2 }, { 256, 2 } } },
        { 131072,
          { { 64, 1 },
            { 32, 2 },
            { 64, 2 },
            { 128, 2 },
            { 256, 2 },
            { 512, 2 },
            { 1024, 2 },
            { 2048, 2 },
            { 4096, 2 },
            { 8192, 2 },
            { 16384, 6 } } },
        // The first partitions follow the host block (the largest power of two not above it).
        { 100, { { 512, 1 } }, 256 },
        { 3000, { { 512, 1 }, { 256, 2 }, { 512, 2 }, { 1024, 2 } }, 256 },
        { 3000, { { 128, 1 }, { 64, 2 }, { 128, 2 }, { 256, 2 }, { 512, 2 }, { 1024, 2 } }, 100 },
        { 5000, { { 4096, 1 }, { 2048, 2 } }, 2048 },
        { 10, { { 64, 1 } }, 8 }, // never below 32-frame sub-blocks
    };
    for (const auto& c : cases)
    {
        Convolver conv;
        conv.init(48000, 1, true);
        conv.setHostBlockSize(c.hostBlock);
        std::vector<float> ir(c.frames, 0.001f);
        conv.setImpulseResponse(ir.data(), c.frames, true);
        EXPECT_EQ(conv.getTaskLayout(), c.layout) << c.frames;
        // Workers only for the partitions that can be handed to one (above 512 frames, after the first).
        int32_t workers = 0;
        for (size_t t = 1; t < c.layout.size(); ++t)
            workers += c.layout[t].first > 512 ? 1 : 0;
        EXPECT_EQ(conv.getNumWorkerThreads(), workers) << c.frames;
    }
}

TEST(Convolver, GainsAndNormalisation)
{
    Convolver conv;
    conv.init(48000, 2, false);
    conv.setReverbLevel(1.2f);
    EXPECT_EQ(conv.wetGain, 1.0f);
    EXPECT_EQ(conv.dryGain, 0.0f);
    conv.setReverbLevel(0.0f);
    EXPECT_EQ(conv.wetGain, 0.0f);
    EXPECT_EQ(conv.dryGain, 1.0f);

    // Without a response a cabinet-style convolver is silent.
    conv.wetGain = 1.0f;
    conv.dryGain = 0.0f;
    std::vector<float> x(64, 0.5f), y(64, 9.0f);
    conv.process(x.data(), y.data(), 32);
    EXPECT_EQ(y, std::vector<float>(64, 0.0f));
    // n = 0 is refused and writes nothing.
    y.assign(64, 9.0f);
    conv.process(x.data(), y.data(), 0);
    EXPECT_EQ(y, std::vector<float>(64, 9.0f));

    const std::vector<float> quiet(100, 0.00001f);
    EXPECT_FLOAT_EQ(computeNormalizationGain(quiet.data(), 100, 1, 44100), 10.0f);
    EXPECT_FLOAT_EQ(computeNormalizationGain(quiet.data(), 100, 1, 48000), 9.1875f);
    EXPECT_FLOAT_EQ(computeNormalizationGain(quiet.data(), 25, 4, 44100), 5.0f);

    const float same[6] = { 0.5f, 0.50005f, -1.0f, -1.0f, 0.0f, 0.0f };
    EXPECT_TRUE(areChannelsIdentical(same, 2, 3));
    const float differ[4] = { 0.5f, 0.5f, 0.0f, 0.001f };
    EXPECT_FALSE(areChannelsIdentical(differ, 2, 2));
}

TEST(Convolver, LoadsResampledAndWidenedResponses)
{
    // 4400 frames at 48 kHz become 4043 at 44.1 kHz: padded to 4096 rather than 8192.
    std::vector<float> ir(4400, 0.0f);
    ir[0] = 1.0f;
    for (bool threads : { false, true })
    {
        Convolver conv;
        conv.init(44100, 2, threads);
        conv.loadImpulseResponseData(ir, 48000, 1);
        conv.waitForLoader();
        ASSERT_TRUE(conv.isReady());
        size_t total = 0;
        for (const auto& [size, count] : conv.getTaskLayout())
            total += size * count;
        EXPECT_EQ(total, 4096u);
        // The mono response sounds the same on both channels.
        conv.wetGain = 1.0f;
        conv.dryGain = 0.0f;
        std::vector<float> x(2 * 256), y(x.size());
        for (size_t f = 0; f < 256; ++f)
            x[2 * f] = x[2 * f + 1] = (float) std::sin(0.1 * (double) f);
        conv.process(x.data(), y.data(), 256);
        for (size_t f = 0; f < 256; ++f)
            ASSERT_FLOAT_EQ(y[2 * f], y[2 * f + 1]) << f;
        EXPECT_GT(std::abs(y[100]), 1e-4f);
    }

    // A file path: a missing file loads nothing, a WAV file loads.
    const auto dir = std::filesystem::temp_directory_path() / ("zbdsp-conv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Convolver fromFile;
    fromFile.init(44100, 2, true);
    fromFile.loadImpulseResponse((dir / "missing.wav").string());
    fromFile.waitForLoader();
    EXPECT_FALSE(fromFile.isReady());
    const std::string path = (dir / "ir.wav").string();
    ASSERT_TRUE(audioWrite(path, std::vector<float>(2 * 500, 0.25f), 44100, 2));
    fromFile.loadImpulseResponse(path);
    fromFile.waitForLoader();
    EXPECT_TRUE(fromFile.isReady());
    fromFile.clear();
    EXPECT_FALSE(fromFile.isReady());
    std::filesystem::remove_all(dir);
}

TEST(Convolver, ANewResponseDropsTheOldTail)
{
    Convolver conv;
    conv.init(48000, 1, false);
    conv.wetGain = 1.0f;
    conv.dryGain = 0.0f;
    const std::vector<float> longTail(5000, 0.1f);
    conv.setImpulseResponse(longTail.data(), longTail.size(), false);
    std::vector<float> x(256, 1.0f), y(256);
    conv.process(x.data(), y.data(), 256);
    EXPECT_GT(y.back(), 1.0f); // the tail is building up

    std::vector<float> unit(64, 0.0f);
    unit[0] = 1.0f;
    conv.setImpulseResponse(unit.data(), unit.size(), false);
    std::vector<float> z(256, 0.0f), out(256, 9.0f);
    conv.process(z.data(), out.data(), 256);
    EXPECT_EQ(out, std::vector<float>(256, 0.0f));
}
