// Loads real plug-in binaries through JUCE's plug-in formats: the VST3 test plug-ins built in the
// tree and, when VST2 hosting is on, a third-party VST2 from Debian's dragonfly-reverb-vst.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#ifndef PRYX_TEST_PLUGIN_DIR
#error "PRYX_TEST_PLUGIN_DIR names the folder of the built test plug-ins"
#endif

namespace
{
constexpr int gainLatency = 100;
constexpr float gainDefault = 0.5f;
constexpr float sinePeak = 0.25f;

juce::File testPluginBundle(const char* name)
{
    return juce::File(PRYX_TEST_PLUGIN_DIR).getChildFile(juce::String(name) + ".vst3");
}

// Loads the first plug-in type in `file`; empty with the reason in `error` when it cannot.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(juce::AudioPluginFormat& format, const juce::File& file,
                                                       double rate, int block, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, file.getFullPathName());
    if (types.isEmpty())
    {
        error = "no plug-in type found in " + file.getFullPathName();
        return {};
    }
    return format.createInstanceFromDescription(*types[0], rate, block, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadTestVst3(const char* name, double rate, int block)
{
    const auto bundle = testPluginBundle(name);
    if (!bundle.isDirectory())
        return {};
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = loadPlugin(format, bundle, rate, block, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
}

#define PRYX_LOAD_TEST_VST3_OR_SKIP(var, name, rate, block)                                          \
    if (!testPluginBundle(name).isDirectory())                                                      \
        GTEST_SKIP() << "test plug-in " << testPluginBundle(name).getFullPathName() << " not built"; \
    auto var = loadTestVst3(name, rate, block);                                                     \
    ASSERT_NE(var, nullptr)

juce::AudioProcessorParameter* findParameter(juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName(64) == name)
            return parameter;
    return nullptr;
}

// Main input and side-chain signals with no common structure, so a swapped or dropped channel shows.
float mainSignal(int channel, int64_t n) { return 0.3f * std::sin(0.01f * (float)n * (float)(channel + 1)); }
float sideSignal(int channel, int64_t n) { return (n % 97 == 5 + channel) ? 0.75f : 0.0f; }

// Runs `total` frames through the plug-in in blocks of `block` and returns each output channel.
std::vector<std::vector<float>> runGain(juce::AudioPluginInstance& plugin, int block, int total, bool withSide)
{
    const int channels = juce::jmax(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, block);
    juce::MidiBuffer midi;
    std::vector<std::vector<float>> out(2);
    for (int64_t start = 0; start < total; start += block)
    {
        const int frames = (int)juce::jmin<int64_t>(block, total - start);
        buffer.setSize(channels, frames, false, false, true);
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
            {
                buffer.setSample(ch, i, mainSignal(ch, start + i));
                if (withSide && channels >= 4)
                    buffer.setSample(2 + ch, i, sideSignal(ch, start + i));
            }
        plugin.processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out[(size_t)ch].insert(out[(size_t)ch].end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + frames);
    }
    return out;
}

void expectGainOutput(const std::vector<std::vector<float>>& out, float gain, bool withSide)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& samples = out[(size_t)ch];
        int mismatches = 0;
        for (int64_t n = 0; n < (int64_t) samples.size() && mismatches < 5; ++n)
        {
            const int64_t src = n - gainLatency;
            const float expected = src < 0 ? 0.0f
                                           : gain * (mainSignal(ch, src) + (withSide ? sideSignal(ch, src) : 0.0f));
            if (std::abs(samples[(size_t)n] - expected) > 1.0e-6f)
            {
                ADD_FAILURE() << "channel " << ch << " frame " << n << ": " << samples[(size_t)n] << " != " << expected;
                ++mismatches;
            }
        }
    }
}

TEST(TestGainVst3, ReportsNameLatencyAndBusesAfterPrepare)
{
    PRYX_LOAD_TEST_VST3_OR_SKIP(plugin, "PryxTestGain", 48000.0, 256);
    EXPECT_EQ(plugin->getName(), "PryxTestGain");
    plugin->prepareToPlay(48000.0, 256);
    EXPECT_EQ(plugin->getLatencySamples(), gainLatency);

    ASSERT_EQ(plugin->getBusCount(true), 2);
    ASSERT_EQ(plugin->getBusCount(false), 1);
    EXPECT_EQ(plugin->getChannelLayoutOfBus(true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ(plugin->getChannelLayoutOfBus(true, 1), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(plugin->getBus(true, 1)->isEnabled());
    EXPECT_EQ(plugin->getChannelLayoutOfBus(false, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 4);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
    plugin->releaseResources();
}

struct GainCase
{
    double rate;
    int block;
    bool sideChainOn;
};

void PrintTo(const GainCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, blocks of " << c.block << (c.sideChainOn ? ", side-chain on" : ", side-chain off");
}

class TestGainVst3Processing : public testing::TestWithParam<GainCase> {};

// Output is the main input plus the side-chain, scaled and delayed by exactly the reported
// latency, across block boundaries and whatever the rate and block size.
TEST_P(TestGainVst3Processing, DelaysByItsLatencyAndScalesMainPlusSideChain)
{
    const auto c = GetParam();
    PRYX_LOAD_TEST_VST3_OR_SKIP(plugin, "PryxTestGain", c.rate, c.block);
    if (!c.sideChainOn)
    {
        auto layout = plugin->getBusesLayout();
        layout.inputBuses.getReference(1) = juce::AudioChannelSet::disabled();
        ASSERT_TRUE(plugin->setBusesLayout(layout));
        EXPECT_EQ(plugin->getTotalNumInputChannels(), 2);
    }
    plugin->prepareToPlay(c.rate, c.block);
    ASSERT_EQ(plugin->getLatencySamples(), gainLatency);
    const auto out = runGain(*plugin, c.block, 3 * c.block + gainLatency + 17, c.sideChainOn);
    expectGainOutput(out, gainDefault, c.sideChainOn);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, TestGainVst3Processing,
                         testing::Values(GainCase { 44100.0, 64, true }, GainCase { 48000.0, 256, true },
                                         GainCase { 96000.0, 1000, true }, GainCase { 48000.0, 33, true },
                                         GainCase { 48000.0, 256, false }),
                         [](const testing::TestParamInfo<GainCase>& info) {
                             const auto& c = info.param;
                             return "Rate" + std::to_string((int)c.rate) + "Block" + std::to_string(c.block)
                                  + (c.sideChainOn ? "SideChain" : "MainOnly");
                         });

// A parameter change reaches the audio, and the plug-in's state restores it in a fresh instance.
TEST(TestGainVst3, GainParameterAndStateRoundTrip)
{
    PRYX_LOAD_TEST_VST3_OR_SKIP(plugin, "PryxTestGain", 48000.0, 128);
    auto* gain = findParameter(*plugin, "Gain");
    ASSERT_NE(gain, nullptr);
    gain->setValueNotifyingHost(0.75f); // range 0..2 -> 1.5
    plugin->prepareToPlay(48000.0, 128);
    expectGainOutput(runGain(*plugin, 128, 500, true), 1.5f, true);

    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    plugin->releaseResources();

    auto restored = loadTestVst3("PryxTestGain", 48000.0, 128);
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(state.getData(), (int)state.getSize());
    restored->prepareToPlay(48000.0, 128);
    expectGainOutput(runGain(*restored, 128, 500, true), 1.5f, true);
    restored->releaseResources();
}

// Bypassed through its host-visible bypass switch, the plug-in keeps its latency: the main input
// comes out unscaled and without the side-chain, still delayed, so parallel paths stay aligned.
TEST(TestGainVst3, BypassKeepsTheDelay)
{
    PRYX_LOAD_TEST_VST3_OR_SKIP(plugin, "PryxTestGain", 48000.0, 256);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    bypass->setValueNotifyingHost(1.0f);
    plugin->prepareToPlay(48000.0, 256);
    EXPECT_EQ(plugin->getLatencySamples(), gainLatency);
    expectGainOutput(runGain(*plugin, 256, 700, true), 1.0f, false);
    plugin->releaseResources();
}

// The instrument plays from the exact frame of each note event, as an analytic sine.
TEST(TestSineVst3, PlaysNotesSampleAccurately)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    PRYX_LOAD_TEST_VST3_OR_SKIP(plugin, "PryxTestSine", rate, block);
    EXPECT_TRUE(plugin->acceptsMidi());
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 0);
    ASSERT_EQ(plugin->getTotalNumOutputChannels(), 2);
    plugin->prepareToPlay(rate, block);

    constexpr int noteOnAt = 64;                 // in block 0
    constexpr int noteOffAt = block + 10;        // in block 1
    const double hz = juce::MidiMessage::getMidiNoteInHertz(69);
    std::vector<float> left;
    juce::AudioBuffer<float> buffer(2, block);
    for (int b = 0; b < 3; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 69, (juce::uint8)127), noteOnAt);
        if (b == 1)
            midi.addEvent(juce::MidiMessage::noteOff(1, 69), noteOffAt - block);
        buffer.clear();
        plugin->processBlock(buffer, midi);
        EXPECT_EQ(juce::FloatVectorOperations::findMaximum(buffer.getReadPointer(0), block),
                   juce::FloatVectorOperations::findMaximum(buffer.getReadPointer(1), block));
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
    }

    int mismatches = 0;
    for (int n = 0; n < (int)left.size() && mismatches < 5; ++n)
    {
        const bool sounding = n >= noteOnAt && n < noteOffAt;
        const double expected = sounding ? sinePeak * std::sin(juce::MathConstants<double>::twoPi * hz * (n - noteOnAt) / rate) : 0.0;
        if (std::abs(left[(size_t)n] - expected) > 1.0e-4)
        {
            ADD_FAILURE() << "frame " << n << ": " << left[(size_t)n] << " != " << expected;
            ++mismatches;
        }
    }
    plugin->releaseResources();
}

#if JUCE_PLUGINHOST_VST
// A real third-party VST2 prepares and processes through JUCE's VST format. Preparing builds the
// speaker arrangements whose layout our interface headers fix; the sanitizer build checks that
// nothing is written past them.
TEST(DebianVst2, DragonflyRoomReverbProcessesAudio)
{
    const juce::File file("/usr/lib/lxvst/DragonflyRoomReverb-vst.so");
    if (!file.existsAsFile())
        GTEST_SKIP() << file.getFullPathName() << " missing: install Debian's dragonfly-reverb-vst";

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    juce::VSTPluginFormat format;
    juce::String error;
    auto plugin = loadPlugin(format, file, rate, block, error);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_TRUE(plugin->getName().containsIgnoreCase("Room"));
    ASSERT_EQ(plugin->getTotalNumInputChannels(), 2);
    ASSERT_EQ(plugin->getTotalNumOutputChannels(), 2);

    plugin->prepareToPlay(rate, block);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    bool finite = true;
    for (int b = 0; b < 40; ++b)
    {
        buffer.clear();
        if (b == 0)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample(ch, 0, 1.0f);
        plugin->processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                const float s = buffer.getSample(ch, i);
                finite = finite && std::isfinite(s);
                peak = juce::jmax(peak, std::abs(s));
            }
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(peak, 1.0e-4f) << "the reverb answered an impulse with silence";
    plugin->releaseResources();
}
#endif
} // namespace
