// The hosted plug-in processor with an in-test juce::AudioProcessor of known buses, latency and
// tail: routing, preparing, bypass with its delay, tail flushing, a missing plug-in and its chunk.
#include "ChunkTestSupport.h"
#include "EngineTestSupport.h"
#include "Engine/Source/PluginProcessor.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using pryx::PluginProcessor;

struct FakeLayout
{
    juce::AudioChannelSet mainIn = juce::AudioChannelSet::stereo();
    juce::AudioChannelSet mainOut = juce::AudioChannelSet::stereo();
    bool sidechain = false;
};

// Output = gain x (input delayed by `delay`), channel by channel; optionally rings at a fixed level.
class FakePlugin final : public juce::AudioPluginInstance
{
public:
    explicit FakePlugin(const FakeLayout& layout, int delay = 0, double tail = 0.0)
        : juce::AudioPluginInstance(MakeBuses(layout)), delaySamples(delay), tailSeconds(tail)
    {
        setLatencySamples(delay);
    }

    static BusesProperties MakeBuses(const FakeLayout& layout)
    {
        auto buses = BusesProperties().withInput("In", layout.mainIn, true).withOutput("Out", layout.mainOut, true);
        if (layout.sidechain)
            buses = buses.withInput("Side", juce::AudioChannelSet::stereo(), false);
        return buses;
    }

    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }
    void fillInPluginDescription(juce::PluginDescription& description) const override { description.name = "Fake"; }
    const juce::String getName() const override { return "Fake"; }
    void prepareToPlay(double rate, int block) override
    {
        preparedRate = rate;
        preparedBlock = block;
        ++prepareCount;
        history.assign(size_t(getTotalNumInputChannels() + getTotalNumOutputChannels()), std::vector<float>());
    }
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        ++processCount;
        lastInput.makeCopyOf(buffer);
        sawAllNotesOff = sawAllNotesOff || !midi.isEmpty();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto& line = history[size_t(c)];
            auto* data = buffer.getWritePointer(c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                line.push_back(data[i]);
                const auto index = int64_t(line.size()) - 1 - delaySamples;
                data[i] = ringing ? 0.5f : (index >= 0 ? gain * line[size_t(index)] : 0.0f);
            }
        }
    }
    double getTailLengthSeconds() const override { return tailSeconds; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& data) override { data = state; }
    void setStateInformation(const void* data, int size) override { state.replaceAll(data, size_t(size)); }

    int delaySamples = 0;
    double tailSeconds = 0.0;
    float gain = 2.0f;
    bool ringing = false;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    int prepareCount = 0;
    int processCount = 0;
    bool sawAllNotesOff = false;
    juce::AudioBuffer<float> lastInput;
    juce::MemoryBlock state;
    std::vector<std::vector<float>> history;
};

class PluginProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.audioSetup.sampleRate = 48000.0;
        engine.audioSetup.blockSize = 64;
    }

    // A processor hosting a fake plug-in, prepared at the engine's set-up.
    FakePlugin& Install(const FakeLayout& layout, int delay = 0, double tail = 0.0)
    {
        auto fake = std::make_unique<FakePlugin>(layout, delay, tail);
        auto* raw = fake.get();
        processor->SetAudioSetup(engine.audioSetup);
        EXPECT_TRUE(processor->SetInstance(std::move(fake), true));
        EXPECT_EQ(processor->Initialize(), pz::Result_Success);
        return *raw;
    }

    void Run(juce::AudioBuffer<float>& block)
    {
        pryx::RenderFlags flags = pryx::RenderFlag::Render;
        EXPECT_EQ(processor->Process({}, flags, block), pz::Result_Success);
    }

    pryx::test::TestEngineController engine;
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>(engine);
};

float Signal(int channel, int n)
{
    return 0.001f * float(n + 1) * float(channel + 1);
}

juce::AudioBuffer<float> MakeBlock(int channels, int samples, int start = 0)
{
    juce::AudioBuffer<float> block(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            block.setSample(c, i, Signal(c, start + i));
    return block;
}

TEST_F(PluginProcessorTest, IsKindSixAndPreparedAtTheEngineSetup)
{
    EXPECT_EQ(processor->GetKind(), 6);
    EXPECT_EQ(processor->GetFormatName(), "Unknown");
    auto& fake = Install({}, 7, 120.0);
    EXPECT_EQ(fake.preparedRate, 48000.0);
    EXPECT_EQ(fake.preparedBlock, 64);
    EXPECT_EQ(processor->GetLatency(), 7);
    // A tail past a minute is cut to one.
    EXPECT_DOUBLE_EQ(processor->GetTailLengthSeconds(), 60.0);
    EXPECT_FALSE(processor->IsMono());

    pryx::AudioSetup same = engine.audioSetup;
    const int prepared = fake.prepareCount;
    processor->SetAudioSetup(same);
    EXPECT_EQ(fake.prepareCount, prepared);
    pryx::AudioSetup larger = same;
    larger.blockSize = 128;
    processor->SetAudioSetup(larger);
    EXPECT_EQ(fake.preparedBlock, 128);
}

// Channel counts rather than channel sets: GCC 12's release build warns, wrongly, on copying a table of
// channel sets.
struct RoutingBuses
{
    int channels; // of the main input and output
    bool sidechain;

    FakeLayout Layout() const
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        return { set, set, sidechain };
    }
};

struct RoutingCase
{
    const char* name;
    RoutingBuses buses;
    bool sidechainOn;
    int blockChannels;
    // What the plug-in receives per work channel, as the block channel it comes from (-1 silence,
    // -2 the average of channels 0 and 1).
    std::vector<int> received;
    // Per block channel, the work channel its output comes from (-1: the block's own input stays).
    std::vector<int> output;
};

TEST_F(PluginProcessorTest, RoutesBusesToAndFromTheBlock)
{
    const auto mono = juce::AudioChannelSet::mono();
    const std::vector<RoutingCase> cases = {
        { "stereo effect", { 2, false }, false, 2, { 0, 1 }, { 0, 1 } },
        { "mono in and out", { 1, false }, false, 2, { -2 }, { 0, 0 } },
        { "side-chain on, four channels", { 2, true }, true, 4, { 0, 1, 2, 3 }, { 0, 1, -1, -1 } },
        // The side-chain reads past the block's channels: it gets silence.
        { "side-chain on, two channels", { 2, true }, true, 2, { 0, 1, -1, -1 }, { 0, 1 } },
        { "side-chain off", { 2, true }, false, 4, { 0, 1 }, { 0, 1, -1, -1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        processor = std::make_unique<PluginProcessor>(engine);
        const auto layoutOfCase = c.buses.Layout();
        auto& fake = Install(layoutOfCase);
        // Mono buses that support stereo become stereo; keep this fake's mono buses mono.
        if (layoutOfCase.mainIn == mono)
        {
            auto layout = fake.getBusesLayout();
            layout.inputBuses.getReference(0) = mono;
            layout.outputBuses.getReference(0) = mono;
            ASSERT_TRUE(fake.setBusesLayout(layout));
            processor->PrepareInstance();
        }
        EXPECT_EQ(processor->HasSidechain(), c.buses.sidechain);
        EXPECT_FALSE(processor->IsSidechainEnabled());
        if (c.sidechainOn)
            processor->SetSidechainEnabled(true);
        EXPECT_EQ(processor->IsSidechainEnabled(), c.sidechainOn);

        fake.gain = 3.0f;
        auto block = MakeBlock(c.blockChannels, 64);
        const auto input = MakeBlock(c.blockChannels, 64);
        Run(block);
        ASSERT_GE(fake.lastInput.getNumChannels(), int(c.received.size()));
        for (size_t w = 0; w < c.received.size(); ++w)
            for (int i = 0; i < 64; i += 21)
            {
                const int from = c.received[w];
                const float expected = from == -1 ? 0.0f
                    : from == -2                   ? 0.5f * (input.getSample(0, i) + input.getSample(1, i))
                                                   : input.getSample(from, i);
                EXPECT_FLOAT_EQ(fake.lastInput.getSample(int(w), i), expected) << "work channel " << w;
            }
        for (int ch = 0; ch < c.blockChannels; ++ch)
            for (int i = 0; i < 64; i += 21)
            {
                const int from = c.output[size_t(ch)];
                const float expected = from < 0 ? input.getSample(ch, i) : 3.0f * fake.lastInput.getSample(from, i);
                EXPECT_FLOAT_EQ(block.getSample(ch, i), expected) << "block channel " << ch;
            }
    }
}

// Runs `blocks` blocks of 64 through the processor, bypass switched per block by `bypassedAt`;
// answers the first output channel.
template <typename Bypassed>
std::vector<float> RunSequence(PluginProcessor& processor, int blocks, Bypassed bypassedAt)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        if (processor.IsBypassed() != bypassedAt(b))
            processor.SetBypassed(bypassedAt(b));
        auto block = MakeBlock(2, 64, b * 64);
        pryx::RenderFlags flags = pryx::RenderFlag::Render;
        processor.Process({}, flags, block);
        for (int i = 0; i < 64; ++i)
            out.push_back(block.getSample(0, i));
    }
    return out;
}

TEST_F(PluginProcessorTest, BypassKeepsTheDelayAndHandsOverWithoutAGap)
{
    // A latency across block edges, and bypass on for four blocks.
    constexpr int delay = 100;
    auto& fake = Install({}, delay);
    const auto bypassed = [](int b) { return b >= 3 && b < 7; };
    const auto out = RunSequence(*processor, 10, bypassed);
    for (int n = 0; n < int(out.size()); ++n)
    {
        const int source = n - delay;
        // Each sample comes out `delay` late: through the plug-in (x2) or dry (x1), whichever
        // state the processor was in when that sample went in.
        const float expected = source < 0 ? 0.0f : (bypassed(source / 64) ? 1.0f : 2.0f) * Signal(0, source);
        ASSERT_NEAR(out[size_t(n)], expected, 1e-6f) << "sample " << n;
    }
    EXPECT_TRUE(fake.sawAllNotesOff);
}

TEST_F(PluginProcessorTest, BypassWithoutLatencyPassesTheBlockUnchanged)
{
    auto& fake = Install({});
    const auto out = RunSequence(*processor, 3, [](int) { return true; });
    for (int n = 0; n < int(out.size()); ++n)
        ASSERT_FLOAT_EQ(out[size_t(n)], Signal(0, n));
    // The tail still runs, one block per pass.
    EXPECT_EQ(fake.processCount, 3);
}

TEST_F(PluginProcessorTest, TailFlushRunsOneBlockPerPassUntilQuiet)
{
    // 640 Hz and 64-sample blocks: ten seconds of quiet are 100 blocks.
    engine.audioSetup.sampleRate = 640.0;
    struct Case
    {
        const char* name;
        double tail;
        bool ringing;
        int expectedBlocks;
    };
    for (const auto& c : { Case { "quiet at once", 0.0, false, 100 }, Case { "tail longer than quiet", 20.0, false, 200 },
                           Case { "never quiet", 0.0, true, 600 } })
    {
        SCOPED_TRACE(c.name);
        processor = std::make_unique<PluginProcessor>(engine);
        auto& fake = Install({}, 0, c.tail);
        fake.ringing = c.ringing;
        RunSequence(*processor, 1, [](int) { return true; });
        EXPECT_TRUE(processor->IsFlushingTail());
        RunSequence(*processor, 700, [](int) { return true; });
        EXPECT_FALSE(processor->IsFlushingTail());
        EXPECT_EQ(fake.processCount, c.expectedBlocks);
    }
}

TEST_F(PluginProcessorTest, TransportStartPrimesTheBypassDelay)
{
    constexpr int delay = 30;
    Install({}, delay);
    processor->SetBypassed(true);
    RunSequence(*processor, 1, [](int) { return true; });
    processor->TransportStart();
    auto block = MakeBlock(2, 64);
    Run(block);
    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ(block.getSample(1, i), i < delay ? 0.0f : Signal(1, i - delay));
}

TEST_F(PluginProcessorTest, MissingPluginKeepsItsIdentityAndStateAcrossSaves)
{
    // Saved with an instance, loaded where the plug-in is not known.
    auto& fake = Install({});
    juce::PluginDescription description;
    description.name = "Gone Effect";
    description.pluginFormatName = "VST3";
    description.uniqueId = 4242;
    processor->SetDescription(description);
    processor->LoadSavedPlugin(4242, "Gone Effect", "VST3");
    fake.state.replaceAll("state-bytes", 11);
    // Nothing is known, so the identity is taken and the installed fake stays.
    ASSERT_TRUE(processor->HasInstance());
    const auto bytes = pryx::test::SaveChunk(*processor->GetPersistObject());

    PluginProcessor missing(engine);
    ASSERT_EQ(pryx::test::LoadChunk(*missing.GetPersistObject(), bytes), pz::Result_Success);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.GetPluginUniqueId(), 4242);
    EXPECT_EQ(missing.GetFormatName(), "VST3");
    EXPECT_EQ(missing.GetDescription().name, "Gone Effect");
    EXPECT_EQ(missing.GetSavedState(), juce::MemoryBlock("state-bytes", 11));
    EXPECT_EQ(pryx::test::SaveChunk(*missing.GetPersistObject()), bytes);

    // Silent pass-through: the block is left as it came.
    auto block = MakeBlock(2, 64);
    pryx::RenderFlags flags = pryx::RenderFlag::Render;
    EXPECT_EQ(missing.Process({}, flags, block), pz::Result_Success);
    EXPECT_FLOAT_EQ(block.getSample(1, 10), Signal(1, 10));

    // A copy of a missing plug-in is missing the same way (its own uuid aside).
    PluginProcessor copy(missing);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.GetPluginUniqueId(), 4242);
    EXPECT_EQ(copy.GetFormatName(), "VST3");
    EXPECT_EQ(copy.GetDescription().name, "Gone Effect");
    EXPECT_EQ(copy.GetSavedState(), missing.GetSavedState());
}

TEST_F(PluginProcessorTest, DamagedChunksFailWithoutCrashing)
{
    Install({});
    auto bytes = pryx::test::SaveChunk(*processor->GetPersistObject());
    for (size_t size : { size_t(0), size_t(10), bytes.size() / 2, bytes.size() - 1 })
    {
        PluginProcessor target(engine);
        EXPECT_NE(pryx::test::LoadChunk(*target.GetPersistObject(), { bytes.begin(), bytes.begin() + long(size) }), pz::Result_Success)
            << size;
    }
}
} // namespace
