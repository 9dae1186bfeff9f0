#include "../common/BuiltInEffectsTestSupport.h"

#include "effects/nodes/DelayNode.h"
#include "effects/nodes/EnvelopeDetector.h"
#include "effects/nodes/GainNode.h"
#include "effects/nodes/QuadratureOscillator.h"
#include "effects/nodes/ZBAudioBuffer.h"

#include <cmath>
#include <numeric>

using namespace builtin_fx_test;

namespace
{
TEST (QuadratureOscillator, RotatesAtItsStepAndStaysOnTheUnitCircle)
{
    QuadratureOscillator still;
    for (int i = 0; i < 5000; ++i)
        still.advance();
    EXPECT_EQ (still.value(), 1.0f);

    QuadratureOscillator osc;
    osc.setStep (2.0 * M_PI / 48000.0);
    osc.setOffset (M_PI / 2.0);
    for (int i = 1; i <= 48000; ++i)
    {
        const double theta = 2.0 * M_PI * (i - 1) / 48000.0;
        if (i % 997 == 0)
        {
            EXPECT_NEAR (osc.value(), std::cos (theta), 2e-3) << i;
            EXPECT_NEAR (osc.offsetValue(), -std::sin (theta), 2e-3) << i;
            EXPECT_NEAR (std::hypot (osc.cosine, osc.sine), 1.0, 1e-5) << i;
        }
        osc.advance();
    }
    EXPECT_NEAR (osc.value(), 1.0, 2e-3); // one whole cycle
}

TEST (GainNode, JumpsBeforeItsFirstBlockAndGlidesOver20msAfter)
{
    const uint32_t rate = 48000;
    GainNode node;
    node.init (rate, 2);
    node.setGain (0.5f);
    std::vector<float> block (64, 0.8f);
    node.process (block.data(), block.data(), 32);
    for (float x : block)
        EXPECT_EQ (x, 0.4f);

    node.setGain (1.0f);
    const int rampFrames = (int) (0.02 * rate);
    std::vector<float> ones ((size_t) (rampFrames + 64) * 2, 1.0f);
    node.process (ones.data(), ones.data(), (uint32_t) (rampFrames + 64));
    // Linear: halfway through, halfway there.
    EXPECT_NEAR (ones[(size_t) (rampFrames / 2) * 2], 0.75f, 1e-3f);
    EXPECT_NEAR (ones[(size_t) (rampFrames - 2) * 2], 1.0f, 1e-3f);
    EXPECT_EQ (ones.back(), 1.0f);
    EXPECT_EQ (node.getGain(), 1.0f);
}

TEST (GainNode, SmallRetargetDuringARampKeepsItsIncrement)
{
    SmoothParameter p;
    p.setLength (100.0f);
    p.jumpTo (0.0f);
    p.updateRampIncrement (1.0f);
    p.advance();
    const float increment = p.increment;
    p.updateRampIncrement (1.0f + increment * 0.5f);
    EXPECT_EQ (p.increment, increment);
    p.updateRampIncrement (2.0f); // a larger move re-times the ramp
    EXPECT_NE (p.increment, increment);
}

TEST (DelayNode, DelaysWholeFramesAcrossCalls)
{
    DelayNode node;
    node.init (48000, 2, 1.0f);
    node.setDelayTime (1.0f);
    EXPECT_EQ (node.getDelaySamples(), 96000);

    DelayNode shortDelay;
    shortDelay.init (1000, 2, 0.1f);
    // 2.5 frames: whole frames only, so left stays left.
    shortDelay.setDelayTime (0.0025f);
    EXPECT_EQ (shortDelay.getDelaySamples(), 4);
    std::vector<float> in (2 * 300), out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float) (i % 2 == 0 ? i : -(double) i);
    for (size_t start = 0; start < 300; start += 50) // several calls, in place
    {
        std::copy (in.begin() + (long) start * 2, in.begin() + (long) (start + 50) * 2, out.begin() + (long) start * 2);
        shortDelay.process (out.data() + start * 2, out.data() + start * 2, 50);
    }
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ (out[i], i < 4 ? 0.0f : in[i - 4]) << i;

    DelayNode none;
    none.init (44100, 1, 0.5f);
    none.setDelayTime (0.0f);
    auto x = sine (100, 44100, 64, 1);
    auto y = x;
    none.process (y.data(), y.data(), 64);
    EXPECT_EQ (x, y);
}

TEST (DelayNode, TimeBeyondTheMaximumIsReportedOnceAndHeldAtTheMaximum)
{
    DelayNode node;
    node.init (1000, 1, 0.1f);
    ErrorCount reports;
    node.setDelayTime (5.0f);
    EXPECT_EQ (reports.finish(), 1u);
    EXPECT_NE (reports.reportText().find ("delayTimeSecs >= 0 && delayTimeSecs <= maxDelaySecs"), std::string::npos);
    EXPECT_EQ (node.getDelaySamples(), 100);
    std::vector<float> in (1000);
    std::iota (in.begin(), in.end(), 1.0f);
    auto out = in;
    node.process (out.data(), out.data(), 1000);
    EXPECT_EQ (out[100], 1.0f);
    EXPECT_EQ (out[999], 900.0f);
}

TEST (ResizableModDelayLine, WithoutDepthIsAPlainFractionalDelay)
{
    ResizableModDelayLine line;
    line.init (64.0f, 48000.0f, 0.5f, 0.0f);
    EXPECT_EQ (line.getLength(), 64u + 7u);
    std::vector<float> outs;
    for (int i = 0; i < 200; ++i)
    {
        outs.push_back (line.read (10.5f));
        line.write ((float) i);
    }
    // Read before write: after n writes a delay of d reads the sample written d samples before the next one.
    EXPECT_FLOAT_EQ (outs[150], 150.0f - 10.5f);
}

TEST (ZBAudioBuffer, UnusualSizesAreReportedAndStillMade)
{
    ZBAudioBuffer buffer;
    ErrorCount reports;
    buffer.init (3, 32);
    EXPECT_EQ (reports.finish(), 1u);
    EXPECT_NE (reports.reportText().find ("Strange numCh: 3"), std::string::npos);
    EXPECT_EQ (buffer.getNumChannels(), 3u);
    buffer.getChannel (2)[31] = 1.0f;
    EXPECT_EQ (buffer.getChannels()[2][31], 1.0f);
}

TEST (EnvelopeDetector, CoefficientsDbOutputAndRefusedTimes)
{
    EnvelopeDetector detector (48000.0f, EnvelopeDetector::peak, 64);
    EXPECT_FLOAT_EQ (detector.getAttackCoefficient(), (float) std::exp (-0.99967235 / 48.0));
    detector.setDbOutput (true);
    EXPECT_EQ (detector.detect (0.0f), -96.0f);

    const float before = detector.getAttackCoefficient();
    ErrorCount reports;
    detector.setAttackTime (0.0f);
    EXPECT_EQ (reports.finish(), 1u);
    EXPECT_EQ (detector.getAttackCoefficient(), before);

    ErrorCount windowReports;
    EnvelopeDetector odd (48000.0f, EnvelopeDetector::rms, 48);
    EXPECT_EQ (windowReports.finish(), 1u);

    // RMS mode of a full-scale square wave settles at 1.
    EnvelopeDetector rms (48000.0f, EnvelopeDetector::rms, 32);
    std::vector<float> square (32);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = i % 2 ? 1.0f : -1.0f;
    float level = 0.0f;
    for (int i = 0; i < 2000; ++i)
        level = rms.detectRms (square.data(), 32);
    EXPECT_NEAR (level, 1.0f, 1e-4f);
}
} // namespace

#include "effects/nodes/DynamicsCompressorNode.h"

namespace
{
TEST (DynamicsCompressorNode, QueuesOneBlockWhateverTheCallSizes)
{
    DynamicsCompressorNode whole, pieces;
    whole.init (48000, 2);
    pieces.init (48000, 2);
    auto x = sine (250, 48000, 320, 2, 0.8f);
    auto a = x, b = x;
    whole.processInterleaved (a.data(), a.data(), 320);
    // Odd call sizes give the same samples: the kernel always sees whole 32-frame blocks.
    size_t done = 0;
    for (uint32_t n : { 5u, 27u, 1u, 63u, 100u, 124u })
    {
        pieces.processInterleaved (b.data() + done * 2, b.data() + done * 2, n);
        done += n;
    }
    ASSERT_EQ (done, 320u);
    EXPECT_EQ (a, b);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (a[(size_t) i], 0.0f);
    EXPECT_NE (a[66], 0.0f); // frame 33: the second sample of the sine

    ErrorCount reports;
    std::vector<float> left (31), right (31);
    float* channels[2] = { left.data(), right.data() };
    whole.process (channels, channels, 31);
    EXPECT_EQ (reports.finish(), 1u);
    EXPECT_NE (reports.reportText().find ("numFrames must be a multiple of 32"), std::string::npos);
}
} // namespace
