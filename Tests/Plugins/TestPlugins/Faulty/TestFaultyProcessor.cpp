#include "TestFaultyProcessor.h"

#include <csignal>
#include <unistd.h>

namespace pryx::testplugins
{
TestFaultyProcessor::TestFaultyProcessor()
    : TestPluginBase(BusesProperties()
                          .withInput("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
#if PRYX_FAULTY_CRASH
    ::raise(SIGSEGV);
#else
    for (;;)
        ::sleep(1000);
#endif
}
} // namespace pryx::testplugins

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new pryx::testplugins::TestFaultyProcessor();
}
