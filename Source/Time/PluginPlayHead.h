#pragma once

// The play head hosted plug-ins read. The time manager fills the snapshot once per block on the
// audio thread; plug-ins read it on the same thread while they render.
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace pryx
{
class PluginPlayHead final : public juce::AudioPlayHead
{
public:
    struct Snapshot
    {
        int numerator = 4;
        int denominator = 4;
        double loopStartQuarters = 0.0;
        double loopEndQuarters = 0.0;
        juce::AudioPlayHead::FrameRate frameRate;
        double timeInSeconds = 0.0;
        double lastBarStartQuarters = 0.0;
        double positionQuarters = 0.0;
        double editOriginTime = 0.0;
        double bpm = 120.0;
        int64_t timeInSamples = 0;
        bool playing = false;
        bool recording = false;
        bool looping = false;
    };

    Snapshot& GetSnapshot() noexcept { return snapshot; }
    const Snapshot& GetSnapshot() const noexcept { return snapshot; }

    // Always present; bar count and host time are left out.
    juce::Optional<PositionInfo> getPosition() const override;

private:
    Snapshot snapshot;
};
} // namespace pryx
