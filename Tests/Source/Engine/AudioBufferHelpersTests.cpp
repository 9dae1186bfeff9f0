#include "Engine/Source/AudioBufferHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pryx::test
{
namespace
{
struct PanCase
{
    int law;
    float pan;
    double left;
    double right;
};

const double Root2 = std::sqrt(2.0);
const double Pi = 3.14159265358979323846;

std::vector<PanCase> PanCases()
{
    const double c8 = std::cos(Pi / 8.0);
    const double s8 = std::sin(Pi / 8.0);
    const double half = std::sqrt(0.5);
    return {
        // constant power, 0 dB centre (also every law outside 1..5)
        { 0, 0.0f, Root2, 0.0 },
        { 0, 0.25f, Root2 * c8, Root2 * s8 },
        { 0, 0.5f, 1.0, 1.0 },
        { 0, 1.0f, 0.0, Root2 },
        { 7, 0.25f, Root2 * c8, Root2 * s8 },
        { -1, 0.25f, Root2 * c8, Root2 * s8 },
        { -1, 0.5f, 1.0, 1.0 },
        // constant power, -3 dB centre
        { 1, 0.0f, 1.0, 0.0 },
        { 1, 0.25f, c8, s8 },
        { 1, 0.5f, half, half },
        { 1, 1.0f, 0.0, 1.0 },
        // square root, 0 dB centre
        { 2, 0.0f, Root2, 0.0 },
        { 2, 0.25f, Root2 * std::sqrt(0.75), Root2 * 0.5 },
        { 2, 0.5f, 1.0, 1.0 },
        { 2, 1.0f, 0.0, Root2 },
        // square root, -3 dB centre
        { 3, 0.0f, 1.0, 0.0 },
        { 3, 0.25f, std::sqrt(0.75), 0.5 },
        { 3, 0.5f, half, half },
        { 3, 1.0f, 0.0, 1.0 },
        // linear
        { 4, 0.0f, 1.0, 0.0 },
        { 4, 0.25f, 0.75, 0.25 },
        { 4, 0.5f, 0.5, 0.5 },
        { 4, 1.0f, 0.0, 1.0 },
        // balance
        { 5, 0.0f, 1.0, 0.0 },
        { 5, 0.25f, 1.0, 0.5 },
        { 5, 0.5f, 1.0, 1.0 },
        { 5, 0.75f, 0.5, 1.0 },
        { 5, 1.0f, 0.0, 1.0 },
        // the snaps near the centre and the sides give the exact end values
        { 0, 0.49995f, 1.0, 1.0 },
        { 0, 0.99995f, 0.0, Root2 },
        { 0, 0.00005f, Root2, 0.0 },
        { 3, 0.50005f, half, half },
    };
}
} // namespace

TEST(PanGains, MatchesTheAnalyticLaws)
{
    for (const auto& c : PanCases())
    {
        float left = -5.0f;
        float right = -5.0f;
        PanGains(c.law, c.pan, left, right);
        SCOPED_TRACE(testing::Message() << "law " << c.law << " pan " << c.pan);
        EXPECT_NEAR(left, c.left, 1e-6);
        EXPECT_NEAR(right, c.right, 1e-6);
    }
}

TEST(PanGains, LawZeroIsExactlyUnityAtTheCentreAndConstantPowerElsewhere)
{
    float left = 0.0f;
    float right = 0.0f;
    PanGains(0, 0.5f, left, right);
    EXPECT_EQ(left, 1.0f);
    EXPECT_EQ(right, 1.0f);

    for (float pan = 0.01f; pan < 1.0f; pan += 0.037f)
    {
        PanGains(0, pan, left, right);
        EXPECT_NEAR(double(left) * left + double(right) * right, 2.0, 1e-6) << pan;
    }
}

TEST(ApplyStereoGain, RampsFromThePreviousGainsAndStoresTheNewOnes)
{
    juce::AudioBuffer<float> buffer(2, 100);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 1.0f, 100);

    float previous[2] = { 0.0f, 0.0f };
    ApplyStereoGain(buffer, 100, 0.5f, 4, 0.25f, previous);
    // linear law at 0.25: 0.75 and 0.25, times 0.5
    EXPECT_FLOAT_EQ(previous[0], 0.375f);
    EXPECT_FLOAT_EQ(previous[1], 0.125f);
    EXPECT_FLOAT_EQ(buffer.getSample(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(buffer.getSample(1, 0), 0.0f);
    EXPECT_NEAR(buffer.getSample(0, 99), 0.375f * 99.0f / 100.0f, 1e-5);
    EXPECT_NEAR(buffer.getSample(1, 50), 0.125f * 50.0f / 100.0f, 1e-5);

    // Without previous gains the gains apply flat.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 1.0f, 100);
    ApplyStereoGain(buffer, 100, 2.0f, 5, 0.25f, nullptr);
    EXPECT_FLOAT_EQ(buffer.getSample(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(buffer.getSample(1, 99), 1.0f);
}

TEST(ApplyStereoGain, ZeroGainClearsAndMonoIsLeftAlone)
{
    juce::AudioBuffer<float> stereo(2, 16);
    stereo.clear();
    stereo.setSample(0, 3, 0.8f);
    float previous[2] = { 0.7f, 0.6f };
    ApplyStereoGain(stereo, 16, 0.0f, 0, 0.5f, previous);
    EXPECT_EQ(stereo.getMagnitude(0, 16), 0.0f);
    EXPECT_EQ(previous[0], 0.0f);
    EXPECT_EQ(previous[1], 0.0f);

    juce::AudioBuffer<float> mono(1, 16);
    juce::FloatVectorOperations::fill(mono.getWritePointer(0), 0.5f, 16);
    float monoPrevious[2] = { 1.0f, 1.0f };
    ApplyStereoGain(mono, 16, 0.0f, 0, 0.0f, monoPrevious);
    EXPECT_EQ(mono.getSample(0, 7), 0.5f);
    EXPECT_EQ(monoPrevious[0], 1.0f);
}

struct DelayCase
{
    int delay;
    int block;
};

TEST(DelayBlock, DelaysAStreamBySamplesAcrossBlocks)
{
    const std::vector<DelayCase> cases = { { 0, 64 }, { 10, 64 }, { 64, 64 }, { 100, 64 }, { 300, 32 }, { 1, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " block " << c.block);
        SampleFifo fifo;
        const int blocks = (c.delay / c.block) + 4;
        int64_t t = 0;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer(2, c.block);
            for (int i = 0; i < c.block; ++i)
            {
                buffer.setSample(0, i, float(t + i + 1));
                buffer.setSample(1, i, -float(t + i + 1));
            }
            const bool wrote = DelayBlock(c.delay, buffer, fifo);
            // Delayed audio reaches this block once its end passes the delay.
            EXPECT_EQ(wrote, c.delay <= 0 || t + c.block > c.delay) << "block " << b;
            for (int i = 0; i < c.block; ++i)
            {
                const int64_t source = t + i - c.delay;
                const float expected = source < 0 ? 0.0f : float(source + 1);
                ASSERT_EQ(buffer.getSample(0, i), expected) << "block " << b << " sample " << i;
                ASSERT_EQ(buffer.getSample(1, i), -expected);
            }
            t += c.block;
        }
        if (c.delay > 0)
        {
            // The line holds exactly the delay between blocks and stops growing.
            EXPECT_EQ(fifo.GetNumAvailable(), c.delay);
            EXPECT_LE(fifo.GetCapacity(), c.delay + 2 * c.block);
        }
    }
}

TEST(DelayBlock, FirstBlocksOfALongDelay)
{
    SampleFifo fifo;
    juce::AudioBuffer<float> buffer(1, 64);
    juce::FloatVectorOperations::fill(buffer.getWritePointer(0), 1.0f, 64);
    EXPECT_FALSE(DelayBlock(100, buffer, fifo));
    EXPECT_EQ(buffer.getMagnitude(0, 64), 0.0f);

    juce::FloatVectorOperations::fill(buffer.getWritePointer(0), 1.0f, 64);
    EXPECT_TRUE(DelayBlock(100, buffer, fifo));
    EXPECT_EQ(buffer.getMagnitude(0, 36), 0.0f);
    EXPECT_EQ(buffer.getMagnitude(36, 28), 1.0f);
}

TEST(SampleFifo, ReadsNeedEnoughSamplesAndStorageStopsGrowing)
{
    SampleFifo fifo;
    juce::AudioBuffer<float> in(2, 511);
    for (int i = 0; i < 511; ++i)
    {
        in.setSample(0, i, float(i));
        in.setSample(1, i, float(-i));
    }
    fifo.Write(in);
    ASSERT_EQ(fifo.GetNumChannels(), 2);
    ASSERT_EQ(fifo.GetNumAvailable(), 511);

    juce::AudioBuffer<float> out(2, 512);
    out.clear();
    EXPECT_EQ(fifo.Read(out, 512), pz::Result_OutOfRange);
    EXPECT_EQ(fifo.GetNumAvailable(), 511);
    EXPECT_EQ(out.getMagnitude(0, 512), 0.0f);

    EXPECT_EQ(fifo.Read(out, 300), pz::Result_Success);
    EXPECT_EQ(out.getSample(0, 299), 299.0f);
    EXPECT_EQ(out.getSample(1, 10), -10.0f);
    EXPECT_EQ(fifo.GetNumAvailable(), 211);

    // What is left comes out in order.
    juce::AudioBuffer<float> rest(2, 211);
    ASSERT_EQ(fifo.Read(rest, 211), pz::Result_Success);
    EXPECT_EQ(rest.getSample(0, 0), 300.0f);
    EXPECT_EQ(rest.getSample(1, 210), -510.0f);
    EXPECT_EQ(fifo.GetNumAvailable(), 0);

    // Steady writes and reads of one block size reuse the storage.
    juce::AudioBuffer<float> block(2, 128);
    block.clear();
    fifo.Write(block);
    const int64_t capacity = fifo.GetCapacity();
    for (int i = 0; i < 50; ++i)
    {
        fifo.Write(block);
        ASSERT_EQ(fifo.Read(block, 128), pz::Result_Success);
    }
    EXPECT_EQ(fifo.GetCapacity(), capacity);
    EXPECT_EQ(fifo.GetNumAvailable(), 128);
}

TEST(Interleaving, RoundTripsAndFillsMissingChannelsWithSilence)
{
    // 7 samples exercise the groups of four and the remainder.
    juce::AudioBuffer<float> planar(3, 7);
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 7; ++k)
            planar.setSample(c, k, float(c * 100 + k));

    std::vector<float> interleaved(7 * 4, -1.0f);
    Interleave(planar, interleaved.data(), 7, 4);
    for (int k = 0; k < 7; ++k)
    {
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(interleaved[size_t(k * 4 + c)], float(c * 100 + k));
        ASSERT_EQ(interleaved[size_t(k * 4 + 3)], 0.0f);
    }

    juce::AudioBuffer<float> back(3, 10);
    back.clear();
    Deinterleave(interleaved.data(), back, 7, 4, 2);
    EXPECT_FALSE(back.hasBeenCleared());
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(back.getSample(c, 0), 0.0f);
        EXPECT_EQ(back.getSample(c, 1), 0.0f);
        for (int k = 0; k < 7; ++k)
            ASSERT_EQ(back.getSample(c, k + 2), float(c * 100 + k));
        EXPECT_EQ(back.getSample(c, 9), 0.0f);
    }

    // Past the destination's end nothing is written.
    juce::AudioBuffer<float> small(2, 3);
    small.clear();
    Deinterleave(interleaved.data(), small, 7, 4, 1);
    EXPECT_EQ(small.getSample(0, 2), 1.0f);
    EXPECT_EQ(small.getSample(1, 1), 100.0f);
}
} // namespace pryx::test
