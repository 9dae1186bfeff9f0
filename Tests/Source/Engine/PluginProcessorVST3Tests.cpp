// The hosted plug-in processor with the VST3 test plug-ins built in the tree: a gain with a
// 100-sample latency and a stereo side-chain, and a sine instrument. Skipped when not built.
#include "Engine/Source/EngineController.h"
#include "Engine/Source/PluginProcessor.h"
#include "PluginProcessorTestSupport.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#ifndef PRYX_TEST_PLUGIN_DIR
#error "PRYX_TEST_PLUGIN_DIR names the folder of the built test plug-ins"
#endif

namespace plugin_processor_vst3_tests
{
using pryx::PluginProcessor;

constexpr int gainLatency = 100;
constexpr float gainDefault = 0.5f;
constexpr int blockSize = 64;

juce::File Bundle(const char* name)
{
    return juce::File(PRYX_TEST_PLUGIN_DIR).getChildFile(juce::String(name) + ".vst3");
}

bool Describe(const char* name, juce::PluginDescription& description)
{
    juce::VST3PluginFormat format;
    return pryx::test::DescribeFirstType(format, Bundle(name).getFullPathName(), description);
}

#define PRYX_DESCRIBE_OR_SKIP(var, name)                                                  \
    juce::PluginDescription var;                                                          \
    if (!Bundle(name).isDirectory())                                                      \
        GTEST_SKIP() << "test plug-in " << Bundle(name).getFullPathName() << " not built"; \
    ASSERT_TRUE(Describe(name, var))

float MainSignal(int channel, int n)
{
    return 0.3f * std::sin(0.01f * float(n) * float(channel + 1));
}
float SideSignal(int channel, int n)
{
    return (n % 97 == 5 + channel) ? 0.75f : 0.0f;
}

class PluginProcessorVST3Test : public ::testing::Test
{
protected:
    void SetUp() override { pryx::test::SetEngineAudio(engine, 48000.0, blockSize); }

    std::unique_ptr<PluginProcessor> Load(const juce::PluginDescription& description)
    {
        return pryx::test::LoadHostedPlugin(engine, description);
    }

    pryx::EngineController engine { nullptr, nullptr };
};

TEST_F(PluginProcessorVST3Test, GainLoadsPreparedWithSidechainAndLatency)
{
    PRYX_DESCRIBE_OR_SKIP(description, "PryxTestGain");
    auto processor = Load(description);
    ASSERT_TRUE(processor->IsValid());
    EXPECT_EQ(processor->GetKind(), 6);
    EXPECT_EQ(processor->GetFormatName(), "VST3");
    EXPECT_NE(processor->GetVST3Component(), nullptr);
    auto* instance = processor->GetInstance();
    EXPECT_EQ(instance->getSampleRate(), 48000.0);
    EXPECT_EQ(instance->getBlockSize(), blockSize);
    EXPECT_EQ(processor->GetLatency(), gainLatency);
    EXPECT_EQ(instance->getChannelLayoutOfBus(true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ(instance->getChannelLayoutOfBus(false, 0), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(processor->HasSidechain());
    EXPECT_FALSE(processor->IsSidechainEnabled());
    processor->SetSidechainEnabled(true);
    EXPECT_TRUE(processor->IsSidechainEnabled());
    EXPECT_EQ(instance->getChannelLayoutOfBus(true, 1), juce::AudioChannelSet::stereo());
}

TEST_F(PluginProcessorVST3Test, GainWithSidechainKeepsItsDelayWhileBypassed)
{
    PRYX_DESCRIBE_OR_SKIP(description, "PryxTestGain");
    auto processor = Load(description);
    ASSERT_TRUE(processor->IsValid());
    processor->SetSidechainEnabled(true);

    const auto bypassed = [](int b) { return b >= 3 && b < 7; };
    std::vector<std::vector<float>> out(2);
    for (int b = 0; b < 10; ++b)
    {
        if (processor->IsBypassed() != bypassed(b))
            processor->SetBypassed(bypassed(b));
        juce::AudioBuffer<float> block(4, blockSize);
        for (int i = 0; i < blockSize; ++i)
            for (int c = 0; c < 2; ++c)
            {
                block.setSample(c, i, MainSignal(c, b * blockSize + i));
                block.setSample(c + 2, i, SideSignal(c, b * blockSize + i));
            }
        pryx::RenderFlags flags = pryx::RenderFlag::Render;
        ASSERT_EQ(processor->Process({}, flags, block), pz::Result_Success);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                out[size_t(c)].push_back(block.getSample(c, i));
    }
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < int(out[size_t(c)].size()); ++n)
        {
            const int source = n - gainLatency;
            // Bypassed samples come through dry (no side-chain) but just as late.
            const float expected = source < 0 ? 0.0f
                : bypassed(source / blockSize)
                ? MainSignal(c, source)
                : gainDefault * (MainSignal(c, source) + SideSignal(c, source));
            ASSERT_NEAR(out[size_t(c)][size_t(n)], expected, 1e-5f) << "channel " << c << " sample " << n;
        }
}

std::vector<uint8_t> Save(PluginProcessor& processor)
{
    pz::UlvoPersist::UlvoMemoryStream stream;
    EXPECT_EQ(processor.GetPersistObject()->SaveObject(&stream, false), pz::Result_Success);
    return stream.GetBuffer();
}

TEST_F(PluginProcessorVST3Test, StateRoundTripsAndAMissingPluginSavesItBackUnchanged)
{
    PRYX_DESCRIBE_OR_SKIP(description, "PryxTestGain");
    auto processor = Load(description);
    ASSERT_TRUE(processor->IsValid());
    juce::AudioProcessorParameter* gain = nullptr;
    for (auto* parameter : processor->GetInstance()->getParameters())
        if (parameter->getName(64) == "Gain")
            gain = parameter;
    ASSERT_NE(gain, nullptr);
    gain->setValueNotifyingHost(0.75f);
    const auto bytes = Save(*processor);

    // Known: loads and takes its state.
    juce::KnownPluginList known;
    known.addType(description);
    PluginProcessor::SetKnownPlugins(&known);
    PluginProcessor reloaded(engine);
    {
        pz::UlvoPersist::UlvoMemoryStream stream(bytes);
        EXPECT_EQ(reloaded.GetPersistObject()->Load(&stream), pz::Result_Success);
    }
    PluginProcessor::SetKnownPlugins(nullptr);
    ASSERT_TRUE(reloaded.IsValid());
    bool restored = false;
    for (auto* parameter : reloaded.GetInstance()->getParameters())
        if (parameter->getName(64) == "Gain")
            restored = std::abs(parameter->getValue() - 0.75f) < 1e-4f;
    EXPECT_TRUE(restored);
    // The gain is mapped as a processor parameter.
    EXPECT_FALSE(reloaded.GetMappedParameters().empty());

    // A copy takes the instance's state and the assignments, each under a new unique text.
    PluginProcessor copy(reloaded);
    ASSERT_TRUE(copy.IsValid());
    juce::MemoryBlock sourceState, copyState;
    reloaded.GetStateData(sourceState);
    copy.GetStateData(copyState);
    EXPECT_EQ(copyState, sourceState);
    ASSERT_EQ(copy.GetMappedParameters().size(), reloaded.GetMappedParameters().size());
    for (size_t i = 0; i < copy.GetMappedParameters().size(); ++i)
    {
        const auto& entry = copy.GetMappedParameters()[i];
        EXPECT_TRUE(entry.Equals(reloaded.GetMappedParameters()[i], true));
        EXPECT_NE(entry.displayText, reloaded.GetMappedParameters()[i].displayText);
        EXPECT_NE(copy.FindParameter(entry, false), nullptr);
    }

    // Not known: missing, silent about it, and saved back byte for byte.
    PluginProcessor missing(engine);
    {
        pz::UlvoPersist::UlvoMemoryStream stream(bytes);
        EXPECT_EQ(missing.GetPersistObject()->Load(&stream), pz::Result_Success);
    }
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.GetDescription().name, description.name);
    EXPECT_EQ(missing.GetFormatName(), "VST3");
    EXPECT_FALSE(missing.GetSavedState().isEmpty());
    EXPECT_EQ(Save(missing), bytes);
}

TEST_F(PluginProcessorVST3Test, SineInstrumentPlaysANote)
{
    PRYX_DESCRIBE_OR_SKIP(description, "PryxTestSine");
    auto processor = Load(description);
    ASSERT_TRUE(processor->IsValid());
    EXPECT_TRUE(description.isInstrument);
    float peak = 0.0f;
    for (int b = 0; b < 8; ++b)
    {
        if (b == 0)
            processor->GetMidiBuffer().addEvent(juce::MidiMessage::noteOn(1, 69, 1.0f), 0);
        juce::AudioBuffer<float> block(2, blockSize);
        block.clear();
        pryx::RenderFlags flags = pryx::RenderFlag::Render;
        ASSERT_EQ(processor->Process({}, flags, block), pz::Result_Success);
        peak = std::max(peak, block.getMagnitude(0, blockSize));
    }
    EXPECT_GT(peak, 0.01f);
}
} // namespace plugin_processor_vst3_tests
