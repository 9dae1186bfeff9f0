#include "dsp/AudioStretchSyncCore.h"

#include "../core/ReportCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Point = AudioStretchSyncCore::SyncPoint;

// A sine of `frames` frames (silence outside) on every channel; channel 1 at half level so the channels differ.
struct SineSource
{
    double freq = 441.0;
    int64_t frames = kRate;
    int channels = 1;
    std::vector<int64_t> requests;

    void fill(int64_t pos, int n, float* dst)
    {
        requests.push_back(pos);
        for (int k = 0; k < n; ++k)
        {
            const int64_t i = pos + k;
            const float v = (i >= 0 && i < frames) ? float(std::sin(2.0 * kPi * freq * double(i) / kRate)) : 0.0f;
            for (int c = 0; c < channels; ++c)
                dst[size_t(k * channels + c)] = c == 0 ? v : 0.5f * v;
        }
    }
};

std::unique_ptr<AudioStretchSyncCore> makeCore(SineSource& src, std::vector<Point> points)
{
    auto core = std::make_unique<AudioStretchSyncCore>(kRate, src.channels);
    core->setAudioProviderCallback([&src](int64_t pos, int n, float* dst) { src.fill(pos, n, dst); });
    core->setSyncPoints(points);
    return core;
}

std::vector<float> render(AudioStretchSyncCore& core, int frames, int channels, int block = 512)
{
    std::vector<float> out(size_t(frames * channels));
    for (int done = 0; done < frames; done += block)
        core.generate(out.data() + size_t(done * channels), std::min(block, frames - done));
    return out;
}

// Rising zero crossings per second of one channel over [from, to).
double measureFrequency(const std::vector<float>& x, int channels, int channel, int from, int to)
{
    int first = -1, last = -1, crossings = 0;
    for (int k = from + 1; k < to; ++k)
        if (x[size_t((k - 1) * channels + channel)] < 0.0f && x[size_t(k * channels + channel)] >= 0.0f)
        {
            if (first < 0)
                first = k;
            else
                ++crossings;
            last = k;
        }
    return crossings > 0 ? double(crossings) * kRate / double(last - first) : 0.0;
}

double rms(const std::vector<float>& x, int channels, int channel, int from, int to)
{
    double sum = 0.0;
    for (int k = from; k < to; ++k)
        sum += double(x[size_t(k * channels + channel)]) * x[size_t(k * channels + channel)];
    return std::sqrt(sum / std::max(1, to - from));
}
} // namespace

TEST(AudioStretchSyncCore, StretchingKeepsPitchAndScalesLength)
{
    struct Case
    {
        int channels;
        int64_t srcFrames;
        int64_t dstFrames;
    };
    // Slower by 2 (mono and stereo with different channels), and faster by 2.
    for (const Case& c : { Case { 1, kRate, 2 * kRate }, Case { 2, kRate, 2 * kRate }, Case { 1, 2 * kRate, kRate } })
    {
        SCOPED_TRACE(testing::Message() << c.channels << " ch, " << c.srcFrames << " -> " << c.dstFrames);
        SineSource src;
        src.channels = c.channels;
        src.frames = c.srcFrames;
        auto core = makeCore(src, { Point { 0, 0, true }, Point { c.dstFrames, c.srcFrames } });
        const int total = int(c.dstFrames) + kRate / 2;
        const auto out = render(*core, total, c.channels);

        const int w = core->getWindowLength();
        const int from = w, to = int(c.dstFrames) - w;
        for (int ch = 0; ch < c.channels; ++ch)
        {
            EXPECT_NEAR(measureFrequency(out, c.channels, ch, from, to), 441.0, 441.0 * 0.005) << "channel " << ch;
            const double level = (ch == 0 ? 1.0 : 0.5) / std::sqrt(2.0);
            EXPECT_NEAR(rms(out, c.channels, ch, from, to), level, level * 0.15) << "channel " << ch;
        }
        // Past the last point: silence, and the position stays.
        EXPECT_EQ(rms(out, c.channels, 0, int(c.dstFrames) + core->getStepLength(), total), 0.0);
        EXPECT_GE(core->getPosition(), c.dstFrames);
    }
}

TEST(AudioStretchSyncCore, UnitySpeedPassesSourceThroughAfterPriming)
{
    SineSource src;
    src.channels = 2;
    auto core = makeCore(src, { Point { 0, 0, true }, Point { kRate, kRate } });
    const auto out = render(*core, kRate / 2, 2, 300);
    std::vector<float> expected(out.size());
    src.fill(0, kRate / 2, expected.data());
    // The first millisecond is the click smoother's fade in from silence.
    for (size_t i = 2 * 64; i < out.size(); ++i)
        ASSERT_NEAR(out[i], expected[i], 1e-4f) << "sample " << i;
}

TEST(AudioStretchSyncCore, WindowsFollowTheSyncPoints)
{
    // Speed 2 in the first segment, then speed 0.5: each step's window starts at the mapped source position.
    SineSource src;
    src.frames = 10 * kRate;
    auto core = makeCore(src, { Point { 0, 0 }, Point { 8192, 16384 }, Point { 16384, 20480 } });
    const int step = core->getStepLength();
    render(*core, 16384, 1, step);
    ASSERT_EQ(src.requests.size(), size_t(16384 / step));
    for (size_t s = 0; s < src.requests.size(); ++s)
    {
        const int64_t dst = int64_t(s) * step;
        const int64_t expected = dst < 8192 ? 2 * dst : 16384 + (dst - 8192) / 2;
        EXPECT_EQ(src.requests[s], expected) << "step " << s;
    }

    double srcPos = 0, speed = 0, pf = 0;
    EXPECT_EQ(core->getSrcPosSpeedAndPitchFactor(9192, &srcPos, &speed, &pf), 1);
    EXPECT_DOUBLE_EQ(srcPos, 16884.0);
    EXPECT_DOUBLE_EQ(speed, 0.5);
    EXPECT_DOUBLE_EQ(pf, 1.0);

    // Reverse playback: the window ends at the source position.
    src.requests.clear();
    core->setSyncPoints({ Point { 0, 44100 }, Point { 44100, 0 } });
    core->setPosition(1000);
    render(*core, step, 1, step);
    ASSERT_EQ(src.requests.size(), 1u);
    EXPECT_EQ(src.requests[0], 44100 - 1000 - core->getWindowLength());
}

TEST(AudioStretchSyncCore, PitchGlidesAndIsClampedWithReport)
{
    SineSource src;
    auto core = makeCore(src, { Point { 0, 0, false, 0.0, true }, Point { 1000, 1000, false, 12.0 } });
    double srcPos = 0, speed = 0, pf = 0;
    core->getSrcPosSpeedAndPitchFactor(500, &srcPos, &speed, &pf);
    EXPECT_NEAR(pf, std::sqrt(2.0), 1e-12);

    core->setSyncPoints({ Point { 0, 0, false, 7.0 }, Point { 1000, 1000 } });
    core->pitchShift = 7.0;
    zbtest::ReportCounter reports;
    core->getSrcPosSpeedAndPitchFactor(10, &srcPos, &speed, &pf);
    EXPECT_EQ(reports.finish(), 1u);
    EXPECT_NE(reports.reportText().find("netPitchShift out of range"), std::string::npos);
    EXPECT_DOUBLE_EQ(pf, 2.0);
}

TEST(AudioStretchSyncCore, BoundaryStepStopsExactlyAtThePoint)
{
    SineSource src;
    src.frames = 10 * kRate;
    auto core = makeCore(src, { Point { 0, 0 }, Point { 100, 100, true }, Point { 20000, 40000 } });
    std::vector<float> out(size_t(core->getStepLength()));
    core->generate(out.data(), 100);
    EXPECT_EQ(core->getPosition(), 100);
    core->generate(out.data(), 1);
    ASSERT_EQ(src.requests.size(), 2u);
    EXPECT_EQ(src.requests[1], 100);
}

TEST(AudioStretchSyncCore, SeekRestartsCleanly)
{
    // After playing elsewhere, a seek gives exactly what a fresh stretcher seeked there gives.
    SineSource srcA, srcB;
    srcA.frames = srcB.frames = 4 * kRate;
    const std::vector<Point> points { Point { 0, 0, true }, Point { 3 * kRate, 4 * kRate } };
    auto played = makeCore(srcA, points);
    render(*played, 30000, 1);
    played->setPosition(50000);
    auto fresh = makeCore(srcB, points);
    fresh->setPosition(50000);
    EXPECT_EQ(render(*played, 20000, 1), render(*fresh, 20000, 1));
    EXPECT_EQ(played->getPosition(), fresh->getPosition());
}

TEST(AudioStretchSyncCore, BadSetUpIsReportedAndCarriesOn)
{
    struct Case
    {
        int rate;
        int channels;
        uint64_t reports;
        int windowLength;
    };
    for (const Case& c : { Case { 6000, 2, 1, 512 }, Case { 8000, 1, 0, 1024 }, Case { 48000, 2, 0, 4096 },
                           Case { 400000, 2, 0, 32768 }, Case { 400001, 2, 1, 32768 }, Case { 44100, 3, 1, 4096 } })
    {
        zbtest::ReportCounter reports;
        AudioStretchSyncCore core(c.rate, c.channels);
        EXPECT_EQ(reports.finish(), c.reports) << c.rate << " Hz, " << c.channels << " ch";
        EXPECT_EQ(core.getWindowLength(), c.windowLength) << c.rate;
        if (c.reports > 0)
        {
            EXPECT_NE(reports.reportText().find("AudioStretchSyncCore::initialize"), std::string::npos);
        }
    }

    AudioStretchSyncCore core(kRate, 1);
    {
        zbtest::ReportCounter reports;
        core.setSyncPoints({ Point { 5, 0 }, Point { 1000, 1000 } });
        EXPECT_EQ(reports.finish(), 1u);
        EXPECT_EQ(core.getSyncPoints().front().dstPos, 5); // kept all the same
    }
    {
        // No provider: reported, and the window reads as silence.
        zbtest::ReportCounter reports;
        std::vector<float> buf(10, 1.0f);
        core.getAudio(-3, 10, buf.data());
        EXPECT_EQ(reports.finish(), 1u);
        EXPECT_EQ(buf, std::vector<float>(10, 0.0f));
    }
    SineSource src;
    src.frames = 100;
    core.setAudioProviderCallback([&src](int64_t pos, int n, float* dst) { src.fill(pos, n, dst); });
    std::vector<float> buf(10, 7.0f);
    core.getAudio(-3, 10, buf.data());
    ASSERT_EQ(src.requests, std::vector<int64_t> { 0 });
    EXPECT_EQ(buf[0], 0.0f);
    EXPECT_EQ(buf[2], 0.0f);
    EXPECT_EQ(buf[3], 0.0f); // sin(0) from position 0
    EXPECT_NEAR(buf[4], std::sin(2.0 * kPi * 441.0 / kRate), 1e-6);
}
