// The hosted plug-in processor with Debian's VST2 plug-ins that declare a side-chain input
// (zam-plugins, lsp-plugins-vst): a tone on the main input must come through, with the
// side-chain off and on, as loud as through the VST3 build where there is one.
#include "Engine/Source/EngineController.h"
#include "Engine/Source/PluginProcessor.h"
#include "PluginProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#if JUCE_PLUGINHOST_VST
namespace
{
using pryx::PluginProcessor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocks = 80;
constexpr float toneLevel = 0.5f;

struct SidechainPluginCase
{
    const char* label;
    const char* vst2Path;
    const char* vst3Bundle; // empty when there is no VST3 build
    const char* package;
};

void PrintTo(const SidechainPluginCase& c, std::ostream* os)
{
    *os << c.label;
}

bool Describe(juce::AudioPluginFormat& format, const juce::String& path, juce::PluginDescription& description)
{
    return pryx::test::DescribeFirstType(format, path, description);
}

float Tone(int channel, int n)
{
    return toneLevel * std::sin(2.0f * juce::MathConstants<float>::pi * 440.0f * float(n) / float(sampleRate)
                                + 0.3f * float(channel));
}

// A slower signal for the side-chain, unrelated to the tone.
float Side(int channel, int n, float level)
{
    return level * std::sin(2.0f * juce::MathConstants<float>::pi * 97.0f * float(n) / float(sampleRate)
                           + 0.7f * float(channel));
}

template <typename Case>
class PluginProcessorVST2Test : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override { pryx::test::SetEngineAudio(engine, sampleRate, blockSize); }

    std::unique_ptr<PluginProcessor> Load(const juce::PluginDescription& description)
    {
        return pryx::test::LoadHostedPlugin(engine, description);
    }

    // RMS of the main output's first channel over the second half of the run, with the tone on
    // the main input and another signal of peak `sideLevel` on channels 2 and 3.
    static float RunTone(PluginProcessor& processor, float sideLevel)
    {
        double sum = 0.0;
        int64_t count = 0;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> block(4, blockSize);
            block.clear();
            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    block.setSample(c, i, Tone(c, b * blockSize + i));
                    block.setSample(c + 2, i, Side(c, b * blockSize + i, sideLevel));
                }
            pryx::RenderFlags flags = pryx::RenderFlag::Render;
            EXPECT_EQ(processor.Process({}, flags, block), pz::Result_Success);
            if (b < blocks / 2)
                continue;
            for (int i = 0; i < blockSize; ++i)
            {
                const float s = block.getSample(0, i);
                sum += double(s) * s;
                ++count;
            }
        }
        return float(std::sqrt(sum / double(std::max<int64_t>(1, count))));
    }

    pryx::EngineController engine { nullptr, nullptr };
};

class PluginProcessorSidechainVST2Test : public PluginProcessorVST2Test<SidechainPluginCase>
{
};

// Levels of one build of a plug-in: main input only, then with the side-chain switched on and fed.
struct Levels
{
    float mainOnly = 0.0f;
    float withSidechain = 0.0f;
};

TEST_P(PluginProcessorSidechainVST2Test, MainInputComesThroughWithAndWithoutTheSidechain)
{
    const auto& c = GetParam();
    if (!juce::File(c.vst2Path).existsAsFile())
        GTEST_SKIP() << c.vst2Path << " missing: install Debian's " << c.package;

    const auto measure = [this](juce::AudioPluginFormat& format, const juce::String& path) {
        Levels levels;
        juce::PluginDescription description;
        EXPECT_TRUE(Describe(format, path, description)) << path;
        auto processor = Load(description);
        EXPECT_TRUE(processor->IsValid()) << path;
        if (!processor->IsValid())
            return levels;
        EXPECT_TRUE(processor->HasSidechain()) << path;
        EXPECT_FALSE(processor->IsSidechainEnabled()) << path;
        levels.mainOnly = RunTone(*processor, 0.0f);
        processor->SetSidechainEnabled(true);
        EXPECT_TRUE(processor->IsSidechainEnabled()) << path;
        levels.withSidechain = RunTone(*processor, 0.2f);
        return levels;
    };

    juce::VSTPluginFormat vst2;
    const Levels levels = measure(vst2, c.vst2Path);
    // The tone's RMS is about 0.35; a compressor or gate at its defaults leaves most of it.
    EXPECT_GT(levels.mainOnly, 0.05f) << "the main input did not reach the plug-in";
    EXPECT_GT(levels.withSidechain, 0.05f) << "the main input was lost once the side-chain was fed";

    if (std::string(c.vst3Bundle).empty() || !juce::File(c.vst3Bundle).isDirectory())
        return;
    juce::VST3PluginFormat vst3;
    const Levels reference = measure(vst3, c.vst3Bundle);
    EXPECT_NEAR(levels.mainOnly, reference.mainOnly, 0.1f * reference.mainOnly);
    EXPECT_NEAR(levels.withSidechain, reference.withSidechain, 0.1f * reference.withSidechain);
}

const SidechainPluginCase sidechainPlugins[] = {
    { "ZamCompX2", "/usr/lib/vst/ZamCompX2-vst.so", "/usr/lib/vst3/ZamCompX2.vst3", "zam-plugins" },
    { "ZamGateX2", "/usr/lib/vst/ZamGateX2-vst.so", "/usr/lib/vst3/ZamGateX2.vst3", "zam-plugins" },
    { "LspSidechainCompressorStereo", "/usr/lib/vst/lsp-plugins/sc-compressor-stereo.so", "",
      "lsp-plugins-vst" },
};

INSTANTIATE_TEST_SUITE_P(DebianPlugins, PluginProcessorSidechainVST2Test, ::testing::ValuesIn(sidechainPlugins),
                         [](const ::testing::TestParamInfo<SidechainPluginCase>& info) {
                             return std::string(info.param.label);
                         });
// A plug-in set to listen to its side-chain: fed a loud signal there instead of silence, a gate
// opens and a compressor pulls the tone down. Either only happens when the side-chain pins get
// channels 2 and 3 of the block and the main pins keep the tone.
struct KeyedCase
{
    const char* label;
    const char* vst2Path;
    const char* package;
    const char* parameter; // set to its maximum: listen to the side-chain
    bool loudKeyIsLouder;
};

void PrintTo(const KeyedCase& c, std::ostream* os)
{
    *os << c.label;
}

class PluginProcessorKeyedVST2Test : public PluginProcessorVST2Test<KeyedCase>
{
};

TEST_P(PluginProcessorKeyedVST2Test, SidechainSignalKeysTheDynamics)
{
    const auto& c = GetParam();
    if (!juce::File(c.vst2Path).existsAsFile())
        GTEST_SKIP() << c.vst2Path << " missing: install Debian's " << c.package;

    juce::VSTPluginFormat vst2;
    juce::PluginDescription description;
    ASSERT_TRUE(Describe(vst2, c.vst2Path, description)) << c.vst2Path;
    auto processor = Load(description);
    ASSERT_TRUE(processor->IsValid());
    juce::AudioProcessorParameter* listen = nullptr;
    for (auto* parameter : processor->GetInstance()->getParameters())
        if (parameter->getName(64) == c.parameter)
            listen = parameter;
    ASSERT_NE(listen, nullptr) << c.parameter;
    listen->setValue(1.0f);
    processor->SetSidechainEnabled(true);

    const float silentKey = std::max(RunTone(*processor, 0.0f), 1.0e-6f);
    const float loudKey = std::max(RunTone(*processor, 0.9f), 1.0e-6f);
    if (c.loudKeyIsLouder)
        EXPECT_GT(loudKey, 1.5f * silentKey) << "silent key " << silentKey << ", loud key " << loudKey;
    else
        EXPECT_LT(1.5f * loudKey, silentKey) << "silent key " << silentKey << ", loud key " << loudKey;
}

const KeyedCase keyedPlugins[] = {
    { "ZamGateX2", "/usr/lib/vst/ZamGateX2-vst.so", "zam-plugins", "Sidechain", true },
    { "LspSidechainCompressorStereo", "/usr/lib/vst/lsp-plugins/sc-compressor-stereo.so", "lsp-plugins-vst", "sct",
      false },
};

INSTANTIATE_TEST_SUITE_P(DebianPlugins, PluginProcessorKeyedVST2Test, ::testing::ValuesIn(keyedPlugins),
                         [](const ::testing::TestParamInfo<KeyedCase>& info) {
                             return std::string(info.param.label);
                         });
} // namespace
#endif
