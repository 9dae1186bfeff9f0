#include "EngineTestSupport.h"
#include "Engine/Source/AudioTrackSource.h"
#include "Engine/Source/ProcessorPin.h"
#include "Model/ClipClock.h"
#include "Time/MeterMap.h"

#include <gtest/gtest.h>

namespace pryx::test::audio_track_source_tests
{
namespace
{
constexpr int Rate = 44100;
constexpr int Block = 441;

float SourceValue(int channel, int64_t frame)
{
    return (channel == 0 ? 1.0f : -1.0f) * static_cast<float>(frame + 1) / 4096.0f;
}

// A WAV made in memory, read back through JUCE: `frames` frames of SourceValue.
std::shared_ptr<juce::AudioFormatReader> MakeReader(int channels, int frames)
{
    juce::AudioBuffer<float> samples(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            samples.setSample(c, i, SourceValue(c, i));
    auto* block = new juce::MemoryBlock();
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::MemoryOutputStream(*block, false), Rate, static_cast<unsigned>(channels), 32, {}, 0));
        writer->writeFromAudioSampleBuffer(samples, 0, frames);
    }
    juce::WavAudioFormat wav;
    std::shared_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new juce::MemoryInputStream(*block, false), true));
    // The reader's stream refers to the block; keep it alive with the reader.
    return std::shared_ptr<juce::AudioFormatReader>(reader.get(), [reader, block](juce::AudioFormatReader*) mutable {
        reader.reset();
        delete block;
    });
}

std::shared_ptr<AudioClip> MakeClip(double startSeconds, int channels = 2, int frames = Rate)
{
    auto clip = std::make_shared<AudioClip>();
    EXPECT_TRUE(clip->SetAudioSource(MakeReader(channels, frames)));
    clip->SetTimebase(true);
    EXPECT_EQ(clip->AddRegion(Time::FromSeconds(startSeconds), Time::FromSeconds(0.0), Time::MakeInvalid(), Time::MakeInvalid()), 0);
    clip->SetRegionFadeInLength(0, Time::FromSeconds(0.0));
    clip->SetRegionFadeOutLength(0, Time::FromSeconds(0.0));
    return clip;
}

struct TrackSourceFixture : ::testing::Test
{
    TrackSourceFixture()
    {
        engine.GetTimeManager()->InstallClipClock();
        AudioSetup setup;
        setup.sampleRate = Rate;
        setup.blockSize = Block;
        setup.outputChannels.setRange(0, 2, true);
        EXPECT_EQ(source.SetAudioSetup(setup), pz::Result_Success);
        source.Initialize();
        source.GetClipSource().SetClipList(clips);
        engine.GetTransport()->Start(true);
        engine.GetTransport()->BeginFade(0, ITransport::FadeSteady, false);
    }
    ~TrackSourceFixture() override { source.Uninitialize(); }

    BufferTimes TimesAt(int64_t position)
    {
        BufferTimes times;
        times.samplePosition = position;
        times.uticks = engine.GetTimeManager()->ToTicks(Time::FromSamples(position)).GetUTicks();
        return times;
    }

    // One block at sample position `position` through the track source's three stages.
    juce::AudioBuffer<float> Render(int64_t position, int channels = 2)
    {
        const BufferTimes times = TimesAt(position);
        for (RenderFlags stage : { RenderFlag::Prepare, RenderFlag::Render, RenderFlag::Finish })
        {
            RenderFlags flags = stage;
            EXPECT_EQ(source.GetOutputPin(0)->RenderOutput(times, flags, channels, Block), pz::Result_Success);
        }
        juce::AudioBuffer<float> buffer;
        buffer.makeCopyOf(source.GetOutputPin(0)->GetBuffer());
        return buffer;
    }

    // Whether the clip source alone says that its block carries sound (it clears 0x040).
    bool ClipSourceSounds(int64_t position)
    {
        juce::AudioBuffer<float> buffer(2, Block);
        RenderFlags flags = RenderFlag::Render | RenderFlag::PassMarker;
        EXPECT_EQ(source.GetClipSource().Process(TimesAt(position), flags, buffer), pz::Result_Success);
        return (flags & RenderFlag::PassMarker) == 0;
    }

    TestEngineController engine;
    AudioTrackSource source { engine, 1 };
    std::shared_ptr<MediaClipVector<AudioClip>> clips = std::make_shared<MediaClipVector<AudioClip>>();
};
} // namespace

TEST_F(TrackSourceFixture, PlaysAClipAtItsOffsetInTheBlock)
{
    clips->AddClip(MakeClip(0.01)); // starts at sample 441
    EXPECT_TRUE(source.IsTrackSource());

    const auto before = Render(0);
    EXPECT_EQ(before.getMagnitude(0, Block), 0.0f);
    EXPECT_FALSE(ClipSourceSounds(0)); // the clip starts right after this block

    const auto block = Render(220);
    EXPECT_TRUE(ClipSourceSounds(220));
    for (int i = 0; i < 221; ++i)
        ASSERT_EQ(block.getSample(0, i), 0.0f) << i;
    for (int i = 221; i < Block; ++i)
    {
        ASSERT_NEAR(block.getSample(0, i), SourceValue(0, i - 221), 1e-6) << i;
        ASSERT_NEAR(block.getSample(1, i), SourceValue(1, i - 221), 1e-6) << i;
    }
}

TEST_F(TrackSourceFixture, AZeroLengthClipIsSkippedAndTheClipsAfterItPlay)
{
    auto empty = MakeClip(0.0);
    empty->SetEnd(empty->GetStart());
    clips->AddClip(empty);
    clips->AddClip(MakeClip(0.0));
    const auto block = Render(0);
    EXPECT_NEAR(block.getSample(0, 10), SourceValue(0, 10), 1e-6);
    EXPECT_NEAR(block.getSample(1, Block - 1), SourceValue(1, Block - 1), 1e-6);
}

TEST_F(TrackSourceFixture, MonoClipsFeedBothSidesAndNothingPlaysWhileMutedOrStopped)
{
    clips->AddClip(MakeClip(0.0, 1));
    auto block = Render(0);
    EXPECT_NEAR(block.getSample(0, 5), SourceValue(0, 5), 1e-6);
    EXPECT_NEAR(block.getSample(1, 5), SourceValue(0, 5), 1e-6);

    source.GetClipSource().SetTakesMuted(true);
    block = Render(Block);
    EXPECT_EQ(block.getMagnitude(0, Block), 0.0f);
    EXPECT_FALSE(ClipSourceSounds(Block));
    source.GetClipSource().SetTakesMuted(false);

    source.GetClipSource().SetClipList(nullptr);
    EXPECT_EQ(Render(2 * Block).getMagnitude(0, Block), 0.0f);
}

TEST(AudioTrackSource, SetAudioSetupSizesTheClipSourceOnce)
{
    TestEngineController engine;
    AudioTrackSource source(engine, 3);
    AudioSetup setup;
    setup.sampleRate = 48000.0;
    setup.blockSize = 480;
    setup.outputChannels.setRange(0, 2, true);
    ASSERT_EQ(source.SetAudioSetup(setup), pz::Result_Success);
    EXPECT_EQ(source.GetClipSource().GetScratchBuffer().getNumSamples(), 480);
    EXPECT_EQ(source.GetClipSource().GetScratchBuffer().getNumChannels(), 2);
    setup.sampleRate = 44100.0;
    setup.blockSize = 441;
    ASSERT_EQ(source.SetAudioSetup(setup), pz::Result_Success);
    EXPECT_EQ(source.GetClipSource().GetAudioSetup(), setup);
    EXPECT_EQ(source.GetClipSource().GetScratchBuffer().getNumSamples(), 441);
    EXPECT_EQ(source.GetAudioSetup(), setup);
    // Without a chain there are no mixer parameters to reset.
    EXPECT_EQ(source.ResetMixerParameters(), pz::Result_Error);
}
} // namespace pryx::test::audio_track_source_tests

namespace pryx::test::audio_track_source_tests
{
TEST_F(TrackSourceFixture, AMetronomeBeforeTheSongStartPlaysTheFirstBarsClicks)
{
    auto& clicks = source.GetClipSource();
    clicks.SetMetronomeSource(true);
    // Bar 2 starts 2 s in (4/4 at 120 bpm): a block at -100 samples plays what lies 100 before it.
    const int64_t barTwo = engine.GetTimeManager()->ToSamples(
        Time::FromUTicks(engine.GetTimeManager()->GetMeterMap().FromBarBeatTick(2, 1, 0, 0))).GetSamples();
    ASSERT_GT(barTwo, 100);
    clips->AddClip(MakeClip(static_cast<double>(barTwo - 100) / Rate));
    juce::AudioBuffer<float> buffer(2, Block);
    RenderFlags flags = RenderFlag::Render;
    ASSERT_EQ(clicks.Process(TimesAt(-100), flags, buffer), pz::Result_Success);
    EXPECT_NEAR(buffer.getSample(0, 0), SourceValue(0, 0), 1e-6);
    EXPECT_NEAR(buffer.getSample(1, 50), SourceValue(1, 50), 1e-6);

    // A track source never wraps: the same block before the start is silent.
    clicks.SetMetronomeSource(false);
    flags = RenderFlag::Render;
    ASSERT_EQ(clicks.Process(TimesAt(-100), flags, buffer), pz::Result_Success);
    EXPECT_EQ(buffer.getMagnitude(0, Block), 0.0f);
}
} // namespace pryx::test::audio_track_source_tests
