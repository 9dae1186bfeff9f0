#include "AutomationTestSupport.h"
#include "Controller/AutomationRecordingServices.h"
#include "Controller/Undo/PryxUndoManager.h"
#include "Engine/Source/MixerSource.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationCollection.h"
#include "TrackKindTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pryx::test
{
namespace
{
// Rebinding an envelope quantises its outputs again, which may move them by a rounding step.
::testing::AssertionResult SameNodes(const AutomationPoints& actual, const AutomationPoints& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " nodes, expected " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i)
    {
        const auto& a = actual[i];
        const auto& e = expected[i];
        if (a.time != e.time || std::abs(a.value - e.value) > 1e-12 || std::abs(a.output - e.output) > 1e-12 || a.curve != e.curve)
            return ::testing::AssertionFailure() << "node " << i << ": (" << a.time << ", " << a.output << ") expected (" << e.time
                                                 << ", " << e.output << ")";
    }
    return ::testing::AssertionSuccess();
}

// One audio track, the test's clock and undo history, and recording services over them that the
// test installs for its length. `pass` stands for the transport's start count.
struct AutomationRecordingUndoFixture : ServicedTrackKindFixture<AudioTrack>
{
    AutomationTest::Clock clock;
    PryxUndoManager undo;
    uint32_t pass = 0;
    int32_t storedPass = 0;
    std::shared_ptr<AudioTrack> track;

    void SetUp() override
    {
        track = MakeTrack();
        AutomationRecordingHooks hooks;
        hooks.undoManager = [this]() -> juce::UndoManager* { return &undo; };
        auto target = std::make_shared<TrackListAutomationTarget>(
            [this] { return std::vector<std::shared_ptr<IPryxTrack>> { track }; });
        hooks.target = [target] { return target; };
        hooks.timeSource = [this]() -> const ITimeManager* { return &clock; };
        hooks.transportPass = [this] { return pass; };
        hooks.getRecordingPass = [this] { return storedPass; };
        hooks.setRecordingPass = [this](int32_t value) { storedPass = value; };
        SetAutomationRecordingServices(std::make_shared<AutomationRecordingServices>(std::move(hooks)));
    }

    void TearDown() override
    {
        undo.clearUndoHistory();
        SetAutomationRecordingServices(nullptr);
    }

    // Gesture notices arrive through the message loop.
    static void Deliver() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

    static void Touch(IProcessorParameter& parameter)
    {
        parameter.BeginGesture(nullptr);
        Deliver();
    }

    void MoveAt(int64_t time, IProcessorParameter& parameter, double normalised)
    {
        clock.now = time;
        parameter.SetNormalisedValue(normalised, IProcessorParameter::NotifyAll);
        parameter.dispatchAsync();
    }

    void ReleaseAt(int64_t time, IProcessorParameter& parameter)
    {
        clock.now = time;
        parameter.EndGesture(false);
        Deliver();
    }

    // One touch from `from` to `to` with one movement half-way.
    void TouchPass(IProcessorParameter& parameter, int64_t from, int64_t to, double value)
    {
        clock.now = from;
        Touch(parameter);
        MoveAt((from + to) / 2, parameter, value);
        ReleaseAt(to, parameter);
    }

    // The track's volume automated with a rise and a fall, in write mode.
    std::shared_ptr<Automation> AutomateVolume()
    {
        auto volume = track->GetVolumeParameter();
        volume->SetAutomationMode(IProcessorParameter::AutomationModeWrite);
        // No clock of its own: the envelope follows the one the services give.
        Automation envelope(volume);
        envelope.AddNode(0, 0.2, 1.0, false);
        envelope.AddNode(2000, 0.9, 1.0, false);
        envelope.AddNode(10000, 0.2, 1.0, false);
        EXPECT_EQ(track->AddAutomation(envelope), pz::Result_Success);
        return track->FindAutomation(volume->GetUPID());
    }

    void StartPass()
    {
        ++pass;
        clock.playing = true;
    }
};
} // namespace

TEST_F(AutomationRecordingUndoFixture, TouchPassIsOneUndoStepThatRestoresAndReappliesTheEnvelope)
{
    auto live = AutomateVolume();
    ASSERT_NE(live, nullptr);
    auto& volume = *track->GetVolumeParameter();
    const AutomationPoints original = live->GetNodes();

    StartPass();
    TouchPass(volume, 1000, 3000, 0.7);
    ASSERT_FALSE(live->IsRecording());
    const AutomationPoints recorded = live->GetNodes();
    ASSERT_NE(recorded, original);
    // The span's old node at 2000 gave way to the anchor and the recorded points.
    EXPECT_NEAR(live->GetValueAt(2000), 0.7, 1e-9);
    EXPECT_EQ(undo.getUndoDescription(), "Automation Recording");

    clock.playing = false;
    ASSERT_EQ(PerformUndoStep(undo, nullptr, false), pz::Result_Success);
    EXPECT_TRUE(SameNodes(live->GetNodes(), original));
    EXPECT_EQ(track->FindAutomation(volume.getUPID()), live) << "the envelope is restored in place";
    EXPECT_FALSE(undo.canUndo()) << "anchor and final edit form one step";

    ASSERT_EQ(PerformUndoStep(undo, nullptr, true), pz::Result_Success);
    EXPECT_TRUE(SameNodes(live->GetNodes(), recorded));
}

TEST_F(AutomationRecordingUndoFixture, EachPassOfTheTransportIsItsOwnStep)
{
    auto live = AutomateVolume();
    ASSERT_NE(live, nullptr);
    auto& volume = *track->GetVolumeParameter();
    const AutomationPoints original = live->GetNodes();

    StartPass();
    TouchPass(volume, 1000, 3000, 0.7);
    const AutomationPoints afterFirst = live->GetNodes();
    clock.playing = false;

    // Two touches in the second pass still make one step.
    StartPass();
    TouchPass(volume, 5000, 6000, 0.4);
    TouchPass(volume, 7000, 8000, 0.1);
    ASSERT_NE(live->GetNodes(), afterFirst);
    clock.playing = false;

    EXPECT_EQ(undo.getUndoDescription(), "Automation Recording");
    ASSERT_EQ(PerformUndoStep(undo, nullptr, false), pz::Result_Success);
    EXPECT_TRUE(SameNodes(live->GetNodes(), afterFirst));
    EXPECT_EQ(undo.getUndoDescription(), "Automation Recording");
    ASSERT_EQ(PerformUndoStep(undo, nullptr, false), pz::Result_Success);
    EXPECT_TRUE(SameNodes(live->GetNodes(), original));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(AutomationRecordingUndoFixture, RecordingAgainAfterAnUndoInTheSamePassIsANamedStep)
{
    auto live = AutomateVolume();
    ASSERT_NE(live, nullptr);
    auto& volume = *track->GetVolumeParameter();
    const AutomationPoints original = live->GetNodes();

    StartPass();
    TouchPass(volume, 1000, 3000, 0.7);
    const AutomationPoints afterFirst = live->GetNodes();
    clock.playing = false;

    // The second pass's recording is undone while it plays, then recorded again.
    StartPass();
    TouchPass(volume, 5000, 6000, 0.4);
    ASSERT_EQ(PerformUndoStep(undo, nullptr, false), pz::Result_Success);
    TouchPass(volume, 7000, 8000, 0.1);
    clock.playing = false;

    EXPECT_EQ(undo.getUndoDescription(), "Automation Recording");
    ASSERT_EQ(PerformUndoStep(undo, nullptr, false), pz::Result_Success);
    EXPECT_TRUE(SameNodes(live->GetNodes(), afterFirst));
    ASSERT_EQ(PerformUndoStep(undo, nullptr, false), pz::Result_Success);
    EXPECT_TRUE(SameNodes(live->GetNodes(), original));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(AutomationRecordingUndoFixture, AnotherEditDuringThePassStartsANewRecordingStep)
{
    auto live = AutomateVolume();
    ASSERT_NE(live, nullptr);
    auto& volume = *track->GetVolumeParameter();

    StartPass();
    TouchPass(volume, 1000, 3000, 0.7);
    const AutomationPoints afterFirst = live->GetNodes();
    // Some other edit lands in its own transaction while the transport keeps playing.
    auto other = track->GetPanParameter();
    undo.beginNewTransaction("Other Edit");
    ASSERT_TRUE(undo.perform(new UndoableAddTrackLane(std::make_shared<TrackListAutomationTarget>(
                                                          [this] { return std::vector<std::shared_ptr<IPryxTrack>> { track }; }),
                                                      track->GetId(), other->getUPID())));
    TouchPass(volume, 5000, 6000, 0.4);
    clock.playing = false;

    EXPECT_EQ(undo.getUndoDescription(), "Automation Recording");
    ASSERT_EQ(PerformUndoStep(undo, nullptr, false), pz::Result_Success);
    EXPECT_TRUE(SameNodes(live->GetNodes(), afterFirst));
    EXPECT_EQ(undo.getUndoDescription(), "Other Edit");
}

TEST_F(AutomationRecordingUndoFixture, TouchingAnUnautomatedParameterCreatesLaneAndAutomationInOneStep)
{
    auto pan = track->GetPanParameter();
    const UPID panId = pan->getUPID();
    pan->SetAutomationMode(IProcessorParameter::AutomationModeWrite);
    pan->SetNormalisedValue(0.5, IProcessorParameter::NotifyNone);
    ASSERT_FALSE(track->GetAutomationLaneCollection().HasLaneFor(panId));
    ASSERT_EQ(track->FindAutomation(panId), nullptr);

    StartPass();
    clock.now = 2000;
    Touch(*pan);
    auto live = track->FindAutomation(panId);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->IsRecording());
    EXPECT_TRUE(track->GetAutomationLaneCollection().HasLaneFor(panId));
    MoveAt(2500, *pan, 0.8);
    ReleaseAt(3000, *pan);
    EXPECT_FALSE(live->IsRecording());
    EXPECT_FALSE(live->IsBypassed()) << "the end of the touch hands the envelope to playback";
    const AutomationPoints recorded = live->GetNodes();
    ASSERT_GE(recorded.size(), 2u);
    EXPECT_EQ(recorded.front().time, 2000);
    EXPECT_NEAR(recorded.front().output, 0.5, 1e-9);
    EXPECT_NEAR(live->GetValueAt(2600), 0.8, 1e-9);

    clock.playing = false;
    EXPECT_EQ(undo.getUndoDescription(), "Automation Recording");
    ASSERT_EQ(PerformUndoStep(undo, nullptr, false), pz::Result_Success);
    EXPECT_EQ(track->FindAutomation(panId), nullptr);
    EXPECT_FALSE(track->GetAutomationLaneCollection().HasLaneFor(panId));
    EXPECT_NEAR(pan->GetNormalisedValue(), 0.5, 1e-9) << "the value from before the touch is back";
    EXPECT_FALSE(undo.canUndo());

    ASSERT_EQ(PerformUndoStep(undo, nullptr, true), pz::Result_Success);
    EXPECT_TRUE(track->GetAutomationLaneCollection().HasLaneFor(panId));
    auto again = track->FindAutomation(panId);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(SameNodes(again->GetNodes(), recorded));
}

TEST_F(AutomationRecordingUndoFixture, NoRecordingWhileStoppedOrOutsideWriteMode)
{
    auto pan = track->GetPanParameter();
    const UPID panId = pan->getUPID();

    // Write mode, standing transport.
    pan->SetAutomationMode(IProcessorParameter::AutomationModeWrite);
    TouchPass(*pan, 1000, 2000, 0.9);
    // Read mode, playing.
    pan->SetAutomationMode(IProcessorParameter::AutomationModeRead);
    StartPass();
    TouchPass(*pan, 3000, 4000, 0.1);

    EXPECT_EQ(track->FindAutomation(panId), nullptr);
    EXPECT_FALSE(track->GetAutomationLaneCollection().HasLaneFor(panId));
    EXPECT_FALSE(undo.canUndo());
}
} // namespace pryx::test
