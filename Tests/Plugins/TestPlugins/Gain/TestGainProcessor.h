// Test effect: main stereo input plus a stereo side-chain, summed, scaled by "gain" and delayed by
// a fixed latency that it reports. Hosting tests check buses, latency and the samples out.
#pragma once

#include "../TestPluginBase.h"

namespace pryx::testplugins
{
class TestGainProcessor final : public TestPluginBase
{
public:
    static constexpr int latencySamples = 100;
    static constexpr float defaultGain = 0.5f;

    TestGainProcessor();

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // Bypassed: the main input, unscaled, still delayed by the latency so the host stays aligned.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool acceptsMidi() const override { return false; }

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

private:
    void render(juce::AudioBuffer<float>& buffer, float gainValue, bool withSide);

    juce::AudioParameterFloat* gain = nullptr;
    // One delay line per output channel; written and read at the same index, so its length is the latency.
    juce::AudioBuffer<float> delayLine;
    int delayIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TestGainProcessor)
};
} // namespace pryx::testplugins
