#pragma once

// Stands in a chain for a processor removed with latency while the transport runs: it first plays
// out the removed processor's in-flight output, then delays the audio by the same number of
// samples, so the chain's latency does not change in the middle of playback. The chain drops it
// when the transport stops; it is never persisted.
#include "Engine/Source/DSPProcessor.h"

#include <memory>

namespace pryx
{
class DSPLatencyProxy final : public DSPProcessor
{
public:
    static constexpr int32_t Kind = 5;

    // Runs on the message thread, before the chain takes its write lock: flushing the removed
    // processor's latency and tail can take long.
    DSPLatencyProxy(const std::shared_ptr<DSPProcessor>& removed, const juce::Uuid& standsFor);

    const juce::Uuid& GetStandsFor() const noexcept { return standsFor; }

    int32_t GetKind() const override { return Kind; }
    // The samples the delay line holds.
    int32_t GetLatency() const override;
    // The render stage only: the block goes in behind what is held and as many samples come out.
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    void SetOfflineRendering(bool) override {}
    bool IsValid() const override { return true; }

private:
    juce::Uuid standsFor;
};
} // namespace pryx
