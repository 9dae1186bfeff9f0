#include "ProjectTestSupport.h"

#include "Engine/Source/MixerSource.h"
#include "Model/BusTrack.h"
#include "Model/ColourPalette.h"
#include "Model/TrackImageCache.h"

#include <stdexcept>

namespace pryx::test
{
namespace
{
// master, audio, folder { midi, folder { bus } }, bus
struct SampleProject : ProjectFixture
{
    std::shared_ptr<IPryxTrack> master, audio, folder, midi, inner, innerBus, bus;

    SampleProject()
    {
        master = project->GetOrCreateMasterBus();
        audio = project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
        folder = project->insertTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
        midi = project->insertTrack(TrackType_Instrument, folder->GetId(), juce::Uuid::null());
        inner = project->insertTrack(TrackType_Folder, folder->GetId(), juce::Uuid::null());
        innerBus = project->insertTrack(TrackType_Bus, inner->GetId(), juce::Uuid::null());
        bus = project->insertTrack(TrackType_Bus, juce::Uuid::null(), juce::Uuid::null());
    }

    std::vector<juce::Uuid> FlatIds() const
    {
        std::vector<juce::Uuid> ids;
        for (const auto& t : project->GetAllTracks())
            ids.push_back(t->GetId());
        return ids;
    }
};

int32_t IconOf(const IPryxTrack& track)
{
    return TrackImageCache::getInstance()->GetIconId(track.GetImage());
}
} // namespace

TEST(ProjectTests, SampleProjectHasNamesIconsOrderAndColours)
{
    SampleProject p;
    EXPECT_EQ(p.FlatIds(), (std::vector<juce::Uuid> { p.master->GetId(), p.audio->GetId(), p.folder->GetId(), p.midi->GetId(),
                                                      p.inner->GetId(), p.innerBus->GetId(), p.bus->GetId() }));
    EXPECT_EQ(p.master->GetName(), "Master");
    EXPECT_EQ(p.folder->GetName(), "Folder");
    EXPECT_TRUE(p.master->IsMasterBus());
    EXPECT_EQ(p.project->GetRootCollection()[0], p.master);

    EXPECT_EQ(IconOf(*p.audio), 47);
    EXPECT_EQ(IconOf(*p.midi), 35);
    EXPECT_EQ(IconOf(*p.folder), 29);
    EXPECT_EQ(IconOf(*p.bus), 40);
    EXPECT_EQ(IconOf(*p.master), 44);

    std::vector<uint32_t> palette;
    FillDefaultColourPalette(palette);
    EXPECT_EQ(p.master->GetColour(0), 0xffc8c8c8u);
    // Top-level tracks walk the colour order (stride 12); children take their folder's colour.
    EXPECT_EQ(p.audio->GetColour(0), palette[0]);
    EXPECT_EQ(p.audio->GetSecondColour(), 0xffc8c8c8u);
    EXPECT_EQ(p.folder->GetColour(0), palette[12]);
    EXPECT_EQ(p.midi->GetColour(0), palette[12]);
    EXPECT_EQ(p.inner->GetColour(0), palette[12]);
    EXPECT_EQ(p.innerBus->GetColour(0), palette[12]);
    EXPECT_EQ(p.bus->GetColour(0), palette[24]);
}

TEST(ProjectTests, ColourOrderRunsWithStrideTwelveAndNeverHandsOutGrey)
{
    const auto& order = Project::GetTrackColourOrder();
    std::vector<uint32_t> palette;
    FillDefaultColourPalette(palette);
    ASSERT_EQ(order.size(), 120u);
    EXPECT_EQ(order[9], palette[108]);
    EXPECT_EQ(order[10], palette[4]);
    EXPECT_EQ(order[20], palette[8]);

    ProjectFixture f;
    for (int i = 0; i < 130; ++i)
    {
        auto track = f.project->insertTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
        const auto c = track->GetColour(0);
        const uint8_t r = static_cast<uint8_t>(c >> 16), g = static_cast<uint8_t>(c >> 8), b = static_cast<uint8_t>(c);
        ASSERT_FALSE(r == g && g == b) << "grey handed out at track " << i;
    }
}

TEST(ProjectTests, NumberingIndexedAndSequentialSkipTheMasterBus)
{
    SampleProject p;
    EXPECT_EQ(p.Numbers(), (std::vector<juce::String> { "-1", "1", "2", "2.1", "2.2", "2.2.1", "3" }));
    p.services->indexed = false;
    p.project->NumberTracks();
    EXPECT_EQ(p.Numbers(), (std::vector<juce::String> { "-1", "1", "2", "3", "4", "5", "6" }));
}

TEST(ProjectTests, RoutesBusesIntoMasterOnPinOneOthersOnZeroChildrenIntoFolder)
{
    SampleProject p;
    const int64_t master = p.project->GetMasterProcessorId();
    struct Case
    {
        const char* name;
        std::shared_ptr<IPryxTrack> track;
        juce::Uuid targetId;
        int64_t targetProcessor;
        int32_t pin;
    };
    const std::vector<Case> cases {
        { "audio", p.audio, p.master->GetId(), master, 0 },
        { "folder", p.folder, p.master->GetId(), master, 0 },
        { "bus", p.bus, p.master->GetId(), master, 1 },
        { "midi in folder", p.midi, p.folder->GetId(), p.ProcessorOf(p.folder), 0 },
        { "folder in folder", p.inner, p.folder->GetId(), p.ProcessorOf(p.folder), 0 },
        { "bus in folder", p.innerBus, p.inner->GetId(), p.ProcessorOf(p.inner), 0 },
        { "master", p.master, p.project->GetSink()->GetUniqueId(), p.project->GetSinkProcessorId(), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto route = c.track->GetOutputRoutingInfo();
        EXPECT_EQ(route->GetTargetId(), c.targetId);
        EXPECT_EQ(route->GetTargetProcessorId(), c.targetProcessor);
        EXPECT_EQ(route->GetTargetInputPin(), c.pin);
        EXPECT_TRUE(p.graph->IsConnected(p.ProcessorOf(c.track), 0, c.targetProcessor, c.pin));
    }
}

TEST(ProjectTests, InsertAnnouncesTrackAddedUnderTheEngineLock)
{
    ProjectFixture f;
    ProjectHintRecorder hints(*f.project, f.engineMutex);
    auto track = f.project->insertTrack(TrackType_Instrument, juce::Uuid::null(), juce::Uuid::null());
    auto tree = hints.TreeHints();
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].hint, 3);
    EXPECT_EQ(tree[0].id, track->GetId());
    EXPECT_TRUE(tree[0].engineLocked);
    EXPECT_EQ(track->GetNumberText(), "1");
}

TEST(ProjectTests, InsertingAFolderWithChildrenRegistersTheSubtree)
{
    ProjectFixture f;
    auto folder = std::make_shared<TrackGroup>(f.graph);
    auto a = std::make_shared<TrackGroup>(f.graph);
    auto b = std::make_shared<TrackGroup>(f.graph);
    folder->GetChildren().Append(a);
    folder->GetChildren().Append(b);
    ProjectHintRecorder hints(*f.project, f.engineMutex);
    ASSERT_EQ(f.project->insertTrack(folder), pz::Result_Success);

    const auto all = f.project->GetAllTracks();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], folder);
    EXPECT_EQ(all[1], a);
    EXPECT_EQ(all[2], b);
    const auto tree = hints.TreeHints();
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].id, a->GetId());
    EXPECT_EQ(tree[1].id, b->GetId());
    EXPECT_EQ(tree[2].id, folder->GetId());
    EXPECT_TRUE(f.graph->IsConnected(f.ProcessorOf(a), 0, f.ProcessorOf(folder), 0));
}

TEST(ProjectTests, UnknownKindThrowsWithTheFixedText)
{
    ProjectFixture f;
    try
    {
        f.project->insertTrack(3, juce::Uuid::null(), juce::Uuid::null());
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "pryx::Project::insertTrack: Failed to create a new track object.");
    }
    EXPECT_EQ(f.project->GetTrackCount(), 0u);

    // A parent that names no folder takes nothing.
    auto audio = f.project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    EXPECT_EQ(f.project->insertTrack(TrackType_Audio, audio->GetId(), juce::Uuid::null()), nullptr);
    EXPECT_EQ(f.project->insertTrack(TrackType_Audio, juce::Uuid(), juce::Uuid::null()), nullptr);
    EXPECT_EQ(f.project->GetTrackCount(), 1u);
}

TEST(ProjectTests, RemovingAFolderAnnouncesDirectChildrenOnlyUnderTheLock)
{
    SampleProject p;
    ProjectHintRecorder hints(*p.project, p.engineMutex);
    ASSERT_EQ(p.project->RemoveTrack(p.folder->GetId()), pz::Result_Success);

    const auto tree = hints.TreeHints();
    const std::vector<std::pair<int32_t, juce::Uuid>> expected {
        { 5, p.midi->GetId() }, { 5, p.inner->GetId() }, { 5, p.folder->GetId() },
        { 6, p.midi->GetId() }, { 6, p.inner->GetId() }, { 6, p.folder->GetId() },
    };
    ASSERT_EQ(tree.size(), expected.size());
    for (size_t i = 0; i < tree.size(); ++i)
    {
        EXPECT_EQ(tree[i].hint, expected[i].first) << i;
        EXPECT_EQ(tree[i].id, expected[i].second) << i;
        EXPECT_TRUE(tree[i].engineLocked) << i;
    }
    for (const auto& gone : { p.folder, p.midi, p.inner, p.innerBus })
        EXPECT_FALSE(p.project->HasTrack(gone->GetId()));
    EXPECT_EQ(p.FlatIds(), (std::vector<juce::Uuid> { p.master->GetId(), p.audio->GetId(), p.bus->GetId() }));
    EXPECT_EQ(p.Numbers(), (std::vector<juce::String> { "-1", "1", "2" }));
    EXPECT_EQ(p.project->RemoveTrack(p.folder->GetId()), pz::Result_Error);
}

TEST(ProjectTests, RemovingABusLeavesItsSendersUnrouted)
{
    ProjectFixture f;
    f.project->GetOrCreateMasterBus();
    auto bus = f.project->insertTrack(TrackType_Bus, juce::Uuid::null(), juce::Uuid::null());
    auto audio = f.project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    auto route = audio->GetOutputRoutingInfo();
    route->SetTargetId(bus->GetId());
    f.project->attachToGraph(audio);
    ASSERT_TRUE(f.graph->IsConnected(f.ProcessorOf(audio), 0, f.ProcessorOf(bus), 0));

    ASSERT_EQ(f.project->RemoveTrack(bus->GetId()), pz::Result_Success);
    EXPECT_TRUE(route->GetTargetId().isNull());
    EXPECT_FALSE(f.graph->IsConnected(f.ProcessorOf(audio), 0, f.ProcessorOf(bus), 0));
    f.project->attachToGraph(audio);
    EXPECT_EQ(route->GetTargetProcessorId(), -1);
}

TEST(ProjectTests, MoveRules)
{
    struct Case
    {
        const char* name;
        int what;  // 0 audio, 1 midi (in folder), 2 bus
        int where; // 0 root, 1 folder
        std::optional<uint32_t> position;
        bool reroute;
        std::vector<juce::String> numbers;
    };
    // Display order before: master, audio 1, folder 2 { midi 2.1, inner 2.2 { bus 2.2.1 } }, bus 3
    const std::vector<Case> cases {
        { "first root track to the end", 0, 0, 4u, true, { "-1", "1", "1.1", "1.2", "1.2.1", "2", "3" } },
        { "first root track far beyond the end", 0, 0, 99u, true, { "-1", "1", "1.1", "1.2", "1.2.1", "2", "3" } },
        { "child to root rerouted", 1, 0, std::nullopt, true, { "-1", "1", "2", "2.1", "2.1.1", "3", "4" } },
        { "child to root keeping its route", 1, 0, std::nullopt, false, { "-1", "1", "2", "2.1", "2.1.1", "3", "4" } },
        { "root bus into the folder first", 2, 1, 0u, true, { "-1", "1", "2", "2.1", "2.2", "2.3", "2.3.1" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SampleProject p;
        auto track = c.what == 0 ? p.audio : c.what == 1 ? p.midi : p.bus;
        const juce::Uuid parent = c.where == 0 ? juce::Uuid::null() : p.folder->GetId();
        ProjectHintRecorder hints(*p.project, p.engineMutex);
        ASSERT_EQ(p.project->MoveTrack(track->GetId(), parent, c.position, c.reroute), pz::Result_Success);
        EXPECT_EQ(p.Numbers(), c.numbers);
        EXPECT_EQ(track->GetParentId(), parent);
        EXPECT_EQ(p.project->GetParentId(track->GetId()), parent);

        const auto tree = hints.TreeHints();
        ASSERT_EQ(tree.size(), 3u);
        EXPECT_EQ(tree[0].hint, 5);
        EXPECT_EQ(tree[1].hint, 6);
        EXPECT_EQ(tree[2].hint, 3);

        auto route = track->GetOutputRoutingInfo();
        if (c.where == 1)
        {
            EXPECT_EQ(route->GetTargetId(), p.folder->GetId());
            EXPECT_EQ(route->GetTargetInputPin(), 0);
            EXPECT_TRUE(p.graph->IsConnected(p.ProcessorOf(track), 0, p.ProcessorOf(p.folder), 0));
        }
        else if (c.reroute)
        {
            EXPECT_EQ(route->GetTargetId(), p.master->GetId());
            EXPECT_TRUE(p.graph->IsConnected(p.ProcessorOf(track), 0, p.project->GetMasterProcessorId(), 0));
        }
        else
        {
            EXPECT_EQ(route->GetTargetId(), p.folder->GetId());
            EXPECT_TRUE(p.graph->IsConnected(p.ProcessorOf(track), 0, p.ProcessorOf(p.folder), 0));
        }
    }
}

TEST(ProjectTests, MoveIntoItsOwnSubtreeIsRefused)
{
    SampleProject p;
    EXPECT_EQ(p.project->MoveTrack(p.folder->GetId(), p.inner->GetId(), std::nullopt, true), pz::Result_Error);
    EXPECT_EQ(p.project->MoveTrack(p.folder->GetId(), p.folder->GetId(), std::nullopt, true), pz::Result_Error);
    EXPECT_EQ(p.project->MoveTrack(p.folder->GetId(), p.audio->GetId(), std::nullopt, true), pz::Result_Error);
    EXPECT_EQ(p.Numbers(), (std::vector<juce::String> { "-1", "1", "2", "2.1", "2.2", "2.2.1", "3" }));
}

TEST(ProjectTests, LookupsCountsAndDepths)
{
    SampleProject p;
    auto& project = *p.project;
    EXPECT_EQ(project.GetTrack(juce::Uuid::null()), nullptr);
    EXPECT_FALSE(project.HasTrack(juce::Uuid::null()));
    EXPECT_EQ(project.GetTrackAt(juce::Uuid::null(), 7, TrackScope_Subtree), nullptr);
    EXPECT_EQ(project.GetTrackAt(juce::Uuid::null(), 3, TrackScope_Subtree), p.midi);
    EXPECT_EQ(project.GetTrackAt(juce::Uuid::null(), 3, TrackScope_List), p.bus);
    EXPECT_EQ(project.IndexOfTrack(juce::Uuid(), TrackScope_Subtree, AllTracksFilter()), 0u);
    EXPECT_EQ(project.IndexOfTrack(p.innerBus->GetId(), TrackScope_Subtree, AllTracksFilter()), 5u);
    EXPECT_EQ(project.IndexOfTrack(p.bus->GetId(), TrackScope_Subtree, { TrackType_Bus, 3, true }), 2u);
    EXPECT_EQ(project.IndexOfTrack(p.inner->GetId(), TrackScope_List, AllTracksFilter()), 1u);
    EXPECT_EQ(project.CountTracks(juce::Uuid::null(), TrackScope_List), 4u);
    EXPECT_EQ(project.CountTracks(p.folder->GetId(), TrackScope_Subtree), 3u);
    EXPECT_EQ(project.CountTracks(juce::Uuid::null(), TrackScope_Subtree, { TrackType_Bus, 3, true }), 3u);
    EXPECT_EQ(project.GetFilteredTrackAt(juce::Uuid::null(), TrackScope_Subtree, { TrackType_Folder, 3, true }, 1), p.inner);
    EXPECT_EQ(project.GetBusTracks().size(), 3u);

    EXPECT_EQ(project.GetTrackDepth(p.innerBus->GetId()), 2u);
    EXPECT_EQ(project.GetMaxChildTrackDepth(p.folder->GetId()), 1u);
    EXPECT_EQ(project.GetMaxChildTrackDepth(p.inner->GetId()), 1u);
    EXPECT_EQ(project.GetMaxChildTrackDepth(p.innerBus->GetId()), 2u);
    EXPECT_FALSE(project.CanNestTrack(p.master->GetId()));
    EXPECT_TRUE(project.IsBelowMaxFolderDepth(juce::Uuid::null()));

    // Four folders deep is the limit.
    juce::Uuid parent = p.inner->GetId();
    for (int i = 0; i < 2; ++i)
        parent = project.insertTrack(TrackType_Folder, parent, juce::Uuid::null())->GetId();
    EXPECT_EQ(project.GetTrackDepth(parent), 3u);
    EXPECT_TRUE(project.IsBelowMaxFolderDepth(parent));
    auto deepest = project.insertTrack(TrackType_Folder, parent, juce::Uuid::null());
    EXPECT_FALSE(project.IsBelowMaxFolderDepth(deepest->GetId()));
}

TEST(ProjectTests, FlatInsertIndexFollowsTheLastDescendant)
{
    SampleProject p;
    EXPECT_EQ(p.project->GetFlatInsertIndex(juce::Uuid::null(), 0), 0u);
    EXPECT_EQ(p.project->GetFlatInsertIndex(juce::Uuid::null(), 3), 6u);
    EXPECT_EQ(p.project->GetFlatInsertIndex(p.folder->GetId(), 0), 3u);
    EXPECT_EQ(p.project->GetFlatInsertIndex(p.folder->GetId(), 2), 6u);
    EXPECT_EQ(p.project->GetFlatInsertIndex(p.folder->GetId(), 9), 0u);
}

TEST(ProjectTests, MasterBusIsMadeOnce)
{
    ProjectFixture f;
    EXPECT_EQ(f.project->GetMasterProcessorId(), -1);
    auto first = f.project->GetOrCreateMasterBus();
    const auto processors = f.graph->GetProcessors().size();
    EXPECT_EQ(f.project->GetOrCreateMasterBus(), first);
    EXPECT_EQ(f.graph->GetProcessors().size(), processors);
    EXPECT_TRUE(f.graph->IsConnected(f.project->GetMasterProcessorId(), 0, f.project->GetSinkProcessorId(), 0));
}

TEST(ProjectTests, CurrentTrackItemOwnersAndDuration)
{
    ProjectFixture f;
    auto track = f.project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    f.project->SetCurrentTrackId(track->GetId());
    f.project->SetCurrentTrackId(juce::Uuid()); // not a track: ignored
    EXPECT_EQ(f.project->GetCurrentTrackId(), track->GetId());
    f.project->RemoveTrack(track->GetId());
    EXPECT_TRUE(f.project->GetCurrentTrackId().isNull());

    const juce::Uuid item, owner, other;
    EXPECT_EQ(f.project->AddItemOwner(item, owner), pz::Result_Success);
    EXPECT_EQ(f.project->AddItemOwner(item, other), pz::Result_Duplicate);
    EXPECT_EQ(f.project->GetTrackIdOfItem(item), owner);
    EXPECT_EQ(f.project->RemoveItemOwner(juce::Uuid()), pz::Result_NotFound);

    ProjectHintRecorder hints(*f.project, f.engineMutex);
    f.project->SetDuration(Time::FromSeconds(0.0));
    f.project->SetDuration(Time::FromSeconds(5.0));
    // Same 64 bits as the stored seconds value: no change, whatever the kinds.
    f.project->SetDuration(Time::FromBits(Time::UTicks, Time::FromSeconds(5.0).GetBits()));
    int durationHints = 0;
    for (const auto& e : hints.entries)
        durationHints += e.hint == 13 ? 1 : 0;
    EXPECT_EQ(durationHints, 1);
}

TEST(ProjectTests, ClampRouteToChannels)
{
    struct Case
    {
        int32_t channel;
        int32_t count;
        bool input;
        bool changed;
        int32_t newChannel;
        int32_t pin;
        bool mono;
    };
    const std::vector<Case> cases {
        { 3, 2, false, true, 1, 0, false },
        { 4, 2, false, true, 0, 0, false },
        { 1, 2, false, false, 1, 5, false },
        { 2, 1, true, true, 0, 5, true },
        { 5, 4, false, true, 3, 1, false },
        { 0, 0, false, true, 0, 0, false },
    };
    for (const auto& c : cases)
    {
        RoutingInfo route;
        route.SetChannel(c.channel);
        route.SetTargetInputPin(5);
        EXPECT_EQ(Project::ClampRouteToChannels(route, c.count, c.input), c.changed) << c.channel << "/" << c.count;
        EXPECT_EQ(route.GetChannel(), c.newChannel) << c.channel << "/" << c.count;
        EXPECT_EQ(route.GetTargetInputPin(), c.pin) << c.channel << "/" << c.count;
        EXPECT_EQ(route.IsMono(), c.mono) << c.channel << "/" << c.count;
    }
}

TEST(ProjectTests, RouteToAMissingTargetFallsBackToTheMaster)
{
    ProjectFixture f;
    auto master = f.project->GetOrCreateMasterBus();
    RoutingInfo route;
    route.SetTargetId(juce::Uuid());
    route.SetTargetInputPin(-3);
    f.project->ResolveRouteTarget(route);
    EXPECT_EQ(route.GetTargetId(), master->GetId());
    EXPECT_EQ(route.GetTargetProcessorId(), f.project->GetMasterProcessorId());
    EXPECT_EQ(route.GetTargetInputPin(), 0);
}
} // namespace pryx::test

namespace pryx::test
{
TEST(ProjectTests, RowsCountShownLanes)
{
    ProjectFixture f;
    auto first = f.project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    auto second = f.project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    const auto laneA = first->AddAutomationLane(first->GetVolumeParameter()->GetUPID());
    const auto laneB = first->AddAutomationLane(first->GetPanParameter()->GetUPID());
    ASSERT_EQ(first->GetAutomationLaneOrder().size(), 2u);

    first->SetLaneViewMode(1);
    EXPECT_EQ(f.project->GetTrackRowIndex(second->GetId(), AllTracksFilter()), 1);
    first->SetLaneViewMode(3);
    EXPECT_EQ(f.project->GetTrackRowIndex(second->GetId(), AllTracksFilter()), 3);
    EXPECT_EQ(f.project->GetTrackRowIndex(laneB, AllTracksFilter()), 2);
    EXPECT_EQ(f.project->GetIdAtRow(AllTracksFilter(), 1), laneA);
    EXPECT_EQ(f.project->GetIdAtRow(AllTracksFilter(), 3), second->GetId());
    EXPECT_EQ(f.project->CountTrackRows(juce::Uuid::null(), TrackScope_List, AllTracksFilter(), true), 4u);
    EXPECT_EQ(f.project->GetTrackRowIndex(juce::Uuid(), AllTracksFilter()), -1);
}

TEST(ProjectTests, ProcessorNotificationsOfTracksReachProjectListeners)
{
    ProjectFixture f;
    auto bus = f.project->insertTrack(TrackType_Bus, juce::Uuid::null(), juce::Uuid::null());
    ProjectHintRecorder hints(*f.project, f.engineMutex);
    auto& processor = bus->GetMixerSource()->GetMixerProcessor();
    auto& listeners = dynamic_cast<BusTrack&>(*bus).GetProcessorListeners();
    listeners.CallAll([&](IProcessor::Listener& l) { l.ProcessorNotification(processor, 7); });
    ASSERT_FALSE(hints.entries.empty());
    EXPECT_EQ(hints.entries.back().hint, 1);

    // A removed track no longer reaches the project.
    f.project->RemoveTrack(bus->GetId());
    EXPECT_FALSE(listeners.Contains(f.project.get()));
}
} // namespace pryx::test

namespace pryx::test
{
namespace
{
DeviceChannelSetup MakeDeviceSetup(const juce::String& input, std::initializer_list<int> inputBits, int outputs)
{
    DeviceChannelSetup setup;
    setup.inputDeviceName = input;
    for (int bit : inputBits)
        setup.inputChannels.setBit(bit);
    setup.outputChannels.setRange(0, outputs, true);
    return setup;
}
} // namespace

TEST(ProjectTests, DeviceChangesKeepPhysicalInputsOrClamp)
{
    ProjectFixture f;
    Project::ForgetDeviceSetup();
    auto audio = f.project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    auto input = audio->GetInputRoutingInfo();
    ASSERT_NE(input, nullptr);
    input->SetChannel(0);

    // Physical inputs 3 and 4 are logical 0 and 1.
    f.project->OnAudioDeviceChanged(MakeDeviceSetup("In", { 2, 3 }, 2));
    EXPECT_EQ(input->GetChannel(), 0);
    // One more channel below them: the track stays on physical 3/4, now logical 1.
    f.project->OnAudioDeviceChanged(MakeDeviceSetup("In", { 0, 2, 3 }, 2));
    EXPECT_EQ(input->GetChannel(), 1);
    // Another device clamps instead: channel 1 is odd, so it goes to count - 1 = 0.
    f.project->OnAudioDeviceChanged(MakeDeviceSetup("Other", { 0 }, 2));
    EXPECT_EQ(input->GetChannel(), 0);
    EXPECT_TRUE(input->IsMono());
    Project::ForgetDeviceSetup();
}
} // namespace pryx::test

namespace pryx::test
{
TEST(ProjectTests, TemplateCopiesAndAttributeRecords)
{
    ProjectFixture f;
    auto folder = f.project->insertTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
    f.project->insertTrack(TrackType_Instrument, folder->GetId(), juce::Uuid::null());
    TestEngineController otherEngine;
    Project::TemplateRequest request;
    request.trackId = folder->GetId();
    request.graph = std::make_shared<ProcessorGraph>(otherEngine);
    f.project->CollectTrackForTemplate(request);
    ASSERT_EQ(request.tracks.size(), 1u);
    auto* copy = dynamic_cast<TrackGroup*>(request.tracks[0].get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetId(), folder->GetId());
    EXPECT_EQ(copy->GetChildren().size(), 1u);
    request.tracks.clear();
    request.trackId = juce::Uuid();
    f.project->CollectTrackForTemplate(request);
    EXPECT_TRUE(request.tracks.empty());

    auto record = std::make_unique<ProjectAttributesRecord>(juce::JSON::parse(R"({"name":"N","genre":"G","imageChoice":104,"tags":["y","x"]})"));
    f.project->ApplyAttributesRecord(&f.project->GetAttributes(), std::move(record));
    EXPECT_EQ(f.project->GetAttributes().GetName(), "N");
    EXPECT_EQ(f.project->GetAttributes().GetGenre(), "G");
    EXPECT_EQ(f.project->GetAttributes().GetImageChoice(), 104);
    EXPECT_EQ(f.project->GetAttributes().GetTagSet(), (std::set<std::string> { "x", "y" }));
}
} // namespace pryx::test
