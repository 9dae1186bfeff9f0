// Offline bounce: a small graph (signal source -> sink) rendered into WAV and FLAC files and
// compared with what the graph produced.
#include "Config/IAppConfig.h"
#include "Engine/Source/EngineController.h"
#include "Engine/Source/ExportSettings.h"
#include "Engine/Source/OfflineBounce.h"
#include "Engine/Source/Processor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorSink.h"
#include "Time/Time.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

namespace pryx::test::offline_bounce_tests
{
namespace
{
constexpr int Rate = 48000;

// A track-like source: writes a signal, passes capture points 1 and 2 through the base class,
// then applies its fader and fills capture point 3, as a strip would. It records what it
// produced before and after the fader.
class SignalSource final : public Processor
{
public:
    SignalSource(IEngineController& engine, float fader, bool identicalChannels, int inputs = 0)
        : Processor(inputs, 1, engine), ownChain(std::make_shared<ProcessorChain>(engine)), fader(fader),
          identical(identicalChannels)
    {
    }

    std::shared_ptr<ProcessorChain> GetChain() const override { return ownChain; }

    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override
    {
        const bool render = (flags & RenderFlag::Render) != 0;
        if (render && (flags & RenderFlag::Offline) != 0)
        {
            includedSeen = IsIncludedInOfflineRender();
            effectsSeen = ownChain->IsIncludedInOfflineRender();
        }
        if (render)
            for (int i = 0; i < buffer.getNumSamples(); ++i, ++counter)
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample(c, i, Value(counter, identical ? 0 : c));
        const pz::Result result = Processor::Process(times, flags, buffer);
        if (!render)
            return result;
        Record(pre, buffer);
        buffer.applyGain(fader);
        CaptureBuffer(3, buffer);
        captured3.store(true);
        Record(post, buffer);
        return result;
    }

    // The signal starts again and the records are dropped.
    void Restart()
    {
        counter = 0;
        for (int c = 0; c < 2; ++c)
        {
            pre[c].clear();
            post[c].clear();
        }
    }

    static float Value(int64_t n, int channel)
    {
        if (channel == 0)
            return static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(n)));
        return static_cast<float>(0.4 * std::cos(0.031 * static_cast<double>(n)));
    }

    std::vector<float> pre[2], post[2];
    // What the last offline render stage found: in the bounce, effects on.
    std::optional<bool> includedSeen, effectsSeen;
    std::shared_ptr<ProcessorChain> ownChain;

private:
    static void Record(std::vector<float> (&into)[2], const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < 2 && c < buffer.getNumChannels(); ++c)
            into[c].insert(into[c].end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + buffer.getNumSamples());
    }

    const float fader;
    const bool identical;
    int64_t counter = 0;
};

struct Events final : IEngineController::BounceProgressListener
{
    void OnBounceStarted() override { ++started; }
    void OnBounceFinished(bool cancelled) override { finished.push_back(cancelled); }
    void OnBounceProgress(float percent, bool* cancel) override
    {
        progress.push_back(percent);
        if (cancelAt >= 0 && static_cast<int>(progress.size()) > cancelAt)
            *cancel = true;
    }
    int started = 0;
    std::vector<bool> finished;
    std::vector<float> progress;
    int cancelAt = -1;
};

struct Audio
{
    int channels = 0;
    double rate = 0.0;
    int bits = 0;
    juce::AudioBuffer<float> samples;
};

Audio ReadFile(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    Audio audio;
    if (reader == nullptr)
        return audio;
    audio.channels = static_cast<int>(reader->numChannels);
    audio.rate = reader->sampleRate;
    audio.bits = static_cast<int>(reader->bitsPerSample);
    audio.samples.setSize(audio.channels, static_cast<int>(reader->lengthInSamples));
    reader->read(&audio.samples, 0, static_cast<int>(reader->lengthInSamples), 0, true, true);
    return audio;
}

class OfflineBounceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { GetAppConfig()->Init(); }

    void SetUp() override
    {
        AudioSetup setup;
        setup.sampleRate = 44100.0;
        setup.blockSize = 64;
        setup.outputChannels.setRange(0, 2, true);
        engine.SetAudioSetup(setup);
        graph = std::make_shared<ProcessorGraph>(engine);
        sink = graph->CreateProcessorSink(graph->AllocateProcessorId());
        ASSERT_NE(sink, nullptr);
        ASSERT_EQ(engine.Initialize(graph), pz::Result_Success);
        engine.AddBounceProgressListener(&events);
        formats.registerBasicFormats();
    }

    void TearDown() override
    {
        engine.RemoveBounceProgressListener(&events);
        engine.Shutdown();
        folder.deleteRecursively();
    }

    std::shared_ptr<SignalSource> AddSource(float fader, bool identical = false, int inputs = 0,
                                            int64_t destination = -1)
    {
        auto source = std::make_shared<SignalSource>(engine, fader, identical, inputs);
        const int64_t id = graph->AllocateProcessorId();
        source->SetId(id);
        EXPECT_EQ(graph->AddProcessor(id, source), pz::Result_Success);
        EXPECT_EQ(graph->Connect(id, 0, destination < 0 ? sink->GetId() : destination, 0), pz::Result_Success);
        return source;
    }

    AudioExportProperties Request(const char* extension, int bits, int dithering)
    {
        AudioExportProperties request;
        request.format = formats.findFormatForFileExtension(extension);
        request.sampleRate = Rate;
        request.bitDepth = bits;
        request.dithering = dithering;
        return request;
    }

    BounceItem Item(int64_t processorId, const juce::String& name, double start, double end)
    {
        BounceItem item;
        item.processorId = processorId;
        item.start = start;
        item.end = end;
        item.file = folder.getChildFile(name);
        return item;
    }

    pz::Result Bounce(AudioExportProperties& request, std::optional<uint32_t> seed = 1)
    {
        OfflineBounce bounce(engine);
        if (seed.has_value())
            bounce.SetDitherSeed(*seed);
        return bounce.Run(request);
    }

    EngineController engine { nullptr, nullptr };
    std::shared_ptr<ProcessorGraph> graph;
    std::shared_ptr<ProcessorSink> sink;
    juce::AudioFormatManager formats;
    Events events;
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("bounce", "");
};
} // namespace

TEST_F(OfflineBounceTest, MasterAndTrackItemsWriteTheRenderAsFloatWav)
{
    auto source = AddSource(0.5f);
    // 1000 samples: the last block is rendered whole but written only up to the end.
    const double end = 1000.0 / Rate;
    auto request = Request("wav", 32, 0);
    request.items.push_back(Item(sink->GetId(), "master.wav", 0.0, end));
    request.items.push_back(Item(source->GetId(), "track.wav", 0.0, end));
    auto dry = Item(source->GetId(), "dry.wav", 0.0, end);
    dry.properties.bypassEffectsAndMixer = true;
    request.items.push_back(dry);

    // Position and cycle come back after the bounce.
    auto* transport = engine.GetTransport();
    ASSERT_EQ(transport->Locate(Time::FromSeconds(1.5), 1, false, true, false), 0);
    transport->SetLoopEnabled(true);
    // The engine is stopped: its position is the one it will resume at.
    const Time position = engine.GetTimeManager()->GetResumePosition();
    ASSERT_GT(position.GetUTicks(), 0);

    ASSERT_EQ(Bounce(request), pz::Result_Success);
    EXPECT_EQ(engine.GetTimeManager()->GetResumePosition().GetUTicks(), position.GetUTicks());
    EXPECT_TRUE(transport->IsLoopEnabled());
    EXPECT_FALSE(transport->IsPlaying());
    // One shared range: the graph is rendered once.
    EXPECT_EQ(events.started, 1);
    EXPECT_EQ(events.finished, std::vector<bool> { false });
    ASSERT_FALSE(events.progress.empty());
    EXPECT_FLOAT_EQ(events.progress.back(), 100.0f);
    EXPECT_EQ(events.progress.size(), (1000u + 63u) / 64u);

    const struct
    {
        const char* file;
        const std::vector<float>* expected;
        float tolerance;
    } cases[] = {
        // The track's strip output (capture 3) and, with effects and mixer bypassed, its
        // instrument output (capture 1), sample for sample.
        { "track.wav", source->post, 0.0f },
        { "dry.wav", source->pre, 0.0f },
        // The sink's output: the track through the sink's unity gain stage.
        { "master.wav", source->post, 1.0e-5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const Audio audio = ReadFile(folder.getChildFile(c.file));
        ASSERT_EQ(audio.channels, 2);
        EXPECT_EQ(audio.rate, Rate);
        EXPECT_EQ(audio.bits, 32);
        ASSERT_EQ(audio.samples.getNumSamples(), 1000);
        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_GE(c.expected[ch].size(), 1000u);
            for (int i = 0; i < 1000; ++i)
                ASSERT_NEAR(audio.samples.getSample(ch, i), c.expected[ch][static_cast<size_t>(i)], c.tolerance)
                    << "channel " << ch << " sample " << i;
        }
    }
    // Nothing but the three files is left in the folder.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 3);

    // Everything the bounce changed is back.
    EXPECT_FALSE(engine.IsOfflineRendering());
    EXPECT_EQ(engine.GetAudioSetup().sampleRate, 44100.0);
    EXPECT_EQ(engine.GetAudioSetup().blockSize, 64);
    EXPECT_EQ(engine.GetTimeManager()->GetSampleRate(), 44100.0);
    EXPECT_TRUE(source->IsIncludedInOfflineRender());
    EXPECT_FALSE(engine.IsRunning());
}

TEST_F(OfflineBounceTest, SeededTriangularDitherAt16BitsStaysWithinItsBound)
{
    auto source = AddSource(1.0f);
    const double end = 2000.0 / Rate;
    const auto bounce = [&](const char* name, uint32_t seed) {
        auto request = Request("wav", 16, 2);
        request.items.push_back(Item(source->GetId(), name, 0.0, end));
        EXPECT_EQ(Bounce(request, seed), pz::Result_Success);
        return ReadFile(folder.getChildFile(name));
    };
    const Audio first = bounce("a.wav", 7);
    const std::vector<float>* render = source->post;
    ASSERT_EQ(first.bits, 16);
    ASSERT_EQ(first.samples.getNumSamples(), 2000);

    // Noise of at most 1 / 32767.5 either way; the writer then truncates to the 16-bit grid,
    // which takes off up to one step of 1 / 32768.
    const double noise = 1.0 / 32767.5 + 1.0e-9;
    int changed = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2000; ++i)
        {
            const double v = render[ch][static_cast<size_t>(i)];
            const double d = first.samples.getSample(ch, i) - v;
            ASSERT_LE(d, noise) << "channel " << ch << " sample " << i;
            ASSERT_GE(d, -noise - 1.0 / 32768.0) << "channel " << ch << " sample " << i;
            // Without noise every sample would land on the step below it; the noise moves many off it.
            const double plain = std::floor(v * 32768.0) / 32768.0;
            changed += std::abs(first.samples.getSample(ch, i) - plain) > 1.0e-9 ? 1 : 0;
        }
    EXPECT_GT(changed, 100);

    // The same seed over the same signal gives the same file; another seed another one.
    source->Restart();
    bounce("b.wav", 7);
    source->Restart();
    bounce("c.wav", 8);
    juce::MemoryBlock a, b, c;
    ASSERT_TRUE(folder.getChildFile("a.wav").loadFileAsData(a));
    ASSERT_TRUE(folder.getChildFile("b.wav").loadFileAsData(b));
    ASSERT_TRUE(folder.getChildFile("c.wav").loadFileAsData(c));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(OfflineBounceTest, CancelDuringTheFirstProgressNoticeLeavesNoFiles)
{
    auto source = AddSource(1.0f);
    const juce::File kept = folder.getChildFile("earlier.wav");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    ASSERT_TRUE(kept.replaceWithText("an earlier bounce"));

    auto request = Request("wav", 24, 2);
    request.items.push_back(Item(sink->GetId(), "earlier.wav", 0.0, 0.5));
    request.items.push_back(Item(source->GetId(), "new.wav", 0.0, 0.5));
    events.cancelAt = 0;

    EXPECT_EQ(Bounce(request), pz::Result_Success);
    EXPECT_EQ(events.progress.size(), 1u);
    EXPECT_EQ(events.finished, std::vector<bool> { true });
    EXPECT_FALSE(folder.getChildFile("new.wav").exists());
    // A file the cancelled bounce would have replaced stays as it was; no temporary file is left.
    EXPECT_EQ(kept.loadFileAsString(), "an earlier bounce");
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1);
    EXPECT_FALSE(engine.IsOfflineRendering());
}

TEST_F(OfflineBounceTest, MonoItemsFoldBothChannelsAtHalfTheirSum)
{
    auto source = AddSource(1.0f, true);
    auto request = Request("wav", 32, 0);
    auto item = Item(source->GetId(), "mono.wav", 0.0, 300.0 / Rate);
    item.properties.mono = true;
    request.items.push_back(item);

    ASSERT_EQ(Bounce(request), pz::Result_Success);
    const Audio audio = ReadFile(folder.getChildFile("mono.wav"));
    ASSERT_EQ(audio.channels, 1);
    ASSERT_EQ(audio.samples.getNumSamples(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_FLOAT_EQ(audio.samples.getSample(0, i), source->post[0][static_cast<size_t>(i)]) << i;
    EXPECT_NEAR(audio.samples.getMagnitude(0, 0, 300), 0.5f, 0.01f);

    // Two different channels: half their sum.
    juce::AudioBuffer<float> in(2, 4), out(1, 4);
    for (int i = 0; i < 4; ++i)
    {
        in.setSample(0, i, 0.5f);
        in.setSample(1, i, i * 0.25f);
    }
    OfflineBounce::FoldToMono(in, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(out.getSample(0, i), 0.5f * (0.5f + i * 0.25f));
}

TEST_F(OfflineBounceTest, TailsLengthenTheirItemsAndDifferentRangesRenderOneAfterAnother)
{
    auto first = AddSource(1.0f);
    auto second = AddSource(1.0f);
    auto request = Request("flac", 24, 0);
    auto withTail = Item(second->GetId(), "tail.flac", 0.0, 0.01);
    withTail.tail = 0.005;
    withTail.properties.includeFxTails = true;
    auto tailOff = Item(first->GetId(), "notail.flac", 0.0, 0.01);
    tailOff.tail = 0.005;
    request.items.push_back(withTail);
    request.items.push_back(tailOff);

    ASSERT_EQ(Bounce(request), pz::Result_Success);
    // Two ranges: one render per item.
    EXPECT_EQ(events.started, 2);
    EXPECT_EQ(events.finished.size(), 2u);

    const Audio tail = ReadFile(folder.getChildFile("tail.flac"));
    const Audio plain = ReadFile(folder.getChildFile("notail.flac"));
    EXPECT_EQ(tail.bits, 24);
    EXPECT_EQ(tail.samples.getNumSamples(), 720);
    EXPECT_EQ(plain.samples.getNumSamples(), 480);
    // The lower id renders first, from the start of its signal.
    ASSERT_EQ(plain.channels, 2);
    for (int i = 0; i < 480; ++i)
        ASSERT_NEAR(plain.samples.getSample(0, i), first->post[0][static_cast<size_t>(i)], 1.0 / 8388608.0) << i;
}

TEST_F(OfflineBounceTest, RefusesBadRequestsBeforeWritingAnything)
{
    auto source = AddSource(1.0f);
    struct Case
    {
        const char* name;
        const char* extension;
        int bits;
        int rate;
        double start, end;
        bool items;
        int64_t processorId;
        pz::Result expected;
    };
    const int64_t id = source->GetId();
    const Case cases[] = {
        { "no items", "wav", 16, Rate, 0.0, 0.1, false, id, pz::Result_Param },
        { "negative start", "wav", 16, Rate, -0.1, 0.1, true, id, pz::Result_Param },
        { "empty range", "wav", 16, Rate, 0.1, 0.1, true, id, pz::Result_Param },
        { "end not a number", "wav", 16, Rate, 0.0, std::nan(""), true, id, pz::Result_Param },
        { "depth the format lacks", "wav", 20, Rate, 0.0, 0.1, true, id, pz::Result_Param },
        { "flac float", "flac", 32, Rate, 0.0, 0.1, true, id, pz::Result_Param },
        { "rate the format lacks", "wav", 16, 12345, 0.0, 0.1, true, id, pz::Result_Param },
        { "no format", "", 16, Rate, 0.0, 0.1, true, id, pz::Result_Param },
        { "unknown processor", "wav", 16, Rate, 0.0, 0.1, true, 9999, pz::Result_NotFound },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto request = Request(c.extension, c.bits, 0);
        request.sampleRate = c.rate;
        if (c.items)
            request.items.push_back(Item(c.processorId, "refused.wav", c.start, c.end));
        EXPECT_EQ(Bounce(request), c.expected);
        EXPECT_FALSE(folder.exists() && folder.getNumberOfChildFiles(juce::File::findFiles) > 0);
        EXPECT_FALSE(engine.IsOfflineRendering());
    }

    // No graph, then a graph without a sink.
    EngineController bare { nullptr, nullptr };
    auto request = Request("wav", 16, 0);
    request.items.push_back(Item(0, "x.wav", 0.0, 0.1));
    EXPECT_EQ(OfflineBounce(bare).Run(request), pz::Result_Init);
    auto sinkless = std::make_shared<ProcessorGraph>(bare);
    auto lone = std::make_shared<SignalSource>(bare, 1.0f, false);
    const int64_t loneId = sinkless->AllocateProcessorId();
    lone->SetId(loneId);
    sinkless->AddProcessor(loneId, lone);
    ASSERT_EQ(bare.Initialize(sinkless), pz::Result_Success);
    request.items.front().processorId = loneId;
    EXPECT_EQ(OfflineBounce(bare).Run(request), pz::Result_Error);
    bare.Shutdown();
}

TEST_F(OfflineBounceTest, AFileStepRequestWithoutFileStepsIsNotReportedAsDone)
{
    auto source = AddSource(1.0f);
    auto request = Request("wav", 16, 0);
    auto item = Item(source->GetId(), "normalised.wav", 0.0, 0.01);
    item.properties.normalizeMode = 1;
    request.items.push_back(item);
    EXPECT_EQ(Bounce(request), pz::Result_NotImpl);

    // With file steps they run after the files are in place, and their result is the bounce's.
    bool ran = false;
    OfflineBounce bounce(engine);
    bounce.SetFileSteps([&](AudioExportProperties& r) {
        ran = r.items.front().file.existsAsFile();
        return pz::Result_Success;
    });
    EXPECT_EQ(bounce.Run(request), pz::Result_Success);
    EXPECT_TRUE(ran);
}

TEST_F(OfflineBounceTest, RunsOnABackgroundThreadWhileTheMessageThreadServesIt)
{
    auto source = AddSource(1.0f);
    ASSERT_EQ(engine.Start(), pz::Result_Success);
    ASSERT_EQ(engine.GetTransport()->Locate(Time::FromSeconds(2.0), 1, false, true, false), 0);
    const Time position = engine.GetTimeManager()->GetNowTime();
    ASSERT_GT(position.GetUTicks(), 0);
    auto request = Request("wav", 24, 1);
    request.items.push_back(Item(source->GetId(), "background.wav", 0.0, 0.05));

    std::atomic<bool> done { false };
    pz::Result result = pz::Result_Error;
    std::thread worker([&] {
        result = engine.BounceAudio(request);
        done = true;
    });
    for (int i = 0; i < 500 && !done.load(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    worker.join();

    EXPECT_EQ(result, pz::Result_Success);
    EXPECT_EQ(ReadFile(folder.getChildFile("background.wav")).samples.getNumSamples(), 2400);
    // The engine that ran before runs again, outside the offline render.
    EXPECT_TRUE(engine.IsRunning());
    EXPECT_FALSE(engine.IsOfflineRendering());
    EXPECT_EQ(engine.GetTimeManager()->GetNowTime().GetUTicks(), position.GetUTicks());
    engine.Stop();
}
TEST_F(OfflineBounceTest, OnlyBouncedProcessorsAndWhatFeedsThemRenderWithTheirEffectsAsAsked)
{
    // a -> bus -> sink; b -> sink; c -> sink. The bus is bounced without effects, c with them.
    auto bus = AddSource(1.0f, false, 1);
    auto a = AddSource(1.0f, false, 0, bus->GetId());
    auto b = AddSource(1.0f);
    auto c = AddSource(1.0f);
    auto request = Request("wav", 24, 0);
    auto dry = Item(bus->GetId(), "bus.wav", 0.0, 0.01);
    dry.properties.bypassEffectsAndMixer = true;
    request.items.push_back(dry);
    request.items.push_back(Item(c->GetId(), "c.wav", 0.0, 0.01));
    ASSERT_EQ(Bounce(request), pz::Result_Success);

    const struct
    {
        const char* name;
        SignalSource* processor;
        bool included;
        bool effects;
    } cases[] = {
        { "bounced without effects", bus.get(), true, false },
        { "feeds it, inherits its effects", a.get(), true, false },
        { "bounced with effects", c.get(), true, true },
        { "not bounced", b.get(), false, false },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(k.processor->includedSeen.has_value());
        EXPECT_EQ(*k.processor->includedSeen, k.included);
        EXPECT_EQ(*k.processor->effectsSeen, k.effects);
        // Back to normal afterwards.
        EXPECT_TRUE(k.processor->IsIncludedInOfflineRender());
        EXPECT_TRUE(k.processor->ownChain->IsIncludedInOfflineRender());
    }
}

TEST_F(OfflineBounceTest, AFileThatCannotBeCreatedEndsTheBounceWithoutLeavingFiles)
{
    auto source = AddSource(1.0f);
    ASSERT_TRUE(folder.createDirectory().wasOk());
    // A plain file where the item's folder should be.
    ASSERT_TRUE(folder.getChildFile("blocked").replaceWithText("x"));
    auto request = Request("wav", 16, 0);
    request.items.push_back(Item(source->GetId(), "fine.wav", 0.0, 0.01));
    request.items.push_back(Item(source->GetId(), "blocked/inner.wav", 0.0, 0.01));

    EXPECT_EQ(Bounce(request), pz::Result_NotWriteable);
    EXPECT_EQ(events.started, 0);
    EXPECT_FALSE(folder.getChildFile("fine.wav").exists());
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1);
    EXPECT_FALSE(engine.IsOfflineRendering());
    EXPECT_TRUE(source->IsIncludedInOfflineRender());
}
} // namespace pryx::test::offline_bounce_tests
