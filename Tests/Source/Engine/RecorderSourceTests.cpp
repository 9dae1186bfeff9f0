#include "EngineTestSupport.h"
#include "Config/IAppConfig.h"
#include "Engine/Source/AudioRecorderSource.h"
#include "Engine/Source/MidiRecorderSource.h"
#include "Engine/Source/ProcessorGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace pryx::test
{
namespace
{
// 120 bpm at 44100 Hz: one second is 44100 samples and two quarters.
class RecorderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetAppConfig()->SetPunchRecordEnabled(false);
        clock().OnEngineStarted();
    }
    void TearDown() override { GetAppConfig()->SetPunchRecordEnabled(false); }

    TimeManager& clock() { return *engine.GetTimeManager(); }
    Transport& transport() { return *dynamic_cast<Transport*>(engine.GetTransport()); }
    Time At(double seconds) { return clock().ToTicks(Time::FromSeconds(seconds)); }
    double SecondsOf(const Time& t) { return clock().ToSeconds(t).GetValue(); }
    void MoveTo(double seconds) { clock().SetNowTime(At(seconds)); }

    Region MakeRegion(double start, double end, double offset)
    {
        Region r;
        r.SetRenderStart(At(start));
        r.SetRenderEnd(At(end));
        r.SetPosition(At(start));
        r.SetDataStart(Time::FromSeconds(offset));
        r.SetDataLength(Time::FromSeconds(end - start));
        return r;
    }

    TestEngineController engine;
    AudioRecorderSource recorder { engine };
};

struct Span
{
    double start, end, offset, length;
};

std::vector<Span> Spans(RecorderFixture& f, TimeManager& clock, const std::vector<Region>& regions)
{
    std::vector<Span> out;
    for (const auto& r : regions)
        out.push_back({ clock.ToSeconds(r.GetRenderStart()).GetValue(), clock.ToSeconds(r.GetRenderEnd()).GetValue(),
                        r.GetDataStart().GetValue(), r.GetDataLength().GetValue() });
    std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    juce::ignoreUnused(f);
    return out;
}

void ExpectSpans(const std::vector<Span>& got, const std::vector<Span>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].start, want[i].start, 1e-6) << i;
        EXPECT_NEAR(got[i].end, want[i].end, 1e-6) << i;
        EXPECT_NEAR(got[i].offset, want[i].offset, 1e-6) << i;
        EXPECT_NEAR(got[i].length, want[i].length, 1e-6) << i;
    }
}
} // namespace

TEST_F(RecorderFixture, NewRecordersHaveTheirParametersAndInput)
{
    EXPECT_FALSE(recorder.IsArmed());
    EXPECT_EQ(recorder.GetInputEcho(), 0);
    EXPECT_TRUE(recorder.IsRecorder());
    EXPECT_EQ(recorder.GetArmParameter()->getInfo().name, "Track Arm");
    EXPECT_EQ(recorder.GetInputEchoParameter()->getInfo().name, "Track Input Echo");
    EXPECT_EQ(recorder.GetArmParameter()->getUPID().kind, 1);
    EXPECT_EQ(recorder.GetArmParameter()->getUPID().type, 22);
    EXPECT_EQ(recorder.GetInputEchoParameter()->getUPID().type, 23);
    EXPECT_EQ(recorder.FindParameter(recorder.GetArmParameter()->getUPID(), false), recorder.GetArmParameter());
    EXPECT_TRUE(recorder.GetInputRouting()->IsMono());
    EXPECT_EQ(recorder.GetInputRouting()->GetDestinationIndex(), 1);
    EXPECT_EQ(recorder.GetTakeTimeKind(), Time::Seconds);

    recorder.SetInputEcho(5);
    EXPECT_EQ(recorder.GetInputEcho(), 2);

    ProcessorGraph graph(engine);
    MidiRecorderSource midi(graph, 3, juce::Uuid());
    EXPECT_EQ(midi.GetInputEcho(), 1);
    EXPECT_EQ(midi.GetTakeTimeKind(), Time::UTicks);

    // A duplicate carries arm and echo.
    recorder.SetArmed(true);
    recorder.SetInputEcho(2);
    AudioRecorderSource copy(recorder);
    EXPECT_TRUE(copy.IsArmed());
    EXPECT_EQ(copy.GetInputEcho(), 2);
    EXPECT_NE(copy.GetUuid(), recorder.GetUuid());
}

TEST_F(RecorderFixture, StartPunchAndStopShapeTheTake)
{
    MoveTo(1.0);
    ASSERT_EQ(recorder.StartRecording(juce::Uuid()), pz::Result_Success);
    EXPECT_TRUE(recorder.IsRecording());
    auto takes = recorder.GetTakes();
    ASSERT_EQ(takes.size(), 1u);
    ExpectSpans(Spans(*this, clock(), takes.front()), { { 1.0, 1.0, 0.0, 0.0 } });

    // Punching out twice closes the region once; the end is moved back by the recording latency.
    engine.recordingLatency = 4410;
    recorder.PunchOutAt(At(3.0));
    recorder.PunchOutAt(At(5.0));
    ExpectSpans(Spans(*this, clock(), recorder.GetTakes().front()), { { 1.0, 2.9, 0.0, 1.9 } });

    // Punching in again continues in the data where the last region stopped.
    Time in = Time::FromSeconds(4.0);
    recorder.PunchInAt(juce::Uuid(), in);
    EXPECT_TRUE(in.IsUTicks());
    MoveTo(6.0);
    recorder.StopRecording(juce::Uuid());
    EXPECT_FALSE(recorder.IsRecording());
    ExpectSpans(Spans(*this, clock(), recorder.GetTakes().front()), { { 1.0, 2.9, 0.0, 1.9 }, { 4.0, 5.9, 1.9, 1.9 } });

    // Stopping at or before the open region's start drops the region.
    engine.recordingLatency = 0;
    MoveTo(2.0);
    recorder.StartRecording(juce::Uuid());
    recorder.StopRecording(juce::Uuid());
    ASSERT_EQ(recorder.GetTakes().size(), 1u);
    EXPECT_TRUE(recorder.GetTakes().front().empty());
    recorder.ClearTakes();
    EXPECT_TRUE(recorder.GetTakes().empty());
}

TEST_F(RecorderFixture, PunchRecordingBeginsTakesAtThePunchIn)
{
    GetAppConfig()->SetPunchRecordEnabled(true);
    MoveTo(1.0);
    recorder.StartRecording(juce::Uuid());
    EXPECT_TRUE(recorder.GetTakes().empty());

    // The first block set the record start and applied the latency (441 samples = 0.01 s).
    recorder.SetRecordStart(At(1.0));
    recorder.ShiftTakesByLatency(441);
    Time in = At(3.0);
    recorder.PunchInAt(juce::Uuid(), in);
    recorder.PunchOutAt(At(4.0));
    ExpectSpans(Spans(*this, clock(), recorder.GetTakes().front()), { { 3.0, 4.0, 2.01, 1.0 } });
}

TEST_F(RecorderFixture, LoopPassesBecomeTakesNewestFirstAndFlattenToTheLastPass)
{
    transport().SetLoopStart(At(2.0));
    transport().SetLoopEnd(At(6.0));
    transport().SetLoopEnabled(true);
    ASSERT_TRUE(transport().IsLoopActive());

    MoveTo(2.0);
    recorder.StartRecording(juce::Uuid());
    recorder.EndTakeAt(At(2.0)); // wrap after the first pass
    recorder.EndTakeAt(At(2.0)); // and after the second
    EXPECT_EQ(recorder.GetTakeCount(), 3);
    MoveTo(5.0);
    recorder.StopRecording(juce::Uuid());

    const auto takes = recorder.GetTakes();
    ASSERT_EQ(takes.size(), 3u);
    ExpectSpans(Spans(*this, clock(), takes[0]), { { 2.0, 5.0, 8.0, 3.0 } });
    ExpectSpans(Spans(*this, clock(), takes[1]), { { 2.0, 6.0, 4.0, 4.0 } });
    ExpectSpans(Spans(*this, clock(), takes[2]), { { 2.0, 6.0, 0.0, 4.0 } });

    // The last pass wins where it played; the second pass shows through after it stopped.
    ExpectSpans(Spans(*this, clock(), recorder.FlattenTakes(takes)), { { 2.0, 5.0, 8.0, 3.0 }, { 5.0, 6.0, 7.0, 1.0 } });
}

TEST_F(RecorderFixture, MutedPreviousTakesWaitForTheStopInsteadOfBecomingClips)
{
    // "MutePreviousTakes" is on by default: a finished loop pass stays a take.
    ASSERT_TRUE(GetAppConfig()->GetMutePreviousTakes());
    int handed = 0;
    recorder.SetLoopTakeHandler([&](const std::vector<Region>&, const juce::File&) { ++handed; });
    transport().SetLoopStart(At(2.0));
    transport().SetLoopEnd(At(6.0));
    transport().SetLoopEnabled(true);
    MoveTo(3.0);
    recorder.StartRecording(juce::Uuid());
    recorder.EndTakeAt(At(2.0));
    recorder.HandlePendingWork();
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(recorder.GetTakes().size(), 2u);
}

TEST_F(RecorderFixture, FlattenLetsNewerTakesHideOlderOnes)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<Span>> takes; // newest first: start, end, offset
        std::vector<Span> want;
    };
    const std::vector<Case> cases {
        { "apart", { { { 4, 5, 0, 0 } }, { { 0, 1, 0, 0 } } }, { { 0, 1, 0, 1 }, { 4, 5, 0, 1 } } },
        { "middle", { { { 1, 2, 0, 0 } }, { { 0, 4, 10, 0 } } }, { { 0, 1, 10, 1 }, { 1, 2, 0, 1 }, { 2, 4, 12, 2 } } },
        { "covers", { { { 0, 4, 0, 0 } }, { { 1, 2, 7, 0 } } }, { { 0, 4, 0, 4 } } },
        { "overlap", { { { 2, 4, 0, 0 } }, { { 1, 3, 5, 0 }, { 3.5, 6, 9, 0 } } }, { { 1, 2, 5, 1 }, { 2, 4, 0, 2 }, { 4, 6, 9.5, 2 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        IRecorderSource::TakeList takes;
        for (const auto& take : c.takes)
        {
            auto& regions = takes.emplace_back();
            for (const auto& s : take)
                regions.push_back(MakeRegion(s.start, s.end, s.offset));
        }
        const auto flat = recorder.FlattenTakes(takes);
        ExpectSpans(Spans(*this, clock(), flat), c.want);
        // Latest first.
        for (size_t i = 1; i < flat.size(); ++i)
            EXPECT_GE(SecondsOf(flat[i - 1].GetRenderStart()), SecondsOf(flat[i].GetRenderStart()));
    }
}

TEST_F(RecorderFixture, ArmingStartsPunchesInAndOutOnlyWhileRecordingIsEngaged)
{
    // Not engaged: arming records nothing.
    recorder.SetArmed(true);
    recorder.DispatchParameterChanges(true);
    EXPECT_FALSE(recorder.IsRecording());
    recorder.SetArmed(false);
    recorder.DispatchParameterChanges(true);

    // Counting in: nothing either.
    engine.recordingEngaged = true;
    transport().SetState(ITransport::CountingIn);
    recorder.SetArmed(true);
    recorder.DispatchParameterChanges(true);
    EXPECT_FALSE(recorder.IsRecording());
    recorder.SetArmed(false);
    recorder.DispatchParameterChanges(true);

    transport().SetState(ITransport::Stopped);
    MoveTo(1.0);
    recorder.SetArmed(true);
    recorder.DispatchParameterChanges(true);
    EXPECT_TRUE(recorder.IsRecording());
    MoveTo(2.0);
    recorder.SetArmed(false);
    recorder.DispatchParameterChanges(true);
    ExpectSpans(Spans(*this, clock(), recorder.GetTakes().front()), { { 1.0, 2.0, 0.0, 1.0 } });
    MoveTo(3.0);
    recorder.SetArmed(true);
    recorder.DispatchParameterChanges(true);
    MoveTo(4.0);
    recorder.StopRecording(juce::Uuid());
    ExpectSpans(Spans(*this, clock(), recorder.GetTakes().front()), { { 1.0, 2.0, 0.0, 1.0 }, { 3.0, 4.0, 1.0, 1.0 } });
}

TEST_F(RecorderFixture, RenderThreadArmingAndLoopWrapsAreHandledOnTheMessageThread)
{
    transport().SetLoopStart(At(2.0));
    transport().SetLoopEnd(At(6.0));
    transport().SetLoopEnabled(true);
    engine.recordingEngaged = true;
    MoveTo(2.0);

    // The arm notification delivered on a render thread starts nothing there.
    recorder.SetArmed(true);
    std::thread([this] { recorder.GetArmParameter()->dispatchAudioThread(); }).join();
    EXPECT_FALSE(recorder.IsRecording());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_TRUE(recorder.IsRecording());
    ASSERT_EQ(recorder.GetTakes().size(), 1u);

    // A loop wrap told by the tick closes the pass on the message thread.
    transport().SetState(ITransport::Playing);
    std::thread([this] { recorder.TransportTimeSet(At(6.0), At(2.0)); }).join();
    EXPECT_EQ(recorder.GetTakes().size(), 1u);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(recorder.GetTakes().size(), 2u);
    EXPECT_EQ(recorder.GetTakeCount(), 2);
    transport().SetState(ITransport::Stopped);
}

TEST_F(RecorderFixture, RoutingChangesDisarmWhileRecordingRuns)
{
    recorder.SetArmed(true);
    recorder.GetInputRouting()->SetOutputChannel(1);
    EXPECT_TRUE(recorder.IsArmed()); // stopped transport

    engine.recordingEngaged = true;
    transport().SetState(ITransport::Playing);
    recorder.GetInputRouting()->SetOutputChannel(0);
    EXPECT_FALSE(recorder.IsArmed());
    transport().SetState(ITransport::Stopped);
}
} // namespace pryx::test
