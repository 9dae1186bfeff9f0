#include "TestGainProcessor.h"

namespace pryx::testplugins
{
namespace
{
constexpr int stateMagic = 0x50544731; // "PTG1"
}

TestGainProcessor::TestGainProcessor()
    : TestPluginBase(BusesProperties()
                          .withInput("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput("Output", juce::AudioChannelSet::stereo(), true)
                          .withInput("Sidechain", juce::AudioChannelSet::stereo(), true))
{
    addParameter(gain = new juce::AudioParameterFloat(juce::ParameterID { "gain", 1 }, "Gain",
                                                        juce::NormalisableRange<float>(0.0f, 2.0f), defaultGain));
    setLatencySamples(latencySamples);
}

bool TestGainProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    if (layouts.getMainInputChannelSet() != stereo || layouts.getMainOutputChannelSet() != stereo)
        return false;
    // The side-chain may be switched off by the host, but when on it is stereo.
    const auto side = layouts.inputBuses.size() > 1 ? layouts.inputBuses[1] : juce::AudioChannelSet::disabled();
    return side.isDisabled() || side == stereo;
}

void TestGainProcessor::prepareToPlay(double, int)
{
    delayLine.setSize(2, latencySamples);
    delayLine.clear();
    delayIndex = 0;
}

void TestGainProcessor::releaseResources()
{
    delayLine.setSize(0, 0);
}

void TestGainProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render(buffer, gain->get(), true);
}

void TestGainProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render(buffer, 1.0f, false);
}

void TestGainProcessor::render(juce::AudioBuffer<float>& buffer, float g, bool withSide)
{
    juce::ScopedNoDenormals noDenormals;
    auto mainIn = getBusBuffer(buffer, true, 0);
    auto out = getBusBuffer(buffer, false, 0);
    const bool hasSide = withSide && getBusCount(true) > 1 && getBus(true, 1)->isEnabled();
    auto sideIn = hasSide ? getBusBuffer(buffer, true, 1) : juce::AudioBuffer<float>();
    const int frames = buffer.getNumSamples();
    const int channels = juce::jmin(out.getNumChannels(), delayLine.getNumChannels());

    int index = delayIndex;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = mainIn.getReadPointer(ch);
        const float* side = ch < sideIn.getNumChannels() ? sideIn.getReadPointer(ch) : nullptr;
        float* dst = out.getWritePointer(ch);
        float* line = delayLine.getWritePointer(ch);
        index = delayIndex;
        for (int i = 0; i < frames; ++i)
        {
            const float now = g * (in[i] + (side != nullptr ? side[i] : 0.0f));
            dst[i] = line[index];
            line[index] = now;
            if (++index == latencySamples)
                index = 0;
        }
    }
    delayIndex = index;

    for (int ch = channels; ch < out.getNumChannels(); ++ch)
        out.clear(ch, 0, frames);
}

void TestGainProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream stream(destData, false);
    stream.writeInt(stateMagic);
    stream.writeFloat(gain->get());
}

void TestGainProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes != 8)
        return;
    juce::MemoryInputStream stream(data, (size_t)sizeInBytes, false);
    if (stream.readInt() != stateMagic)
        return;
    const float value = stream.readFloat();
    if (std::isfinite(value))
        *gain = juce::jlimit(0.0f, 2.0f, value);
}
} // namespace pryx::testplugins

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new pryx::testplugins::TestGainProcessor();
}
