// Project-wide values the document controller keeps for the views and the other controllers:
// grids per view, time format, solo and mute overrides, automation recording, master meters.
#include "DocumentTestSupport.h"

#include "Controller/TrackController.h"
#include "Engine/Source/CVUMeterClient.h"
#include "Engine/Source/ProcessorParameter.h"
#include "Model/Automation.h"
#include "Model/IPryxTrack.h"
#include "Model/UPID.h"
#include "Model/Project.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <thread>
#include <vector>

namespace
{
using pryx::GridMode;

// Records one broadcaster's hints and payloads as they arrive.
template <typename Hint>
class HintRecorder final : public pz::Utils::Listener<Hint>
{
public:
    std::vector<pz::Utils::Notification<Hint>> received;
    void onNotification(const pz::Utils::Notification<Hint>& notification) override { received.push_back(notification); }
};

bool Same(const GridMode& a, const GridMode& b)
{
    return a.mode == b.mode && a.division == b.division && a.modifier == b.modifier;
}

std::string Text(const GridMode& g)
{
    return "{" + std::to_string(g.mode) + "," + std::to_string(g.division) + "," + std::to_string(g.modifier) + "}";
}

struct DocumentServices : pryx::test::DocumentTest
{
    void TearDown() override
    {
        // The overrides are process-wide: later tests start without them.
        if (model != nullptr)
        {
            model->SetSoloOverride(false);
            model->SetMuteOverride(false);
        }
        DocumentTest::TearDown();
    }
};
} // namespace

TEST_F(DocumentServices, GridsAreKeptPerViewAndEachViewRemembersItsLastRealGrid)
{
    HintRecorder<pryx::EProjectChangeHint> hints;
    hints.StartListening(model->GetProject());

    const GridMode none { 0, 7, 0 };
    const GridMode adaptiveQuarter { 1, 7, 0 };
    struct Step
    {
        int32_t view;
        GridMode set;
        GridMode expectedGrid;
        GridMode expectedLast;
    };
    const std::vector<Step> steps = {
        { 3, GridMode { 3, 8, 2 }, GridMode { 3, 8, 2 }, GridMode { 3, 8, 2 } },
        // A grid of kind none is stored for the view but leaves its last grid.
        { 3, GridMode { 0, 9, 1 }, GridMode { 0, 9, 1 }, GridMode { 3, 8, 2 } },
        // Another view has grids of its own.
        { 4, GridMode { 4, 10, 1 }, GridMode { 4, 10, 1 }, GridMode { 4, 10, 1 } },
        { 3, GridMode { 2, 4, 0 }, GridMode { 2, 4, 0 }, GridMode { 2, 4, 0 } },
    };

    EXPECT_TRUE(Same(model->GetGridMode(3, false), none));
    EXPECT_TRUE(Same(model->GetLastGridMode(3), adaptiveQuarter));
    for (const auto& step : steps)
    {
        SCOPED_TRACE("view " + std::to_string(step.view) + " set " + Text(step.set));
        hints.received.clear();
        model->SetGridMode(step.view, step.set);
        EXPECT_TRUE(Same(model->GetGridMode(step.view, false), step.expectedGrid)) << Text(model->GetGridMode(step.view, false));
        EXPECT_TRUE(Same(model->GetLastGridMode(step.view), step.expectedLast)) << Text(model->GetLastGridMode(step.view));
        ASSERT_EQ(hints.received.size(), 1u);
        EXPECT_EQ(static_cast<int>(hints.received[0].hint), 14);
        const auto payload = std::any_cast<std::pair<int32_t, GridMode>>(hints.received[0].data);
        EXPECT_EQ(payload.first, step.view);
        EXPECT_TRUE(Same(payload.second, step.set));
    }

    // While snapping is suspended only a forced read sees the view's grid.
    model->SetSnapSuspended(true);
    EXPECT_TRUE(Same(model->GetGridMode(3, false), none));
    EXPECT_TRUE(Same(model->GetGridMode(3, true), GridMode { 2, 4, 0 }));
    model->SetSnapSuspended(false);
    EXPECT_TRUE(Same(model->GetGridMode(3, false), GridMode { 2, 4, 0 }));

    // The grids belong to the project; the last grids to the controller.
    model->SetChangedFlag(false);
    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    EXPECT_TRUE(Same(model->GetGridMode(3, false), none));
    EXPECT_TRUE(Same(model->GetLastGridMode(3), GridMode { 2, 4, 0 }));
    hints.StopListening(model->GetProject());
}

TEST_F(DocumentServices, OverridesSilenceSoloAndMuteForTheControllersAndTheTracks)
{
    auto* tracks = top->GetTrackController();
    auto track = model->GetProject()->insertTrack(1, juce::Uuid::null(), juce::Uuid());
    ASSERT_NE(track, nullptr);
    const juce::Uuid id = track->GetId();

    struct Case
    {
        const char* name;
        std::function<void(bool)> switchOn;
        std::function<void(bool)> setOverride;
        std::function<bool()> reported;
    };
    const std::vector<Case> cases = {
        { "solo", [&](bool on) { tracks->SetTrackSolo(id, on); }, [&](bool on) { model->SetSoloOverride(on); },
          [&] { return tracks->IsTrackSoloed(id); } },
        { "mute", [&](bool on) { tracks->SetTrackMute(id, on); }, [&](bool on) { model->SetMuteOverride(on); },
          [&] { return tracks->IsTrackMuted(id); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.switchOn(true);
        EXPECT_TRUE(c.reported());
        // The offline render sets the override from its own thread.
        std::thread renderThread([&] { c.setOverride(true); });
        renderThread.join();
        EXPECT_FALSE(c.reported());
        c.setOverride(false);
        EXPECT_TRUE(c.reported());
        c.switchOn(false);
    }
    EXPECT_FALSE(model->GetSoloOverride());
    EXPECT_FALSE(model->GetMuteOverride());
}

TEST_F(DocumentServices, TimeFormatAndAutomationRecordingAreAnnouncedAndNeedAProject)
{
    HintRecorder<pryx::EProjectChangeHint> projectHints;
    HintRecorder<pryx::EControllerHint> controllerHints;
    projectHints.StartListening(model->GetProject());
    model->AddControllerListener(&controllerHints);

    EXPECT_EQ(model->GetTimeFormat(), 2);
    EXPECT_EQ(model->SetTimeFormat(3), pz::Result_Success);
    EXPECT_EQ(model->GetTimeFormat(), 3);
    ASSERT_FALSE(projectHints.received.empty());
    EXPECT_EQ(static_cast<int>(projectHints.received.back().hint), 12);
    EXPECT_EQ(std::any_cast<int32_t>(projectHints.received.back().data), 3);

    EXPECT_FALSE(model->IsAutomationRecording(false));
    EXPECT_EQ(model->ToggleAutomationRecording(), pz::Result_Success);
    EXPECT_TRUE(model->IsAutomationRecording(false));
    EXPECT_EQ(model->GetProject()->GetLaneViewMode(), 3);
    ASSERT_EQ(controllerHints.received.size(), 1u);
    EXPECT_EQ(static_cast<int>(controllerHints.received[0].hint), 3);
    {
        // While busy the recording mode reads off unless forced.
        pryx::ModelController::BusyScope busy(*model);
        EXPECT_FALSE(model->IsAutomationRecording(false));
        EXPECT_TRUE(model->IsAutomationRecording(true));
    }
    EXPECT_EQ(model->ToggleAutomationRecording(), pz::Result_Success);
    EXPECT_FALSE(model->IsAutomationRecording(true));
    model->RemoveControllerListener(&controllerHints);
    projectHints.StopListening(model->GetProject());

    model->SetChangedFlag(false);
    ASSERT_EQ(model->CloseDocument(), pz::Result_Success);
    EXPECT_EQ(model->SetTimeFormat(1), pz::Result_Error);
    EXPECT_EQ(model->GetTimeFormat(), 2);
    EXPECT_EQ(model->ToggleAutomationRecording(), pz::Result_Error);
    EXPECT_FALSE(model->IsAutomationRecording(true));
    EXPECT_EQ(model->UpdateTimelineEnd(), pz::Result_NotFound);
    EXPECT_EQ(model->GetTimelineEnd(true).GetUTicks(), 0);
    EXPECT_EQ(model->ResetMasterMeters(), pz::Result_NotFound);
    EXPECT_FALSE(model->HasAudioOrMidiTracks());
}

TEST_F(DocumentServices, MasterMeterClientsComeFromTheSinksFourMetersAndImportsNeedAFile)
{
    for (int32_t index : { -1, 4 })
    {
        pryx::CVUMeterClient* client = nullptr;
        EXPECT_EQ(model->AddMasterMeterClient(index, &client), pz::Result_NotFound) << index;
    }
    for (int32_t index = 0; index < 4; ++index)
    {
        pryx::CVUMeterClient* client = nullptr;
        ASSERT_EQ(model->AddMasterMeterClient(index, &client), pz::Result_Success) << index;
        ASSERT_NE(client, nullptr);
        const std::unique_ptr<pryx::CVUMeterClient> owned(client);
        // The meter answers for the release itself (a meter without a format cannot reset).
        EXPECT_NE(model->RemoveMasterMeterClient(index, client), pz::Result_NotFound) << index;
    }
    EXPECT_EQ(model->ResetMasterMeters(), pz::Result_Success);

    EXPECT_EQ(model->ImportFile("", 0), pz::Result_NotFound);
    EXPECT_EQ(model->ImportFile(folder.getFullPathName(), 0), pz::Result_NotFound);
    EXPECT_EQ(model->ImportFile(folder.getChildFile("missing.wav").getFullPathName(), 0), pz::Result_NotFound);
    EXPECT_FALSE(model->HasAudioOrMidiTracks());
}

TEST_F(DocumentServices, TrackAutomationIsFoundByOwnerAndPushesTheTimelineEnd)
{
    auto* tracks = top->GetTrackController();
    auto track = model->GetProject()->insertTrack(1, juce::Uuid::null(), juce::Uuid());
    ASSERT_NE(track, nullptr);
    const juce::Uuid id = track->GetId();
    auto volume = tracks->GetTrackVolumeParameter(id);
    ASSERT_NE(volume, nullptr);

    pryx::Automation automation(volume);
    const pryx::UPID upid = automation.GetUPID();
    automation.AddNode(0, 0.25, 1.0, false);
    automation.AddNode(960000, 0.75, 1.0, false);

    EXPECT_EQ(model->GetAutomation(0, id, upid), nullptr);
    EXPECT_EQ(model->GetAutomationOwnerId(upid), juce::Uuid::null());
    ASSERT_EQ(model->AddAutomation(0, id, automation), pz::Result_Success);
    // The transport stands at the start: the strip shows the automation's value there.
    EXPECT_NEAR(volume->GetNormalisedValue(), 0.25, 1e-6);
    auto stored = model->GetAutomation(0, id, upid);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetNumNodes(), 2);
    EXPECT_EQ(model->GetAutomationOwnerId(upid), id);
    EXPECT_EQ(model->GetTimelineEnd(true).GetUTicks(), 960000);

    // Owner kinds outside 0 to 3 have no automation.
    EXPECT_EQ(model->GetAutomation(7, id, upid), nullptr);
    EXPECT_EQ(model->AddAutomation(7, id, automation), pz::Result_Error);
    EXPECT_EQ(model->RemoveAutomation(7, id, upid), pz::Result_Error);
    EXPECT_EQ(model->AddAutomation(0, juce::Uuid(), automation), pz::Result_NotFound);

    EXPECT_EQ(model->RemoveAutomation(0, id, upid), pz::Result_Success);
    EXPECT_EQ(model->GetAutomation(0, id, upid), nullptr);
    EXPECT_EQ(model->GetAutomationOwnerId(upid), juce::Uuid::null());
    EXPECT_EQ(model->GetTimelineEnd(true).GetUTicks(), 0);
    // The stored value stays until asked to recompute.
    EXPECT_EQ(model->GetTimelineEnd(false).GetUTicks(), 0);
}

TEST_F(DocumentServices, AnImportedFileLandsOnANewTrackAndMovesTheTimelineEnd)
{
    // One second of a quiet tone at 44100 Hz.
    const juce::File wav = folder.getChildFile("tone.wav");
    {
        juce::AudioBuffer<float> buffer(1, 44100);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(0, i, 0.1f * std::sin(0.05f * static_cast<float>(i)));
        juce::WavAudioFormat format;
        auto stream = std::make_unique<juce::FileOutputStream>(wav);
        std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(stream.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        stream.release();
        ASSERT_TRUE(writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()));
    }
    const juce::File audio = folder.getChildFile("Audio");
    ASSERT_TRUE(audio.createDirectory());
    model->GetProject()->SetAudioFolder(audio.getFullPathName());

    const auto before = model->GetProject()->GetTrackCount();
    EXPECT_FALSE(model->HasAudioOrMidiTracks());
    EXPECT_EQ(model->GetTimelineEnd(true).GetUTicks(), 0);
    ASSERT_EQ(model->ImportFile(wav.getFullPathName(), 0), pz::Result_Success);
    EXPECT_EQ(model->GetProject()->GetTrackCount(), before + 1);
    EXPECT_TRUE(model->HasAudioOrMidiTracks());
    EXPECT_TRUE(model->HasChanged());
    EXPECT_GT(model->GetTimelineEnd(true).GetUTicks(), 0);
}
