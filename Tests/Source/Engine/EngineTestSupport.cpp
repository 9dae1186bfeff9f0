#include "EngineTestSupport.h"

namespace pryx::test
{
TestEngineController::TestEngineController()
{
    formats.registerBasicFormats();
}

TestEngineController::~TestEngineController() = default;

pz::Result TestEngineController::ProvideRenderBuffer(juce::AudioBuffer<float>& buffer, bool, int firstChannel,
                                                     int channelCount)
{
    if (firstChannel < 0)
        return pz::Result_OutOfRange;
    const int available = renderBuffer.getNumChannels();
    const int first = juce::jmin(firstChannel, available - 1);
    const int count = juce::jlimit(1, available - first, channelCount);
    buffer.setDataToReferTo(renderBuffer.getArrayOfWritePointers() + first, count, renderBuffer.getNumSamples());
    return pz::Result_Success;
}

juce::AudioFormat* TestEngineController::FindFormatForFileExtension(const juce::String& extension)
{
    return formats.findFormatForFileExtension(extension);
}
} // namespace pryx::test
