// Loop segments: one segment per loop pass of a looped region, in micro-ticks for MIDI regions and
// in time values for audio ones.
#include "../Time/TimeTestSupport.h"
#include "ClipTestSupport.h"
#include "Model/ClipClock.h"
#include "Model/LoopSegments.h"
#include "Time/TempoMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace pryx::test
{
namespace
{
constexpr int64_t D = 7 * Q; // data start


LoopSpec MidiSpec(int64_t position, int64_t start, int64_t end, int64_t length)
{
    LoopSpec spec;
    spec.tPosition = Time::FromUTicks(position);
    spec.tRenderStart = Time::FromUTicks(start);
    spec.tRenderEnd = Time::FromUTicks(end);
    spec.tDataStart = Time::FromUTicks(D);
    spec.tDataLength = Time::FromUTicks(length);
    spec.tDataLengthStretched = Time::FromUTicks(length);
    spec.IsLoop = true;
    return spec;
}

struct Row
{
    int64_t start, end, iterationStart, dataStart, dataEnd;
    bool clippedStart, clippedEnd;
};

struct Case
{
    const char* name;
    int64_t position, start, end, length;
    std::vector<Row> rows;
};
} // namespace

TEST(LoopSegments, MidiPassesTable)
{
    InstalledClock clock;
    const View::ViewTimeline view;
    const std::vector<Case> cases {
        { "whole passes", 0, 0, 3 * Q, Q,
          { { 0, Q, 0, D, D + Q, false, false }, { Q, 2 * Q, Q, D, D + Q, false, false }, { 2 * Q, 3 * Q, 2 * Q, D, D + Q, false, false } } },
        { "cut at both ends", 0, Q / 2, 5 * Q / 2, Q,
          { { Q / 2, Q, 0, D + Q / 2, D + Q, true, false }, { Q, 2 * Q, Q, D, D + Q, false, false }, { 2 * Q, 5 * Q / 2, 2 * Q, D, D + Q / 2, false, true } } },
        { "anchor ten loops back", -10 * Q, Q / 4, 2 * Q, Q,
          { { Q / 4, Q, 0, D + Q / 4, D + Q, true, false }, { Q, 2 * Q, Q, D, D + Q, false, false } } },
        { "empty window", 0, Q, Q, Q, {} },
        { "no loop length", 0, 0, Q, 0, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto segments = GetLoopSegments(MidiSpec(c.position, c.start, c.end, c.length), view);
        ASSERT_EQ(segments.size(), c.rows.size());
        for (size_t i = 0; i < segments.size(); ++i)
        {
            const auto& s = segments[i];
            const auto& r = c.rows[i];
            EXPECT_EQ(s.iteration, int32_t(i));
            EXPECT_EQ(s.isFirst, i == 0);
            EXPECT_EQ(s.startUTicks, r.start);
            EXPECT_EQ(s.endUTicks, r.end);
            EXPECT_EQ(s.iterationStartUTicks, r.iterationStart);
            EXPECT_EQ(s.dataStart, Time::FromUTicks(r.dataStart));
            EXPECT_EQ(s.dataEnd, Time::FromUTicks(r.dataEnd));
            EXPECT_EQ(s.isClippedAtStart, r.clippedStart);
            EXPECT_EQ(s.isClippedAtEnd, r.clippedEnd);
            EXPECT_EQ(s.startX, view.TimeToX(Time::FromUTicks(r.start)));
            EXPECT_EQ(s.endX, view.TimeToX(Time::FromUTicks(r.end)));
        }
    }
}

TEST(LoopSegments, NotLoopedIsOneSegmentOverTheWindow)
{
    InstalledClock clock;
    auto spec = MidiSpec(Q, Q, 9 * Q, 2 * Q);
    spec.IsLoop = false;
    const auto segments = GetLoopSegments(spec, View::ViewTimeline {});
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].startUTicks, Q);
    EXPECT_EQ(segments[0].endUTicks, 9 * Q);
    EXPECT_EQ(segments[0].dataEnd, Time::FromUTicks(D + 2 * Q));
    EXPECT_TRUE(segments[0].isFirst);
    EXPECT_FALSE(segments[0].isClippedAtStart || segments[0].isClippedAtEnd);
}

TEST(LoopSegments, AudioLoopMatchesTheMidiFormForTheSameTimes)
{
    InstalledClock clock; // 120 bpm: a quarter is half a second
    const View::ViewTimeline view(Time::FromSamples(int64_t(0)), 100.0);
    LoopSpec audio;
    audio.clipType = 1;
    audio.IsLoop = true;
    audio.tPosition = Time::FromSeconds(-1.5); // three loops before the render start
    audio.tRenderStart = Time::FromSeconds(0.25);
    audio.tRenderEnd = Time::FromSeconds(1.25);
    audio.tDataStart = Time::FromSeconds(2.0);
    audio.tDataLength = Time::FromSeconds(0.5);
    audio.tDataLengthStretched = Time::FromSeconds(0.5);

    const auto segments = GetLoopSegments(audio, view);
    const auto midi = GetLoopSegments(MidiSpec(-3 * Q, Q / 2, 5 * Q / 2, Q), view);
    ASSERT_EQ(segments.size(), midi.size());
    ASSERT_EQ(segments.size(), 3u);
    for (size_t i = 0; i < segments.size(); ++i)
    {
        EXPECT_EQ(segments[i].iteration, midi[i].iteration);
        EXPECT_EQ(segments[i].startX, midi[i].startX);
        EXPECT_EQ(segments[i].endX, midi[i].endX);
        EXPECT_EQ(segments[i].isClippedAtStart, midi[i].isClippedAtStart);
        EXPECT_EQ(segments[i].isClippedAtEnd, midi[i].isClippedAtEnd);
    }
    EXPECT_NEAR(segments[0].dataStart.GetValue(), 2.25, 1e-4);
    EXPECT_NEAR(segments[2].dataEnd.GetValue(), 2.25, 1e-4);
}
} // namespace pryx::test
