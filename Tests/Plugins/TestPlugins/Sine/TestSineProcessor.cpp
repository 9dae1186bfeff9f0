#include "TestSineProcessor.h"

namespace pryx::testplugins
{
TestSineProcessor::TestSineProcessor()
    : TestPluginBase(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

bool TestSineProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet().isDisabled()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void TestSineProcessor::prepareToPlay(double sampleRate, int)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    for (auto& voice : voices)
        voice = {};
}

void TestSineProcessor::handle(const juce::MidiMessage& message)
{
    const int note = message.getNoteNumber();
    if (note < 0 || note >= (int)voices.size())
        return;
    auto& voice = voices[(size_t)note];
    if (message.isNoteOn())
    {
        voice.active = true;
        voice.phase = 0.0;
        voice.increment = juce::MathConstants<double>::twoPi * juce::MidiMessage::getMidiNoteInHertz(note) / rate;
        voice.amplitude = peakLevel * message.getFloatVelocity();
    }
    else if (message.isNoteOff())
    {
        voice.active = false;
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        for (auto& v : voices)
            v.active = false;
    }
}

void TestSineProcessor::render(juce::AudioBuffer<float>& buffer, int start, int end)
{
    for (auto& voice : voices)
    {
        if (!voice.active)
            continue;
        for (int i = start; i < end; ++i)
        {
            const float sample = voice.amplitude * (float)std::sin(voice.phase);
            voice.phase += voice.increment;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.addSample(ch, i, sample);
        }
        voice.phase = std::fmod(voice.phase, juce::MathConstants<double>::twoPi);
    }
}

void TestSineProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    const int frames = buffer.getNumSamples();
    int position = 0;
    for (const auto metadata : midi)
    {
        const int at = juce::jlimit(0, frames, metadata.samplePosition);
        render(buffer, position, at);
        position = at;
        handle(metadata.getMessage());
    }
    render(buffer, position, frames);
}
} // namespace pryx::testplugins

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new pryx::testplugins::TestSineProcessor();
}
