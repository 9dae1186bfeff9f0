// The MIDI recorder: which input passes its echo and channel filters, where each message lands in
// the block, and what a recording keeps.
#include "EngineTestSupport.h"
#include "Engine/Source/MidiRecorderSource.h"
#include "Engine/Source/ProcessorGraph.h"

#include <gtest/gtest.h>

namespace pryx::test::midi_recorder_source_tests
{
namespace
{
constexpr int Block = 512;
constexpr int64_t Q = 960000000; // a quarter note in micro-ticks; 22050 samples at 120 bpm, 44.1 kHz

std::vector<std::pair<int, juce::MidiMessage>> Take(MidiRecorderSource& recorder, int64_t position)
{
    juce::MidiBuffer buffer;
    BufferTimes times;
    times.samplePosition = position;
    times.uticks = position * Q / 22050;
    recorder.TakeLiveInput(times, Block, buffer);
    std::vector<std::pair<int, juce::MidiMessage>> out;
    for (const auto event : buffer)
        out.emplace_back(event.samplePosition, event.getMessage());
    return out;
}

class NoteCounter final : public MidiInputListener
{
public:
    void OnMidiNoteOns(const std::vector<juce::MidiMessage>& m) override { ons += int(m.size()); }
    void OnMidiNoteOffs(const std::vector<juce::MidiMessage>& m) override { offs += int(m.size()); }
    void OnOtherMidi(const std::vector<juce::MidiMessage>& m) override { others += int(m.size()); }
    int ons = 0, offs = 0, others = 0;
};
} // namespace

TEST(MidiRecorderSource, EchoAndChannelFiltersDecideWhatPasses)
{
    struct Case
    {
        int echo;
        bool armed;
        bool selected;
        int channelFilter;
        juce::MidiMessage message;
        bool passes;
    };
    const std::vector<Case> cases = {
        { 2, false, false, 0, juce::MidiMessage::noteOn(4, 60, uint8_t(100)), true },
        { 1, false, false, 0, juce::MidiMessage::noteOn(4, 60, uint8_t(100)), false },
        { 1, true, false, 0, juce::MidiMessage::noteOn(4, 60, uint8_t(100)), true },
        { 1, false, true, 0, juce::MidiMessage::noteOn(4, 60, uint8_t(100)), true },
        { 0, true, true, 0, juce::MidiMessage::noteOn(4, 60, uint8_t(100)), false },
        { 2, false, false, 3, juce::MidiMessage::noteOn(4, 60, uint8_t(100)), false },
        { 2, false, false, 3, juce::MidiMessage::noteOn(3, 60, uint8_t(100)), true },
        { 2, false, false, 3, juce::MidiMessage::midiClock(), false },
        { 2, false, false, 0, juce::MidiMessage::midiClock(), true },
        { 2, false, false, -1, juce::MidiMessage::noteOn(3, 60, uint8_t(100)), false },
    };
    TestEngineController engine;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        MidiRecorderSource recorder(engine);
        recorder.SetInputEcho(c.echo);
        recorder.SetArmed(c.armed);
        recorder.SetTrackSelected(c.selected);
        recorder.SetChannelFilter(c.channelFilter);
        recorder.QueueInput(c.message.withTimeStamp(0.0));
        EXPECT_EQ(Take(recorder, 0).size(), c.passes ? 1u : 0u) << "case " << i;
    }
}

TEST(MidiRecorderSource, NoteOffOfAHeldNoteAlwaysPasses)
{
    TestEngineController engine;
    MidiRecorderSource recorder(engine);
    recorder.SetInputEcho(2);
    recorder.QueueInput(juce::MidiMessage::noteOn(1, 60, uint8_t(100)));
    ASSERT_EQ(Take(recorder, 0).size(), 1u);
    EXPECT_TRUE(recorder.IsNoteHeld(1, 60));

    recorder.SetInputEcho(1); // unarmed and unselected: only held notes' ends get through
    recorder.QueueInput(juce::MidiMessage::noteOff(1, 61));
    recorder.QueueInput(juce::MidiMessage::noteOn(1, 62, uint8_t(100)));
    recorder.QueueInput(juce::MidiMessage(0x90, 60, 0)); // velocity 0 ends the held note
    const auto taken = Take(recorder, Block);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].second.getNoteNumber(), 60);
    EXPECT_FALSE(recorder.IsNoteHeld(1, 60));
}

TEST(MidiRecorderSource, MessagesLandAtTheirOffsetsAndInjectedOnesWaitTheirDelay)
{
    TestEngineController engine;
    MidiRecorderSource recorder(engine);
    recorder.SetInputEcho(2);
    NoteCounter counter;
    recorder.AddInputListener(&counter);

    recorder.QueueInput(juce::MidiMessage::noteOn(1, 60, uint8_t(100)).withTimeStamp(1000.0));
    recorder.QueueInput(juce::MidiMessage::noteOn(1, 61, uint8_t(100)).withTimeStamp(50000.0));
    recorder.QueueInput(juce::MidiMessage::noteOn(1, 62, uint8_t(100)).withTimeStamp(10.0));
    recorder.InjectMessages({ juce::MidiMessage::noteOff(1, 70).withTimeStamp(700.0),
                              juce::MidiMessage::controllerEvent(1, 7, 64).withTimeStamp(5.0) });
    const auto first = Take(recorder, 900);
    ASSERT_EQ(first.size(), 4u);
    std::map<int, int> offsetByNote;
    for (const auto& [offset, m] : first)
        offsetByNote[m.isController() ? -1 : m.getNoteNumber()] = offset;
    EXPECT_EQ(offsetByNote[60], 100);
    EXPECT_EQ(offsetByNote[61], Block - 1);
    EXPECT_EQ(offsetByNote[62], 0);
    EXPECT_EQ(offsetByNote[-1], 5);
    EXPECT_EQ(counter.ons, 3);
    EXPECT_EQ(counter.others, 1);

    const auto second = Take(recorder, 900 + Block);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].first, 700 - Block);
    EXPECT_EQ(counter.offs, 1);
    recorder.RemoveInputListener(&counter);
}

TEST(MidiRecorderSource, RecordedTakeHoldsTheNotesInMicroTicksFromTheRecordStart)
{
    TestEngineController engine;
    MidiRecorderSource recorder(engine);
    recorder.SetInputEcho(2);
    // Down before recording starts: recorded at the take's start.
    recorder.QueueInput(juce::MidiMessage::noteOn(1, 48, uint8_t(90)));
    Take(recorder, 0);

    recorder.SetArmed(true);
    engine.recordingEngaged = true;
    ASSERT_EQ(recorder.StartRecording(juce::Uuid()), pz::Result_Success);
    const int64_t start = 4 * 22050;
    Take(recorder, start);              // nothing arrives in the first recorded block
    recorder.QueueInput(juce::MidiMessage::noteOn(1, 60, uint8_t(100)).withTimeStamp(double(start + Block + 100)));
    recorder.QueueInput(juce::MidiMessage::noteOff(1, 48).withTimeStamp(double(start + Block + 200)));
    Take(recorder, start + Block);
    EXPECT_EQ(recorder.GetRecordStart(), Time::FromUTicks(start * Q / 22050));
    EXPECT_EQ(recorder.GetRecordedSamples(), 2 * Block);

    const auto take = recorder.GetRecordedSequence();
    ASSERT_EQ(take.getNumEvents(), 3);
    EXPECT_EQ(take.getEventPointer(0)->message.getNoteNumber(), 48);
    EXPECT_EQ(take.getEventPointer(0)->message.getTimeStamp(), 0.0);
    const auto* on = take.getEventPointer(1);
    EXPECT_EQ(on->message.getNoteNumber(), 60);
    EXPECT_NEAR(on->message.getTimeStamp(), double(Block + 100) * Q / 22050, Q / 22050.0);
    const auto* off = take.getEventPointer(2);
    EXPECT_TRUE(off->message.isNoteOff());
    EXPECT_NEAR(off->message.getTimeStamp(), double(Block + 200) * Q / 22050, Q / 22050.0);

    // A recorder that is not armed records nothing.
    recorder.SetArmed(false);
    recorder.QueueInput(juce::MidiMessage::noteOn(1, 72, uint8_t(100)).withTimeStamp(double(start + 2 * Block)));
    Take(recorder, start + 2 * Block);
    EXPECT_EQ(recorder.GetRecordedSequence().getNumEvents(), 3);
}
} // namespace pryx::test::midi_recorder_source_tests
