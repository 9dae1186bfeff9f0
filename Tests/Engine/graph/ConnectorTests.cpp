#include "GraphTestNodes.h"

#include <gtest/gtest.h>

using namespace graph_test;

namespace
{
// Emits the given events (sample times relative to the block start) on every block.
class EventSource : public Node
{
public:
    explicit EventSource(std::vector<MIDIEvent> events) : events(std::move(events)) { createMIDIOutput(); }
    void process(int32_t) override
    {
        for (const auto& e : events)
            midiOutput->addEvent(e);
    }
    std::vector<MIDIEvent> events;
};

// Pulls its MIDI input whenever the terminal pulls its (silent) audio output.
class EventSink : public Node
{
public:
    EventSink()
    {
        createMIDIInput();
        createAudioOutput(1);
    }
    void process(int32_t numFrames) override
    {
        received = midiInput->getEvents(numFrames);
        std::fill(audioOutput->getBuffer().begin(), audioOutput->getBuffer().end(), 0.0f);
    }
    std::vector<MIDIEvent> received;
};

MIDIEvent at(MIDIEvent e, int64_t sampleTime)
{
    e.sampleTime = sampleTime;
    return e;
}
} // namespace

TEST(MIDIConnector, EventsOfOneInstantComeControlChangesFirstThenNoteOffs)
{
    auto terminal = std::make_shared<TestTerminal>(1);
    auto sink = std::make_shared<EventSink>();
    auto connector = std::make_shared<MIDIConnector>();
    auto first = std::make_shared<EventSource>(std::vector<MIDIEvent> {
        at(MIDIEvent::makeNoteOnEvent(60, 100), 5), at(MIDIEvent::makeControlChangeEvent(7, 10), 5) });
    auto second = std::make_shared<EventSource>(std::vector<MIDIEvent> {
        at(MIDIEvent::makeNoteOnEvent(62, 0), 5), at(MIDIEvent::makeNoteOnEvent(64, 90), 1) });
    first->connect(connector);
    second->connect(connector);
    connector->connect(sink);
    sink->connect(terminal);
    EXPECT_EQ(first->getClockSource(), terminal->getClockSource());

    std::vector<float> out(32);
    terminal->process(out.data(), 32);
    ASSERT_EQ(sink->received.size(), 4u);
    EXPECT_EQ(sink->received[0].sampleTime, 1);
    EXPECT_EQ(sink->received[1].getEventType(), MIDIEvent::CONTROL_CHANGE);
    EXPECT_EQ(sink->received[2].getEventType(), MIDIEvent::NOTE_OFF); // note-on of velocity 0
    EXPECT_EQ(sink->received[3].getEventType(), MIDIEvent::NOTE_ON);
}

TEST(MIDIConnector, TickPlacedEventBeforeTheBlockLandsOnItsFirstFrame)
{
    auto terminal = std::make_shared<TestTerminal>(1);
    auto sink = std::make_shared<EventSink>();
    auto source = std::make_shared<EventSource>(std::vector<MIDIEvent> {});
    source->connect(sink);
    sink->connect(terminal);
    std::vector<float> out(64);
    terminal->process(out.data(), 64); // frame position now 64

    auto early = MIDIEvent::makeNoteOnEvent(60, 100, 100);
    source->getMIDIOutput()->addEvent(early, 200.0, 15360, 120.0);
    EXPECT_EQ(early.sampleTime, 64);
    auto late = MIDIEvent::makeNoteOnEvent(60, 100, 15360 + 200);
    source->getMIDIOutput()->addEvent(late, 200.0, 15360, 120.0); // one quarter later: 0.5 s
    EXPECT_EQ(late.sampleTime, 64 + 22050);
}

TEST(LevelMeter, HeldAndRecentPeaks)
{
    auto terminal = std::make_shared<TestTerminal>(2);
    auto source = std::make_shared<ConstantSource>(std::vector<float> { -0.5f, 0.25f });
    auto meter = std::make_shared<LevelMeter>(2);
    source->connect(meter);
    meter->connect(terminal);
    std::vector<float> out(64);
    terminal->process(out.data(), 32);

    const auto first = meter->getLevels();
    EXPECT_FLOAT_EQ(first.heldLeft, 0.5f);
    EXPECT_FLOAT_EQ(first.heldRight, 0.25f);
    EXPECT_FLOAT_EQ(first.recentLeft, 0.5f);
    const auto second = meter->getLevels();
    EXPECT_FLOAT_EQ(second.recentLeft, 0.0f);
    EXPECT_FLOAT_EQ(second.heldLeft, 0.5f);
    meter->resetHeldLevels();
    EXPECT_FLOAT_EQ(meter->getLevels().heldRight, 0.0f);
    EXPECT_FLOAT_EQ(out[0], -0.5f); // passed through unchanged
}

TEST(LevelMeter, WaveformPoints)
{
    auto terminal = std::make_shared<TestTerminal>(1);
    auto source = std::make_shared<CountingSource>(1);
    auto meter = std::make_shared<LevelMeter>(1);
    source->connect(meter);
    meter->connect(terminal);
    std::vector<float> out(32);
    terminal->process(out.data(), 32);

    const auto perFrame = meter->getWaveform(32);
    ASSERT_EQ(perFrame.size(), 32u);
    EXPECT_FLOAT_EQ(perFrame[7], 7.0f);
    EXPECT_EQ(meter->getWaveform(1), (std::vector<float> { 31.0f }));
    const auto coarse = meter->getWaveform(5); // step 31/4
    ASSERT_EQ(coarse.size(), 5u);
    EXPECT_FLOAT_EQ(coarse[1], 7.75f);
    EXPECT_FLOAT_EQ(coarse[4], 31.0f);
    EXPECT_TRUE(meter->getWaveform(0).empty());
}
