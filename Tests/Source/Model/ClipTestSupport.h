#pragma once

// A clock installed for the clip model (44100 Hz, a tempo map at 120 bpm: a quarter is half a
// second), clip kinds that take the audio and MIDI rules, and a listener that records clip hints.
#include "../Time/TimeTestSupport.h"
#include "../Engine/ChunkTestSupport.h"
#include "Model/ClipClock.h"
#include "Model/MediaClip.h"
#include "Time/TempoMap.h"
#include "UlvoBasicStream.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <any>
#include <memory>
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

// Writes `buffer` as a 32-bit float WAV, replacing the file.
inline juce::File WriteFloatWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned int>(buffer.getNumChannels()), 32, {}, 0));
    EXPECT_NE(writer, nullptr);
    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
    }
    return file;
}

constexpr int64_t Tick = 1000000; // micro-ticks
constexpr int64_t Q = TimeTest::Quarter;
inline Time Ticks(int64_t ticks) { return Time::FromUTicks(ticks * Tick); }
inline Time Secs(double s) { return Time::FromSeconds(s); }
} // namespace pryx::test
