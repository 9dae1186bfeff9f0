#include "SynthTestSupport.h"
#include "TestSynth.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace synth_test;

namespace
{
std::vector<int> notesOf(const std::vector<std::shared_ptr<TestVoice>>& voices)
{
    std::vector<int> notes;
    for (const auto& v : voices)
        notes.push_back(v->getNote());
    return notes;
}

TEST(VoicePool, FreeVoicesAreReusedWithoutCreatingNew)
{
    TestSynth synth(12);
    synth.init(44100, 2);
    EXPECT_EQ(synth.created, 12);
    for (int round = 0; round < 3; ++round)
    {
        for (int n = 0; n < 12; ++n)
            synth.send(noteOn(40 + n));
        synth.run(4);
        EXPECT_EQ(synth.getNumActiveVoices(), 12u);
        for (int n = 0; n < 12; ++n)
            synth.send(noteOff(40 + n));
        synth.run(4);
        EXPECT_EQ(synth.getNumActiveVoices(), 0u);
        EXPECT_EQ(synth.getNumFreeVoices(), 12u);
    }
    EXPECT_EQ(synth.created, 12) << "no voice is made while the pool has free ones";
}

TEST(VoicePool, StealsTheQuietestVoiceWhichFadesWithin10ms)
{
    TestSynth synth(12, 5.0f);
    synth.init(44100, 2);
    // Note 40 + n at velocity 120 - n: note 51 is the quietest.
    for (int n = 0; n < 12; ++n)
        synth.send(noteOn(40 + n, 120 - n));
    synth.run(4);
    synth.send(noteOn(70));
    synth.run(1);
    auto active = notesOf(synth.active());
    EXPECT_EQ(active.size(), 12u);
    EXPECT_EQ(std::count(active.begin(), active.end(), 51), 0);
    EXPECT_EQ(std::count(active.begin(), active.end(), 70), 1) << "the new note starts at once";
    ASSERT_EQ(notesOf(synth.fading()), std::vector<int> { 51 });
    EXPECT_EQ(synth.created, 13);

    const auto block = synth.run(441 + 2);
    EXPECT_TRUE(synth.fading().empty()) << "the stolen voice is gone within 10 ms";
    EXPECT_EQ(block[2 * 442 + 1], 12.0f);
}

TEST(VoicePool, ReleasingVoicesAreStolenFirstAndTheOldestAmongEquals)
{
    TestSynth synth(4, 5.0f);
    synth.init(44100, 2);
    synth.send(noteOn(60, 127));
    synth.send(noteOn(61, 20));
    synth.send(noteOn(62, 20));
    synth.send(noteOn(63, 127));
    synth.run(4);
    synth.send(noteOff(60)); // loud but releasing
    synth.run(4);
    synth.send(noteOn(64));
    synth.run(1);
    EXPECT_EQ(notesOf(synth.fading()), std::vector<int> { 60 }) << "a releasing voice goes before a quieter held one";

    synth.send(noteOn(65));
    synth.run(1);
    EXPECT_EQ(notesOf(synth.fading()).back(), 61) << "equal levels: the oldest goes";
}

TEST(VoicePool, StolenVoicesComeBackSoRepeatedStealingStopsCreatingVoices)
{
    TestSynth synth(2);
    synth.init(44100, 2);
    synth.send(noteOn(60));
    synth.send(noteOn(61));
    synth.send(noteOn(62));
    synth.run(600);
    EXPECT_EQ(synth.created, 3);
    EXPECT_EQ(synth.getNumFadingVoices(), 0u);
    EXPECT_EQ(synth.getNumFreeVoices(), 1u) << "the faded voice is back in the pool";

    for (int round = 0; round < 5; ++round)
    {
        synth.send(noteOn(70 + round));
        synth.run(600);
        EXPECT_EQ(synth.getNumActiveVoices(), 2u) << "the limit holds with a returned voice in the pool";
    }
    EXPECT_EQ(synth.created, 3) << "later steals reuse the returned voice";
    for (int n = 60; n < 75; ++n)
        synth.send(noteOff(n));
    synth.run(4);
    EXPECT_EQ(synth.getNumFreeVoices(), 3u);
}

TEST(VoicePool, RepeatedNoteWithinOneBlockSoundsTwice)
{
    TestSynth synth(12, 1.0f);
    synth.init(44100, 2);
    synth.send(noteOn(60));
    synth.send(noteOff(60), 3);
    synth.send(noteOn(60), 6);
    const auto block = synth.run(16);
    EXPECT_EQ(block[2 * 10 + 1], 2.0f);
    ASSERT_EQ(synth.active().size(), 2u);
    EXPECT_TRUE(synth.active()[0]->isReleasing());
    EXPECT_FALSE(synth.active()[1]->isReleasing());
}

TEST(VoicePool, AVoiceThatDoesNotStartGoesBackToTheFreeList)
{
    TestSynth synth(12);
    synth.init(44100, 2);
    synth.send(noteOn(0));
    const auto block = synth.run(8);
    EXPECT_EQ(firstSounding(block), -1);
    EXPECT_EQ(synth.getNumActiveVoices(), 0u);
    EXPECT_EQ(synth.getNumFreeVoices(), 12u);
}

TEST(VoicePool, PitchBendReachesReleasingVoicesButARangeChangeDoesNot)
{
    TestSynth synth(12, 5.0f);
    synth.init(44100, 2);
    synth.send(noteOn(60));
    synth.send(noteOn(62));
    synth.send(noteOff(62), 1);
    MIDIEvent bend;
    bend.status = MIDIEvent::PITCH_WHEEL;
    bend.a.value14 = 16383;
    synth.send(bend, 2);
    for (const auto& e : { cc(101, 0), cc(100, 0), cc(6, 12) })
        synth.send(e, 3);
    synth.run(8);
    const auto voices = synth.active();
    ASSERT_EQ(voices.size(), 2u);
    ASSERT_EQ(voices[0]->bends.size(), 2u) << "held voice: the bend and the range change";
    EXPECT_NEAR(voices[0]->bends[0], 2.0f * 8191.0f / 8192.0f, 1e-5);
    EXPECT_NEAR(voices[0]->bends[1], 12.0f * 8191.0f / 8192.0f, 1e-5);
    ASSERT_EQ(voices[1]->bends.size(), 1u) << "releasing voice: only the bend";
}

TEST(VoicePool, AllNotesOffAndAllSoundOff)
{
    TestSynth synth(12, 5.0f);
    synth.init(44100, 2);
    synth.send(noteOn(60));
    synth.send(noteOn(61));
    synth.send(cc(123, 0), 2);
    synth.run(4);
    for (const auto& v : synth.active())
        EXPECT_TRUE(v->isReleasing()) << "all notes off releases held keys too";
    EXPECT_EQ(synth.getHeldNoteCount(60), 0);

    synth.send(noteOn(62));
    synth.send(cc(120, 0), 1);
    const auto block = synth.run(static_cast<int32_t>(0.15 * 44100) + 3);
    EXPECT_EQ(block[block.size() - 2], 0.0f) << "all sound off fades every voice within 0.15 s";
    EXPECT_EQ(synth.getNumActiveVoices(), 0u);
}

TEST(VoicePool, PolyPressureGoesToTheNotesVoices)
{
    TestSynth synth(12);
    synth.init(44100, 2);
    synth.send(noteOn(60));
    synth.send(noteOn(61));
    MIDIEvent pressure;
    pressure.status = MIDIEvent::POLY_AFTER_TOUCH;
    pressure.a.noteNumber = 61;
    pressure.b.velocity = 50;
    synth.send(pressure, 1);
    synth.run(4);
    const auto voices = synth.active();
    EXPECT_EQ(voices[0]->pressures, 0);
    EXPECT_EQ(voices[1]->pressures, 1);
}
} // namespace
