#include "Engine/Source/AudioStretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Point = AudioStretchBase::SyncPoint;

std::vector<std::pair<int64_t, int64_t>> Positions(const AudioStretchBase& s)
{
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const Point& p : s.GetSyncPoints())
        out.emplace_back(p.sourcePosition, p.timelinePosition);
    return out;
}

// A 441 Hz sine that records what the stretcher asks for.
struct SineProvider final : AudioStretchBase::IInputProvider
{
    std::vector<int64_t> requests;
    void ReadInput(int64_t position, int frames, float* destination) override
    {
        requests.push_back(position);
        for (int k = 0; k < frames; ++k)
            destination[k] = static_cast<float>(std::sin(2.0 * 3.141592653589793 * 441.0 * double(position + k) / 44100.0));
    }
};
} // namespace

TEST(AudioStretch, SyncPointsGetAnImplicitStartAndSkipPointsOutOfOrder)
{
    CAudioStretch s(44100, 1);
    s.SetSyncPoints({ Point { 100, 200 }, Point { 50, 300 } });
    using P = std::vector<std::pair<int64_t, int64_t>>;
    EXPECT_EQ(Positions(s), (P { { 0, 0 }, { 100, 200 } }));
    EXPECT_TRUE(s.GetSyncPoints().front().flag);

    // A list that starts at (0, 0) is taken as it is.
    s.SetSyncPoints({ Point { 0, 0 }, Point { 400, 100 } });
    EXPECT_EQ(Positions(s), (P { { 0, 0 }, { 400, 100 } }));
    EXPECT_FALSE(s.AddSyncPoints({ Point { 400, 150 } })); // not past the last source position
    EXPECT_TRUE(s.AddSyncPoints({ Point { 500, 150 } }));
}

TEST(AudioStretch, PositionsOnlyInsideTheSyncPoints)
{
    CAudioStretch s(44100, 1);
    EXPECT_FALSE(s.SetPosition(0)); // no points yet
    s.SetSyncPoints({ Point { 0, 0 }, Point { 88200, 44100 } });
    EXPECT_TRUE(s.SetPosition(1000));
    EXPECT_FALSE(s.SetPosition(44101));
    EXPECT_FALSE(s.SetPosition(-1));
    EXPECT_EQ(s.GetPosition(), 1000);

    // The core was moved too: the first window is read at twice the position.
    SineProvider provider;
    s.SetInputProvider(&provider);
    std::vector<float> out(256);
    s.Generate(out.data(), 256);
    ASSERT_FALSE(provider.requests.empty());
    EXPECT_EQ(provider.requests.front(), 2000);
}

TEST(AudioStretch, SampleRateChangeRescalesThePoints)
{
    CAudioStretch s(44100, 2);
    s.SetSyncPoints({ Point { 0, 0 }, Point { 44100, 88200 } });
    s.SetSampleRate(48000);
    EXPECT_EQ(s.GetSampleRate(), 48000);
    using P = std::vector<std::pair<int64_t, int64_t>>;
    EXPECT_EQ(Positions(s), (P { { 0, 0 }, { 48000, 96000 } }));
    EXPECT_EQ(s.GetBlockLength(), 1024); // a 4096-frame window at 48 kHz
    EXPECT_TRUE(s.SetPosition(96000));
}

TEST(AudioStretch, PitchAndRange)
{
    CAudioStretch s(44100, 1);
    EXPECT_TRUE(s.AudioStretchBase::SetPitch(12.0f));
    EXPECT_FLOAT_EQ(s.GetPitchRatio(), 2.0f);
    EXPECT_TRUE(s.AudioStretchBase::SetPitch(-12.0f));
    EXPECT_FLOAT_EQ(s.GetPitchRatio(), 0.5f);
    EXPECT_TRUE(s.SetPitch(3.0f)); // goes to the core

    EXPECT_FALSE(s.SetRange(10, 5));
    EXPECT_TRUE(s.SetRange(5, 10));
    EXPECT_EQ(s.GetRangeStart(), 5);
    EXPECT_EQ(s.GetRangeEnd(), 10);
    EXPECT_TRUE(s.ClearSyncPoints());
    EXPECT_TRUE(s.HasCore());
    EXPECT_EQ(s.GetRangeEnd(), 0);
}
