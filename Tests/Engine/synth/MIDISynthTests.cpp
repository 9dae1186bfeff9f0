#include "SynthTestSupport.h"
#include "TestSynth.h"

#include "Engine/core/ReportCounter.h"
#include "transport/Transport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace synth_test;

namespace
{
class TestClock : public ClockSource
{
public:
    int32_t getSampleRate() override { return 44100; }
    bool isRealTime() override { return false; }
    bool isPlaying() override { return false; }
};

struct TimingCase
{
    int blocksBefore;   // 64-frame blocks rendered before the note-on is queued
    int64_t stampFrame; // absolute frame the note-on is stamped with
    int soundsAt;       // absolute frame where it is heard
};

class MIDISynthTiming : public testing::TestWithParam<TimingCase>
{
};

TEST_P(MIDISynthTiming, EventsTakeEffectAtTheirFrame)
{
    const TimingCase c = GetParam();
    TestSynth synth;
    synth.init(44100, 2);
    std::vector<float> heard;
    for (int b = 0; b < c.blocksBefore; ++b)
        synth.run(64);
    synth.scheduleMIDIEvent(noteOn(60), c.stampFrame);
    for (int b = 0; b < 3; ++b)
    {
        const auto block = synth.run(64);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    EXPECT_EQ(firstSounding(heard) + c.blocksBefore * 64, c.soundsAt);
}

INSTANTIATE_TEST_SUITE_P(Table, MIDISynthTiming,
                         testing::Values(TimingCase { 0, 10, 10 },  // inside the block
                                         TimingCase { 0, 70, 70 },  // beyond it: frame 6 of the next block
                                         TimingCase { 1, 5, 64 },   // late: frame 0 of the following block
                                         TimingCase { 0, 0, 0 }));

TEST(MIDISynth, GenerateOverwritesTheBufferAndAdvancesTheClock)
{
    TestSynth synth;
    synth.init(48000, 2);
    const auto block = synth.run(100);
    for (const float v : block)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(synth.getSampleClock(), 100);
}

TEST(MIDISynth, HeldCountsAndVelocityZeroNoteOff)
{
    TestSynth synth;
    synth.init(44100, 2);
    synth.send(noteOn(60));
    synth.send(noteOn(60));
    synth.send(noteOff(60), 10);
    auto block = synth.run(32);
    EXPECT_EQ(block[2 * 31 + 1], 2.0f) << "one note-off of two note-ons releases nothing";
    MIDIEvent silentNoteOn = noteOn(60);
    silentNoteOn.b.velocity = 0; // a note-on of velocity 0 is a note-off
    synth.send(silentNoteOn);
    block = synth.run(32);
    EXPECT_EQ(block[2 * 1 + 1], 0.0f);
    EXPECT_EQ(synth.getHeldNoteCount(60), 0);
}

TEST(MIDISynth, SustainPedalHoldsReleasedNotes)
{
    TestSynth synth;
    synth.init(44100, 2);
    synth.send(cc(64, 127));
    synth.send(noteOn(60));
    synth.send(noteOn(64));
    synth.send(noteOff(60), 5);
    auto block = synth.run(16);
    EXPECT_EQ(block[2 * 15 + 1], 2.0f) << "the pedal holds note 60";
    synth.send(cc(64, 0));
    block = synth.run(16);
    EXPECT_EQ(block[2 * 5 + 1], 1.0f) << "pedal up releases 60; 64 is still held by its key";
    EXPECT_EQ(synth.active().size(), 1u);
    EXPECT_EQ(synth.active()[0]->getNote(), 64);
}

TEST(MIDISynth, NoteKillWorksUnderThePedal)
{
    TestSynth synth(12, 2.0f);
    synth.init(44100, 2);
    synth.send(cc(64, 127));
    synth.send(noteOn(60));
    synth.run(8);
    synth.send(MIDIEvent::makeNoteKillEvent(60));
    const auto block = synth.run(static_cast<int32_t>(0.15 * 44100) + 2);
    EXPECT_EQ(block[block.size() - 1], 0.0f) << "killed within 0.15 s";
    EXPECT_TRUE(synth.active().empty());
}

TEST(MIDISynth, RegisteredAndNonRegisteredDataEntry)
{
    TestSynth synth;
    synth.init(44100, 2);
    // RPN 0 (pitch-bend range): 12 semitones and 50 cents.
    for (const auto& e : { cc(101, 0), cc(100, 0), cc(6, 12), cc(38, 50) })
        synth.send(e);
    synth.run(4);
    EXPECT_FLOAT_EQ(synth.getPitchBendRange(), 12.5f);
    ASSERT_EQ(synth.rpns.size(), 2u);
    EXPECT_EQ(synth.bendChanges, (std::vector<bool> { true, true }));

    // NRPN 3/4, then increment and decrement.
    synth.rpns.clear();
    for (const auto& e : { cc(99, 3), cc(98, 4), cc(6, 1), cc(96, 0), cc(97, 0), cc(97, 0) })
        synth.send(e);
    synth.run(4);
    EXPECT_EQ(synth.nrpns, (std::vector<uint16_t> { 388, 388, 388, 388 }));
    EXPECT_EQ(synth.getParameterValue(0x4000 + 388), (std::pair<uint8_t, uint8_t> { 0, 127 }));

    // Decrement at 0 and increment at 0x3FFF change nothing.
    synth.nrpns.clear();
    for (const auto& e : { cc(99, 5), cc(98, 5), cc(97, 0), cc(6, 127), cc(38, 127), cc(96, 0) })
        synth.send(e);
    synth.run(4);
    EXPECT_EQ(synth.nrpns.size(), 2u) << "only the two data-entry messages reach the hook";

    // RPN 127/127 is "none"; data entry still reaches the hook with it.
    for (const auto& e : { cc(101, 127), cc(100, 127), cc(6, 3) })
        synth.send(e);
    synth.run(4);
    EXPECT_EQ(synth.getCurrentParameterNumber(), 0x3FFF);
    EXPECT_EQ(synth.rpns.back(), 0x3FFF);
}

TEST(MIDISynth, ResetAllControllers)
{
    TestSynth synth;
    synth.init(44100, 2);
    for (const auto& e : { cc(7, 3), cc(10, 5), cc(11, 9), cc(64, 127), cc(1, 99), cc(125, 44) })
        synth.send(e);
    synth.send(noteOn(60));
    synth.run(4);
    synth.send(cc(121, 0));
    synth.run(4);
    EXPECT_EQ(synth.getControllerValue(7), 127);
    EXPECT_EQ(synth.getControllerValue(11), 127);
    EXPECT_EQ(synth.getControllerValue(10), 64);
    EXPECT_EQ(synth.getControllerValue(64), 0);
    EXPECT_EQ(synth.getControllerValue(1), 0);
    EXPECT_EQ(synth.getControllerValue(125), 44);
    EXPECT_EQ(synth.bendChanges.back(), true);
    EXPECT_EQ(synth.active()[0]->bends.size(), 1u);
    EXPECT_EQ(synth.controllers, (std::vector<int32_t> { 7, 10, 11, 1, 125 }));
}

TEST(MIDISynth, OtherMessagesChangeNothing)
{
    TestSynth synth;
    synth.init(44100, 2);
    MIDIEvent pressure;
    pressure.status = MIDIEvent::CHANNEL_AFTER_TOUCH;
    pressure.a.byte = 40;
    MIDIEvent badNote = noteOn(60);
    badNote.a.noteNumber = 300;
    for (const auto& e : { MIDIEvent::makeProgramEvent(5), pressure, badNote })
        synth.send(e);
    const auto block = synth.run(8);
    EXPECT_EQ(firstSounding(block), -1);
    EXPECT_TRUE(synth.controllers.empty());
}

TEST(MIDISynth, TransportStopDiscardsQueuedEventsAndSilences)
{
    auto clock = std::make_shared<TestClock>();
    auto transport = std::make_shared<Transport>(clock);
    TestSynth synth(12, 5.0f);
    synth.init(44100, 2);
    synth.setTransport(transport);

    transport->play();
    clock->startBlock(64);
    synth.send(noteOn(60));
    synth.run(64);
    clock->endBlock(64);
    ASSERT_EQ(synth.active().size(), 1u);

    transport->stop();
    synth.send(noteOn(62), 10); // stamped inside the block in which the transport stops
    clock->startBlock(64);
    synth.run(64);
    clock->endBlock(64);
    for (const auto& voice : synth.active())
        EXPECT_NE(voice->getNote(), 62);
    const auto later = synth.run(static_cast<int32_t>(0.15 * 44100) + 2);
    EXPECT_EQ(later[later.size() - 2], 0.0f) << "All Sound Off fades within 0.15 s";
}

TEST(MIDISynth, AddMIDIEventMapsClockFramesAndNeedsAClock)
{
    TestSynth synth;
    synth.init(44100, 2);
    synth.addMIDIEvent(noteOn(60));
    EXPECT_EQ(firstSounding(synth.run(16)), -1) << "no clock source: the event is dropped";

    auto clock = std::make_shared<TestClock>();
    clock->advanceFramePosition(1000);
    synth.setClockSource(clock);
    MIDIEvent e = noteOn(61);
    e.sampleTime = 1005;
    synth.addMIDIEvent(e);
    EXPECT_EQ(firstSounding(synth.run(16)), 5);
}

TEST(MIDISynth, InitAndGenerateReportBadArguments)
{
    TestSynth synth;
    zbtest::ReportCounter reports;
    synth.init(4000, 3);
    synth.generate(nullptr, 16);
    std::vector<float> buffer(8);
    synth.generate(buffer.data(), 0);
    EXPECT_EQ(reports.finish(), 4u);
    EXPECT_EQ(synth.getSampleRate(), 4000) << "stored after the report";
}

TEST(MIDISynth, TransportWithAnotherClockIsReported)
{
    auto clock = std::make_shared<TestClock>();
    auto other = std::make_shared<TestClock>();
    TestSynth synth;
    synth.setClockSource(clock);
    zbtest::ReportCounter reports;
    synth.setTransport(std::make_shared<Transport>(other));
    synth.setTransport(std::make_shared<Transport>(clock));
    synth.setTransport(nullptr);
    EXPECT_EQ(reports.finish(), 1u);
    EXPECT_NE(reports.reportText().find("Transport has a different clock source"), std::string::npos);
}

TEST(MIDISynth, BytePairs)
{
    EXPECT_EQ(MIDISynth::bytePairToShort(0x7F, 0x7F), 0x3FFF);
    EXPECT_EQ(MIDISynth::bytePairToShort(1, 2), 130);
    EXPECT_EQ(MIDISynth::shortToBytePair(130), (std::pair<uint8_t, uint8_t> { 1, 2 }));
}
} // namespace
