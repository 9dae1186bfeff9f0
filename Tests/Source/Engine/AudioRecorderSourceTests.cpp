#include "EngineTestSupport.h"
#include "Config/IAppConfig.h"
#include "Engine/Source/AudioRecorderSource.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace pryx::test::audio_recorder_source_tests
{
namespace
{
constexpr int Block = 441;

// Every input channel carries its own tone; sample i of channel c is Signal(c, i).
float Signal(int channel, int64_t i)
{
    return 0.5f * std::sin(0.01f * static_cast<float>(i) * static_cast<float>(channel + 1)) + 0.1f * static_cast<float>(channel);
}

class LogCatcher final : public juce::Logger
{
public:
    LogCatcher() { juce::Logger::setCurrentLogger(this); }
    ~LogCatcher() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String& message) override { lines.add(message); }
    juce::StringArray lines;
};

class AudioRecorderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetAppConfig()->SetPunchRecordEnabled(false);
        engine.audioSetup.sampleRate = 44100.0;
        engine.audioSetup.blockSize = Block;
        engine.audioSetup.inputChannels.setRange(0, 2, true);
        engine.audioSetup.outputChannels.setRange(0, 2, true);
        recorder.SetAudioSetup(engine.audioSetup);
        folder = juce::File(juce::SystemStats::getEnvironmentVariable("PRYX_TEST_ROOT", juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName()))
                     .getChildFile("recorder-" + juce::Uuid().toString());
        ASSERT_TRUE(folder.createDirectory());
    }
    void TearDown() override
    {
        recorder.CloseRecordingFile();
        folder.deleteRecursively();
    }

    // Fills the device input with the next block of the signal and runs the three stages.
    juce::AudioBuffer<float> RenderBlock(int samples = Block)
    {
        engine.renderBuffer.setSize(2, samples);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                engine.renderBuffer.setSample(c, i, Signal(c, fed + i));
        fed += samples;
        juce::AudioBuffer<float> out(2, Block);
        BufferTimes times { fed - samples, 0 };
        for (RenderFlags stage : { RenderFlag::Prepare, RenderFlag::Render | RenderFlag::PassMarker, RenderFlag::Finish })
        {
            RenderFlags flags = stage;
            out.clear();
            recorder.Process(times, flags, out);
            if ((stage & RenderFlag::Render) != 0)
            {
                lastFlags = flags;
                rendered.makeCopyOf(out);
            }
        }
        return rendered;
    }

    void ArmAndStart()
    {
        recorder.SetArmed(true);
        recorder.DispatchParameterChanges(true);
        engine.recordingEngaged = true;
        recorder.StartRecording(juce::Uuid());
    }

    std::unique_ptr<juce::AudioFormatReader> Read(const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
    }

    TestEngineController engine;
    AudioRecorderSource recorder { engine };
    juce::File folder;
    int64_t fed = 0;
    RenderFlags lastFlags = 0;
    juce::AudioBuffer<float> rendered;
};
} // namespace

TEST_F(AudioRecorderFixture, InputEchoDecidesWhatTheTrackHears)
{
    struct Case
    {
        int echo;
        bool armed;
        bool mono;
        bool hears;
    };
    const Case cases[] {
        { 0, false, true, false }, { 0, true, true, false }, { 1, false, true, false },
        { 1, true, true, true },   { 2, false, true, true }, { 2, false, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "echo " << c.echo << " armed " << c.armed << " mono " << c.mono);
        recorder.SetInputEcho(c.echo);
        recorder.SetArmed(c.armed);
        recorder.GetInputRouting()->SetMono(c.mono);
        const int64_t first = fed;
        const auto out = RenderBlock();
        for (int ch = 0; ch < 2; ++ch)
        {
            // A mono input fills both channels with the first input channel.
            const int source = c.mono ? 0 : ch;
            for (int i = 0; i < Block; i += 40)
                EXPECT_FLOAT_EQ(out.getSample(ch, i), c.hears ? Signal(source, first + i) : 0.0f) << ch << " " << i;
        }
        EXPECT_EQ((lastFlags & RenderFlag::PassMarker) == 0, c.hears);
    }

    // Without an input selected the output stays silent.
    recorder.GetInputRouting()->SetDestinationIndex(0);
    EXPECT_EQ(RenderBlock().getMagnitude(0, Block), 0.0f);
}

TEST_F(AudioRecorderFixture, RecordingWritesTheInputThroughTheWriterThread)
{
    struct Case
    {
        const char* extension;
        bool mono;
        int bits;
    };
    // The "RecordingFormatBitDepth" setting: 24 by default.
    const int bits = GetAppConfig()->GetRecordingFormatBitDepth();
    for (const Case& c : { Case { ".wav", true, bits }, Case { ".flac", false, bits }, Case { ".wav", false, bits } })
    {
        SCOPED_TRACE(testing::Message() << c.extension << " mono " << c.mono << " bits " << c.bits);
        recorder.GetInputRouting()->SetMono(c.mono);
        const auto file = folder.getChildFile(juce::String("take") + (c.mono ? "-mono" : "-stereo") + c.extension);
        ASSERT_EQ(recorder.OpenRecordingFile(file), 0);
        EXPECT_TRUE(recorder.IsWriterThreadRunning());
        EXPECT_EQ(recorder.GetRecordingFile(), file);

        ArmAndStart();
        const int64_t first = fed;
        constexpr int blocks = 12;
        for (int b = 0; b < blocks; ++b)
            RenderBlock();
        EXPECT_EQ(recorder.GetRecordedSamples(), blocks * Block);
        EXPECT_TRUE(recorder.HasRecorded());
        recorder.StopRecording(juce::Uuid());
        ASSERT_EQ(recorder.CloseRecordingFile(), 0);
        engine.recordingEngaged = false;
        recorder.SetArmed(false);
        recorder.DispatchParameterChanges(true);
        EXPECT_EQ(recorder.GetRefusedBlockCount(), 0);

        auto reader = Read(file);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->getFormatName(), juce::String(c.extension) == ".wav" ? "WAV file" : "FLAC file");
        EXPECT_EQ(reader->numChannels, c.mono ? 1u : 2u);
        EXPECT_EQ(reader->bitsPerSample, static_cast<unsigned int>(c.bits));
        EXPECT_EQ(reader->sampleRate, 44100.0);
        ASSERT_EQ(reader->lengthInSamples, blocks * Block);
        juce::AudioBuffer<float> data(static_cast<int>(reader->numChannels), blocks * Block);
        reader->read(&data, 0, blocks * Block, 0, true, true);
        const float tolerance = c.bits == 16 ? 1.0f / 32000.0f : 1.0e-6f;
        for (int ch = 0; ch < data.getNumChannels(); ++ch)
            for (int i = 0; i < blocks * Block; i += 7)
                ASSERT_NEAR(data.getSample(ch, i), Signal(ch, first + i), tolerance) << ch << " " << i;
    }
}

TEST_F(AudioRecorderFixture, TheWriterThreadFillsTheFileWhileItStaysOpenAndTheWaveformSeesEveryBlock)
{
    struct Waveform final : AudioRecorderSource::WaveformReceiver
    {
        void ResetWaveform(int channels, double rate, int64_t total) override
        {
            resets.push_back({ channels, static_cast<int64_t>(rate), total });
        }
        void AddWaveformBlock(int64_t firstSample, const juce::AudioBuffer<float>&, int offset, int count) override
        {
            blocks.push_back({ firstSample, offset, count });
        }
        std::vector<std::array<int64_t, 3>> resets, blocks;
    };
    auto waveform = std::make_shared<Waveform>();
    recorder.SetWaveform(waveform);

    const auto file = folder.getChildFile("open.wav");
    ASSERT_EQ(recorder.OpenRecordingFile(file), 0);
    ASSERT_EQ(waveform->resets.size(), 1u);
    EXPECT_EQ(waveform->resets[0], (std::array<int64_t, 3> { 1, 44100, 0 }));
    ArmAndStart();
    for (int b = 0; b < 4; ++b)
        RenderBlock();
    ASSERT_EQ(waveform->blocks.size(), 4u);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(waveform->blocks[static_cast<size_t>(b)], (std::array<int64_t, 3> { b * Block, 0, Block }));

    // The writer thread drains its FIFO on its own; a flush makes the file show it.
    int64_t length = 0;
    for (int attempt = 0; attempt < 200 && length < 4 * Block; ++attempt)
    {
        recorder.FlushFileWriter();
        if (auto reader = Read(file))
            length = reader->lengthInSamples;
        if (length < 4 * Block)
            juce::Thread::sleep(10);
    }
    EXPECT_EQ(length, 4 * Block);
}

TEST_F(AudioRecorderFixture, BlocksWithoutAWriterWaitForTheFileAndAreWrittenFirst)
{
    ArmAndStart();
    const int64_t first = fed;
    RenderBlock();
    RenderBlock();
    EXPECT_EQ(recorder.GetPendingBlockCount(), 2u);

    const auto file = folder.getChildFile("late.wav");
    ASSERT_EQ(recorder.OpenRecordingFile(file), 0);
    RenderBlock();
    EXPECT_EQ(recorder.GetPendingBlockCount(), 0u);
    recorder.CloseRecordingFile();

    auto reader = Read(file);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->lengthInSamples, 3 * Block);
    juce::AudioBuffer<float> data(1, 3 * Block);
    reader->read(&data, 0, 3 * Block, 0, true, false);
    for (int i = 0; i < 3 * Block; i += 11)
        ASSERT_NEAR(data.getSample(0, i), Signal(0, first + i), 1.0e-6f) << i;
}

TEST_F(AudioRecorderFixture, TheQueueForAMissingWriterIsBounded)
{
    // At 8 kHz the queue holds 240000 samples: 54 blocks of 4410.
    engine.audioSetup.sampleRate = 8000.0;
    recorder.SetAudioSetup(engine.audioSetup);
    ArmAndStart();
    for (int b = 0; b < 60; ++b)
        RenderBlock(4410);
    EXPECT_EQ(recorder.GetPendingBlockCount(), 54u);
    EXPECT_EQ(recorder.GetLostBlockCount(), 6);
    EXPECT_EQ(recorder.GetRecordedSamples(), 60 * 4410);
}

TEST_F(AudioRecorderFixture, ARefusedWriteIsCountedAndReported)
{
    LogCatcher log;
    ASSERT_EQ(recorder.OpenRecordingFile(folder.getChildFile("big.wav")), 0);
    ArmAndStart();
    RenderBlock();
    EXPECT_EQ(recorder.GetRefusedBlockCount(), 0);
    // More than the writer's FIFO holds in one go.
    RenderBlock(AudioRecorderSource::WriterFifoSamples + 1000);
    EXPECT_EQ(recorder.GetRefusedBlockCount(), 1);
    recorder.CloseRecordingFile();
    EXPECT_TRUE(log.lines.joinIntoString("\n").contains("AudioRecorderSource")) << log.lines.joinIntoString("\n");
    const int reported = log.lines.size();
    // The same loss is reported once.
    recorder.CloseRecordingFile();
    EXPECT_EQ(log.lines.size(), reported);
}

TEST_F(AudioRecorderFixture, OnlyAFileOfAWritableFormatIsReplaced)
{
    const auto notes = folder.getChildFile("notes.txt");
    ASSERT_TRUE(notes.replaceWithText("keep me"));
    EXPECT_EQ(recorder.OpenRecordingFile(notes), 1);
    EXPECT_EQ(notes.loadFileAsString(), "keep me");

    const auto unknown = folder.getChildFile("take.xyz");
    EXPECT_EQ(recorder.OpenRecordingFile(unknown), 1);
    EXPECT_FALSE(unknown.exists());

    // An older take of a writable format is replaced.
    const auto old = folder.getChildFile("old.wav");
    ASSERT_TRUE(old.replaceWithText("not audio"));
    ASSERT_EQ(recorder.OpenRecordingFile(old), 0);
    recorder.CloseRecordingFile();
    auto reader = Read(old);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, 0);
}

TEST_F(AudioRecorderFixture, TheFirstBlockShiftsTheTakesByTheLatency)
{
    engine.recordingLatency = 100;
    ArmAndStart();
    EXPECT_TRUE(recorder.GetRecordStart().IsInvalid());
    RenderBlock();
    EXPECT_EQ(recorder.GetLatencyShift(), 100 + Block);
    EXPECT_TRUE(recorder.GetRecordStart().IsUTicks());
    const auto takes = recorder.GetTakes();
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_NEAR(takes.front().front().GetDataStart().GetValue(), (100.0 + Block) / 44100.0, 1e-9);
    RenderBlock();
    EXPECT_EQ(recorder.GetLatencyShift(), 100 + Block);
    EXPECT_EQ(recorder.GetRecordedSamples(), 2 * Block);
}

TEST_F(AudioRecorderFixture, InputSelectionFollowsTheDevice)
{
    auto routing = recorder.GetInputRouting();
    routing->SetMono(false);
    routing->SetOutputChannel(1);
    recorder.SetInputEcho(2);

    // One input forces mono; channel 1 is gone, so the first channel is taken.
    recorder.CheckInputs({ { 0, "In 1" } });
    EXPECT_TRUE(routing->IsMono());
    EXPECT_EQ(routing->GetOutputChannel(), 0);

    // No inputs: the selection is saved and switched off, then restored.
    routing->SetOutputChannel(1);
    recorder.CheckInputs({});
    EXPECT_EQ(routing->GetDestinationIndex(), 0);
    EXPECT_EQ(recorder.GetInputEcho(), 0);
    recorder.CheckInputs({});
    recorder.CheckInputs({ { 0, "In 1" }, { 1, "In 2" } });
    EXPECT_EQ(routing->GetDestinationIndex(), 1);
    EXPECT_EQ(routing->GetOutputChannel(), 1);
    EXPECT_EQ(recorder.GetInputEcho(), 2);
}

TEST_F(AudioRecorderFixture, PersistsParametersAndPinsAsArec)
{
    recorder.SetArmed(true);
    recorder.SetInputEcho(2);
    recorder.GetInputRouting()->SetMono(false);
    recorder.GetInputRouting()->SetOutputChannel(3);

    pz::UlvoPersist::UlvoMemoryStream out;
    ASSERT_EQ(recorder.SaveObject(&out, false), pz::Result_Success);
    const auto bytes = out.GetBuffer();
    ASSERT_GE(bytes.size(), 4u);

    AudioRecorderSource loaded(engine);
    pz::UlvoPersist::UlvoMemoryStream in(bytes);
    ASSERT_EQ(loaded.Load(&in), pz::Result_Success);
    EXPECT_TRUE(loaded.IsArmed());
    EXPECT_EQ(loaded.GetInputEcho(), 2);
    EXPECT_FALSE(loaded.GetInputRouting()->IsMono());
    EXPECT_EQ(loaded.GetInputRouting()->GetOutputChannel(), 3);

    // Echo while armed is not carried into a loaded project.
    recorder.SetInputEcho(1);
    pz::UlvoPersist::UlvoMemoryStream again;
    ASSERT_EQ(recorder.SaveObject(&again, false), pz::Result_Success);
    AudioRecorderSource second(engine);
    pz::UlvoPersist::UlvoMemoryStream in2(again.GetBuffer());
    ASSERT_EQ(second.Load(&in2), pz::Result_Success);
    EXPECT_EQ(second.GetInputEcho(), 0);

    // Truncated chunks fail without crashing.
    for (size_t length = 0; length < bytes.size(); length += 5)
    {
        AudioRecorderSource target(engine);
        pz::UlvoPersist::UlvoMemoryStream cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        EXPECT_NE(target.Load(&cut), pz::Result_Success) << length;
    }

    pz::UlvoPersist::UlvoMemoryStream stream;
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, true, false);
    EXPECT_EQ(recorder.Persist(1, ddx), pz::Result_Error);
}
} // namespace pryx::test::audio_recorder_source_tests
