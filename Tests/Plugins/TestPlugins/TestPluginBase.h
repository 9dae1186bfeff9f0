// What the test plug-ins answer alike: no editor, a single unnamed program, no MIDI out and no
// tail, so each plug-in states only what its hosting tests look at.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace pryx::testplugins
{
class TestPluginBase : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return JucePlugin_Name; }

    double getTailLengthSeconds() const override { return 0.0; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

protected:
    using juce::AudioProcessor::AudioProcessor;
};
} // namespace pryx::testplugins
