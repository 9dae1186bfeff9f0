// The level meter against a client and a program of the test's own: registration with the
// client, what a tick reads and when it repaints, the drawn bars, peak line and clip indicator,
// the switch to the record input while the owner track is armed, and channel counts.
#include "View/Widgets/CUIVUMeter.h"

#include "PryxSharedViews/GuiTestSupport.h"
#include "Source/View/Widgets/MeterTestSupport.h"
#include "View/Presentation/PryxLookAndFeel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace pryx::test::vu_meter
{
using View::CUIVUMeter;
using meter_support::FakeEnvironment;
using meter_support::Triple;

constexpr juce::uint32 Bar = 0xFF35E081u;

// How much of a pixel the bar colour covers: its green lead over red, against the bar's own.
float BarCoverage(juce::Colour pixel)
{
    const auto lead = [](juce::Colour p) { return p.getFloatGreen() * p.getFloatAlpha() - p.getFloatRed() * p.getFloatAlpha(); };
    return lead(pixel) / lead(juce::Colour(Bar));
}

class VUMeterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lookAndFeel.SetDefaultColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    }
    void TearDown() override
    {
        gui_test::Pump(10);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    std::unique_ptr<CUIVUMeter> MakeMeter(const juce::Uuid& owner, int kind, int width = 11, int height = 69)
    {
        auto meter = std::make_unique<CUIVUMeter>(owner, juce::Uuid::null(), kind, environment);
        meter->setSize(width, height);
        return meter;
    }

    // The meter on screen, so that it initialises as it does in a window.
    std::unique_ptr<juce::Component> Show(CUIVUMeter& meter)
    {
        auto window = gui_test::MakeTopLevel({ 10, 10, meter.getWidth() + 20, meter.getHeight() + 20 });
        window->addAndMakeVisible(meter);
        meter.setTopLeftPosition(10, 10);
        gui_test::ShowOnDesktop(*window);
        return window;
    }

    static juce::Image Render(CUIVUMeter& meter)
    {
        return gui_test::Paint(meter.getWidth(), meter.getHeight(), [&](juce::Graphics& g) { meter.paint(g); });
    }

    View::Presentation::PryxLookAndFeel lookAndFeel;
    std::shared_ptr<FakeEnvironment> environment = std::make_shared<FakeEnvironment>();
};

TEST(VUMeterScale, LevelsFillTheSkewedFractionOfTheLength)
{
    struct Case
    {
        float dB, fraction;
    };
    const Case cases[] = {
        { 0.0f, 1.0f }, { 6.0f, 1.0f }, { -6.0f, 0.8733f }, { -20.0f, 0.5973f },
        { -66.0f, 0.0f }, { -200.0f, 0.0f }, { VUMeterNoLevel, 0.0f }, { -33.0f, 0.3715f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CUIVUMeter::LevelToFraction(c.dB), c.fraction, 1e-3f) << c.dB;
}

TEST_F(VUMeterTest, RegistersWithItsClientAndKindTenKeepsIt)
{
    auto meter = MakeMeter(juce::Uuid::null(), CUIVUMeter::PointMainPostFader);
    ASSERT_EQ(environment->requests.size(), 1u);
    EXPECT_TRUE(environment->requests[0].owner.isNull());
    EXPECT_EQ(environment->requests[0].kind, 6);
    auto* first = environment->last;
    ASSERT_EQ(meter->GetClient(), first);
    EXPECT_EQ(first->listener, meter.get());
    EXPECT_EQ(first->flags, 7);
    EXPECT_EQ(first->peakBallistics, std::make_pair(50u, 350u));
    EXPECT_EQ(first->barBallistics, std::make_pair(50u, 350u));
    ASSERT_EQ(environment->timer.added.size(), 1u);
    EXPECT_EQ(environment->timer.added[0], std::make_pair(static_cast<IPryxTimer::Listener*>(meter.get()), 40));

    meter->SetMeterPoint(CUIVUMeter::PointKeep);
    EXPECT_EQ(environment->requests.size(), 1u) << "no new client";
    EXPECT_EQ(meter->GetClient(), first);
    EXPECT_EQ(first->listenerAdds, 2) << "registered again";
    EXPECT_EQ(meter->GetMeterPoint(), CUIVUMeter::PointKeep);

    meter->SetMeterPoint(CUIVUMeter::PointMainInput);
    EXPECT_EQ(environment->liveClients, 1) << "the old client is gone";
    EXPECT_NE(meter->GetClient(), nullptr);
    EXPECT_EQ(environment->timer.added.size(), 1u) << "the timer keeps one registration";

    // A point without a meter leaves the meter without client; it draws nothing then.
    environment->makeClients = false;
    meter->SetMeterPoint(CUIVUMeter::PointMainPreFader);
    EXPECT_EQ(meter->GetClient(), nullptr);
    EXPECT_EQ(environment->liveClients, 0);
    meter->OnTimer(0);
    const auto image = Render(*meter);
    EXPECT_EQ(image.getPixelAt(5, 60).getAlpha(), 0);

    meter.reset();
    EXPECT_EQ(environment->timer.removed.size(), 1u);
}

TEST_F(VUMeterTest, ATickRepaintsOnlyWhenALevelOrTheClipTestChanged)
{
    auto meter = MakeMeter(juce::Uuid::null(), CUIVUMeter::PointMainPostFader);
    auto& client = *environment->last;
    meter->OnTimer(0);
    const int start = meter->GetChangeCount();
    meter->OnTimer(0);
    EXPECT_EQ(meter->GetChangeCount(), start) << "nothing moved";

    struct Step
    {
        const char* what;
        Triple left;
        float heldLeft;
        bool changes;
        bool clipLit;
    };
    const Step steps[] = {
        { "a bar rises", { -10.0f, -12.0f, -10.0f }, -10.0f, true, false },
        { "the same values again", { -10.0f, -12.0f, -10.0f }, -10.0f, false, false },
        { "only the held peak falls", { -10.0f, -12.0f, -11.0f }, -10.0f, true, false },
        { "a held level of exactly 0 dB", { -10.0f, -12.0f, -11.0f }, 0.0f, true, false },
        { "0 dB is tested again on every tick", { -10.0f, -12.0f, -11.0f }, 0.0f, true, false },
        { "above 0 dB lights the clip", { 0.5f, -1.0f, 0.5f }, 0.5f, true, true },
        { "and keeps it without change", { 0.5f, -1.0f, 0.5f }, 0.5f, false, true },
    };
    for (const auto& step : steps)
    {
        client.levels[0] = step.left;
        client.held[0] = step.heldLeft;
        const int before = meter->GetChangeCount();
        meter->OnTimer(0);
        EXPECT_EQ(meter->GetChangeCount() != before, step.changes) << step.what;
        Render(*meter);
        EXPECT_EQ(meter->IsClipLit(0), step.clipLit) << step.what;
        EXPECT_FALSE(meter->IsClipLit(1)) << step.what;
    }

    // A press clears the clip bits and the client's held levels.
    auto window = Show(*meter);
    gui_test::Pointer(*window).Click({ 15.0f, 40.0f });
    EXPECT_FALSE(meter->IsClipLit(0));
    EXPECT_EQ(client.accumulatedResets, 1);
}

struct PaintCase
{
    const char* name;
    Triple level;
    float held;
    bool barDrawn, peakLine, clip;
};

class VUMeterPaint : public VUMeterTest, public ::testing::WithParamInterface<PaintCase>
{
};

// Vertical layout, 11 x 69: two channels of 5 pixels at x 0 and 6, a 3-pixel clip strip on top
// and 66 pixels of length below it, so that a fraction f reaches y = 3 + (1 - f) * 66.
TEST_P(VUMeterPaint, DrawsBarPeakLineAndClipOnTheScale)
{
    const auto& c = GetParam();
    auto meter = MakeMeter(juce::Uuid::null(), CUIVUMeter::PointMainPostFader);
    auto& client = *environment->last;
    client.levels[0] = c.level;
    client.held[0] = c.held;
    meter->OnTimer(0);
    const auto image = Render(*meter);
    gui_test::WritePng(image, juce::File("/tmp/pryx-vu-meter-" + juce::String(c.name) + ".png"));

    const auto barTop = 3.0f + (1.0f - CUIVUMeter::LevelToFraction(c.level.bar)) * 66.0f;
    const auto at = [&](int x, float y) { return image.getPixelAt(x, static_cast<int>(y)); };
    const juce::Colour bar(Bar);
    EXPECT_EQ(gui_test::CountsAs(at(2, 68.0f), bar), c.barDrawn) << "bottom of the bar";
    if (c.barDrawn)
    {
        EXPECT_TRUE(gui_test::CountsAs(at(2, barTop + 1.0f), bar)) << "just inside the bar's top";
        EXPECT_FALSE(gui_test::CountsAs(at(2, barTop - 2.0f), bar)) << "above the bar";
    }
    // The 1-pixel line may straddle two rows; one of them is at least half covered.
    const auto heldY = 3.0f + (1.0f - CUIVUMeter::LevelToFraction(c.level.held)) * 66.0f;
    if (c.level.held > -66.0f && heldY < barTop - 2.0f)
    {
        EXPECT_EQ(std::max(BarCoverage(at(2, heldY)), BarCoverage(at(2, heldY + 1.0f))) > 0.45f, c.peakLine)
            << "held-peak line";
    }
    // Nothing anywhere in the meter shows the bar colour when neither bar nor line is drawn.
    if (!c.barDrawn && !c.peakLine)
    {
        for (int y = 0; y < 69; ++y)
            EXPECT_FALSE(gui_test::CountsAs(at(2, static_cast<float>(y)), bar)) << y;
    }
    EXPECT_EQ(gui_test::CountsAs(at(2, 1.0f), juce::Colour(0xFFFE505Du)), c.clip) << "clip strip";
    EXPECT_FALSE(gui_test::CountsAs(at(8, 1.0f), juce::Colour(0xFFFE505Du))) << "the other channel";
    EXPECT_FALSE(gui_test::CountsAs(at(8, 68.0f), bar)) << "the other channel stays empty";
}

INSTANTIATE_TEST_SUITE_P(
    CUIVUMeter, VUMeterPaint,
    ::testing::Values(PaintCase { "quiet", { -30.0f, -40.0f, -20.0f }, -20.0f, true, true, false },
                      PaintCase { "floor", { -66.0f, -70.0f, -66.0f }, -66.0f, false, false, false },
                      PaintCase { "silence", { VUMeterNoLevel, VUMeterNoLevel, VUMeterNoLevel }, VUMeterNoLevel, false, false, false },
                      PaintCase { "zero-db-held", { -3.0f, -6.0f, 0.0f }, 0.0f, true, true, false },
                      PaintCase { "over", { 3.0f, -1.0f, 3.0f }, 3.0f, true, true, true }),
    [](const auto& info) { return juce::String(info.param.name).replace("-", "_").toStdString(); });

TEST_F(VUMeterTest, AHeldPeakAtTheFloorDrawsNoLine)
{
    // Across, the floor is the meter's left edge, where a line would show.
    auto meter = MakeMeter(juce::Uuid::null(), CUIVUMeter::PointMainPostFader, 69, 11);
    meter->SetLayout(CUIVUMeter::LayoutHorizontal);
    auto& client = *environment->last;
    for (const float held : { -66.0f, -65.9f })
    {
        client.levels[0] = { VUMeterNoLevel, VUMeterNoLevel, held };
        meter->OnTimer(0);
        const auto image = Render(*meter);
        EXPECT_EQ(BarCoverage(image.getPixelAt(0, 2)) > 0.45f, held > -66.0f) << held;
    }
}

TEST_F(VUMeterTest, MissingMeterColoursReadOpaqueRed)
{
    juce::LookAndFeel_V4 bare;
    auto meter = MakeMeter(juce::Uuid::null(), CUIVUMeter::PointMainPostFader);
    meter->setLookAndFeel(&bare);
    auto window = Show(*meter);
    environment->last->levels[0] = { -6.0f, -6.0f, -6.0f };
    meter->OnTimer(0);
    const auto image = Render(*meter);
    EXPECT_EQ(image.getPixelAt(2, 60).getARGB(), 0xFFFF0000u);
    meter->setLookAndFeel(nullptr);
}

TEST_F(VUMeterTest, ChannelCountFollowsTheTrackAndTheClientAndMonoFillsTheWidth)
{
    environment->trackId = juce::Uuid();
    environment->monoOutput = true;
    auto meter = MakeMeter(environment->trackId, CUIVUMeter::PointPostFader);
    auto window = Show(*meter);
    EXPECT_EQ(meter->GetChannelCount(), 1) << "a mono output";

    environment->last->levels[0] = { -1.0f, -1.0f, -1.0f };
    meter->OnTimer(0);
    auto image = Render(*meter);
    gui_test::WritePng(image, juce::File("/tmp/pryx-vu-meter-mono.png"));
    for (const int x : { 0, 5, 9 })
        EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(x, 60), juce::Colour(Bar))) << x;

    // A mono input counts while armed; the arm's hint arrives from the track.
    environment->monoOutput = false;
    environment->track.Broadcast(static_cast<ETrackChangeHint>(8));
    EXPECT_EQ(meter->GetChannelCount(), 2);
    environment->monoInput = true;
    environment->arm->SetValue(1.0, false);
    environment->track.Broadcast(static_cast<ETrackChangeHint>(23));
    EXPECT_EQ(meter->GetChannelCount(), 1);

    // The client's notice, at most two channels.
    meter->ChannelCountChanged(6);
    EXPECT_EQ(meter->GetChannelCount(), 2);
    meter->ChannelCountChanged(1);
    EXPECT_EQ(meter->GetChannelCount(), 1);
}

TEST_F(VUMeterTest, AChannelCountNoticeFromAnotherThreadNeverTearsATick)
{
    auto meter = MakeMeter(juce::Uuid::null(), CUIVUMeter::PointMainPostFader);
    environment->last->levels[0] = environment->last->levels[1] = { -3.0f, -6.0f, -3.0f };
    std::atomic<bool> done { false };
    std::thread engine([&] {
        for (int i = 0; !done.load(); ++i)
            meter->ChannelCountChanged(1 + i % 2);
    });
    for (int i = 0; i < 2000; ++i)
    {
        meter->OnTimer(0);
        Render(*meter);
    }
    done = true;
    engine.join();
    EXPECT_GE(meter->GetChannelCount(), 1);
}

struct ArmCase
{
    const char* what;
    bool armed, current, active, recording;
    int expected;
};

class VUMeterRecordInput : public VUMeterTest, public ::testing::WithParamInterface<ArmCase>
{
};

TEST_P(VUMeterRecordInput, ArmedAudioTracksShowTheirRecordInput)
{
    const auto& c = GetParam();
    environment->trackId = juce::Uuid();
    auto meter = MakeMeter(environment->trackId, CUIVUMeter::PointPreFader);
    auto window = Show(*meter);
    environment->currentTrack = c.current ? environment->trackId : juce::Uuid();
    environment->transportActive = c.active;
    environment->recording = c.recording;

    // The arm switch as the user flips it, then the project's arm hint.
    environment->arm->SetValue(c.armed ? 1.0 : 0.0, true);
    environment->project.Broadcast(static_cast<EProjectChangeHint>(15));
    EXPECT_EQ(meter->GetMeterPoint(), c.expected) << c.what;
    EXPECT_EQ(environment->requests.back().kind, c.expected) << c.what;
    EXPECT_EQ(meter->GetConfiguredMeterPoint(), CUIVUMeter::PointPreFader) << c.what;

    // Disarming returns to the configured point.
    environment->arm->SetValue(0.0, true);
    environment->project.Broadcast(static_cast<EProjectChangeHint>(15));
    EXPECT_EQ(meter->GetMeterPoint(), CUIVUMeter::PointPreFader) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    CUIVUMeter, VUMeterRecordInput,
    ::testing::Values(ArmCase { "disarmed", false, false, false, false, 1 },
                      ArmCase { "armed", true, false, false, false, 3 },
                      ArmCase { "armed, current, playing", true, true, true, false, 1 },
                      ArmCase { "armed, current, recording", true, true, true, true, 3 },
                      ArmCase { "armed, playing another track", true, false, true, false, 3 },
                      ArmCase { "armed, current, stopped", true, true, false, false, 3 }),
    [](const auto& info) { return juce::String(info.param.what).retainCharacters("abcdefghijklmnopqrstuvwxyz ").replace(" ", "_").toStdString(); });

TEST_F(VUMeterTest, TheMainOutputAndOtherTrackKindsNeverSwitch)
{
    auto main = MakeMeter(juce::Uuid::null(), CUIVUMeter::PointMainPostFader);
    environment->trackId = juce::Uuid();
    environment->trackKind = 8;
    auto bus = MakeMeter(environment->trackId, CUIVUMeter::PointPostFader);
    auto shownMain = Show(*main);
    auto shownBus = Show(*bus);
    environment->arm->SetValue(1.0, true);
    environment->project.Broadcast(static_cast<EProjectChangeHint>(15));
    main->RefreshMeterPoint(true);
    EXPECT_EQ(main->GetMeterPoint(), CUIVUMeter::PointMainPostFader);
    EXPECT_EQ(bus->GetMeterPoint(), CUIVUMeter::PointPostFader);
}

TEST_F(VUMeterTest, ForcedRefreshShowsTheConfiguredPointAndRecordInputReadsAsPostFader)
{
    environment->trackId = juce::Uuid();
    auto meter = MakeMeter(environment->trackId, CUIVUMeter::PointRecordInput);
    environment->arm->SetValue(1.0, true);
    meter->RefreshMeterPoint(true);
    EXPECT_EQ(meter->GetMeterPoint(), CUIVUMeter::PointPostFader);
    meter->RefreshMeterPoint(false);
    EXPECT_EQ(meter->GetMeterPoint(), CUIVUMeter::PointRecordInput);
    // Disarming while the record input is the configured point falls back to post-fader.
    environment->arm->SetValue(0.0, true);
    EXPECT_EQ(meter->GetConfiguredMeterPoint(), CUIVUMeter::PointPostFader);
}

TEST_F(VUMeterTest, RightClickGoesToTheOwnersHandlerWhileEnabled)
{
    auto meter = MakeMeter(juce::Uuid::null(), CUIVUMeter::PointMainPostFader);
    auto window = Show(*meter);
    int calls = 0;
    gui_test::Pointer pointer(*window);
    pointer.Click({ 15.0f, 40.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(calls, 0);
    meter->SetRightClickHandler([&](const juce::MouseEvent&) { ++calls; });
    pointer.Click({ 15.0f, 40.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(calls, 1);
    meter->SetRightClickEnabled(false);
    pointer.Click({ 15.0f, 40.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(environment->last->accumulatedResets, 0) << "right clicks leave the clip";
}
} // namespace pryx::test::vu_meter
