// A project document played by the engine through the device entry: an audio track's clip reaches
// the device's output through the track's strip, the master bus and the sink.
#include "Source/Model/ProjectTestSupport.h"

#include "Engine/Source/EngineController.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/AudioTrack.h"
#include "Model/PryxDocument.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace pryx::test::document_playback_tests
{
namespace
{
constexpr int Rate = 44100;
constexpr int Block = 441;

float ClipValue(int channel, int64_t frame)
{
    // A ramp whose period is not a whole number of blocks, so a wrong position shows.
    return (channel == 0 ? 0.5f : -0.5f) * static_cast<float>((frame % 1000) + 1) / 1000.0f;
}

std::shared_ptr<juce::AudioFormatReader> MakeReader(int frames)
{
    juce::AudioBuffer<float> samples(2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            samples.setSample(c, i, ClipValue(c, i));
    auto block = std::make_shared<juce::MemoryBlock>();
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::MemoryOutputStream(*block, false), Rate, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer(samples, 0, frames);
    }
    juce::WavAudioFormat wav;
    auto* reader = wav.createReaderFor(new juce::MemoryInputStream(*block, false), true);
    return std::shared_ptr<juce::AudioFormatReader>(reader, [block](juce::AudioFormatReader* r) { delete r; });
}

TEST(DocumentPlayback, AnAudioTracksClipPlaysThroughTheEngineToTheDevice)
{
    EngineController engine { nullptr };
    engine.GetTimeManager()->InstallClipClock();
    auto graph = std::make_shared<ProcessorGraph>(engine);
    auto services = std::make_shared<TestProjectServices>();
    PryxDocument doc(graph, *engine.GetTimeManager(), services, ".qop", "*.qop", "Open Project", "Save Project", "Pryx",
                     "1.0.0");
    doc.NewProject({});
    auto* project = doc.GetProject();
    ASSERT_NE(project, nullptr);

    ASSERT_NE(project->GetOrCreateMasterBus(), nullptr);
    auto track = std::dynamic_pointer_cast<AudioTrack>(project->insertTrack(1, juce::Uuid::null(), juce::Uuid()));
    ASSERT_NE(track, nullptr);
    auto clip = std::make_shared<AudioClip>();
    ASSERT_TRUE(clip->SetAudioSource(MakeReader(Rate)));
    clip->SetTimebase(true);
    ASSERT_EQ(clip->AddRegion(Time::FromSeconds(0.0), Time::FromSeconds(0.0), Time::MakeInvalid(), Time::MakeInvalid()), 0);
    clip->SetRegionFadeInLength(0, Time::FromSeconds(0.0));
    clip->SetRegionFadeOutLength(0, Time::FromSeconds(0.0));
    track->GetClips()->AddClip(clip);

    AudioSetup setup;
    setup.sampleRate = Rate;
    setup.blockSize = Block;
    setup.outputChannels.setRange(0, 2, true);
    engine.SetAudioSetup(setup);
    ASSERT_EQ(engine.Initialize(graph), pz::Result_Success);
    ASSERT_EQ(engine.Start(), pz::Result_Success);

    juce::AudioBuffer<float> input(0, Block), output(2, Block);
    output.clear();
    engine.ProcessDeviceBlock(input, output);
    EXPECT_EQ(output.getMagnitude(0, Block), 0.0f) << "stopped: silence";

    ASSERT_TRUE(graph->IsConnected(track->GetTrackSource()->GetId(), 0, project->GetMasterProcessorId(), 0));
    engine.GetTransport()->TogglePlayStop(false);
    int64_t played = 0;
    bool sounded = false;
    for (int block = 0; block < 20; ++block)
    {
        output.clear();
        engine.ProcessDeviceBlock(input, output);
        // After the start's fade-in, every sample is the clip's sample at the play position.
        if (block >= 2)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < Block; i += 7)
                {
                    ASSERT_NEAR(output.getSample(c, i), ClipValue(c, played + i), 1e-5)
                        << "block " << block << " channel " << c << " sample " << i;
                }
        }
        sounded = sounded || output.getMagnitude(0, Block) > 0.1f;
        if (engine.GetTransport()->IsPlaying())
            played += Block;
    }
    EXPECT_TRUE(sounded);
    EXPECT_EQ(engine.Shutdown(), pz::Result_Success);
}
} // namespace
} // namespace pryx::test::document_playback_tests
