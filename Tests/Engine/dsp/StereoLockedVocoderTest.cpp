#include "dsp/StereoLockedVocoder.h"

#include "../core/ReportCounter.h"
#include "DspTestSignals.h"
#include "dsp/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kLog2 = 10;
constexpr int kN = 1 << kLog2;
constexpr int kHop = kN / 4;

std::vector<float> sineFrame(int frames, int channels, double cyclesPerFrame, double phase, float rightGain)
{
    std::vector<float> f(size_t(frames * channels));
    for (int k = 0; k < frames; ++k)
    {
        const float v = float(std::sin(2.0 * 3.14159265358979 * cyclesPerFrame * k / frames + phase));
        for (int c = 0; c < channels; ++c)
            f[size_t(k * channels + c)] = c == 0 ? v : rightGain * v;
    }
    return f;
}
} // namespace

TEST(StereoLockedVocoder, FirstFramePassesThroughWindowed)
{
    StereoLockedVocoder v;
    v.init(kLog2, 44100, 1);
    const auto frame = dsp_test::uniformNoise(kN, 3);
    std::vector<float> out(kHop);
    v.process(frame.data(), out.data(), 1.0f, 0.0f);
    const auto window = createAnalysisSynthesisWindow(kN, kHop);
    for (int k = 0; k < kHop; ++k)
        ASSERT_FLOAT_EQ(out[size_t(k)], frame[size_t(k)] * window[size_t(k)] * window[size_t(k)]) << k;
}

TEST(StereoLockedVocoder, PrimedFrameAfterResetComesOutUnchanged)
{
    StereoLockedVocoder v;
    v.init(kLog2, 44100, 2);
    std::vector<float> out(kHop * 2);
    const auto noise = dsp_test::uniformNoise(kN * 2, 5);
    v.process(noise.data(), out.data(), 1.0f, 0.0f);
    v.reset();
    v.primePending = true;
    const auto frame = dsp_test::uniformNoise(kN * 2, 9);
    v.process(frame.data(), out.data(), 1.0f, 0.0f);
    for (int i = 0; i < kHop * 2; ++i)
        ASSERT_NEAR(out[size_t(i)], frame[size_t(i)], 1e-5f) << i;
}

TEST(StereoLockedVocoder, ChannelsShareOneRotation)
{
    // Frames taken at a stretched rate force full processing. Identical channels and channels that differ
    // only in level must both come out with the level relation kept sample by sample.
    for (float rightGain : { 1.0f, 0.5f })
    {
        SCOPED_TRACE(rightGain);
        StereoLockedVocoder v;
        v.init(kLog2, 44100, 2);
        std::vector<float> out(kHop * 2);
        double maxLeft = 0.0;
        for (int step = 0; step < 12; ++step)
        {
            // 20.3 cycles per frame, advancing half a hop of source per hop of output.
            const double phase = 2.0 * 3.14159265358979 * 20.3 * (step * kHop * 0.5) / kN;
            const auto frame = sineFrame(kN, 2, 20.3, phase, rightGain);
            v.process(frame.data(), out.data(), 1.0f, 0.0f);
            for (int k = 0; k < kHop; ++k)
            {
                ASSERT_NEAR(out[size_t(2 * k + 1)], rightGain * out[size_t(2 * k)], 1e-4f) << step << ":" << k;
                maxLeft = std::max(maxLeft, double(std::fabs(out[size_t(2 * k)])));
            }
        }
        EXPECT_NEAR(maxLeft, 1.0, 0.2); // the sine survives at its level
    }
}

TEST(StereoLockedVocoder, SilenceDrainsTheAccumulatorAndBadInitIsReported)
{
    StereoLockedVocoder v;
    v.init(kLog2, 44100, 1);
    const auto frame = dsp_test::uniformNoise(kN, 1);
    const std::vector<float> silence(kN, 0.0f);
    std::vector<float> out(kHop);
    v.process(frame.data(), out.data(), 1.0f, 0.0f);
    const auto window = createAnalysisSynthesisWindow(kN, kHop);
    v.process(silence.data(), out.data(), 1.0f, 0.0f);
    // The earlier frame's second quarter is still in the accumulator.
    for (int k = 0; k < kHop; ++k)
        ASSERT_FLOAT_EQ(out[size_t(k)], frame[size_t(k + kHop)] * window[size_t(k + kHop)] * window[size_t(k + kHop)]);

    zbtest::ReportCounter reports;
    StereoLockedVocoder tiny;
    tiny.init(2, 44100, 1);
    EXPECT_EQ(reports.finish(), 1u);
    EXPECT_EQ(tiny.getFrameLength(), 4);
    EXPECT_EQ(tiny.getHopLength(), 1);
}
