// Helpers shared by the hosted plug-in processor tests: describe a plug-in file, set the engine's
// rate and block size, and load a processor for a description the way the program does.
#pragma once

#include "Engine/Source/EngineController.h"
#include "Engine/Source/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace pryx::test
{
// The first type the format finds in the file; false when it finds none.
inline bool DescribeFirstType(juce::AudioPluginFormat& format, const juce::String& path,
                              juce::PluginDescription& description)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, path);
    if (types.isEmpty())
        return false;
    description = *types[0];
    return true;
}

inline void SetEngineAudio(EngineController& engine, double sampleRate, int blockSize)
{
    AudioSetup setup = engine.GetAudioSetup();
    setup.sampleRate = sampleRate;
    setup.blockSize = blockSize;
    engine.SetAudioSetup(setup);
}

inline std::unique_ptr<PluginProcessor> LoadHostedPlugin(EngineController& engine,
                                                         const juce::PluginDescription& description)
{
    auto processor = std::make_unique<PluginProcessor>(engine, description);
    processor->SetAudioSetup(engine.GetAudioSetup());
    EXPECT_EQ(processor->Initialize(), pz::Result_Success);
    return processor;
}
} // namespace pryx::test
