// An offline bounce rendered on the calling thread and on worker pools of 1 to 8 threads, with the
// scheduler left to choose which layers to share and with every layer shared: every source renders
// once per block at the block's position, and the files are identical byte for byte, for plain
// processors, built-in effects and a hosted plug-in in track chains.
#include "Config/IAppConfig.h"
#include "Engine/Source/EngineController.h"
#include "Engine/Source/EngineScheduler.h"
#include "Engine/Source/ExportSettings.h"
#include "Engine/Source/NativeDSPProcessor.h"
#include "Engine/Source/OfflineBounce.h"
#include "Engine/Source/PluginProcessor.h"
#include "Engine/Source/Processor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorSink.h"
#include "PluginProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#ifndef PRYX_TEST_PLUGIN_DIR
#error "PRYX_TEST_PLUGIN_DIR names the folder of the built test plug-ins"
#endif

namespace pryx::test::layered_bounce_determinism_tests
{
namespace
{
constexpr int Rate = 48000;
constexpr int BlockSize = 256;

// A track-like tone: its phase advances with every render, so a second render of one block, or a
// missed one, changes everything after it. It notes the position of each render, and it can
// fall silent from a sample position on (to hear a reverb's tail).
class ToneTrack final : public Processor
{
public:
    ToneTrack(IEngineController& engine, double frequency, float level)
        : Processor(0, 1, engine), step(frequency / Rate), amplitude(level)
    {
    }

    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override
    {
        if ((flags & RenderFlag::Render) != 0)
        {
            {
                const std::scoped_lock guard(positionsLock);
                positions.push_back(times.samplePosition);
            }
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const bool sounding = silentFrom < 0 || times.samplePosition + i < silentFrom;
                const auto value = sounding ? static_cast<float>(amplitude * std::sin(phase * juce::MathConstants<double>::twoPi))
                                            : 0.0f;
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample(c, i, c == 0 ? value : 0.8f * value);
                phase = std::fmod(phase + step, 1.0);
            }
        }
        // The chain's effects run here, on the tone.
        return Processor::Process(times, flags, buffer);
    }

    std::vector<int64_t> positions;
    std::mutex positionsLock;
    int64_t silentFrom = -1;

private:
    const double step;
    const float amplitude;
    double phase = 0.0;
};

juce::File TestPlugin(const char* name)
{
    return juce::File(PRYX_TEST_PLUGIN_DIR).getChildFile(juce::String(name) + ".vst3");
}

double Rms(const juce::AudioBuffer<float>& buffer, int start, int length)
{
    double sum = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < start + length; ++i)
            sum += double(buffer.getSample(c, i)) * buffer.getSample(c, i);
    return std::sqrt(sum / double(buffer.getNumChannels() * length));
}

// One engine with its graph and sink, rendered with a given number of workers (0: on the calling
// thread, as "EngineThreadMode" other than 1 asks) and the scheduler's inline threshold (0: every
// layer of more than one task is shared with the workers).
class Rig
{
public:
    explicit Rig(int workers, int64_t inlineThreshold = EngineScheduler::DefaultInlineThreshold)
    {
        GetAppConfig()->SetEngineThreadMode(workers > 0 ? 1 : 0);
        if (workers > 0)
            engine.GetScheduler().SetThreadPool(std::make_unique<thread_pool>(static_cast<std::size_t>(workers)));
        engine.GetScheduler().SetInlineThreshold(inlineThreshold);
        AudioSetup setup;
        setup.sampleRate = Rate;
        setup.blockSize = BlockSize;
        setup.outputChannels.setRange(0, 2, true);
        engine.SetAudioSetup(setup);
        graph = std::make_shared<ProcessorGraph>(engine);
        sink = graph->CreateProcessorSink(graph->AllocateProcessorId());
        EXPECT_EQ(engine.Initialize(graph), pz::Result_Success);
    }

    ~Rig()
    {
        engine.Shutdown();
        folder.deleteRecursively();
    }

    template <typename P>
    std::shared_ptr<P> Add(std::shared_ptr<P> processor)
    {
        const int64_t id = graph->AllocateProcessorId();
        processor->SetId(id);
        EXPECT_EQ(graph->AddProcessor(id, processor), pz::Result_Success);
        return processor;
    }

    void Wire(const Processor& from, const Processor& to)
    {
        EXPECT_EQ(graph->Connect(from.GetId(), 0, to.GetId(), 0), pz::Result_Success);
    }

    // Bounces the master as 32-bit float WAV; answers the file's bytes, empty on failure.
    juce::MemoryBlock Bounce(double seconds)
    {
        juce::WavAudioFormat wav;
        AudioExportProperties request;
        request.format = &wav;
        request.sampleRate = Rate;
        request.bitDepth = 32;
        request.dithering = 0;
        BounceItem item;
        item.processorId = sink->GetId();
        item.start = 0.0;
        item.end = seconds;
        item.file = folder.getChildFile("master.wav");
        request.items.push_back(item);
        OfflineBounce bounce(engine);
        bounce.SetDitherSeed(1);
        juce::MemoryBlock bytes;
        EXPECT_EQ(bounce.Run(request), pz::Result_Success);
        EXPECT_TRUE(item.file.loadFileAsData(bytes));
        return bytes;
    }

    juce::AudioBuffer<float> Read() const
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(new juce::FileInputStream(folder.getChildFile("master.wav")), true));
        juce::AudioBuffer<float> samples;
        if (reader == nullptr)
            return samples;
        samples.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
        reader->read(&samples, 0, samples.getNumSamples(), 0, true, true);
        return samples;
    }

    EngineController engine { nullptr, nullptr };
    std::shared_ptr<ProcessorGraph> graph;
    std::shared_ptr<ProcessorSink> sink;
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("layered", "");
};

std::shared_ptr<NativeDSPProcessor> MakeEffect(IEngineController& engine, const std::string& slug,
                                               std::vector<std::pair<std::string, double>> values = {})
{
    auto effect = std::make_shared<NativeDSPProcessor>(engine, slug);
    EXPECT_TRUE(effect->HasEngineObject()) << slug;
    for (const auto& [key, value] : values)
    {
        UPID id;
        EXPECT_EQ(effect->FindParameterIdByKey(key, &id), pz::Result_Success) << slug << " " << key;
        EXPECT_EQ(effect->SetParameterValue(value, id), pz::Result_Success) << slug << " " << key;
    }
    return effect;
}

// What a track's chain holds in each graph the bounces are compared on.
using ChainFiller = std::function<void(IEngineController&, ProcessorChain&)>;

struct Topology
{
    const char* name;
    int tracks;
    double seconds;
    ChainFiller fill;
};

// Tracks of a tone through three plain processors to the sink. The first processor of every
// fourth track also feeds a bus, so it is pulled by consumers at different depths, and it is
// reached first on the shallower path.
void BuildTracks(Rig& rig, const Topology& topology, std::vector<std::shared_ptr<ToneTrack>>& tones)
{
    auto bus = rig.Add(std::make_shared<Processor>(1, 1, rig.engine));
    rig.Wire(*bus, *rig.sink);
    for (int t = 0; t < topology.tracks; ++t)
    {
        auto tone = rig.Add(std::make_shared<ToneTrack>(rig.engine, 110.0 + 37.0 * t, 0.05f));
        if (topology.fill)
            topology.fill(rig.engine, *tone->CreateChain());
        tones.push_back(tone);
        std::shared_ptr<Processor> previous = tone;
        for (int p = 0; p < 3; ++p)
        {
            auto stage = rig.Add(std::make_shared<Processor>(1, 1, rig.engine));
            rig.Wire(*previous, *stage);
            if (p == 0 && t % 4 == 0)
                rig.Wire(*stage, *bus);
            previous = stage;
        }
        rig.Wire(*previous, *rig.sink);
    }
    rig.graph->SetAudioSetup(rig.engine.GetAudioSetup());
}

class LayeredBounceDeterminismTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { GetAppConfig()->Init(); }
    void SetUp() override { threadMode = GetAppConfig()->GetEngineThreadMode(); }
    void TearDown() override { GetAppConfig()->SetEngineThreadMode(threadMode); }

    // Bounces the topology 3 times per worker count, the middle run with every layer shared;
    // every file must equal the one rendered on the calling thread, and every tone must have
    // rendered each block once, in order.
    void ExpectIdenticalBounces(const Topology& topology)
    {
        juce::MemoryBlock reference;
        for (const int workers : { 0, 1, 2, 4, 8 })
            for (int run = 0; run < 3; ++run)
            {
                const int64_t threshold = run == 1 ? 0 : EngineScheduler::DefaultInlineThreshold;
                SCOPED_TRACE(testing::Message() << topology.name << ", " << workers << " workers, run " << run
                                                << ", inline threshold " << threshold << " ns");
                Rig rig(workers, threshold);
                std::vector<std::shared_ptr<ToneTrack>> tones;
                BuildTracks(rig, topology, tones);
                const juce::MemoryBlock bytes = rig.Bounce(topology.seconds);
                ASSERT_GT(bytes.getSize(), 44u);
                if (reference.isEmpty())
                {
                    reference = bytes;
                    EXPECT_GT(Rms(rig.Read(), 0, int(topology.seconds * Rate)), 0.01);
                }
                else
                {
                    EXPECT_TRUE(bytes == reference) << "the bounce differs from the single-threaded one";
                }

                const int64_t blocks = (int64_t(topology.seconds * Rate) + BlockSize - 1) / BlockSize;
                for (size_t t = 0; t < tones.size(); ++t)
                {
                    const auto& positions = tones[t]->positions;
                    ASSERT_EQ(int64_t(positions.size()), blocks) << "tone " << t;
                    for (int64_t b = 0; b < blocks; ++b)
                        ASSERT_EQ(positions[size_t(b)], b * BlockSize) << "tone " << t << " block " << b;
                }
            }
    }

    int threadMode = 1;
};
} // namespace

TEST_F(LayeredBounceDeterminismTest, PlainProcessorsBounceIdenticallyOnAnyNumberOfWorkers)
{
    ExpectIdenticalBounces({ "plain", 32, 2.0, nullptr });
}

TEST_F(LayeredBounceDeterminismTest, BuiltInEffectsInTrackChainsBounceIdenticallyOnAnyNumberOfWorkers)
{
    ExpectIdenticalBounces({ "built-in effects", 8, 1.0, [](IEngineController& engine, ProcessorChain& chain) {
                                chain.InsertEffects({ MakeEffect(engine, "compressor"), MakeEffect(engine, "threeBandEq2"),
                                                      MakeEffect(engine, "reverbHybrid") });
                            } });
}

TEST_F(LayeredBounceDeterminismTest, AHostedPluginInTrackChainsBouncesIdenticallyOnAnyNumberOfWorkers)
{
    juce::PluginDescription description;
    if (!TestPlugin("PryxTestGain").isDirectory())
        GTEST_SKIP() << "test plug-in " << TestPlugin("PryxTestGain").getFullPathName() << " not built";
    juce::VST3PluginFormat format;
    ASSERT_TRUE(DescribeFirstType(format, TestPlugin("PryxTestGain").getFullPathName(), description));
    ExpectIdenticalBounces({ "hosted plug-in", 8, 1.0, [description](IEngineController& engine, ProcessorChain& chain) {
                                std::shared_ptr<PluginProcessor> plugin =
                                    LoadHostedPlugin(dynamic_cast<EngineController&>(engine), description);
                                EXPECT_TRUE(plugin->IsValid());
                                chain.InsertEffects({ plugin });
                            } });
}

// A built-in effect renders inside a chain, which hands it its block; it gathers no input pins of
// its own, so the graph refuses to wire it and adds no pins to it.
TEST_F(LayeredBounceDeterminismTest, TheGraphRefusesToWireABuiltInEffectDirectly)
{
    Rig rig(2);
    auto tone = rig.Add(std::make_shared<ToneTrack>(rig.engine, 220.0, 0.3f));
    for (const char* slug : { "compressor", "threeBandEq2", "reverbHybrid" })
    {
        SCOPED_TRACE(slug);
        auto effect = rig.Add(MakeEffect(rig.engine, slug));
        EXPECT_EQ(rig.graph->Connect(tone->GetId(), 0, effect->GetId(), 0), pz::Result_Interface);
        EXPECT_EQ(rig.graph->Connect(effect->GetId(), 0, rig.sink->GetId(), 0), pz::Result_Interface);
        EXPECT_EQ(rig.graph->Connect(effect->GetId(), 0, rig.sink->GetId(), 0, false), pz::Result_Interface);
        EXPECT_EQ(effect->GetPinCount(true), 0);
        EXPECT_EQ(effect->GetPinCount(false), 0);
        EXPECT_FALSE(rig.graph->IsConnected(tone->GetId(), 0, effect->GetId(), 0));
        EXPECT_FALSE(tone->GetOutputPin(0)->IsConnected());
    }
}

// A tone track with one built-in effect in its chain, the way the track controller builds one,
// against the same track with an empty chain: each effect changes the level as its settings say.
TEST_F(LayeredBounceDeterminismTest, BuiltInEffectsInATrackChainAreHeard)
{
    constexpr double Seconds = 1.0;
    constexpr int Half = Rate / 2;
    const auto render = [](std::shared_ptr<NativeDSPProcessor> (*make)(IEngineController&), bool silentAfterHalf) {
        Rig rig(2);
        auto tone = rig.Add(std::make_shared<ToneTrack>(rig.engine, 220.0, 0.5f));
        if (silentAfterHalf)
            tone->silentFrom = Half;
        if (make != nullptr)
            tone->CreateChain()->InsertEffects({ make(rig.engine) });
        rig.Wire(*tone, *rig.sink);
        rig.graph->SetAudioSetup(rig.engine.GetAudioSetup());
        rig.Bounce(Seconds);
        return rig.Read();
    };

    const auto dry = render(nullptr, false);
    ASSERT_EQ(dry.getNumSamples(), int(Seconds * Rate));
    // The steady second half, past attack and settling.
    const double dryLevel = Rms(dry, Half, Half);
    ASSERT_GT(dryLevel, 0.2);

    // A hard compressor far below the tone's level: at least 6 dB quieter.
    const auto compressed = render(
        [](IEngineController& engine) {
            return MakeEffect(engine, "compressor", { { "threshold", -40.0 }, { "ratio", 20.0 }, { "makeupGain", 1.0 } });
        },
        false);
    EXPECT_LT(Rms(compressed, Half, Half), dryLevel * 0.5);

    // An EQ whose high pass sits far above the tone: at least 20 dB quieter.
    const auto filtered = render(
        [](IEngineController& engine) { return MakeEffect(engine, "threeBandEq2", { { "hpfFreq", 5000.0 } }); }, false);
    EXPECT_LT(Rms(filtered, Half, Half), dryLevel * 0.1);

    // An EQ peak of +12 dB on the tone: louder by at least 6 dB.
    const auto boosted = render(
        [](IEngineController& engine) {
            return MakeEffect(engine, "threeBandEq2",
                              { { "hpfFreq", 20.0 }, { "peakFreq", 220.0 }, { "peakGain", 12.0 }, { "peakQ", 0.5 } });
        },
        false);
    EXPECT_GT(Rms(boosted, Half, Half), dryLevel * 2.0);

    // A fully wet reverb keeps sounding after the tone stops; the dry track is silent there.
    const auto dryStopped = render(nullptr, true);
    EXPECT_EQ(Rms(dryStopped, Half + 256, 4800), 0.0);
    const auto reverberant = render(
        [](IEngineController& engine) { return MakeEffect(engine, "reverbHybrid", { { "dryWetMix", 1.0 } }); }, true);
    EXPECT_GT(Rms(reverberant, Half + 256, 4800), 1.0e-3);
}
} // namespace pryx::test::layered_bounce_determinism_tests
