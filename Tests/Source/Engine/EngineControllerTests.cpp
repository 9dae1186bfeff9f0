// The engine controller's device and render entries, its load figure and render buffers.
#include "Config/IAppConfig.h"
#include "Engine/Source/DeviceManager.h"
#include "Engine/Source/EngineController.h"
#include "Engine/Source/Processor.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorSink.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <future>
#include <thread>

namespace pryx::test
{
namespace
{
AudioSetup StereoSetup(int inputs)
{
    AudioSetup setup;
    setup.sampleRate = 44100.0;
    setup.blockSize = 64;
    if (inputs > 0)
        setup.inputChannels.setRange(0, inputs, true);
    setup.outputChannels.setRange(0, 2, true);
    return setup;
}

void Fill(juce::AudioBuffer<float>& buffer, float value)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, buffer.getNumSamples());
}

bool IsSilent(const juce::AudioBuffer<float>& buffer)
{
    return buffer.getNumChannels() == 0 || buffer.getMagnitude(0, buffer.getNumSamples()) == 0.0f;
}

// Holds the engine lock on a thread of its own until destroyed.
class LockHolder
{
public:
    explicit LockHolder(std::recursive_mutex& mutex)
    {
        std::promise<void> locked;
        thread = std::thread([&mutex, &locked, this] {
            const std::lock_guard<std::recursive_mutex> lock(mutex);
            locked.set_value();
            release.get_future().wait();
        });
        locked.get_future().wait();
    }
    ~LockHolder()
    {
        release.set_value();
        thread.join();
    }

private:
    std::promise<void> release;
    std::thread thread;
};

class EngineControllerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { GetAppConfig()->Init(); }

    // A running engine with its own set-up, whatever device state earlier tests left.
    void StartWith(const AudioSetup& setup)
    {
        ASSERT_EQ(engine.Start(), pz::Result_Success);
        engine.SetAudioSetup(setup);
        ASSERT_TRUE(engine.IsRunning());
    }

    // No device: the engine keeps the set-up it is given.
    EngineController engine { nullptr, nullptr };
};

// Writes a constant into every channel in the render stage.
class ConstantSource final : public Processor
{
public:
    ConstantSource(IEngineController& engine, float value) : Processor(0, 1, engine), value(value) {}

    pz::Result Process(const BufferTimes&, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override
    {
        if ((flags & RenderFlag::Render) != 0)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, buffer.getNumSamples());
        return pz::Result_Success;
    }

private:
    const float value;
};
} // namespace

TEST_F(EngineControllerTest, StartsWithTheDefaultSetUpAndVersion)
{
    const AudioSetup& setup = engine.GetAudioSetup();
    EXPECT_EQ(setup.sampleRate, 44100.0);
    EXPECT_EQ(setup.blockSize, 512);
    EXPECT_TRUE(setup.inputChannels.isZero());
    // Both channels of a stereo device.
    EXPECT_EQ(setup.outputChannels.toInteger(), 3);
    EXPECT_EQ(engine.GetEngineVersion(), "ac-2026-03-25");
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_FALSE(engine.IsInitialized());
    EXPECT_EQ(engine.GetCpuLoad(), 0.0);
    EXPECT_NE(engine.FindFormatForFileExtension(".wav"), nullptr);
    EXPECT_NE(engine.FindFormatForFileExtension("flac"), nullptr);
    EXPECT_GE(engine.GetScheduler().GetThreadPool().size(), 1u);
    EXPECT_EQ(engine.Shutdown(), pz::Result_Init);
    EXPECT_EQ(engine.Initialize(nullptr), pz::Result_Incomplete);
}

TEST_F(EngineControllerTest, DeviceBlocksAreSilentUnlessTheEngineCanRenderThem)
{
    const struct
    {
        const char* name;
        int configuredInputs;
        int inputChannels;
        int outputChannels;
        bool running;
        bool offline;
        bool rendered;
    } cases[] = {
        { "renders", 0, 2, 2, true, false, true },
        { "any input count without configured inputs", 0, 5, 2, true, false, true },
        { "matching inputs", 2, 2, 2, true, false, true },
        { "stopped", 0, 2, 2, false, false, false },
        { "offline render", 0, 2, 2, true, true, false },
        { "output channel mismatch", 0, 2, 1, true, false, false },
        { "input channel mismatch", 2, 1, 2, true, false, false },
    };

    for (const auto& c : cases)
    {
        StartWith(StereoSetup(c.configuredInputs));
        if (! c.running)
            engine.Stop();
        engine.SetOfflineRendering(c.offline);

        juce::AudioBuffer<float> input(c.inputChannels, 64), output(c.outputChannels, 64);
        Fill(input, 0.5f);
        Fill(output, 0.25f);
        engine.ProcessDeviceBlock(input, output);

        // Without a graph a rendered block keeps what the device manager put in the buffers.
        EXPECT_EQ(! IsSilent(output), c.rendered) << c.name;
        EXPECT_EQ(! IsSilent(input), c.rendered) << c.name;
        engine.SetOfflineRendering(false);
    }
}

TEST_F(EngineControllerTest, ABlockWhoseEngineLockIsHeldElsewhereIsSilentAndReturnsAtOnce)
{
    StartWith(StereoSetup(0));
    juce::AudioBuffer<float> input(2, 64), output(2, 64);
    {
        LockHolder holder(engine.GetEngineMutex());

        Fill(input, 0.5f);
        Fill(output, 0.25f);
        engine.ProcessDeviceBlock(input, output);
        EXPECT_TRUE(IsSilent(output));
        EXPECT_TRUE(IsSilent(input));

        // The render entry clears only the output.
        Fill(input, 0.5f);
        Fill(output, 0.25f);
        EXPECT_EQ(engine.RenderBlock(input, output), pz::Result_Success);
        EXPECT_TRUE(IsSilent(output));
        EXPECT_FALSE(IsSilent(input));
    }
    EXPECT_TRUE(engine.IsRunning());
    EXPECT_EQ(engine.GetCpuLoad(), 0.0);

    // Once the lock is free again the block renders and the load is measured.
    Fill(output, 0.25f);
    engine.ProcessDeviceBlock(input, output);
    EXPECT_FALSE(IsSilent(output));
    EXPECT_GT(engine.GetCpuLoad(), 0.0);
}

TEST_F(EngineControllerTest, TheOwningThreadRendersWhileItHoldsTheLock)
{
    StartWith(StereoSetup(0));
    const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());
    juce::AudioBuffer<float> input(2, 64), output(2, 64);
    Fill(output, 0.25f);
    engine.ProcessDeviceBlock(input, output);
    EXPECT_FALSE(IsSilent(output));
}

TEST(EngineControllerCpuLoad, IsAMovingAverageOfRenderTimeOverBlockTime)
{
    AudioSetup setup;
    setup.sampleRate = 44100.0;
    setup.blockSize = 441; // 10 ms: each block moves the figure 2 % of the way
    const double block = 0.01;

    EXPECT_NEAR(EngineController::FoldCpuLoad(0.0, block, setup), 0.02, 1e-12);
    EXPECT_NEAR(EngineController::FoldCpuLoad(0.5, 0.0, setup), 0.49, 1e-12);
    EXPECT_NEAR(EngineController::FoldCpuLoad(0.0, 2 * block, setup), 0.04, 1e-12);

    // A render that takes one block duration drives the load towards 1.
    double load = 0.0;
    for (int i = 0; i < 1000; ++i)
        load = EngineController::FoldCpuLoad(load, block, setup);
    EXPECT_NEAR(load, 1.0, 1e-6);
    // Half a second of blocks at half the duration comes most of the way to 0.5.
    for (int i = 0; i < 50; ++i)
        load = EngineController::FoldCpuLoad(load, block / 2, setup);
    EXPECT_NEAR(load, 0.5 + 0.5 * std::pow(0.98, 50), 1e-9);

    // Blocks of half a second or more replace the figure.
    AudioSetup longBlocks = setup;
    longBlocks.blockSize = 44100;
    EXPECT_NEAR(EngineController::FoldCpuLoad(0.3, 0.25, longBlocks), 0.25, 1e-12);

    // No block length: unchanged.
    for (const auto& [rate, size] : { std::pair { 44100.0, 0 }, std::pair { 0.0, 512 }, std::pair { 44100.0, -5 } })
    {
        AudioSetup none;
        none.sampleRate = rate;
        none.blockSize = size;
        EXPECT_EQ(EngineController::FoldCpuLoad(0.7, 1.0, none), 0.7);
    }
}

TEST_F(EngineControllerTest, RenderBuffersReferToTheDeviceBlockWithoutCopying)
{
    StartWith(StereoSetup(2));
    juce::AudioBuffer<float> input(2, 64), output(2, 64);
    engine.ProcessDeviceBlock(input, output);

    juce::AudioBuffer<float> out;
    EXPECT_EQ(engine.ProvideRenderBuffer(out, false, 7, 9), pz::Result_Success);
    ASSERT_EQ(out.getNumChannels(), 2);
    EXPECT_EQ(out.getReadPointer(0), output.getReadPointer(0));
    EXPECT_EQ(out.getNumSamples(), 64);

    const struct
    {
        int first;
        int count;
        pz::Result result;
        int channels;
        int firstChannel;
    } cases[] = {
        { 0, 2, pz::Result_Success, 2, 0 },
        { 5, 1, pz::Result_Success, 1, 1 }, // past the last input: the last one
        { 1, 2, pz::Result_Success, 1, 1 }, // would pass the last input: one channel
        { 0, 0, pz::Result_Success, 0, 0 },
        { -1, 1, pz::Result_OutOfRange, -1, 0 },
    };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> in(3, 8);
        EXPECT_EQ(engine.ProvideRenderBuffer(in, true, c.first, c.count), c.result) << c.first << "," << c.count;
        if (c.channels < 0)
        {
            EXPECT_EQ(in.getNumChannels(), 3) << "unchanged";
            continue;
        }
        ASSERT_EQ(in.getNumChannels(), c.channels) << c.first << "," << c.count;
        if (c.channels > 0)
        {
            EXPECT_EQ(in.getReadPointer(0), input.getReadPointer(c.firstChannel)) << c.first << "," << c.count;
        }
    }

    // A block rendered in two pieces hands out each piece's own input samples, never the first
    // piece's again; the output side stays the whole block (the sink places pieces itself).
    engine.SetRenderSegment(40, 24);
    juce::AudioBuffer<float> piece, whole;
    ASSERT_EQ(engine.ProvideRenderBuffer(piece, true, 0, 2), pz::Result_Success);
    engine.ProvideRenderBuffer(whole, false, 0, 2);
    EXPECT_EQ(piece.getReadPointer(1), input.getReadPointer(1) + 40);
    EXPECT_EQ(piece.getNumSamples(), 24);
    EXPECT_EQ(whole.getNumSamples(), 64);
    engine.SetRenderSegment(0, 0);

    // During an offline render every request gets the offline buffer.
    AudioSetup offline = StereoSetup(0);
    offline.blockSize = 128;
    engine.PrepareOfflineRender(offline);
    engine.SetOfflineRendering(true);
    juce::AudioBuffer<float> a, b;
    engine.ProvideRenderBuffer(a, false, 0, 2);
    engine.ProvideRenderBuffer(b, true, -4, 1);
    EXPECT_EQ(a.getNumChannels(), 2);
    EXPECT_EQ(a.getNumSamples(), 128);
    EXPECT_EQ(a.getReadPointer(1), b.getReadPointer(1));
    EXPECT_TRUE(IsSilent(a));
    engine.SetOfflineRendering(false);
}

TEST_F(EngineControllerTest, NoInputChannelsMeansNoInputRenderBuffer)
{
    StartWith(StereoSetup(0));
    juce::AudioBuffer<float> input(0, 64), output(2, 64);
    engine.ProcessDeviceBlock(input, output);
    juce::AudioBuffer<float> in;
    EXPECT_EQ(engine.ProvideRenderBuffer(in, true, 0, 1), pz::Result_OutOfRange);
}

TEST_F(EngineControllerTest, CompensatedLatencySubtractsTheBlockAndTheConfiguredOffset)
{
    auto* config = GetAppConfig();
    const double saved = config->GetAudioLatencyCompensation();
    config->SetAudioLatencyCompensation(10.0);
    engine.SetAudioSetup(StereoSetup(0));
    // No device: both device latencies are 0.
    EXPECT_EQ(engine.GetCompensatedLatency(), 0 + 0 - 64 - 441);
    EXPECT_EQ(engine.GetRecordingLatency(), engine.GetCompensatedLatency());
    config->SetAudioLatencyCompensation(saved);
}

TEST_F(EngineControllerTest, ReadersAreFoundByNameThenByContent)
{
    const juce::File folder = juce::File::createTempFile("readers");
    ASSERT_TRUE(folder.createDirectory().wasOk());

    const auto writeWave = [](const juce::File& file) {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(file.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        juce::AudioBuffer<float> samples(1, 100);
        samples.clear();
        writer->writeFromAudioSampleBuffer(samples, 0, 100);
    };
    const juce::File wave = folder.getChildFile("tone.wav");
    const juce::File disguised = folder.getChildFile("tone.txt");
    writeWave(wave);
    writeWave(disguised);
    const juce::File junk = folder.getChildFile("junk.wav");
    ASSERT_TRUE(junk.replaceWithText("not audio at all"));

    for (const auto& file : { wave, disguised })
    {
        juce::String path = file.getFullPathName();
        auto reader = engine.CreateReaderFor(path);
        ASSERT_NE(reader, nullptr) << path;
        EXPECT_EQ(reader->sampleRate, 48000.0);
        EXPECT_EQ(reader->lengthInSamples, 100);
        EXPECT_EQ(path, file.getFullPathName());
    }
    for (const juce::String& bad : { junk.getFullPathName(), folder.getFullPathName(),
                                     folder.getChildFile("absent.wav").getFullPathName(), juce::String() })
    {
        juce::String path = bad;
        EXPECT_EQ(engine.CreateReaderFor(path), nullptr) << bad;
    }
    folder.deleteRecursively();
}

TEST_F(EngineControllerTest, BounceListenersAddedDuringAnOfflineRenderHearItStarted)
{
    struct Recorder : IEngineController::BounceProgressListener
    {
        void OnBounceStarted() override { ++started; }
        void OnBounceFinished(bool) override {}
        void OnBounceProgress(float, bool*) override {}
        int started = 0;
    } idle, during;

    EXPECT_EQ(engine.AddBounceProgressListener(&idle), pz::Result_Success);
    engine.SetOfflineRendering(true);
    EXPECT_EQ(engine.AddBounceProgressListener(&during), pz::Result_Success);
    engine.SetOfflineRendering(false);
    EXPECT_EQ(idle.started, 0);
    EXPECT_EQ(during.started, 1);
    engine.RemoveBounceProgressListener(&idle);
    engine.RemoveBounceProgressListener(&during);
}

TEST_F(EngineControllerTest, StopOnDropoutNeedsTheSwitchTheSettingAndNoOfflineRender)
{
    auto* config = GetAppConfig();
    const bool saved = config->GetTransportStopOnDropout();
    const struct
    {
        bool setting, enabled, offline, expect;
    } cases[] = {
        { true, true, false, true },
        { false, true, false, false },
        { true, false, false, false },
        { true, true, true, false },
    };
    for (const auto& c : cases)
    {
        config->SetTransportStopOnDropout(c.setting);
        StartWith(StereoSetup(0)); // the setting is read when the engine starts
        engine.SetStopOnDropoutEnabled(c.enabled);
        engine.SetOfflineRendering(c.offline);
        EXPECT_EQ(engine.ShouldStopTransportOnDropout(), c.expect);
        engine.SetOfflineRendering(false);
    }
    config->SetTransportStopOnDropout(saved);
}
} // namespace pryx::test

namespace pryx::test
{
TEST_F(EngineControllerTest, DeviceBlocksRenderThroughTheBoundGraphsSink)
{
    auto graph = std::make_shared<ProcessorGraph>(engine);
    auto sink = graph->CreateProcessorSink(graph->AllocateProcessorId());
    auto source = std::make_shared<ConstantSource>(engine, 0.25f);
    const int64_t id = graph->AllocateProcessorId();
    source->SetId(id);
    ASSERT_EQ(graph->AddProcessor(id, source), pz::Result_Success);
    ASSERT_EQ(graph->Connect(id, 0, sink->GetId(), 0), pz::Result_Success);

    engine.SetAudioSetup(StereoSetup(0));
    ASSERT_EQ(engine.Initialize(graph), pz::Result_Success);
    EXPECT_TRUE(engine.IsInitialized());
    EXPECT_EQ(engine.GetProcessorGraph(), graph);
    EXPECT_EQ(engine.Initialize(std::make_shared<ProcessorGraph>(engine)), pz::Result_Init);
    EXPECT_EQ(engine.GetProcessorGraph(), graph);
    // Without a device the engine only runs when told to.
    EXPECT_FALSE(engine.IsRunning());
    ASSERT_EQ(engine.Start(), pz::Result_Success);

    juce::AudioBuffer<float> input(0, 64), output(2, 64);
    for (int block = 0; block < 3; ++block)
    {
        output.clear();
        engine.ProcessDeviceBlock(input, output);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_FLOAT_EQ(output.getSample(c, 0), 0.25f) << "block " << block;
            EXPECT_FLOAT_EQ(output.getSample(c, 63), 0.25f) << "block " << block;
        }
    }
    EXPECT_TRUE(graph->IsSinkBlockComplete());

    // Stopped, the same blocks are silent.
    engine.Stop();
    Fill(output, 0.5f);
    engine.ProcessDeviceBlock(input, output);
    EXPECT_TRUE(IsSilent(output));

    EXPECT_EQ(engine.Shutdown(), pz::Result_Success);
    EXPECT_EQ(engine.GetProcessorGraph(), nullptr);
    EXPECT_FALSE(graph->IsInitialized());
    EXPECT_EQ(engine.Shutdown(), pz::Result_Init);
}
} // namespace pryx::test
