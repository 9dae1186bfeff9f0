// Test instrument: one sine voice per held note, starting at phase 0 on the exact sample of its
// note-on, amplitude = peak level x velocity. Hosting tests check the samples against sin().
#pragma once

#include "../TestPluginBase.h"

#include <array>

namespace pryx::testplugins
{
class TestSineProcessor final : public TestPluginBase
{
public:
    static constexpr float peakLevel = 0.25f;

    TestSineProcessor();

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool acceptsMidi() const override { return true; }

    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    struct Voice
    {
        bool active = false;
        double phase = 0.0;
        double increment = 0.0;
        float amplitude = 0.0f;
    };

    void handle(const juce::MidiMessage& message);
    void render(juce::AudioBuffer<float>& buffer, int start, int end);

    double rate = 44100.0;
    std::array<Voice, 128> voices {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TestSineProcessor)
};
} // namespace pryx::testplugins
