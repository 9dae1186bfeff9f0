// The switches of a track's strip: the document's overrides, Ctrl spreading a switch over the
// selection, auto-arm following the current track, fader moves shared by the selected tracks and
// the master output's parameters.
#include "TrackEnvironmentSupport.h"

#include "Engine/Source/MixerSource.h"
#include "Engine/Source/ProcessorPin.h"

#include <algorithm>

namespace
{
using namespace pryx;
using namespace pryx::test;

// Each auto-arm notice (track hint 34) with the track it reached and the id it carried.
class AutoArmNotices final : public pz::Utils::Listener<ETrackChangeHint>
{
public:
    ~AutoArmNotices() override { StopListeningAll(); }
    std::vector<std::pair<juce::Uuid, juce::Uuid>> received;

protected:
    void onNotification(const pz::Utils::Notification<ETrackChangeHint>& notification) override
    {
        if (static_cast<int>(notification.hint) != 34)
            return;
        auto* track = dynamic_cast<IPryxTrack*>(notification.broadcaster);
        received.emplace_back(track != nullptr ? track->GetId() : juce::Uuid(), std::any_cast<juce::Uuid>(notification.data));
    }
};

struct TrackMixerSwitches : SelectionFixture
{
    TrackMixerSwitches()
    {
        environment.selection = &selection;
        tracks.SetEnvironment(&environment);
        master = f.project->GetOrCreateMasterBus();
        a = Add(TrackType_Audio);
        b = Add(TrackType_Audio);
        c = Add(TrackType_Audio);
        bus = Add(TrackType_Bus);
        for (const auto& track : { a, b, c, bus })
            notices.StartListening(track.get());
    }
    ~TrackMixerSwitches() override { tracks.SetEnvironment(nullptr); }

    void Select(const std::shared_ptr<IPryxTrack>& track) { selection.SelectTrack(track->GetId(), ESelectionMode_Replace); }
    std::string Armed() const
    {
        std::string armed;
        for (const auto& [name, track] : { std::pair { "a", a }, { "b", b }, { "c", c }, { "bus", bus } })
            if (tracks.IsTrackArmed(track->GetId()))
                armed += name;
        return armed;
    }

    TestTrackEnvironment environment { *f.project };
    AutoArmNotices notices;
    std::shared_ptr<IPryxTrack> master, a, b, c, bus;
};

TEST_F(TrackMixerSwitches, GettersObeyTheDocumentOverrides)
{
    tracks.SetTrackMute(a->GetId(), true);
    tracks.SetTrackSolo(b->GetId(), true);
    struct Row
    {
        bool muteOverride, soloOverride;
        bool aMuted, bSoloed;
    };
    const std::vector<Row> rows { { false, false, true, true }, { true, false, false, true }, { false, true, true, false }, { true, true, false, false } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.muteOverride) + std::to_string(row.soloOverride));
        environment.muteOverride = row.muteOverride;
        environment.soloOverride = row.soloOverride;
        EXPECT_EQ(tracks.IsTrackMuted(a->GetId()), row.aMuted);
        EXPECT_EQ(tracks.IsTrackSoloed(b->GetId()), row.bSoloed);
        if (row.soloOverride)
        {
            EXPECT_FALSE(tracks.IsTrackMutedBySolo(a->GetId()));
        }
        // The overrides change what is read, never what is stored.
        EXPECT_TRUE(tracks.GetTrackMuteParameter(a->GetId())->getValue() > 0.5);
        EXPECT_TRUE(tracks.GetTrackSoloParameter(b->GetId())->getValue() > 0.5);
    }
}

TEST_F(TrackMixerSwitches, CtrlSpreadsASwitchOverTheSelectionFromASelectedTrack)
{
    selection.SelectTracks({ a->GetId(), b->GetId(), c->GetId() }, ESelectionMode_Replace);
    struct Row
    {
        const char* what;
        bool ctrl;
        std::shared_ptr<IPryxTrack> TrackMixerSwitches::*target;
        std::string muted;
    };
    const std::vector<Row> rows {
        { "ctrl on a selected track", true, &TrackMixerSwitches::b, "abc" },
        { "no ctrl", false, &TrackMixerSwitches::b, "b" },
        { "ctrl on an unselected track", true, &TrackMixerSwitches::bus, "bus" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        for (const auto& track : { a, b, c, bus })
            tracks.SetTrackMute(track->GetId(), false);
        HeldModifiers held(row.ctrl ? juce::ModifierKeys::ctrlModifier : 0);
        EXPECT_EQ(tracks.SetTrackMute((this->*row.target)->GetId(), true), pz::Result_Success);
        std::string muted;
        for (const auto& [name, track] : { std::pair { "a", a }, { "b", b }, { "c", c }, { "bus", bus } })
            if (tracks.IsTrackMuted(track->GetId()))
                muted += name;
        EXPECT_EQ(muted, row.muted);
    }

    // The master bus among the selection: muted with the others, never soloed with them.
    selection.SelectTracks({ master->GetId(), a->GetId() }, ESelectionMode_Replace);
    HeldModifiers ctrl(juce::ModifierKeys::ctrlModifier);
    tracks.SetTrackSolo(a->GetId(), true);
    EXPECT_TRUE(tracks.IsTrackSoloed(a->GetId()));
    EXPECT_FALSE(tracks.IsTrackSoloed(master->GetId()));
    tracks.SetTrackMute(a->GetId(), true);
    EXPECT_TRUE(tracks.IsTrackMuted(master->GetId()));
    tracks.SetTrackPhaseInvert(a->GetId(), true);
    EXPECT_TRUE(tracks.IsTrackPhaseInverted(master->GetId()));

    EXPECT_EQ(tracks.SetTrackMute(juce::Uuid(), true), pz::Result_NotFound);
    EXPECT_EQ(tracks.SetTrackSolo(juce::Uuid(), true), pz::Result_NotFound);
    EXPECT_EQ(tracks.SetTrackArm(juce::Uuid(), true, true, true, true), pz::Result_NotFound);
    // No recorder on a bus to echo from.
    EXPECT_EQ(tracks.SetTrackInputEcho(bus->GetId(), 2), pz::Result_NotFound);
    EXPECT_EQ(tracks.GetTrackInputEchoParameter(bus->GetId()), nullptr);
    EXPECT_NE(tracks.GetTrackInputEchoParameter(a->GetId()), nullptr);
}

TEST_F(TrackMixerSwitches, SwitchChangesAreAnnouncedOnTheProject)
{
    ProjectHintRecorder hints(*f.project, f.engineMutex);
    const auto count = [&hints](int hint)
    { return std::count_if(hints.entries.begin(), hints.entries.end(), [hint](const auto& e) { return e.hint == hint; }); };
    tracks.SetTrackMute(a->GetId(), true);
    tracks.SetTrackArm(a->GetId(), true, false, false, false);
    tracks.SetTrackInputEcho(a->GetId(), 2);
    EXPECT_EQ(count(16), 1);
    EXPECT_EQ(count(15), 1);
    EXPECT_EQ(count(20), 1);
    EXPECT_EQ(tracks.GetTrackInputEcho(a->GetId()), 2);

    // A solo change has the solo resolution run again.
    f.graph->SetSoloDirty(false);
    tracks.SetTrackSolo(b->GetId(), true);
    EXPECT_TRUE(f.graph->IsSoloDirty());
}

TEST_F(TrackMixerSwitches, AutoArmFollowsTheCurrentTrack)
{
    environment.autoArm = true;
    Select(a);
    EXPECT_EQ(Armed(), "a");
    EXPECT_EQ(tracks.GetMonitoredTrackId(), a->GetId());
    notices.received.clear();

    // A to B: A lets go, B takes the arm, both hear of it, and the document is as unchanged as before.
    Select(b);
    EXPECT_EQ(Armed(), "b");
    EXPECT_EQ(tracks.GetMonitoredTrackId(), b->GetId());
    EXPECT_EQ(notices.received, (std::vector<std::pair<juce::Uuid, juce::Uuid>> { { a->GetId(), juce::Uuid::null() }, { b->GetId(), b->GetId() } }));
    EXPECT_FALSE(environment.changed);

    // A bus is never armed; selecting one releases the arm.
    Select(bus);
    EXPECT_EQ(Armed(), "");
    EXPECT_TRUE(tracks.GetMonitoredTrackId().isNull());

    // While recording the arms stay as they are.
    Select(a);
    environment.recording = true;
    Select(b);
    EXPECT_EQ(Armed(), "a");
    environment.recording = false;
    Select(c);
    EXPECT_EQ(Armed(), "c");
    EXPECT_FALSE(environment.changed);
}

TEST_F(TrackMixerSwitches, AutoArmLeavesArmsMadeByHand)
{
    environment.autoArm = true;
    Select(a);
    ASSERT_EQ(Armed(), "a");

    // C armed by hand and then made current stays armed, and stays the user's.
    tracks.SetTrackArm(c->GetId(), true, false, false, false);
    EXPECT_EQ(Armed(), "ac");
    EXPECT_TRUE(environment.changed);
    Select(c);
    EXPECT_EQ(Armed(), "c");
    EXPECT_TRUE(tracks.GetMonitoredTrackId().isNull());
    Select(b);
    EXPECT_EQ(Armed(), "c");

    // Two armed by hand: a third current track arms nothing.
    tracks.SetTrackArm(a->GetId(), true, false, false, false);
    Select(b);
    Select(a);
    Select(b);
    EXPECT_EQ(Armed(), "ac");

    // Disarming the last armed track hands the arm to the current track.
    tracks.SetTrackArmed(a->GetId(), false);
    tracks.SetTrackArmed(c->GetId(), false);
    EXPECT_EQ(Armed(), "b");
    EXPECT_EQ(tracks.GetMonitoredTrackId(), b->GetId());

    // Arming the auto-armed track by hand keeps it armed and makes it the user's.
    tracks.SetTrackArmed(b->GetId(), true);
    EXPECT_EQ(Armed(), "b");
    EXPECT_TRUE(tracks.GetMonitoredTrackId().isNull());
    Select(c);
    EXPECT_EQ(Armed(), "b");

    // The setting switched off releases the auto-armed track; switched on, the current one is armed.
    tracks.SetTrackArm(b->GetId(), false, false, false, false);
    Select(a);
    ASSERT_EQ(Armed(), "a");
    environment.autoArm = false;
    tracks.AutoArmCurrentTrack();
    EXPECT_EQ(Armed(), "");
    environment.autoArm = true;
    tracks.AutoArmCurrentTrack();
    EXPECT_EQ(Armed(), "a");
    EXPECT_EQ(tracks.GetMonitoredTrackId(), a->GetId());
}

TEST_F(TrackMixerSwitches, GangedVolumeAndPanOverTheSelection)
{
    selection.SelectTracks({ a->GetId(), b->GetId(), c->GetId() }, ESelectionMode_Replace);
    const auto volumes = [this] { return std::vector<double> { tracks.GetTrackVolume(a->GetId()), tracks.GetTrackVolume(b->GetId()), tracks.GetTrackVolume(c->GetId()) }; };
    const auto seed = [this](double va, double vb, double vc)
    {
        tracks.SetTrackVolume(a->GetId(), va);
        tracks.SetTrackVolume(b->GetId(), vb);
        tracks.SetTrackVolume(c->GetId(), vc);
    };
    struct Row
    {
        const char* what;
        double oldValue, newValue;
        bool relative;
        std::vector<double> expected;
    };
    const std::vector<Row> rows {
        // A track at 0 has no ratio to keep: it takes the new value.
        { "doubled", 0.5, 1.0, true, { 1.8, 1.0, 1.0 } },
        { "same value", 0.5, 0.7, false, { 0.7, 0.7, 0.7 } },
        { "from 0", 0.0, 0.6, true, { 0.0, 0.6, 0.0 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        seed(0.9, 0.0, 0.5);
        tracks.ScaleSelectedTracksVolume(row.oldValue, row.newValue, row.relative);
        const auto got = volumes();
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], row.expected[i], 1e-6) << i;
    }
    EXPECT_EQ(tracks.GetTrackVolume(bus->GetId()), 1.0);
    EXPECT_EQ(tracks.GetTrackVolume(juce::Uuid()), 0.0);

    // Pan positions run from hard left 0 to hard right 1: centre to half right is a ratio of 1.5.
    tracks.SetTrackPan(a->GetId(), 0.6);
    tracks.SetTrackPan(b->GetId(), -1.0);
    tracks.SetTrackPan(c->GetId(), -0.5);
    tracks.ScaleSelectedTracksPan(0.0, 0.5, true, c->GetId());
    EXPECT_NEAR(tracks.GetTrackPan(a->GetId()), 1.0, 1e-6);
    EXPECT_NEAR(tracks.GetTrackPan(b->GetId()), 0.5, 1e-6);
    EXPECT_NEAR(tracks.GetTrackPan(c->GetId()), -0.5, 1e-6);
    tracks.ScaleSelectedTracksPan(0.0, -0.25, false, juce::Uuid());
    EXPECT_NEAR(tracks.GetTrackPan(c->GetId()), -0.25, 1e-6);
}

TEST_F(TrackMixerSwitches, MasterOutputParametersAreTheMasterBusOutput)
{
    const auto pin = f.project->GetMasterSource()->GetOutputPin(0);
    ASSERT_NE(pin, nullptr);
    const auto volume = tracks.GetMasterOutputVolumeParameter();
    const auto toggle = tracks.GetMasterOutputSwitchParameter();
    EXPECT_EQ(volume, std::shared_ptr<IProcessorParameter>(pin->GetMixerParameters().GetVolume()));
    EXPECT_EQ(toggle, std::shared_ptr<IProcessorParameter>(pin->GetMixerParameters().GetMute()));
    ASSERT_NE(toggle, nullptr);
    toggle->setValue(1.0, IProcessorParameter::NotifyAll);
    EXPECT_TRUE(tracks.IsTrackMuted(master->GetId()));
    EXPECT_EQ(tracks.GetMasterParameter(volume->getUPID()), volume);

    source.project = nullptr;
    EXPECT_EQ(tracks.GetMasterOutputVolumeParameter(), nullptr);
    EXPECT_EQ(tracks.GetMasterOutputSwitchParameter(), nullptr);
    source.project = f.project.get();
}
} // namespace
