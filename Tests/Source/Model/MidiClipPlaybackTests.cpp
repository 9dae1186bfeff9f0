// Rendering a MIDI clip block by block: note timing across block boundaries, loop passes, notes
// chased on a locate, controller automation and the release of sounding notes.
#include "../Time/TimeTestSupport.h"
#include "ClipTestSupport.h"
#include "Model/Automation.h"
#include "Model/ClipClock.h"
#include "Model/MidiClip.h"
#include "Model/MidiClipPlayback.h"
#include "Time/TempoMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace pryx::test
{
namespace
{
constexpr int QuarterSamples = 22050;  // at 120 bpm and 44.1 kHz
constexpr int TickSamples = 22;        // one tick (the note-off lead), truncated


struct Heard
{
    int64_t sample;
    bool on;
    int note;
};

void AddNote(juce::MidiMessageSequence& s, int note, int64_t from, int64_t to)
{
    s.addEvent(juce::MidiMessage(0x90, note, 100, double(from)));
    s.addEvent(juce::MidiMessage(0x80, note, 0, double(to)));
}

// Notes heard over [fromSample, toSample) rendered in blocks of `block` samples, at absolute samples.
std::vector<Heard> RenderNotes(MidiClipPlayback& playback, int64_t fromSample, int64_t toSample, int block)
{
    std::vector<Heard> heard;
    juce::MidiBuffer buffer;
    for (int64_t start = fromSample; start < toSample; start += block)
    {
        buffer.clear();
        EXPECT_EQ(playback.RenderRegion(0, Time::FromSamples(start), Time::FromSamples(int64_t(block)), buffer), 0);
        for (const auto metadata : buffer)
        {
            const auto m = metadata.getMessage();
            EXPECT_GE(metadata.samplePosition, 0);
            EXPECT_LT(metadata.samplePosition, block);
            if (m.isNoteOn() || m.isNoteOff())
                heard.push_back({ start + metadata.samplePosition, m.isNoteOn(), m.getNoteNumber() });
        }
    }
    return heard;
}

void ExpectHeard(const std::vector<Heard>& heard, const std::vector<Heard>& expected, int block)
{
    ASSERT_EQ(heard.size(), expected.size()) << "block " << block;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(heard[i].on, expected[i].on) << "block " << block << " #" << i;
        EXPECT_EQ(heard[i].note, expected[i].note) << "block " << block << " #" << i;
        // One sample of rounding between micro-ticks and samples.
        EXPECT_LE(std::llabs(heard[i].sample - expected[i].sample), 1) << "block " << block << " #" << i;
    }
}

void MakeLoop(MidiClip& clip, int64_t loopLength, int64_t renderEnd)
{
    clip.AddRegion(Time::FromUTicks(0), Time::FromUTicks(0), Time::FromUTicks(loopLength), Time::FromUTicks(renderEnd));
    RegionChanges changes;
    changes.position = Time::FromUTicks(0);
    changes.renderStart = Time::FromUTicks(0);
    changes.renderEnd = Time::FromUTicks(renderEnd);
    changes.loop = true;
    clip.ApplyRegionChanges(changes);
    ASSERT_TRUE(clip.GetRegionLooped(0));
}
} // namespace

class MidiClipPlaybackBlocks : public ::testing::TestWithParam<int>
{
};

TEST_P(MidiClipPlaybackBlocks, NotesLandOnTheirSamplesWhateverTheBlockSize)
{
    InstalledClock clock;
    juce::MidiMessageSequence s;
    AddNote(s, 60, 0, Q);
    AddNote(s, 64, Q, 2 * Q);
    AddNote(s, 67, Q / 3, Q / 3 + Q / 4);
    MidiClip clip(s);
    clip.AddRegion(Time::FromUTicks(0), Time::FromUTicks(0), Time::FromUTicks(4 * Q), Time::FromUTicks(4 * Q));
    MidiClipPlayback playback(clip);

    const int block = GetParam();
    const auto heard = RenderNotes(playback, 0, 3 * QuarterSamples, block);
    ExpectHeard(heard,
                { { 0, true, 60 },
                  { QuarterSamples / 3, true, 67 },
                  { QuarterSamples / 3 + QuarterSamples / 4 - TickSamples, false, 67 },
                  { QuarterSamples - TickSamples, false, 60 },
                  { QuarterSamples, true, 64 },
                  { 2 * QuarterSamples - TickSamples, false, 64 } },
                block);
    EXPECT_FALSE(playback.HasSoundingNotes());
}

TEST_P(MidiClipPlaybackBlocks, LoopedRegionRepeatsEachPass)
{
    InstalledClock clock;
    juce::MidiMessageSequence s;
    AddNote(s, 62, Q / 4, Q / 2);
    MidiClip clip(s);
    MakeLoop(clip, Q, 3 * Q);
    MidiClipPlayback playback(clip);

    const int block = GetParam();
    std::vector<Heard> expected;
    for (int pass = 0; pass < 3; ++pass)
    {
        expected.push_back({ pass * QuarterSamples + QuarterSamples / 4, true, 62 });
        expected.push_back({ pass * QuarterSamples + QuarterSamples / 2 - TickSamples, false, 62 });
    }
    ExpectHeard(RenderNotes(playback, 0, 3 * QuarterSamples, block), expected, block);
}

TEST_P(MidiClipPlaybackBlocks, NoteHeldPastTheLoopEndStopsWhereThePassWraps)
{
    InstalledClock clock;
    juce::MidiMessageSequence s;
    AddNote(s, 65, 0, 2 * Q);
    MidiClip clip(s);
    MakeLoop(clip, Q, 3 * Q);
    MidiClipPlayback playback(clip);

    const int block = GetParam();
    ExpectHeard(RenderNotes(playback, 0, 3 * QuarterSamples, block),
                { { 0, true, 65 },
                  { QuarterSamples, false, 65 },
                  { QuarterSamples, true, 65 },
                  { 2 * QuarterSamples, false, 65 },
                  { 2 * QuarterSamples, true, 65 } },
                block);
    EXPECT_TRUE(playback.HasSoundingNotes());
}

INSTANTIATE_TEST_SUITE_P(MidiClipBlockSizes, MidiClipPlaybackBlocks, ::testing::Values(441, 512, 64, 1000, 4096));

TEST(MidiClipPlayback, RegionStartingInsideABlockPlaysAtItsOwnSample)
{
    InstalledClock clock;
    juce::MidiMessageSequence s;
    AddNote(s, 60, 0, Q);
    MidiClip clip(s);
    clip.AddRegion(Time::FromUTicks(Q), Time::FromUTicks(0), Time::FromUTicks(4 * Q), Time::FromUTicks(5 * Q));
    MidiClipPlayback playback(clip);
    const auto heard = RenderNotes(playback, QuarterSamples - 100, QuarterSamples + 412, 512);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].on);
    EXPECT_LE(std::llabs(heard[0].sample - QuarterSamples), 1);
}

TEST(MidiClipPlayback, LocateIntoAHeldNoteChasesIt)
{
    InstalledClock clock;
    juce::MidiMessageSequence s;
    AddNote(s, 60, 0, 2 * Q);
    AddNote(s, 61, 0, Q / 2); // over before the locate: not chased
    MidiClip clip(s);
    clip.AddRegion(Time::FromUTicks(0), Time::FromUTicks(0), Time::FromUTicks(4 * Q), Time::FromUTicks(4 * Q));
    MidiClipPlayback playback(clip);

    playback.ChaseNotes(Time::FromUTicks(Q));
    const auto heard = RenderNotes(playback, QuarterSamples, 3 * QuarterSamples, 512);
    ExpectHeard(heard, { { QuarterSamples, true, 60 }, { 2 * QuarterSamples - TickSamples, false, 60 } }, 512);

    // Without a chase a locate into the note stays silent until the next note.
    MidiClipPlayback fresh(clip);
    EXPECT_TRUE(RenderNotes(fresh, QuarterSamples, 3 * QuarterSamples, 512).empty());
}

TEST(MidiClipPlayback, ControllerAutomationGivesControlChangesOnTheClipChannel)
{
    InstalledClock clock;
    MidiClip clip(juce::MidiMessageSequence {});
    clip.SetChannel(5);
    clip.AddRegion(Time::FromUTicks(0), Time::FromUTicks(0), Time::FromUTicks(4 * Q), Time::FromUTicks(4 * Q));
    const auto parameter = clip.GetControllerParameter(UPID(4, 7, 0, 7));
    ASSERT_NE(parameter, nullptr);
    Automation volume(parameter);
    volume.AddNode(Q, 0.5, 1.0, true);
    volume.AddNode(2 * Q, 1.0, 1.0, true);
    ASSERT_EQ(clip.UpdateAutomation(volume), pz::Result_Success);
    MidiClipPlayback playback(clip);

    std::vector<int> values;
    juce::MidiBuffer buffer;
    for (int64_t start = 0; start < 3 * QuarterSamples; start += 512)
    {
        buffer.clear();
        ASSERT_EQ(playback.RenderRegion(0, Time::FromSamples(start), Time::FromSamples(int64_t(512)), buffer), 0);
        for (const auto metadata : buffer)
        {
            const auto m = metadata.getMessage();
            ASSERT_TRUE(m.isController());
            EXPECT_EQ(m.getChannel(), 5);
            EXPECT_EQ(m.getControllerNumber(), 7);
            values.push_back(m.getControllerValue());
        }
    }
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 127);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())); // a rising ramp
}

TEST(MidiClipPlayback, RestartAtTheSamePlaceResendsControllersPlaybackChanged)
{
    InstalledClock clock;
    juce::MidiMessageSequence s;
    s.addEvent(juce::MidiMessage::controllerEvent(1, 7, 10).withTimeStamp(0.0)); // before the data start
    s.addEvent(juce::MidiMessage::controllerEvent(1, 7, 90).withTimeStamp(double(Q + Q / 2)));
    AddNote(s, 60, 3 * Q, 4 * Q);
    MidiClip clip(s);
    clip.SetChannel(3);
    clip.AddRegion(Time::FromUTicks(0), Time::FromUTicks(Q), Time::FromUTicks(3 * Q), Time::FromUTicks(3 * Q));
    MidiClipPlayback playback(clip);

    const auto controllerValues = [&playback](int64_t start) {
        std::vector<int> values;
        juce::MidiBuffer buffer;
        playback.RenderRegion(0, Time::FromSamples(start), Time::FromSamples(int64_t(512)), buffer);
        for (const auto metadata : buffer)
            if (metadata.getMessage().isController())
            {
                EXPECT_EQ(metadata.getMessage().getChannel(), 3);
                values.push_back(metadata.getMessage().getControllerValue());
            }
        return values;
    };

    playback.ChaseControllers(Time::FromUTicks(0));
    EXPECT_TRUE(controllerValues(0).empty()); // nothing changed yet
    std::vector<int> played;
    for (int64_t start = 512; start < QuarterSamples; start += 512)
        for (const int v : controllerValues(start))
            played.push_back(v);
    EXPECT_EQ(played, std::vector<int> { 90 });

    // The remembered value is the one playback last sent.
    playback.ChaseControllers(Time::FromUTicks(0));
    EXPECT_EQ(controllerValues(0), std::vector<int> { 90 });
    playback.ChaseControllers(Time::FromUTicks(0));
    EXPECT_TRUE(controllerValues(0).empty()); // sent once only

    // A chase elsewhere rebuilds from the events before the data start, with nothing changed.
    playback.ChaseControllers(Time::FromUTicks(Q / 4));
    EXPECT_TRUE(controllerValues(QuarterSamples / 4).empty());
    EXPECT_EQ(playback.GetControllerStateCopy().controllerMessages.at(7).getControllerValue(), 10);
}

TEST(MidiClipPlayback, ReleaseAndBadRegion)
{
    InstalledClock clock;
    juce::MidiMessageSequence s;
    AddNote(s, 60, 0, 2 * Q);
    MidiClip clip(s);
    clip.AddRegion(Time::FromUTicks(0), Time::FromUTicks(0), Time::FromUTicks(4 * Q), Time::FromUTicks(4 * Q));
    MidiClipPlayback playback(clip);

    juce::MidiBuffer buffer;
    EXPECT_EQ(playback.RenderRegion(1, Time::FromSamples(int64_t(0)), Time::FromSamples(int64_t(512)), buffer), 13);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_FALSE(playback.HasSoundingNotes());

    ASSERT_EQ(playback.RenderRegion(0, Time::FromSamples(int64_t(0)), Time::FromSamples(int64_t(512)), buffer), 0);
    EXPECT_TRUE(playback.HasSoundingNotes());
    buffer.clear();
    EXPECT_EQ(playback.ReleaseSoundingNotes(&buffer), 0);
    EXPECT_FALSE(playback.HasSoundingNotes());
    ASSERT_EQ(buffer.getNumEvents(), 1);
    EXPECT_TRUE((*buffer.begin()).getMessage().isNoteOff());

    // Without a buffer the note-offs go to the track; with no track to take them the result says so.
    playback.ChaseNotes(Time::FromUTicks(Q));
    buffer.clear();
    playback.RenderRegion(0, Time::FromSamples(int64_t(QuarterSamples)), Time::FromSamples(int64_t(512)), buffer);
    ASSERT_TRUE(playback.HasSoundingNotes());
    EXPECT_EQ(playback.ReleaseSoundingNotes(nullptr), MidiClipPlayback::Result_NoTrack);
    std::vector<juce::MidiMessage> handed;
    playback.ChaseNotes(Time::FromUTicks(Q));
    playback.RenderRegion(0, Time::FromSamples(int64_t(QuarterSamples)), Time::FromSamples(int64_t(512)), buffer);
    playback.SetNoteOffSink([&handed](std::vector<juce::MidiMessage> offs) { handed = std::move(offs); return 0; });
    EXPECT_EQ(playback.ReleaseSoundingNotes(nullptr), 0);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(handed[0].isNoteOff());
}
} // namespace pryx::test
