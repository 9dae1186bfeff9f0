// The level meter in the running program: a meter on the main output follows a clip of known
// level that the engine plays to the silent "null" device. Writes PNGs to /tmp.
#include "View/Widgets/CUIVUMeter.h"

#include "Controller/ClipController.h"
#include "Controller/PlaybackController.h"
#include "Controller/TrackController.h"
#include "Controller/ViewController.h"
#include "Engine/Source/DeviceManager.h"
#include "Engine/Source/EngineController.h"
#include "Engine/Source/IMixerSource.h"
#include "Engine/Source/IProcessor.h"
#include "Engine/Source/NativeDSPProcessor.h"
#include "Engine/Source/NullAudioDevice.h"
#include "Engine/Source/ProcessorChain.h"
#include "PryxSharedViews/GuiTestSupport.h"
#include "Source/Controller/Document/DocumentTestSupport.h"
#include "Time/Transport.h"
#include "View/Presentation/PryxLookAndFeel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace pryx::test::vu_meter_playback
{
using View::CUIVUMeter;

constexpr int Rate = 44100;

// A 10-second stereo sine of 441 Hz at the given peak amplitude, as 32-bit float.
juce::File WriteSine(const juce::File& folder, const juce::String& name, float amplitude)
{
    const juce::File file = folder.getChildFile(name);
    const int frames = Rate * 10;
    juce::AudioBuffer<float> buffer(2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(c, i, amplitude * std::sin(2.0f * juce::MathConstants<float>::pi * static_cast<float>(i % 100) / 100.0f));
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), Rate, 2, 32, {}, 0));
    EXPECT_NE(writer, nullptr);
    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    }
    return file;
}

class MeterPlayback : public DocumentTest
{
protected:
    MeterPlayback() { DeviceManager::SetNullDeviceTypeEnabled(true); }
    ~MeterPlayback() override { DeviceManager::SetNullDeviceTypeEnabled(false); }

    void SetUp() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        DocumentTest::SetUp();
        // A device setting saved by an earlier run may name another type.
        DeviceManager::GetInstance().SetDeviceType(NullAudioIODeviceType::TypeName);
    }
    void TearDown() override
    {
        if (auto* playback = top != nullptr ? top->GetPlaybackController() : nullptr)
            playback->StopPlayback(false);
        window.reset();
        meter.reset();
        DocumentTest::TearDown();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    // Imports the sine onto a new audio track, shows the main-output meter and starts playback.
    void PlaySine(float amplitude)
    {
        const auto file = WriteSine(folder, "sine.wav", amplitude);
        auto* clips = top->GetClipController();
        ASSERT_NE(clips, nullptr);
        ASSERT_FALSE(clips->ImportMediaFileAt(juce::Uuid::null(), file.getFullPathName(), 0, Time::FromSamples(int64_t(0))).isNull());

        meter = std::make_unique<CUIVUMeter>(juce::Uuid::null(), juce::Uuid::null(), CUIVUMeter::PointMainPostFader);
        ASSERT_NE(meter->GetClient(), nullptr) << "the main output has a meter";
        meter->setBounds(10, 10, 11, 69);
        window = gui_test::MakeTopLevel({ 40, 40, 31, 89 });
        window->addAndMakeVisible(*meter);
        gui_test::ShowOnDesktop(*window);
        ASSERT_TRUE(top->GetPlaybackController()->TogglePlayback(false));
    }

    View::Presentation::PryxLookAndFeel lookAndFeel;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<CUIVUMeter> meter;
};

struct SignalCase
{
    const char* name;
    float amplitude;
    bool clips;
};

class MeterPlaybackLevels : public MeterPlayback, public ::testing::WithParamInterface<SignalCase>
{
};

TEST_P(MeterPlaybackLevels, TheMainOutputMeterFollowsThePlayedLevel)
{
    const auto& c = GetParam();
    PlaySine(c.amplitude);
    const float expected = 20.0f * std::log10(c.amplitude);
    // The engine's timer ticks the meter; the bar rises within its 50-ms rise time.
    const bool reached = gui_test::PumpUntil(
        [&] { return std::abs(meter->GetShownLevels(0)[0] - expected) < 1.0f; }, 8000);
    ASSERT_TRUE(reached) << c.name << ": peak " << meter->GetShownLevels(0)[0] << " dB, expected " << expected;
    // Let the held peak settle at the signal's peak.
    gui_test::Pump(400);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto levels = meter->GetShownLevels(channel);
        EXPECT_NEAR(levels[0], expected, 1.0f) << c.name << " peak, channel " << channel;
        // A sine's mean level lies 3 dB below its peak.
        EXPECT_NEAR(levels[1], expected - 3.0f, 1.5f) << c.name << " bar, channel " << channel;
        EXPECT_NEAR(levels[2], expected, 1.0f) << c.name << " held peak, channel " << channel;
    }
    const auto image = meter->createComponentSnapshot(meter->getLocalBounds(), true, 1.0f);
    gui_test::WritePng(image, juce::File("/tmp/pryx-vu-meter-playing-" + juce::String(c.name) + ".png"));
    EXPECT_EQ(meter->IsClipLit(0), c.clips) << c.name;
    EXPECT_EQ(meter->IsClipLit(1), c.clips) << c.name;

    // The drawn bar reaches the skewed height of the shown bar level.
    const float shownBar = meter->GetShownLevels(0)[1];
    const float top = 3.0f + (1.0f - CUIVUMeter::LevelToFraction(shownBar)) * 66.0f;
    const juce::Colour bar(0xFF35E081u);
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(2, 67), bar)) << c.name;
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(2, juce::jmin(67, static_cast<int>(top) + 2)), bar)) << c.name;
    EXPECT_EQ(gui_test::CountsAs(image.getPixelAt(2, 1), juce::Colour(0xFFFE505Du)), c.clips) << c.name;

    // A click on the meter clears the clip; while the signal stays above 0 dB it lights again.
    if (c.clips)
    {
        gui_test::Pointer(*window).Click({ 15.0f, 40.0f });
        EXPECT_FALSE(meter->IsClipLit(0));
        EXPECT_TRUE(gui_test::PumpUntil([&] { return meter->IsClipLit(0); }, 3000));
    }
}

INSTANTIATE_TEST_SUITE_P(CUIVUMeter, MeterPlaybackLevels,
                         ::testing::Values(SignalCase { "minus12", 0.25f, false },
                                           SignalCase { "minus3", 0.7071f, false },
                                           SignalCase { "plus3", 1.4125f, true }),
                         [](const auto& info) { return std::string(info.param.name); });
TEST_F(MeterPlayback, ArmingATrackSwitchesItsMeterToTheRecordInputAndBack)
{
    auto track = model->GetProject()->insertTrack(1, juce::Uuid::null(), juce::Uuid());
    ASSERT_NE(track, nullptr);
    meter = std::make_unique<CUIVUMeter>(track->GetId(), juce::Uuid::null(), CUIVUMeter::PointPostFader);
    meter->setBounds(10, 10, 11, 69);
    window = gui_test::MakeTopLevel({ 40, 40, 31, 89 });
    window->addAndMakeVisible(*meter);
    gui_test::ShowOnDesktop(*window);
    auto* tracks = top->GetTrackController();
    const auto* postFaderClient = meter->GetClient();
    ASSERT_NE(postFaderClient, nullptr);

    ASSERT_EQ(tracks->SetTrackArmed(track->GetId(), true), pz::Result_Success);
    EXPECT_TRUE(gui_test::PumpUntil([&] { return meter->GetMeterPoint() == CUIVUMeter::PointRecordInput; }, 2000));
    EXPECT_NE(meter->GetClient(), nullptr) << "the track's record input has a meter";
    EXPECT_EQ(meter->GetConfiguredMeterPoint(), CUIVUMeter::PointPostFader);

    ASSERT_EQ(tracks->SetTrackArmed(track->GetId(), false), pz::Result_Success);
    EXPECT_TRUE(gui_test::PumpUntil([&] { return meter->GetMeterPoint() == CUIVUMeter::PointPostFader; }, 2000));
    EXPECT_NE(meter->GetClient(), nullptr);
}
TEST_F(MeterPlayback, MetersBetweenPlugInsComeFromTheProcessorInTheTracksChain)
{
    auto track = model->GetProject()->insertTrack(1, juce::Uuid::null(), juce::Uuid());
    ASSERT_NE(track, nullptr);
    auto* strip = dynamic_cast<IProcessor*>(track->GetProcessor().get());
    ASSERT_NE(strip, nullptr);
    auto chain = strip->GetChain() != nullptr ? strip->GetChain() : strip->CreateChain();
    ASSERT_NE(chain, nullptr);
    auto effect = std::make_shared<NativeDSPProcessor>(*top->GetEngineController());
    chain->InsertEffects({ effect });
    ASSERT_TRUE(chain->ContainsProcessor(effect->GetUniqueId()));

    struct Case
    {
        juce::Uuid processor;
        int point;
        bool client;
    };
    const Case cases[] = {
        { effect->GetUniqueId(), CUIVUMeter::PointPluginInput, true },
        { effect->GetUniqueId(), CUIVUMeter::PointPluginPreFader, true },
        { effect->GetUniqueId(), CUIVUMeter::PointPluginPostFader, true },
        { juce::Uuid(), CUIVUMeter::PointPluginPreFader, false },
    };
    for (const auto& c : cases)
    {
        CUIVUMeter pluginMeter(track->GetId(), c.processor, c.point);
        EXPECT_EQ(pluginMeter.GetClient() != nullptr, c.client) << c.point;
        EXPECT_TRUE(pluginMeter.IsPluginMeterPoint());
    }
    CVUMeterClient* client = nullptr;
    EXPECT_EQ(top->GetViewController()->AddProcessorMeterClient(track->GetId(), effect->GetUniqueId(), 2, &client),
              pz::Result_NotFound);
    EXPECT_EQ(client, nullptr);
}
} // namespace pryx::test::vu_meter_playback
