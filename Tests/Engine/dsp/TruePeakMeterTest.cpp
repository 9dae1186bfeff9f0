#include "dsp/TruePeakMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Runs `blocks` blocks of one generated channel through a mono meter; returns the last block's peak.
template <typename Gen>
float settledPeak (Gen gen, int blocks = 4)
{
    ITUTruePeakMeter meter;
    EXPECT_TRUE (meter.init (48000, 1).ok);
    float peak = 0.0f;
    int n = 0;
    for (int b = 0; b < blocks; ++b)
    {
        std::vector<float> block (32);
        for (auto& x : block)
            x = gen (n++);
        peak = meter.process (block.data())[0];
    }
    return peak;
}

TEST (ITUTruePeakMeter, KnownSignalsSettleAtTheStandardsPeaks)
{
    EXPECT_EQ (settledPeak ([] (int) { return 0.0f; }), 0.0f);
    EXPECT_NEAR (settledPeak ([] (int) { return 1.0f; }), 1.00159, 1e-4);
    EXPECT_NEAR (settledPeak ([] (int n) { return n % 2 ? -1.0f : 1.0f; }), 0.91296, 1e-4);
    // A quarter-rate sine whose samples land at +-0.7071: its peaks lie between the samples.
    EXPECT_NEAR (settledPeak ([] (int n) { return (float) std::sin (M_PI / 2.0 * n + M_PI / 4.0); }), 1.00516, 1e-4);
}

TEST (ITUTruePeakMeter, ChannelsAreMeasuredSeparatelyAndRunningPeaksRise)
{
    ITUTruePeakMeter meter;
    ASSERT_TRUE (meter.init (44100, 2).ok);
    std::vector<float> block (64, 0.0f);
    for (int i = 0; i < 32; ++i)
        block[(size_t) i * 2 + 1] = 0.5f;
    float peaks[2] = {};
    float highest = 0.0f;
    for (int b = 0; b < 3; ++b)
    {
        meter.process (block.data(), peaks);
        highest = std::max (highest, peaks[1]); // the step's onset rings above the settled value
    }
    EXPECT_EQ (peaks[0], 0.0f);
    EXPECT_NEAR (peaks[1], 0.5 * 1.00159, 1e-4);
    std::vector<float> quiet (64, 0.0f);
    meter.process (quiet.data(), peaks);
    highest = std::max (highest, peaks[1]);
    EXPECT_EQ (meter.getRunningPeaks()[1], highest);
    EXPECT_GT (highest, 0.5f);
}

TEST (ITUTruePeakMeter, InitRefusesRatesAndChannelCountsOutsideItsRange)
{
    ITUTruePeakMeter meter;
    ASSERT_TRUE (meter.init (48000, 2).ok);
    const auto low = meter.init (999, 1);
    EXPECT_FALSE (low.ok);
    EXPECT_EQ (low.errorCode, -1);
    EXPECT_EQ (low.message, "Invalid sample rate. sr:999 ");
    EXPECT_EQ (meter.getNumChannels(), 2u); // the earlier set-up stays
    EXPECT_EQ (meter.init (1000, 0).message, "Invalid number of channels. numCh:0 ");
    EXPECT_TRUE (meter.init (1000, 1).ok);
    EXPECT_TRUE (meter.init (200000, 1).ok);
    EXPECT_FALSE (meter.init (200001, 1).ok);
}
} // namespace
