#include "Model/TrackImageCache.h"
#include "TrackTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace pryx::test
{
using Hint = ETrackChangeHint;

TEST(Track, NewTrackDefaults)
{
    TrackFixture f;
    f.services->defaultLaneMode = 2;
    auto track = f.MakeTrack();
    EXPECT_FALSE(track->GetId().isNull());
    EXPECT_TRUE(track->GetParentId().isNull());
    EXPECT_EQ(track->GetNumberText(), "-1");
    track->SetName("Drums");
    EXPECT_EQ(track->GetDisplayName(true), "-1 Drums");
    EXPECT_EQ(track->GetDisplayName(false), "Drums");
    EXPECT_EQ(track->GetCurrentHeight(), 64);
    EXPECT_EQ(track->GetHeight(true), 64);
    EXPECT_EQ(track->GetWaveformZoom(), 1.0f);
    EXPECT_EQ(track->GetLaneViewMode(), 2);
    EXPECT_EQ(track->GetMeterFlags(), 0);
    EXPECT_EQ(track->GetSelectedAutomationParameter(), UPID::Placeholder());
    EXPECT_EQ(track->GetAutomationLaneCollection().GetOwnerId(), track->GetId());
    EXPECT_EQ(track->GetImage(), nullptr);
}

// Which setters notify when the value does not change, and with which hint.
TEST(Track, SettersNotifyAsDocumented)
{
    struct Case
    {
        const char* name;
        std::function<void(Track&)> set;
        Hint hint;
        bool notifiesWhenUnchanged;
    };
    const auto icon = TrackImageCache::getInstance()->GetIcon(47);
    const std::vector<Case> cases {
        { "name", [](Track& t) { t.SetName("Bass"); }, Hint::NameChanged, true },
        { "image", [icon](Track& t) { t.SetImage(icon); }, Hint::ImageChanged, true },
        { "number", [](Track& t) { t.SetNumberText("3"); }, Hint::NumberChanged, true },
        { "meter flags", [](Track& t) { t.SetMeterFlags(2); }, Hint::MeterFlagsChanged, true },
        { "colours", [](Track& t) { t.SetColours(0xff112233, 0xffc8c8c8, 0xff112233); }, Hint::ColourChanged, true },
        { "selected parameter", [](Track& t) { t.SetSelectedAutomationParameter(UPID(0, 0, 0, -1, "Volume")); },
          Hint::SelectedAutomationParameterChanged, true },
        { "mute", [](Track& t) { t.SetMute(true); }, Hint::MuteChanged, true },
        { "solo", [](Track& t) { t.SetSolo(true); }, Hint::SoloChanged, true },
        { "phase", [](Track& t) { t.SetPhaseInverted(true); }, Hint::PhaseInvertChanged, true },
        { "height", [](Track& t) { t.SetHeight(100, true); }, Hint::HeightChanged, false },
        { "current height", [](Track& t) { t.SetCurrentHeight(120); }, Hint::HeightChanged, false },
        { "lane mode", [](Track& t) { t.SetLaneViewMode(2); }, Hint::LaneViewModeChanged, false },
        { "arm", [](Track& t) { t.SetArmed(true); }, Hint::ArmChanged, false },
        { "input echo", [](Track& t) { t.SetInputEcho(1); }, Hint::InputEchoChanged, false },
    };

    for (const auto& c : cases)
    {
        TrackFixture f;
        auto track = f.MakeTrack();
        HintRecorder hints(*track);
        c.set(*track);
        EXPECT_EQ(hints.TakeHints(), std::vector<Hint> { c.hint }) << c.name << " (first set)";
        c.set(*track);
        EXPECT_EQ(hints.TakeHints(), c.notifiesWhenUnchanged ? std::vector<Hint> { c.hint } : std::vector<Hint> {})
            << c.name << " (same value again)";
    }
}

TEST(Track, PayloadsCarryTheNewValues)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    HintRecorder hints(*track);
    track->SetName("Keys");
    track->SetNumberText("12");
    track->SetHeight(5000, false);
    track->SetLaneViewMode(4);
    auto entries = hints.Take();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(std::any_cast<juce::String>(entries[0].data), "Keys");
    EXPECT_EQ(std::any_cast<juce::String>(entries[1].data), "12");
    EXPECT_EQ(std::any_cast<int32_t>(entries[2].data), 960);
    EXPECT_EQ(std::any_cast<int32_t>(entries[3].data), 4);
}

TEST(Track, WaveformZoomNotifiesDetachedOnlyOnChange)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    HintRecorder hints(*track);
    track->SetWaveformZoom(1.0f);
    track->SetWaveformZoom(2.0f);
    ASSERT_TRUE(hints.WaitForCount(1));
    track->SetWaveformZoom(2.0f);
    track->SetWaveformZoom(std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(hints.WaitForCount(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(hints.TakeHints(), (std::vector<Hint> { Hint::WaveformZoomChanged, Hint::WaveformZoomChanged }));
}

TEST(Track, HeightsClampInTheSetters)
{
    struct Case { uint32_t value; bool alsoStore; int32_t current; int32_t stored; };
    for (const auto& c : std::vector<Case> {
             { 10, false, 24, 64 }, { 5000, false, 960, 64 }, { 0x80000000u, false, 960, 64 },
             { 0xffffffffu, true, 960, 960 }, { 300, true, 300, 300 } })
    {
        TrackFixture f;
        auto track = f.MakeTrack();
        track->SetHeight(c.value, c.alsoStore);
        EXPECT_EQ(track->GetCurrentHeight(), c.current) << c.value;
        EXPECT_EQ(track->GetHeight(true), c.stored) << c.value;
    }

    // Setting the current height again leaves the stored copy alone, even when asked to store.
    TrackFixture f;
    auto track = f.MakeTrack();
    track->SetHeight(200, false);
    track->SetHeight(200, true);
    EXPECT_EQ(track->GetHeight(true), 64);
}

TEST(Track, LaneModeChangeClearsTimeSelectionOfLanesExceptForMode3)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    track->SetLaneViewMode(2);
    const auto lane = track->AddAutomationLane(UPID(0, 0, 0, -1, "Volume"));
    f.services->selectedLanes.insert(lane);

    track->SetLaneViewMode(3);
    EXPECT_EQ(f.services->selectedLanes.count(lane), 1u);
    EXPECT_TRUE(f.services->selectionNotifications.empty());

    track->SetLaneViewMode(5);
    EXPECT_EQ(f.services->selectedLanes.count(lane), 0u);
    EXPECT_EQ(f.services->selectionNotifications, std::vector<int32_t> { 6 });
}

TEST(Track, KindMaskAndFilter)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    EXPECT_TRUE(track->IsOfType(15));
    EXPECT_FALSE(track->IsOfType(0));
    EXPECT_FALSE(track->IsOfType(12));
    EXPECT_TRUE(track->IsOfType(3));

    struct Case { TrackFilter filter; bool ready; bool expected; };
    for (const auto& c : std::vector<Case> {
             { { 15, 3, true }, false, true }, { { 2, 3, true }, true, false }, { { 1, 1, true }, true, true },
             { { 1, 1, true }, false, false }, { { 1, 2, true }, false, true } })
    {
        track->clipsReady = c.ready;
        EXPECT_EQ(track->MatchesFilter(c.filter), c.expected) << c.filter.kindMask << "/" << c.filter.stateMask;
    }
}

TEST(Track, StopRecordingRemovesRecordedClipsInIdOrder)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    HintRecorder hints(*track);
    const juce::Uuid a("30000000000000000000000000000000"), b("10000000000000000000000000000000"),
        c("20000000000000000000000000000000");
    track->StartRecording();
    track->GetRecordedClipIds() = { a, b, c };
    track->StopRecording();
    EXPECT_EQ(track->removedClips, (std::vector<juce::Uuid> { b, c, a }));
    EXPECT_TRUE(track->GetRecordedClipIds().empty());
    EXPECT_FALSE(track->IsRecording());
    auto entries = hints.Take();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(std::any_cast<bool>(entries[0].data));
    EXPECT_FALSE(std::any_cast<bool>(entries[1].data));
}

TEST(Track, ForwardsStripValuesToItsProcessors)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    track->SetVolume(0.5);
    track->SetPan(-0.25);
    track->SetMute(true);
    track->SetSolo(true);
    track->SetPhaseInverted(true);
    track->SetArmed(true);
    track->SetInputEcho(2);
    EXPECT_EQ(track->mixer->GetVolume(), 0.5);
    EXPECT_EQ(track->GetPan(), -0.25);
    EXPECT_TRUE(track->IsMuted());
    EXPECT_TRUE(track->IsSoloed());
    EXPECT_TRUE(track->IsPhaseInverted());
    EXPECT_TRUE(track->IsArmParameterOn());
    EXPECT_EQ(track->GetInputEcho(), 2);
    EXPECT_EQ(track->GetVolumeParameter(), track->mixer->GetVolumeParameter());
    EXPECT_EQ(track->FindParameter(track->GetArmParameter()->GetUPID(), false), track->GetArmParameter());
    EXPECT_EQ(track->GetOutputRoutingInfo(), track->mixer->GetOutputPin(0)->GetRoutingInfo());
    EXPECT_EQ(track->GetInputRoutingInfo(), track->recorder->GetInputPin(0)->GetRoutingInfo());

    // The model controller's overrides hide mute and solo without changing them.
    f.services->muteOverride = true;
    f.services->soloOverride = true;
    EXPECT_FALSE(track->IsMuted());
    EXPECT_FALSE(track->IsSoloed());
    EXPECT_TRUE(track->mixer->IsMuted());
}

TEST(Track, WithoutProcessorsGettersAreNeutralAndAlwaysSentHintsStillGo)
{
    TrackFixture f;
    auto track = f.MakeTrack(false);
    HintRecorder hints(*track);
    track->SetMute(true);
    track->SetSolo(true);
    track->SetArmed(true);
    track->SetVolume(0.3);
    EXPECT_EQ(hints.TakeHints(), (std::vector<Hint> { Hint::MuteChanged, Hint::SoloChanged }));
    EXPECT_FALSE(track->IsMuted());
    EXPECT_EQ(track->GetVolume(), 0.0);
    EXPECT_EQ(track->GetVolumeParameter(), nullptr);
    EXPECT_EQ(track->GetOutputRoutingInfo(), nullptr);
    EXPECT_FALSE(track->HasRecordedData());
    EXPECT_TRUE(track->GetDefaultLaneParameters().empty());
}

TEST(Track, SoloedByOthersFollowsTheSignalPath)
{
    TrackFixture f;
    auto source = f.MakeTrack();
    auto bus = f.MakeTrack();
    const auto from = source->mixer->GetProcessorId();
    const auto to = bus->mixer->GetProcessorId();
    ASSERT_EQ(f.graph->Connect(from, 0, to, 0), pz::Result_Success);
    EXPECT_TRUE(f.graph->IsConnected(from, 0, to, 0));
    EXPECT_FALSE(source->IsSoloedByOthers());
    bus->SetSolo(true);
    EXPECT_TRUE(source->IsSoloedByOthers());
    EXPECT_FALSE(bus->IsSoloedByOthers());
    f.services->soloOverride = true;
    EXPECT_FALSE(source->IsSoloedByOthers());
    f.services->soloOverride = false;
    ASSERT_EQ(f.graph->Disconnect(from, 0, to, 0), pz::Result_Success);
    EXPECT_FALSE(source->IsSoloedByOthers());
    EXPECT_EQ(f.graph->Disconnect(from, 0, to, 0), pz::Result_NotFound);
}

TEST(Track, CopyKeepsHeaderAndResetsIdentity)
{
    TrackFixture f;
    auto source = f.MakeTrack();
    source->SetName("Lead");
    source->SetNumberText("4");
    source->SetColours(0xff224466, 0xffc8c8c8, 0xff224466);
    source->SetHeight(150, true);
    source->SetCurrentHeight(90);
    source->SetWaveformZoom(3.0f);
    source->SetLaneViewMode(2);
    source->SetMeterFlags(2);
    source->SetReservedText("x");
    source->SetImage(TrackImageCache::getInstance()->GetIcon(47));
    source->SetSelectedAutomationParameter(UPID(0, 1, 0, -1, "Pan"));
    source->AddAutomationLane(UPID(0, 0, 0, -1, "Volume"));

    TestTrack copy(*source);
    EXPECT_NE(copy.GetId(), source->GetId());
    EXPECT_EQ(copy.GetAutomationLaneCollection().GetOwnerId(), copy.GetId());
    EXPECT_EQ(copy.GetNumberText(), "-1");
    EXPECT_EQ(copy.GetName(), "Lead");
    EXPECT_EQ(copy.GetColour(0), 0xff224466u);
    EXPECT_EQ(copy.GetSecondColour(), 0xffc8c8c8u);
    EXPECT_EQ(copy.GetCurrentHeight(), 90);
    EXPECT_EQ(copy.GetHeight(true), 150);
    EXPECT_EQ(copy.GetWaveformZoom(), 1.0f);
    EXPECT_EQ(copy.GetLaneViewMode(), 2);
    EXPECT_EQ(copy.GetImage(), source->GetImage());
    EXPECT_EQ(copy.GetSelectedAutomationParameter(), UPID(0, 1, 0, -1, "Pan"));
    EXPECT_EQ(copy.GetAutomationLaneCount(), 0);
    EXPECT_EQ(copy.GetMeterFlags(), 0);
    EXPECT_TRUE(copy.GetReservedText().isEmpty());
    EXPECT_EQ(copy.GetProcessorGraph(), f.graph);
}

TEST(Track, CopySelectsItsOwnMatchingParameter)
{
    TrackFixture f;
    auto source = f.MakeTrack();
    auto copy = f.MakeTrack();
    const UPID pan = source->GetPanParameter()->GetUPID();

    // As the copy constructor leaves it: the source's identifier.
    copy->SetSelectedAutomationParameter(pan);
    HintRecorder hints(*copy);
    copy->CopySelectedAutomationParameter(*source);
    auto entries = hints.Take();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::any_cast<UPID>(entries[0].data), copy->GetPanParameter()->GetUPID());

    // A display text the source does not know, and the placeholder, stay selected untouched.
    for (const UPID& selected : { UPID(pan.kind, pan.type, pan.index1, pan.index2, pan.key, "stale"), UPID::Placeholder() })
    {
        copy->SetSelectedAutomationParameter(selected);
        hints.Take();
        copy->CopySelectedAutomationParameter(*source);
        EXPECT_EQ(copy->GetSelectedAutomationParameter(), selected);
        EXPECT_TRUE(hints.Take().empty());
    }
}

TEST(Track, SendsForwardToTheMixerAndAnswerNeutrallyWithoutOne)
{
    TrackFixture f;
    auto track = f.MakeTrack();
    auto bus = f.MakeTrack();
    const int64_t busId = bus->mixer->GetProcessorId();
    const juce::Uuid effect("0000000000000000000000000000abcd");
    const juce::Uuid none = juce::Uuid::null();

    EXPECT_EQ(track->GetSendLevel(busId, none), 0.0);
    EXPECT_EQ(track->GetSendPan(busId, none), 0.0);
    EXPECT_TRUE(track->IsSendEnabled(busId, none));
    EXPECT_EQ(track->GetSendSource(busId, none), 0);
    EXPECT_EQ(track->GetSendLevelParameter(busId, none), nullptr);
    track->SetSendLevel(busId, 0.7, none); // no send: nothing to set

    {
        std::scoped_lock lock(f.graph->GetEngineMutex());
        track->mixer->AddSend(busId, effect);
    }
    track->SetSendLevel(busId, 0.7, effect);
    track->SetSendPan(busId, -1.0, effect);
    track->SetSendEnabled(busId, false, effect);
    track->SetSendSource(busId, 2, effect);
    EXPECT_EQ(track->GetSendLevel(busId, effect), 0.7);
    EXPECT_EQ(track->GetSendPan(busId, effect), -1.0);
    EXPECT_FALSE(track->IsSendEnabled(busId, effect));
    EXPECT_EQ(track->GetSendSource(busId, effect), 2);
    // The send into the bus itself (no target) is another send.
    EXPECT_EQ(track->GetSendLevel(busId, none), 0.0);
    EXPECT_TRUE(track->IsSendEnabled(busId, none));
    const auto level = track->GetSendLevelParameter(busId, effect);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(track->FindParameter(level->GetUPID(), false), level);
}

TEST(Track, CopyTakesOverSendsToAndFromTheSource)
{
    TrackFixture f;
    auto guitar = f.MakeTrack();
    auto vocals = f.MakeTrack();
    auto bus = f.MakeTrack();
    auto reverb = f.MakeTrack();
    const auto id = [](const std::shared_ptr<TestTrack>& t) { return t->mixer->GetProcessorId(); };
    const juce::Uuid none = juce::Uuid::null();
    ASSERT_EQ(f.services->AddSend(*guitar->mixer, *bus->mixer, none, true), pz::Result_Success);
    ASSERT_EQ(f.services->AddSend(*vocals->mixer, *bus->mixer, none, true), pz::Result_Success);
    ASSERT_EQ(f.services->AddSend(*bus->mixer, *reverb->mixer, none, true), pz::Result_Success);
    // A send pin that is not connected is not carried over.
    {
        std::scoped_lock lock(f.graph->GetEngineMutex());
        bus->mixer->AddSend(id(guitar), none);
    }
    f.services->addedSends.clear();

    auto copy = f.MakeTrack();
    copy->CopySends(*bus);
    EXPECT_EQ(f.services->addedSends, (std::vector<std::pair<int64_t, int64_t>> {
                                          { id(guitar), id(copy) }, { id(vocals), id(copy) }, { id(copy), id(reverb) } }));
    EXPECT_TRUE(guitar->IsSendEnabled(id(copy), none));
    EXPECT_NE(guitar->GetSendLevelParameter(id(copy), none), nullptr);
    EXPECT_NE(copy->GetSendLevelParameter(id(reverb), none), nullptr);
}
} // namespace pryx::test
