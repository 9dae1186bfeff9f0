#include "dsp/Resampler.h"

#include "wav/WavFileUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
std::vector<float> sine(double hz, double rate, size_t frames, float amplitude, int channels = 1)
{
    std::vector<float> v(frames * (size_t) channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[i * (size_t) channels + (size_t) c] =
                amplitude * (float) std::sin(2.0 * M_PI * hz * (double) i / rate + c);
    return v;
}

// Streams the whole signal through the converter in blocks, then flushes.
std::vector<float> streamConvert(Resampler& r, const std::vector<float>& in, int channels, int32_t block)
{
    float* input = r.getStreamBuffer(block, channels);
    EXPECT_NE(input, nullptr);
    std::vector<float> out, tmp((size_t) channels * (size_t) (block * r.getRatio() + 64));
    const int32_t frames = (int32_t) (in.size() / (size_t) channels);
    for (int32_t pos = 0; pos < frames; pos += block)
    {
        const int32_t n = std::min(block, frames - pos);
        std::copy(in.begin() + (std::ptrdiff_t) pos * channels, in.begin() + (std::ptrdiff_t)(pos + n) * channels,
                  input);
        const int32_t got = r.processStreamBuffer(input, n, tmp.data(), channels);
        out.insert(out.end(), tmp.begin(), tmp.begin() + got * channels);
    }
    const int32_t got = r.processStreamBuffer(input, 0, tmp.data(), channels);
    out.insert(out.end(), tmp.begin(), tmp.begin() + got * channels);
    return out;
}

// Amplitude and phase of a known frequency by correlation over a window.
std::pair<double, double> measure(const std::vector<float>& v, double hz, double rate, size_t from, size_t count)
{
    double s = 0, c = 0;
    for (size_t i = from; i < from + count; ++i)
    {
        const double w = 2.0 * M_PI * hz * (double) i / rate;
        s += v[i] * std::sin(w);
        c += v[i] * std::cos(w);
    }
    return { 2.0 * std::hypot(s, c) / (double) count, std::atan2(c, s) };
}
} // namespace

TEST(Resampler, TableShapeFollowsTheRates)
{
    struct Case
    {
        int32_t src, dst;
        int32_t phases;
        double cutoff;
    };
    for (const Case c :
         { Case{ 44100, 48000, 160, 1.0 }, Case{ 48000, 44100, 147, 0.91875 }, Case{ 48000, 48000, 1, 1.0 } })
    {
        Resampler r;
        r.init(c.src, c.dst, 5);
        EXPECT_EQ(r.getNumPhases(), c.phases);
        EXPECT_DOUBLE_EQ(r.getCutoff(), c.cutoff);
        EXPECT_EQ(r.getPhaseTable().size(), (size_t) c.phases + 1);
    }
    Resampler same;
    same.init(48000, 48000, 5);
    // Row 1 (= row 0 shifted) has the centre tap 1 at the middle of the window.
    EXPECT_FLOAT_EQ(same.getPhaseTable()[1][4], 1.0f);
}

TEST(Resampler, SineKeepsFrequencyAndLevelThereAndBack)
{
    const double hz = 997.0;
    const auto x = sine(hz, 44100, 44100 / 2, 0.5f, 2);
    Resampler up, down;
    up.init(44100, 48000, 25);
    down.init(48000, 44100, 25);
    const auto y = streamConvert(up, x, 2, 512);
    EXPECT_NEAR((double) y.size() / 2, std::ceil(x.size() / 2 * 48000.0 / 44100.0), 1.0);
    // At 48 kHz the left channel holds the same tone (a phase that stays put over 20000 frames), level and no delay.
    std::vector<float> left48(y.size() / 2);
    for (size_t i = 0; i < left48.size(); ++i)
        left48[i] = y[2 * i];
    const auto [level, phase] = measure(left48, hz, 48000, 2000, 20000);
    EXPECT_NEAR(level, 0.5, 0.005);
    EXPECT_NEAR(phase, 0.0, 0.01);

    const auto z = streamConvert(down, y, 2, 333);
    ASSERT_GE(z.size(), x.size());
    double maxErr = 0;
    for (size_t i = 2000; i < x.size() - 2000; ++i)
        maxErr = std::max(maxErr, (double) std::abs(z[i] - x[i]));
    EXPECT_LT(maxErr, 0.005);
}

TEST(Resampler, StreamCountsAndFirstOutputMatchBlockUse)
{
    const auto x = sine(440, 44100, 1000, 0.8f);
    Resampler r;
    r.init(44100, 48000, 5);
    const auto y = streamConvert(r, x, 1, 256);
    EXPECT_EQ(y.size(), 1089u);
    std::vector<float> block(1089);
    r.resampleBlock(x.data(), 1000, block.data(), 1089, 1);
    EXPECT_FLOAT_EQ(y[0], block[0]);
    for (size_t i = 10; i < 1070; ++i)
        ASSERT_NEAR(y[i], block[i], 1e-4) << i;
}

TEST(Resampler, EqualRatesPassTheSignal)
{
    const auto x = sine(1000, 48000, 3000, 0.7f, 2);
    Resampler r;
    r.init(48000, 48000, 5);
    const auto y = streamConvert(r, x, 2, 1024);
    ASSERT_EQ(y.size(), x.size());
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i], 1e-6) << i;
}

TEST(Resampler, RefusesMisuse)
{
    Resampler r;
    EXPECT_EQ(r.getStreamBuffer(1024, 1), nullptr); // no init
    r.init(44100, 48000, 5);
    EXPECT_EQ(r.getStreamBuffer(5, 1), nullptr);  // shorter than the 10-tap filter
    EXPECT_NE(r.getStreamBuffer(10, 1), nullptr); // equal is reported but allowed
    float* input = r.getStreamBuffer(64, 1);
    float other[64] = {};
    float out[128];
    EXPECT_EQ(r.processStreamBuffer(other, 64, out, 1), -1);
    EXPECT_GE(r.processStreamBuffer(input, 64, out, 1), 0);

    // A block input shorter than the kernel still gives every output frame.
    const float shortIn[3] = { 1, 1, 1 };
    std::vector<float> blockOut(40, 9.0f);
    r.resampleBlock(shortIn, 3, blockOut.data(), 40, 1);
    EXPECT_EQ(blockOut.back(), 0.0f);
    EXPECT_NE(blockOut[1], 9.0f);
}

TEST(Resampler, SixteenBitCallsContinueOneStream)
{
    std::vector<int16_t> pcm(2 * 10000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = (int16_t) (20000.0 * std::sin(0.01 * (double) (i / 2)));
    Resampler whole, split;
    whole.init(22050, 44100, 5);
    split.init(22050, 44100, 5);
    const auto a = whole.process(pcm, 2); // 10000 frames through an 8192-frame stream: several chunks
    auto b = split.process(std::vector<int16_t>(pcm.begin(), pcm.begin() + 8000), 2);
    const auto b2 = split.process(std::vector<int16_t>(pcm.begin() + 8000, pcm.end()), 2);
    b.insert(b.end(), b2.begin(), b2.end());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_LE(a.size(), 2u * (20000 + 128));
    EXPECT_GE(a.size(), 2u * (20000 - 16));
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1) << i;

    Resampler empty;
    empty.init(44100, 48000);
    EXPECT_TRUE(empty.process(std::vector<uint8_t>(), 1).empty());

    // Out-of-range values are clipped.
    Resampler loud;
    loud.init(48000, 48000);
    std::vector<int16_t> big(4000, 32767);
    for (size_t i = 0; i < big.size(); i += 2)
        big[i] = -32768;
    const auto clipped = loud.process(big, 1);
    ASSERT_GT(clipped.size(), 100u);
    for (size_t i = 20; i < clipped.size() - 20; ++i)
        ASSERT_TRUE(clipped[i] == 32767 || clipped[i] == -32768) << i << " " << clipped[i];
}

TEST(Resampler, LinearResample)
{
    const std::vector<float> src{ 0, 1, 2, 3, 4, 5, 6, 7 };
    std::vector<float> dst(6, 9.0f);
    linearResample(src.data(), 8, 1, -2.5, 1.0, dst.data(), 6);
    EXPECT_EQ(dst, (std::vector<float>{ 0, 0, 0, 0.5f, 1.5f, 2.5f }));

    const std::vector<float> stereo{ 0, 10, 1, 11, 2, 12, 3, 13, 4, 14 };
    std::vector<float> st(6, 9.0f);
    linearResample(stereo.data(), 5, 2, 3.0, 1.0, st.data(), 3);
    EXPECT_EQ(st, (std::vector<float>{ 3, 13, 4, 14, 0, 0 }));

    std::vector<float> half(4, 9.0f);
    linearResample(src.data(), 8, 1, 0.0, 0.5, half.data(), 4);
    EXPECT_EQ(half, (std::vector<float>{ 0, 0.5f, 1, 1.5f }));
}

TEST(Resampler, WavFileConversion)
{
    const auto dir = std::filesystem::temp_directory_path() / ("zbdsp-src-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string src = (dir / "in.wav").string(), dst = (dir / "out.wav").string(),
                      same = (dir / "same.wav").string();
    ASSERT_TRUE(audioWrite(src, sine(1000, 44100, 5000, 0.5f, 2), 44100, 2));

    const auto refused = resampleWavFile(src, src, 48000);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorCode, -1);
    EXPECT_NE(refused.message.find(src), std::string::npos);
    EXPECT_FALSE(resampleWavFile((dir / "missing.wav").string(), dst, 48000).ok);

    ASSERT_TRUE(resampleWavFile(src, dst, 48000).ok);
    std::vector<float> out;
    int32_t rate = 0, channels = 0;
    ASSERT_TRUE(readWavFile(dst, out, rate, channels, 0).ok);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(out.size(), 2u * (size_t) std::ceil(5000 * 48000.0 / 44100.0));

    ASSERT_TRUE(resampleWavFile(src, same, 44100).ok);
    std::vector<float> copy, original;
    ASSERT_TRUE(readWavFile(same, copy, rate, channels, 0).ok);
    ASSERT_TRUE(readWavFile(src, original, rate, channels, 0).ok);
    EXPECT_EQ(copy, original);
    std::filesystem::remove_all(dir);
}
