#pragma once

// A looped region drawn as one segment per loop pass: where each pass starts and ends on screen,
// in micro-ticks and in the source data, and whether the region's window cuts it.
#include "Model/ClipRegion.h"
#include "Time/Time.h"
#include "View/ViewTimeline.h"

#include <cstdint>
#include <vector>

namespace pryx
{
struct LoopSegment
{
    int32_t iteration = 0;
    int64_t startX = 0;
    int64_t endX = 0;
    int64_t startUTicks = 0;
    int64_t endUTicks = 0;
    int64_t iterationStartUTicks = 0;
    Time dataStart = Time::FromUTicks(0);
    Time dataEnd = Time::FromUTicks(0);
    bool isFirst = false;
    bool isClippedAtStart = false;
    bool isClippedAtEnd = false;
};

struct MidiLoopSpec
{
    int64_t position = 0;
    int64_t dataStart = 0;
    int64_t loopLength = 0;

    // The raw values of the loop view, read as micro-ticks whatever their kind.
    static MidiLoopSpec FromLoopSpec(const LoopSpec& spec) noexcept;
};

std::vector<LoopSegment> GetLoopSegments(const LoopSpec& spec, const View::ViewTimeline& view);
// Exact integer form for MIDI regions.
std::vector<LoopSegment> GetLoopSegmentsUTicks(const LoopSpec& spec, const View::ViewTimeline& view);
// Time form for audio regions, with a one-sample tolerance at the pass boundaries.
std::vector<LoopSegment> GetLoopSegmentsTime(const LoopSpec& spec, const View::ViewTimeline& view);
} // namespace pryx
