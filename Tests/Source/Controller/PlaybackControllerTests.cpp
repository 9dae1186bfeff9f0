// The playback controller's transport commands over a ticking engine: play, stop and locate go
// through the transport, moves are refused while something records, and a stop of the transport
// (carried out by the tick on the audio thread) ends the recording.
#include "PlaybackTestSupport.h"

#include "Config/IAppConfig.h"
#include "Model/MidiTrack.h"

namespace pryx::test
{
namespace
{
using PlaybackControl = PlaybackFixture;

TEST_F(PlaybackControl, PlayStopAndLocateGoThroughTheTransport)
{
    // A start asked for on the message thread waits for the tick, yet already counts as playing.
    EXPECT_TRUE(playback.TogglePlayback(false));
    EXPECT_TRUE(engine.transport.IsStartPending());
    Render(3);
    EXPECT_EQ(engine.transport.GetState(), ITransport::Playing);
    EXPECT_GT(Now().GetUTicks(), 0);

    EXPECT_FALSE(playback.TogglePlayback(false)) << "the toggle stops a playing transport";
    RenderUntilStopped(false);
    EXPECT_EQ(engine.transport.GetState(), ITransport::Stopped);

    const Time target = engine.timeManager.ToTicks(Time::FromSeconds(2.0));
    EXPECT_EQ(playback.SetNowTime(Time::FromSeconds(2.0), 1, false), 0);
    EXPECT_EQ(Now(), target);
    EXPECT_EQ(playback.SetNowTime(Time::FromSeconds(-1.0), 1, false), 4) << "a negative time is refused";
    EXPECT_EQ(Now(), target);

    engine.transport.SetLoopStart(Time::FromSeconds(1.0));
    engine.transport.SetLoopEnd(Time::FromSeconds(3.0));
    const TimeRange loop = playback.GetLoopRange();
    EXPECT_EQ(loop.start, engine.transport.GetLoopStart());
    EXPECT_EQ(loop.end, engine.transport.GetLoopEnd());
}

TEST_F(PlaybackControl, StopPlaybackAsksOnlyWhilePlayingAndKeepsPlayingUnlessTheAnswerIsYes)
{
    struct Case
    {
        bool playing;
        bool confirm;
        bool answerYes;
        bool result;
        bool playingAfter;
        int questions;
    };
    const Case cases[] {
        { false, true, false, true, false, 0 },  { true, false, false, true, false, 0 },
        { true, true, false, false, true, 1 },   { true, true, true, true, false, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "playing " << c.playing << " confirm " << c.confirm << " yes " << c.answerYes);
        services.questions = 0;
        services.answerYes = c.answerYes;
        if (c.playing)
        {
            engine.transport.Start(true);
            Render(2);
            ASSERT_TRUE(engine.transport.IsPlaying());
        }
        EXPECT_EQ(playback.StopPlayback(c.confirm), c.result);
        Render(3);
        EXPECT_EQ(engine.transport.IsPlaying(), c.playingAfter);
        EXPECT_EQ(services.questions, c.questions);
        if (engine.transport.IsPlaying())
            engine.transport.Stop(false, false);
        RenderUntilStopped(false);
    }
}

TEST_F(PlaybackControl, MovesAreRefusedWhileSomethingRecords)
{
    ASSERT_EQ(playback.SetNowTime(Time::FromSeconds(1.0), 1, false), 0);
    const Time before = Now();

    EXPECT_EQ(playback.Record(), 0);
    EXPECT_TRUE(playback.IsRecording(false));
    EXPECT_TRUE(engine.IsRecordingEngaged()) << "a pending start already records";
    EXPECT_EQ(playback.SetNowTime(Time::FromSeconds(5.0), 1, false), pz::Result_State);
    EXPECT_EQ(Now(), before);

    EXPECT_EQ(playback.StopRecording(), 0);
    EXPECT_FALSE(playback.IsRecording(true));
    engine.transport.Stop(false, false);
    RenderUntilStopped(false);
    Pump();

    // The sampler recording into itself refuses moves too, but only for callers that ask about it.
    playback.SetSamplerRecording(true);
    EXPECT_FALSE(playback.IsRecording(false));
    EXPECT_TRUE(playback.IsRecording(true));
    const Time stopped = Now();
    EXPECT_EQ(playback.SetNowTime(Time::FromSeconds(5.0), 1, false), pz::Result_State);
    EXPECT_EQ(Now(), stopped);
    playback.SetSamplerRecording(false);
    EXPECT_EQ(playback.SetNowTime(Time::FromSeconds(5.0), 1, false), 0);
    EXPECT_EQ(Now(), engine.timeManager.ToTicks(Time::FromSeconds(5.0)));
}

TEST_F(PlaybackControl, RecordStartsTheTransportAndAStopOnTheAudioThreadEndsTheRecording)
{
    auto track = AddAudioTrack("Guitar");
    track->GetRecorder()->SetArmed(true);

    ASSERT_EQ(playback.Record(), 0);
    EXPECT_TRUE(engine.transport.IsPlaying());
    EXPECT_TRUE(track->IsRecording());
    Render(4);
    EXPECT_TRUE(track->GetRecorder()->IsRecording());

    EXPECT_TRUE(playback.StopPlayback(false));
    // The tick carries out the stop; its callback arrives on the audio thread under the engine lock.
    RenderUntilStopped(true);
    EXPECT_EQ(engine.transport.GetState(), ITransport::Stopped);
    EXPECT_FALSE(playback.IsRecording(false));
    EXPECT_TRUE(track->IsRecording()) << "model work waits for the message thread";

    Pump();
    EXPECT_FALSE(track->IsRecording());
    EXPECT_FALSE(track->GetRecorder()->IsRecording());
    // A second stop with nothing recording does nothing.
    EXPECT_EQ(playback.StopRecording(), 0);
}

TEST_F(PlaybackControl, CanRecordNeedsAMidiTrackOrBothDevices)
{
    struct Case
    {
        const char* input;
        const char* output;
        bool midiTrack;
        bool expected;
    };
    const Case cases[] {
        { "", "", false, false },        { "In", "", false, false }, { "", "Out", false, false },
        { "In", "Out", false, true },    { "", "", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.input << "/" << c.output << " midi " << c.midiTrack);
        services.inputDevice = c.input;
        services.outputDevice = c.output;
        if (c.midiTrack && tracks.GetFlatTrackList(TrackType_Instrument).empty())
            project->insertTrack(TrackType_Instrument, juce::Uuid::null(), juce::Uuid::null());
        EXPECT_EQ(playback.CanRecord(), c.expected);
        EXPECT_EQ(playback.HasAudioOutputDevice(), juce::String(c.output).isNotEmpty());
    }
}
} // namespace
} // namespace pryx::test
