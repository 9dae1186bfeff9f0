// Test effects that never finish being made: one crashes with SIGSEGV, one sleeps for ever in its
// constructor. They exist to show that a scan survives such plug-ins.
#pragma once

#include "../TestPluginBase.h"

namespace pryx::testplugins
{
class TestFaultyProcessor final : public TestPluginBase
{
public:
    TestFaultyProcessor();

    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};
} // namespace pryx::testplugins
