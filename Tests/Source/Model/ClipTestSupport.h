#pragma once

// A clock installed for the clip model (44100 Hz, a tempo map at 120 bpm: a quarter is half a
// second), clip kinds that take the audio and MIDI rules, and a listener that records clip hints.
#include "../Time/TimeTestSupport.h"
#include "ChunkTestSupport.h"
#include "Model/ClipClock.h"
#include "Model/MediaClip.h"
#include "Time/TempoMap.h"
#include "UlvoBasicStream.h"

#include <gtest/gtest.h>

#include <any>
#include <utility>
#include <vector>

namespace pryx::test
{
class InstalledClock
{
public:
    InstalledClock() { ClipClock::Install(&clock, &tempo); }
    ~InstalledClock() { ClipClock::Install(nullptr, nullptr); }
    InstalledClock(const InstalledClock&) = delete;
    InstalledClock& operator=(const InstalledClock&) = delete;

    TimeTest::FixedClock clock;
    TempoMap tempo { clock, 120.0 };
};

class AudioKindClip : public MediaClip
{
public:
    int GetClipType() const override { return ClipType_Audio; }
};

class MidiKindClip : public MediaClip
{
public:
    int GetClipType() const override { return ClipType_Midi; }
};

class ClipHintRecorder : public pz::Utils::Listener<EClipChangeHint>
{
public:
    explicit ClipHintRecorder(MediaClip& clip) { StartListening(&clip); }

    // (hint, payload index or -1 without an int payload)
    std::vector<std::pair<EClipChangeHint, int>> hints;

protected:
    void onNotification(const pz::Utils::Notification<EClipChangeHint>& n) override
    {
        const int* index = std::any_cast<int>(&n.data);
        hints.emplace_back(n.hint, index != nullptr ? *index : -1);
    }
};

constexpr int64_t Tick = 1000000; // micro-ticks
constexpr int64_t Q = TimeTest::Quarter;
inline Time Ticks(int64_t ticks) { return Time::FromUTicks(ticks * Tick); }
inline Time Secs(double s) { return Time::FromSeconds(s); }
} // namespace pryx::test
