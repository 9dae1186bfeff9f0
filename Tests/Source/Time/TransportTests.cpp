#include "TimeTestSupport.h"
#include "Model/PryxDocument.h"
#include "Time/PluginPlayHead.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace transport_tests
{
using pryx::ITransport;
using pryx::Time;
using pryx::TimeManager;
using pryx::Transport;

using TimeTest::Quarter;
using TimeTest::Bar44;
constexpr int64_t Fade = 132;          // 3 ms at 44100

using Events = std::vector<std::string>;

struct TestHost final : Transport::Host
{
    bool IsRecordingRequested() override { return recording; }
    int32_t GetLoopEditRefusal() override { return refusal; }
    bool IsCountInSwitchOn() override { return countIn; }
    bool ResumeAtLastStart() override { return resume; }
    int32_t MarkDocumentModified() override
    {
        ++modified;
        return 0;
    }
    bool recording = false;
    bool countIn = false;
    bool resume = true;
    int32_t refusal = 0;
    int32_t modified = 0;
};

struct RecordingListener final : ITransport::Listener
{
    RecordingListener(TimeManager& tm, Events& log, std::string tag) : timeManager(tm), events(log), name(std::move(tag)) {}
    void Add(const std::string& e) { events.push_back(name + e); }
    void TransportTimeSet(const Time& previous, const Time& now) override
    {
        Add("TimeSet " + std::to_string(timeManager.ToTicks(previous).GetUTicks() / Quarter) + "->"
            + std::to_string(timeManager.ToTicks(now).GetUTicks() / Quarter));
    }
    void CountInEnded() override { Add("CountInEnded"); }
    void TransportStart() override { Add("Start"); }
    void TransportStop() override { Add("Stop"); }
    void CountInStarted() override { Add("CountInStarted"); }
    void LoopStartTimeSet() override { Add("LoopStart"); }
    void LoopEndTimeSet() override { Add("LoopEnd"); }
    void IsLooping(bool looping) override { Add(looping ? "Looping on" : "Looping off"); }

    TimeManager& timeManager;
    Events& events;
    std::string name;
};

// Renders a block of ones per piece through the transport's fade, keeping the gains it got.
struct FadeRenderer final : pryx::IBlockRenderer
{
    explicit FadeRenderer(Transport& t) : transport(t) {}
    void RenderPiece(int64_t offset, int64_t length, int64_t, int64_t nowUTicks) override
    {
        juce::AudioBuffer<float> buffer(1, static_cast<int>(length));
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(0, i, 1.0f);
        transport.ApplyFade(buffer);
        pieces.push_back({ offset, length, nowUTicks, std::vector<float>(buffer.getReadPointer(0), buffer.getReadPointer(0) + length) });
    }
    struct Piece
    {
        int64_t offset, length, nowUTicks;
        std::vector<float> gains;
    };
    Transport& transport;
    std::vector<Piece> pieces;
};

struct TransportFixture
{
    TransportFixture()
    {
        tm.OnEngineStarted();
        tm.SetTickTargets(&transport, &renderer);
        transport.SetHost(&host);
        transport.AddListener(&listener);
    }
    ~TransportFixture() { tm.SetTickTargets(nullptr, nullptr); }
    int64_t NowInSamples() { return tm.ToSamples(tm.GetNowTime()).GetSamples(); }
    const std::vector<float>& LastGains() { return renderer.pieces.back().gains; }
    static void Pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

    TimeManager tm;
    Transport transport { tm };
    FadeRenderer renderer { transport };
    TestHost host;
    Events events;
    RecordingListener listener { tm, events, "" };
};

TEST(Transport, AMessageThreadStartAndStopActAtTheNextTickWithAFade)
{
    TransportFixture f;
    ASSERT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
    EXPECT_EQ(f.transport.Start(true), 0);
    EXPECT_TRUE(f.transport.IsStartPending());
    EXPECT_EQ(f.transport.GetState(), ITransport::Stopped);
    EXPECT_TRUE(f.transport.IsPlaying()); // a pending start already counts as playing
    EXPECT_TRUE(f.events.empty());

    f.tm.Tick(256);
    EXPECT_EQ(f.events, (Events { "Start" }));
    EXPECT_EQ(f.transport.GetState(), ITransport::Playing);
    EXPECT_EQ(f.transport.GetStartCount(), 1u);
    EXPECT_EQ(f.NowInSamples(), 256);
    // Fade-in from silence over 132 samples, then full level.
    const auto& in = f.LastGains();
    EXPECT_FLOAT_EQ(in[0], 0.0f);
    EXPECT_GT(in[Fade / 2], 0.3f);
    EXPECT_LT(in[Fade / 2], 0.7f);
    EXPECT_FLOAT_EQ(in[Fade + 10], 1.0f);
    EXPECT_EQ(f.transport.GetFadeMode(), ITransport::FadeSteady);

    EXPECT_EQ(f.transport.Stop(false, false), 0);
    EXPECT_TRUE(f.transport.IsStopPending());
    f.tm.Tick(256); // fades out over this block
    EXPECT_EQ(f.events, (Events { "Start" }));
    const auto& out = f.LastGains();
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_LT(out[Fade - 1], 0.05f);
    EXPECT_FLOAT_EQ(out[Fade + 10], 0.0f);
    EXPECT_EQ(f.transport.GetFadeMode(), ITransport::FadeSilent);

    f.tm.Tick(256); // and stops at the next, silent
    EXPECT_EQ(f.events, (Events { "Start", "Stop" }));
    EXPECT_EQ(f.transport.GetState(), ITransport::Stopped);
    EXPECT_FALSE(f.transport.IsStopPending());
    EXPECT_FALSE(f.transport.IsPlaying());
    EXPECT_FLOAT_EQ(f.LastGains()[0], 0.0f);
}

TEST(Transport, AStopWhileStoppedIsNotKeptForTheNextStart)
{
    TransportFixture f;
    EXPECT_EQ(f.transport.Stop(false, false), 0);
    EXPECT_FALSE(f.transport.IsStopPending());
    EXPECT_EQ(f.transport.Start(true), 0);
    for (int block = 0; block < 3; ++block)
        f.tm.Tick(256);
    EXPECT_EQ(f.events, (Events { "Start" }));
    EXPECT_EQ(f.transport.GetState(), ITransport::Playing);
}

TEST(Transport, ALocateWhilePlayingFadesOutThenJumps)
{
    TransportFixture f;
    f.transport.Start(true);
    f.tm.Tick(512);
    f.events.clear();

    EXPECT_EQ(f.transport.Locate(Time::FromUTicks(-1), 1, false, false, false), 4);
    EXPECT_EQ(f.transport.Locate(Time::MakeInvalid(), 1, false, false, false), 4);
    EXPECT_TRUE(f.transport.GetPendingLocate().IsInvalid());

    EXPECT_EQ(f.transport.Locate(Time::FromUTicks(8 * Quarter), 1, false, false, false), 0);
    EXPECT_EQ(f.transport.GetPendingLocate().GetUTicks(), 8 * Quarter);
    EXPECT_EQ(f.NowInSamples(), 512); // nothing moves before the tick

    f.tm.Tick(512); // the block ends with the fade-out
    const auto& out = f.LastGains();
    EXPECT_FLOAT_EQ(out[512 - Fade - 1], 1.0f);
    EXPECT_LT(out[511], 0.05f);
    EXPECT_TRUE(f.events.empty());

    f.tm.Tick(512); // the next one jumps and fades in
    EXPECT_EQ(f.events, (Events { "TimeSet 0->8" }));
    EXPECT_EQ(f.renderer.pieces.back().nowUTicks, 8 * Quarter);
    EXPECT_FLOAT_EQ(f.LastGains()[0], 0.0f);
    EXPECT_FLOAT_EQ(f.LastGains()[Fade + 1], 1.0f);
    EXPECT_TRUE(f.transport.GetPendingLocate().IsInvalid());
    EXPECT_EQ(f.transport.GetPlayStart().GetUTicks(), 8 * Quarter);

    // Stopped, a locate acts at once.
    TransportFixture g;
    EXPECT_EQ(g.transport.Locate(Time::FromUTicks(2 * Quarter), 1, false, false, false), 0);
    EXPECT_EQ(g.events, (Events { "TimeSet 0->2" }));
    EXPECT_EQ(g.tm.GetNowTime().GetUTicks(), 2 * Quarter);
}

TEST(Transport, TheLoopWrapsAtItsEndWithAFadeAround)
{
    TransportFixture f;
    f.transport.SetLoopStart(Time::FromUTicks(0));
    f.transport.SetLoopEnd(Time::FromUTicks(Bar44));
    f.transport.ToggleLoop();
    EXPECT_TRUE(f.transport.IsLoopActive());
    f.transport.Start(true);
    f.tm.Tick(512);
    f.tm.SetNowTime(Time::FromSamples(88200 - 300));
    f.events.clear();
    f.renderer.pieces.clear();

    f.tm.Tick(512);
    ASSERT_EQ(f.renderer.pieces.size(), 2u);
    EXPECT_EQ(f.renderer.pieces[0].length, 300);
    EXPECT_LT(f.renderer.pieces[0].gains[299], 0.05f); // faded out before the end
    EXPECT_FLOAT_EQ(f.renderer.pieces[1].gains[0], 0.0f); // and in again after the jump
    EXPECT_EQ(f.renderer.pieces[1].nowUTicks, 0);
    EXPECT_EQ(f.events, (Events { "TimeSet 4->0" }));
    EXPECT_EQ(f.NowInSamples(), 212);
}

TEST(Transport, LoopRangeEditsKeepTheRangeOrdered)
{
    TransportFixture f;
    f.transport.SetLoopEnd(Time::FromUTicks(8 * Quarter));
    f.transport.SetLoopStart(Time::FromUTicks(10 * Quarter)); // bar 3 beat 3
    EXPECT_EQ(f.transport.GetLoopEnd().GetUTicks(), 14 * Quarter); // bar 4 beat 3
    f.transport.SetLoopEnd(Time::FromUTicks(6 * Quarter)); // bar 2 beat 3
    EXPECT_EQ(f.transport.GetLoopStart().GetUTicks(), 2 * Quarter); // bar 1 beat 3
    f.transport.SetLoopEnd(Time::FromUTicks(1 * Quarter)); // in bar 1: the start cannot go before it
    EXPECT_EQ(f.transport.GetLoopStart().GetUTicks(), 1 * Quarter);

    // Refused while recording: nothing changes.
    f.host.refusal = 7;
    EXPECT_EQ(f.transport.SetLoopStart(Time::FromUTicks(20 * Quarter)), 7);
    EXPECT_EQ(f.transport.GetLoopStart().GetUTicks(), 1 * Quarter);
    f.host.refusal = 0;

    f.events.clear();
    f.transport.SetLoopEnabled(true);
    EXPECT_EQ(f.transport.ResetLoop().GetUTicks(), 8 * Bar44);
    EXPECT_FALSE(f.transport.IsLoopEnabled());
    EXPECT_EQ(f.transport.GetLoopStart().GetUTicks(), 0);
    EXPECT_EQ(f.transport.GetLoopEnd().GetUTicks(), 8 * Bar44);
    EXPECT_EQ(f.events, (Events { "Looping on", "Looping off" }));
    EXPECT_GT(f.host.modified, 0);

    // Plug-ins see the range in quarter notes, and the switch as toggled.
    pryx::PluginPlayHead playHead;
    f.transport.SetPlayHead(&playHead);
    f.transport.SetLoopStart(Time::FromUTicks(0));
    f.transport.SetLoopEnd(Time::FromUTicks(8 * Bar44));
    f.transport.ToggleLoop();
    EXPECT_DOUBLE_EQ(playHead.GetSnapshot().loopStartQuarters, 0.0);
    EXPECT_DOUBLE_EQ(playHead.GetSnapshot().loopEndQuarters, 32.0);
    EXPECT_TRUE(playHead.GetSnapshot().looping);
}

TEST(Transport, ACountInPlaysOnceBeforeRecording)
{
    TransportFixture f;
    f.host.recording = true;
    f.host.countIn = true;
    f.tm.SetCountInBars(1);
    f.transport.Locate(Time::FromUTicks(Bar44), 1, false, false, false);
    f.events.clear();

    f.transport.Start(true);
    f.tm.Tick(22050);
    EXPECT_TRUE(f.transport.IsCountingIn());
    EXPECT_EQ(f.renderer.pieces.back().nowUTicks, 0); // a bar before the record position
    f.Pump();
    EXPECT_EQ(f.events, (Events { "Start", "CountInStarted" }));

    for (int i = 0; i < 3; ++i)
        f.tm.Tick(22050);
    EXPECT_TRUE(f.transport.IsCountingIn());
    f.tm.Tick(22050);
    EXPECT_EQ(f.transport.GetState(), ITransport::Playing);
    EXPECT_EQ(f.renderer.pieces.back().nowUTicks, Bar44);
    for (int i = 0; i < 3; ++i)
        f.tm.Tick(22050);
    f.Pump();
    EXPECT_EQ(f.events, (Events { "Start", "CountInStarted", "CountInEnded" }));
}

TEST(Transport, ListenersAreToldInOrderAndMayLeaveDuringACall)
{
    TransportFixture f;
    struct Leaving final : ITransport::Listener
    {
        Leaving(Transport& t, Events& e) : transport(t), events(e) {}
        void TransportTimeSet(const Time&, const Time&) override
        {
            events.push_back("B leaves");
            transport.RemoveListener(this);
        }
        Transport& transport;
        Events& events;
    } leaving(f.transport, f.events);
    RecordingListener third(f.tm, f.events, "C ");
    f.transport.AddListener(&leaving);
    f.transport.AddListener(&third);
    f.transport.AddListener(&third); // twice keeps one registration

    f.transport.Locate(Time::FromUTicks(4 * Quarter), 1, false, false, false);
    f.transport.Locate(Time::FromUTicks(0), 1, false, false, false);
    EXPECT_EQ(f.events, (Events { "TimeSet 0->4", "B leaves", "C TimeSet 0->4", "TimeSet 4->0", "C TimeSet 4->0" }));
    f.transport.RemoveListener(&third);
}

TEST(Transport, PlayStartFollowsTheResumeSetting)
{
    for (const bool resume : { true, false })
    {
        SCOPED_TRACE(resume);
        TransportFixture f;
        f.host.resume = resume;
        f.transport.Locate(Time::FromUTicks(Bar44), 1, false, false, false);
        f.transport.TogglePlayStop(false);
        f.tm.Tick(44100);
        f.transport.TogglePlayStop(false); // stop after one second = two quarters
        f.tm.Tick(256);
        f.tm.Tick(256);
        ASSERT_EQ(f.transport.GetState(), ITransport::Stopped);
        const int64_t playStart = f.tm.ToTicks(f.transport.GetPlayStart()).GetUTicks();
        EXPECT_EQ(playStart, resume ? Bar44 : Bar44 + 2 * Quarter);
    }
}

TEST(Transport, StepsMoveOnlyTheTransportsOwnPosition)
{
    TransportFixture f;
    const pryx::GridMode beats(pryx::GridMode::Beat, 7, pryx::GridMode::Normal);
    f.tm.SetViewGridMode(1, beats);
    const int64_t line = f.tm.GetGridLength(beats);
    ASSERT_GT(line, 1);
    f.transport.Locate(Time::FromUTicks(5 * line / 2), 1, false, false, false);
    f.events.clear();
    f.transport.StepForward();
    EXPECT_EQ(f.transport.GetTime(0).GetUTicks(), 3 * line);
    f.transport.StepBackward();
    EXPECT_EQ(f.transport.GetTime(0).GetUTicks(), line);
    EXPECT_EQ(f.tm.GetNowTime().GetUTicks(), 5 * line / 2);
    EXPECT_TRUE(f.events.empty());
    f.transport.Start(true);
    f.tm.Tick(64);
    EXPECT_EQ(f.renderer.pieces.back().nowUTicks, line);
}
} // namespace transport_tests

namespace transport_tests
{
TEST(Transport, TheDocumentHandsItsPositionAndCycleToTheTransport)
{
    TransportFixture f;
    pryx::DocumentFileParts parts(f.tm, nullptr);
    // Values read from a project before the transport is attached are handed over.
    parts.SetNowTime(Time::FromUTicks(2 * Bar44));
    parts.SetCycleActive(true);
    parts.SetCycleRange(Time::FromUTicks(Bar44), Time::FromUTicks(3 * Bar44));
    parts.AttachTransport(&f.transport);
    EXPECT_EQ(f.transport.GetTime(0).GetUTicks(), 2 * Bar44);
    EXPECT_TRUE(f.transport.IsLoopEnabled());
    EXPECT_EQ(f.transport.GetLoopStart().GetUTicks(), Bar44);
    EXPECT_EQ(f.transport.GetLoopEnd().GetUTicks(), 3 * Bar44);

    // From then on the transport's values are the ones saved.
    f.transport.SetLoopEnd(Time::FromUTicks(5 * Bar44));
    EXPECT_EQ(parts.GetCycleEnd().GetUTicks(), 5 * Bar44);
    parts.SetCycleRange(Time::FromUTicks(0), Time::FromUTicks(0));
    EXPECT_EQ(f.transport.GetLoopStart().GetUTicks(), 0);
    EXPECT_EQ(f.transport.GetLoopEnd().GetUTicks(), 0);
    parts.AttachTransport(nullptr);
    EXPECT_EQ(parts.GetNowTime().GetUTicks(), 2 * Bar44);
    EXPECT_TRUE(parts.GetCycleActive());
}
} // namespace transport_tests
