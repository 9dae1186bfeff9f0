// The on-screen MIDI controller: the ring from the message thread, delivery to every registered
// recorder once, and the arpeggiator's steps.
#include "EngineTestSupport.h"
#include "Engine/Source/MidiRecorderSource.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/VirtualMidiControllerProcessor.h"
#include "../Model/ProjectTestSupport.h"
#include "Model/Project.h"

#include <gtest/gtest.h>

namespace pryx::test::virtual_midi_controller_processor_tests
{
namespace
{
constexpr int Rate = 48000;
constexpr int Block = 512;

struct Received
{
    int64_t sample;
    bool on;
    int note;
    int channel;
};

struct VirtualMidiControllerFixture : ::testing::Test
{
    VirtualMidiControllerFixture()
    {
        AudioSetup setup;
        setup.sampleRate = Rate;
        setup.blockSize = Block;
        setup.outputChannels.setRange(0, 2, true);
        controller.SetAudioSetup(setup);
        for (auto& r : recorders)
        {
            r = std::make_shared<MidiRecorderSource>(engine);
            r->SetInputEcho(2);
            controller.AddRecorder(r);
        }
    }

    void Render(int64_t position)
    {
        juce::AudioBuffer<float> buffer(2, Block);
        buffer.setSample(0, 0, 1.0f);
        BufferTimes times;
        times.samplePosition = position;
        times.uticks = engine.GetTimeManager()->ToTicks(Time::FromSamples(position)).GetUTicks();
        RenderFlags flags = RenderFlag::Prepare;
        EXPECT_EQ(controller.Process(times, flags, buffer), pz::Result_Success);
        EXPECT_EQ(buffer.getMagnitude(0, Block), 0.0f);
        // What each recorder hands its track in this block.
        for (size_t i = 0; i < recorders.size(); ++i)
        {
            if (recorders[i] == nullptr)
                continue;
            juce::MidiBuffer midi;
            recorders[i]->TakeLiveInput(times, Block, midi);
            for (const auto event : midi)
            {
                const auto m = event.getMessage();
                received[i].push_back({ position + event.samplePosition, m.isNoteOn(), m.getNoteNumber(), m.getChannel() });
            }
        }
    }

    TestEngineController engine;
    VirtualMidiControllerProcessor controller { engine };
    std::array<std::shared_ptr<MidiRecorderSource>, 2> recorders;
    std::array<std::vector<Received>, 2> received;
};
} // namespace

TEST_F(VirtualMidiControllerFixture, EveryRecorderGetsEachMessageOnceAtTheBlockStart)
{
    controller.AddRecorder(recorders[0]); // a second registration changes nothing
    EXPECT_EQ(controller.GetRecorderCount(), 2u);
    EXPECT_EQ(controller.PushMessage(juce::MidiMessage::noteOn(1, 60, uint8_t(100))), 1);
    EXPECT_EQ(controller.PushMessage(juce::MidiMessage::noteOff(1, 60)), 2);
    Render(5 * Block);
    Render(6 * Block);
    for (const auto& heard : received)
    {
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_TRUE(heard[0].on);
        EXPECT_EQ(heard[0].sample, 5 * Block);
        EXPECT_FALSE(heard[1].on);
    }

    // A recorder that is gone or removed receives nothing and breaks nothing.
    controller.RemoveRecorder(recorders[1].get());
    recorders[0].reset();
    EXPECT_EQ(controller.GetRecorderCount(), 0u);
    controller.PushMessage(juce::MidiMessage::noteOn(1, 62, uint8_t(100)));
    Render(7 * Block);
    EXPECT_EQ(received[1].size(), 2u);
}

TEST_F(VirtualMidiControllerFixture, FullRingDropsTheNewMessageAndKeepsOrder)
{
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(controller.PushMessage(juce::MidiMessage::controllerEvent(1, 1, i & 0x7F)), i + 1);
    EXPECT_EQ(controller.PushMessage(juce::MidiMessage::noteOn(1, 60, uint8_t(100))), 256);

    juce::MidiBuffer midi;
    BufferTimes times;
    RenderFlags flags = RenderFlag::Prepare;
    juce::AudioBuffer<float> buffer(2, Block);
    controller.Process(times, flags, buffer);
    recorders[0]->TakeLiveInput(times, Block, midi);
    int count = 0;
    for (const auto event : midi)
    {
        EXPECT_TRUE(event.getMessage().isController());
        EXPECT_EQ(event.getMessage().getControllerValue(), count & 0x7F);
        ++count;
    }
    EXPECT_EQ(count, 256);
    EXPECT_EQ(controller.PushMessage(juce::MidiMessage::noteOn(1, 60, uint8_t(100))), 257);
}

TEST_F(VirtualMidiControllerFixture, ArpeggiatorStepsThroughHeldNotes)
{
    struct Case
    {
        int direction;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        { ArpDirection_Up, { 60, 64, 67, 60, 64 } },
        { ArpDirection_Down, { 67, 64, 60, 67, 64 } },
        { ArpDirection_UpDown, { 60, 64, 67, 64, 60, 64 } },
        { ArpDirection_DownUp, { 67, 64, 60, 64, 67, 64 } },
    };
    for (const auto& c : cases)
    {
        VirtualMidiControllerProcessor arp(engine);
        AudioSetup setup;
        setup.sampleRate = Rate;
        setup.blockSize = Block;
        arp.SetAudioSetup(setup);
        auto recorder = std::make_shared<MidiRecorderSource>(engine);
        recorder->SetInputEcho(2);
        arp.AddRecorder(recorder);
        arp.SetArpeggiatorEnabled(true);
        arp.SetArpDirection(c.direction);
        for (int note : { 64, 60, 67 })
        {
            arp.PushMessage(juce::MidiMessage::noteOn(1, note, uint8_t(100)));
            arp.PushMessage(juce::MidiMessage::noteOn(2, note, uint8_t(100)));
        }

        // 120 bpm at 48 kHz, sixteenths: a step every 6000 samples, notes of 4500 with gate 75.
        std::vector<Received> heard;
        const int64_t steps = static_cast<int64_t>(c.expected.size());
        for (int64_t p = 0; p < steps * 6000; p += Block)
        {
            BufferTimes times;
            times.samplePosition = p;
            RenderFlags flags = RenderFlag::Prepare;
            juce::AudioBuffer<float> buffer(2, Block);
            arp.Process(times, flags, buffer);
            juce::MidiBuffer midi;
            recorder->TakeLiveInput(times, Block, midi);
            // The recorder places messages stamped inside the block at their offsets.
            for (const auto event : midi)
            {
                const auto m = event.getMessage();
                heard.push_back({ p + event.samplePosition, m.isNoteOn(), m.getNoteNumber(), m.getChannel() });
            }
        }
        std::vector<int> ons;
        for (size_t i = 0; i < heard.size(); ++i)
        {
            const auto& h = heard[i];
            if (h.sample >= steps * 6000)
                break;
            if (!h.on || h.channel != 1)
                continue;
            ons.push_back(h.note);
            EXPECT_EQ(h.sample, int64_t(ons.size() - 1) * 6000) << c.direction;
            // The same note sounds on channel 2 at the same sample.
            ASSERT_LT(i + 1, heard.size());
            EXPECT_EQ(heard[i + 1].channel, 2);
            EXPECT_EQ(heard[i + 1].note, h.note);
            EXPECT_EQ(heard[i + 1].sample, h.sample);
        }
        EXPECT_EQ(ons, c.expected) << c.direction;
        const auto firstOff = std::find_if(heard.begin(), heard.end(), [](const Received& r) { return !r.on; });
        ASSERT_NE(firstOff, heard.end());
        EXPECT_EQ(firstOff->sample, 4500);
    }
}

TEST_F(VirtualMidiControllerFixture, ReleasingEveryKeyStopsTheArpeggioAtTheNextBlock)
{
    controller.SetArpeggiatorEnabled(true);
    controller.PushMessage(juce::MidiMessage::noteOn(1, 60, uint8_t(100)));
    controller.SetArpGate(100);
    Render(0);
    ASSERT_EQ(received[0].size(), 1u);
    controller.PushMessage(juce::MidiMessage::noteOff(1, 60));
    Render(Block);
    ASSERT_EQ(received[0].size(), 2u);
    EXPECT_FALSE(received[0][1].on);
    EXPECT_EQ(received[0][1].sample, Block);
    Render(2 * Block);
    EXPECT_EQ(received[0].size(), 2u);
}

TEST(VirtualMidiController, ProjectOwnsOneAndRegistersItsMidiTracksRecorders)
{
    ProjectFixture f;
    auto controller = f.project->GetVirtualMidiController();
    ASSERT_NE(controller, nullptr);
    EXPECT_GE(f.project->GetControllerProcessorId(), 0);
    EXPECT_EQ(f.graph->GetProcessor(f.project->GetControllerProcessorId()), controller);
    EXPECT_EQ(controller->GetName(), "VirtualMidiControllerProcessor");
    EXPECT_EQ(controller->GetOutputPin(0)->GetRoutingInfo()->GetTargetProcessorId(), f.project->GetSinkProcessorId());

    EXPECT_EQ(controller->GetRecorderCount(), 0u);
    f.project->insertTrack(TrackType_Instrument, juce::Uuid::null(), juce::Uuid::null());
    f.project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    EXPECT_EQ(controller->GetRecorderCount(), 1u);
}
} // namespace pryx::test::virtual_midi_controller_processor_tests
