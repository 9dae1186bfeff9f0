#include "TimeTestSupport.h"
#include "Time/ITransport.h"
#include "Time/TimeManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace time_manager_tick_tests
{
using pryx::ITransport;
using pryx::Time;
using pryx::TimeManager;

using TimeTest::Quarter;
using TimeTest::Bar44;
constexpr int64_t Fade = 132; // 3 ms at 44100

// A transport that records what the tick asks of it and runs the fades as the real one does.
class RecordingTransport final : public ITransport
{
public:
    explicit RecordingTransport(TimeManager& tm) : timeManager(tm) {}

    int32_t GetState() const override { return state; }
    bool IsPlaying() const override
    {
        if (stopPending)
            return fadeMode == FadeOut;
        return state == CountingIn || state == Playing || startPending;
    }
    bool IsCountingIn() const override { return state == CountingIn; }
    bool IsStartPending() const override { return startPending; }
    bool IsStopPending() const override { return stopPending; }
    int32_t Start(bool) override
    {
        events.push_back("Start");
        startPending = false;
        state = Playing;
        return 0;
    }
    int32_t Stop(bool, bool) override
    {
        events.push_back("Stop");
        stopPending = false;
        state = Stopped;
        return 0;
    }
    int32_t TogglePlayStop(bool) override
    {
        events.push_back("TogglePlayStop");
        return 0;
    }
    void EndCountIn() override
    {
        events.push_back("EndCountIn");
        state = Playing;
    }
    Time GetPendingLocate() const override { return pendingLocate; }
    int32_t Locate(const Time& time, int32_t, bool, bool immediately, bool) override
    {
        if (state == Playing && !immediately)
        {
            pendingLocate = time;
            return 0;
        }
        events.push_back("Locate " + std::to_string(timeManager.ToTicks(time).GetUTicks()));
        pendingLocate = Time::MakeInvalid();
        timeManager.SetNowTime(time);
        return 0;
    }
    Time GetLoopStart() const override { return loopStart; }
    Time GetLoopEnd() const override { return loopEnd; }
    bool IsLoopActive() const override { return loopActive; }
    Time GetStopPosition() const override { return Time::MakeInvalid(); }
    int32_t GetFadeMode() const override { return fadeMode; }
    void BeginFade(int64_t offset, int32_t mode, bool stopAfter) override
    {
        events.push_back("Fade " + std::to_string(mode) + " at " + std::to_string(offset));
        fadeOffset = offset;
        fadeMode = pendingFadeMode = mode;
        fadeProgress = 0;
        stopAfterFade = stopAfter;
    }
    void AdvanceFade(const Time&, const Time& length) override
    {
        const int64_t o = fadeOffset;
        fadeOffset = 0;
        fadeMode = pendingFadeMode;
        int64_t l = length.GetSamples();
        if (fadeMode == FadeIn)
        {
            if (fadeProgress + l < Fade)
                fadeProgress += l;
            else
            {
                fadeMode = pendingFadeMode = FadeSteady;
                fadeProgress = 0;
            }
        }
        else if (fadeMode == FadeOut)
        {
            l -= o;
            if (fadeProgress + l < Fade)
                fadeProgress += l;
            else
            {
                fadeMode = pendingFadeMode = stopAfterFade ? FadeSilent : FadeIn;
                fadeProgress = 0;
            }
        }
    }

    TimeManager& timeManager;
    int32_t state = Playing;
    bool startPending = false;
    bool stopPending = false;
    Time pendingLocate = Time::MakeInvalid();
    Time loopStart = Time::FromUTicks(0);
    Time loopEnd = Time::FromUTicks(Bar44); // 88200 samples
    bool loopActive = false;
    int32_t fadeMode = FadeSteady;
    int32_t pendingFadeMode = FadeSteady;
    int64_t fadeOffset = 0;
    int64_t fadeProgress = 0;
    bool stopAfterFade = false;
    std::vector<std::string> events;
};

struct Piece
{
    int64_t offset, length, nowUTicks;
    bool operator==(const Piece&) const = default;
};

struct RecordingRenderer final : pryx::IBlockRenderer
{
    void RenderPiece(int64_t offset, int64_t length, int64_t, int64_t nowUTicks) override
    {
        pieces.push_back({ offset, length, nowUTicks });
    }
    std::vector<Piece> pieces;
};

struct TickFixture
{
    TickFixture()
    {
        tm.OnEngineStarted();
        tm.SetTickTargets(&transport, &renderer);
    }
    int64_t Ticks(int64_t samples) { return tm.ToTicks(Time::FromSamples(samples)).GetUTicks(); }
    int64_t NowInSamples() { return tm.ToSamples(tm.GetNowTime()).GetSamples(); }

    TimeManager tm;
    RecordingTransport transport { tm };
    RecordingRenderer renderer;
};

using Events = std::vector<std::string>;
using Pieces = std::vector<Piece>;

TEST(TimeManagerTick, ABlockHoldingTheLoopEndRendersInTwoPiecesWithAFadeBeforeTheEnd)
{
    TickFixture f;
    EXPECT_EQ(f.tm.GetFadeSamples(), Fade);
    f.transport.loopActive = true;
    f.tm.SetNowTime(Time::FromSamples(88200 - 300));
    const int64_t start = f.tm.GetNowTime().GetUTicks();
    f.tm.Tick(512);
    EXPECT_EQ(f.transport.events, (Events { "Fade 2 at 168", "Locate 0" }));
    EXPECT_EQ(f.renderer.pieces, (Pieces { { 0, 300, start }, { 300, 212, 0 } }));
    EXPECT_EQ(f.NowInSamples(), 212);
    EXPECT_EQ(f.tm.GetElapsed().GetSamples(), 512);

    // Far from the loop end a block is one piece and nothing fades.
    f.transport.events.clear();
    f.renderer.pieces.clear();
    f.tm.Tick(512);
    EXPECT_TRUE(f.transport.events.empty());
    EXPECT_EQ(f.renderer.pieces, (Pieces { { 0, 512, f.Ticks(212) } }));
    EXPECT_EQ(f.NowInSamples(), 724);
}

TEST(TimeManagerTick, AStartOrStopFromTheMessageThreadActsAtTheNextTickWithAFade)
{
    TickFixture f;
    f.transport.state = ITransport::Stopped;
    EXPECT_FALSE(f.tm.IsTransportPlaying());
    f.tm.Tick(256); // stopped: the block renders but the position stays
    EXPECT_EQ(f.NowInSamples(), 0);
    EXPECT_EQ(f.renderer.pieces.size(), 1u);

    f.transport.startPending = true;
    f.tm.Tick(256);
    EXPECT_EQ(f.transport.events, (Events { "Start", "Fade 1 at 0" }));
    EXPECT_EQ(f.NowInSamples(), 256);

    f.transport.events.clear();
    f.transport.stopPending = true;
    f.tm.Tick(256); // fades out over this block
    EXPECT_EQ(f.transport.events, (Events { "Fade 2 at 0" }));
    EXPECT_EQ(f.transport.fadeMode, ITransport::FadeSilent);
    f.tm.Tick(256); // and stops at the next
    EXPECT_EQ(f.transport.events, (Events { "Fade 2 at 0", "Stop" }));
    EXPECT_EQ(f.transport.state, ITransport::Stopped);
}

TEST(TimeManagerTick, ALocateWhilePlayingFadesOutThenJumps)
{
    struct Case
    {
        int64_t block;
        const char* fade;
        int32_t fadingBlocks;
    };
    // The 3 ms fade is placed so that it ends with a block: inside one long block, or across the
    // end of this short block and the whole of the next one (32 + 100 samples).
    for (const Case& c : { Case { 512, "Fade 2 at 380", 1 }, Case { 100, "Fade 2 at 68", 2 } })
    {
        SCOPED_TRACE(c.block);
        TickFixture f;
        f.transport.Locate(Time::FromUTicks(2 * Quarter), 1, false, false, false);
        for (int32_t i = 0; i < c.fadingBlocks; ++i)
            f.tm.Tick(c.block);
        EXPECT_EQ(f.transport.events, (Events { c.fade }));
        EXPECT_EQ(f.NowInSamples(), c.block * c.fadingBlocks);
        EXPECT_EQ(f.transport.fadeMode, ITransport::FadeIn);
        f.tm.Tick(c.block);
        EXPECT_EQ(f.transport.events, (Events { c.fade, "Locate 1920000000" }));
        EXPECT_EQ(f.renderer.pieces.back(), (Piece { 0, c.block, 2 * Quarter }));
    }

    // A locate to a negative position is ignored.
    TickFixture f;
    f.transport.pendingLocate = Time::FromUTicks(-1);
    f.tm.Tick(512);
    EXPECT_TRUE(f.transport.events.empty());
}

TEST(TimeManagerTick, TheCountInEndsWhenItsLengthHasPlayed)
{
    TickFixture f;
    f.tm.SetNowTime(Time::FromUTicks(Bar44));
    f.tm.SetCountInBars(1);
    f.tm.StartCountIn();
    f.transport.state = ITransport::CountingIn;
    f.tm.Tick(512);
    EXPECT_TRUE(f.transport.events.empty());
    EXPECT_EQ(f.NowInSamples(), 512); // the count-in plays from a bar before

    f.tm.SetNowTime(Time::FromUTicks(Bar44));
    f.tm.Tick(512);
    EXPECT_EQ(f.transport.events, (Events { "EndCountIn" }));
    EXPECT_EQ(f.renderer.pieces.back(), (Piece { 0, 512, Bar44 }));
    EXPECT_EQ(f.NowInSamples(), 88200 + 512);
}

TEST(TimeManagerTick, ACountInEndingInsideABlockSplitsItAndTheSongStartsAtTheRecordPosition)
{
    TickFixture f;
    f.tm.SetNowTime(Time::FromUTicks(Bar44));
    f.tm.SetCountInBars(1);
    f.tm.StartCountIn();
    f.transport.state = ITransport::CountingIn;
    // 441 samples (a fiftieth of a quarter) of count-in are left when the block starts.
    f.tm.SetNowTime(Time::FromUTicks(Bar44 - Quarter / 50));
    ASSERT_EQ(f.tm.GetCountInSamples() - f.tm.GetCountInElapsedSamples(), 441);
    f.renderer.pieces.clear();
    f.tm.Tick(1024);
    EXPECT_EQ(f.transport.events, (Events { "EndCountIn" }));
    ASSERT_EQ(f.renderer.pieces.size(), 2u);
    EXPECT_EQ(f.renderer.pieces[0], (Piece { 0, 441, Bar44 - Quarter / 50 })) << "the count-in's last samples";
    EXPECT_EQ(f.renderer.pieces[1], (Piece { 441, 583, Bar44 })) << "the song starts at the record position";
    EXPECT_EQ(f.NowInSamples(), 88200 + 583);
}

struct RecordingPunchHandler final : pryx::IPunchHandler
{
    bool IsPunchRecordEnabled() const override { return enabled; }
    void PunchInAt(const Time& position) override { events.push_back("In " + std::to_string(position.GetUTicks())); }
    void PunchOutAt(const Time& position) override { events.push_back("Out " + std::to_string(position.GetUTicks())); }
    bool enabled = true;
    std::vector<std::string> events;
};

TEST(TimeManagerTick, RecordingPunchesInAndOutOnceAtTheLoopRange)
{
    struct Case
    {
        const char* name;
        int64_t from; // samples
        bool recording, enabled;
        bool punches;
        int64_t punchInAt; // samples
    };
    // Range [1000, 3000) samples, blocks of 512 up to 4096.
    for (const Case& c : { Case { "crossing the start", 0, true, true, true, 1000 },
                           Case { "starting inside", 1500, true, true, true, 1500 },
                           Case { "punch switched off", 0, true, false, false, 0 },
                           Case { "not recording", 0, false, true, false, 0 } })
    {
        SCOPED_TRACE(c.name);
        TickFixture f;
        RecordingPunchHandler punch;
        punch.enabled = c.enabled;
        f.tm.SetPunchHandler(&punch);
        f.tm.SetRecording(c.recording);
        f.transport.loopStart = Time::FromUTicks(f.Ticks(1000));
        f.transport.loopEnd = Time::FromUTicks(f.Ticks(3000));
        f.tm.SetNowTime(Time::FromSamples(c.from));
        while (f.NowInSamples() < 4096)
            f.tm.Tick(512);
        const Events expected = c.punches ? Events { "In " + std::to_string(f.Ticks(c.punchInAt)),
                                                     "Out " + std::to_string(f.Ticks(3000)) }
                                          : Events {};
        EXPECT_EQ(punch.events, expected);
        EXPECT_FALSE(f.tm.IsInsidePunchRange());
    }

    // A stop inside the range ends the punch without a punch-out; the next pass punches in again.
    TickFixture f;
    RecordingPunchHandler punch;
    f.tm.SetPunchHandler(&punch);
    f.tm.SetRecording(true);
    f.transport.loopStart = Time::FromUTicks(f.Ticks(1000));
    f.transport.loopEnd = Time::FromUTicks(f.Ticks(3000));
    f.tm.SetNowTime(Time::FromSamples(900));
    f.tm.Tick(512);
    EXPECT_TRUE(f.tm.IsInsidePunchRange());
    f.transport.state = ITransport::Stopped;
    f.tm.Tick(512);
    EXPECT_FALSE(f.tm.IsInsidePunchRange());
    f.tm.SetNowTime(Time::FromSamples(900));
    f.transport.state = ITransport::Playing;
    f.tm.Tick(512);
    EXPECT_EQ(punch.events, (Events { "In " + std::to_string(f.Ticks(1000)), "In " + std::to_string(f.Ticks(1000)) }));
}

struct ScriptedArrangement final : pryx::IArrangementJumps
{
    bool GetArrangementJumps(int64_t elapsed, int64_t length, std::vector<Jump>& jumps) override
    {
        asked.push_back({ elapsed, length });
        jumps.insert(jumps.end(), next.begin(), next.end());
        return playing;
    }
    void ResetJumps() override { ++resets; }

    bool playing = true;
    std::vector<Jump> next;
    std::vector<std::pair<int64_t, int64_t>> asked;
    int32_t resets = 0;
};

TEST(TimeManagerTick, ArrangementJumpsCutTheBlockAndTakePrecedenceOverTheLoop)
{
    TickFixture f;
    ScriptedArrangement arrangement;
    f.tm.SetArrangementJumps(&arrangement);
    // A loop end inside the block would otherwise wrap it.
    f.transport.loopActive = true;
    f.tm.SetNowTime(Time::FromSamples(88200 - 300));
    const int64_t start = f.tm.GetNowTime().GetUTicks();
    arrangement.next = { { 100, 4 * Quarter }, { 300, 8 * Quarter } };
    f.tm.Tick(512);
    EXPECT_EQ(f.transport.events, (Events { "Locate " + std::to_string(4 * Quarter), "Locate " + std::to_string(8 * Quarter) }));
    EXPECT_EQ(f.renderer.pieces, (Pieces { { 0, 100, start }, { 100, 200, 4 * Quarter }, { 300, 212, 8 * Quarter } }));
    EXPECT_EQ(f.tm.GetElapsed().GetSamples(), 512);
    EXPECT_EQ(f.NowInSamples(), f.tm.ToSamples(Time::FromUTicks(8 * Quarter)).GetSamples() + 212);
    EXPECT_EQ(arrangement.resets, 1);
    EXPECT_EQ(arrangement.asked, (std::vector<std::pair<int64_t, int64_t>> { { 0, 512 } }));

    // Without an arrangement playing the loop wraps again.
    arrangement.playing = false;
    arrangement.next.clear();
    f.transport.events.clear();
    f.renderer.pieces.clear();
    f.tm.SetNowTime(Time::FromSamples(88200 - 300));
    f.tm.Tick(512);
    EXPECT_EQ(f.transport.events, (Events { "Fade 2 at 168", "Locate 0" }));
    EXPECT_EQ(arrangement.asked.back(), (std::pair<int64_t, int64_t> { 512, 512 }));
    EXPECT_EQ(arrangement.resets, 1);
}

TEST(TimeManagerTick, WithoutATransportTheTickDoesNothing)
{
    TimeManager tm;
    tm.OnEngineStarted();
    EXPECT_FALSE(tm.IsTransportPlaying());
    tm.Tick(512);
    EXPECT_EQ(tm.GetElapsed().GetSamples(), 0);
    EXPECT_EQ(tm.GetNowTime().GetUTicks(), 0);
}
} // namespace time_manager_tick_tests
