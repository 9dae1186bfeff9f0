// Where a track's output goes: the choices the routing menus offer (with their texts and without
// loops), the device channel choices, and route changes that reach the processing graph.
#include "TrackEnvironmentSupport.h"

#include "Controller/RoutingOption.h"
#include "Engine/Source/RoutingInfo.h"
#include "Model/PryxDocument.h"

#include <algorithm>

namespace
{
using namespace pryx;
using namespace pryx::test;

// Master, buses B1 and B2 (B2 feeds B1), folder F holding audio track T, and audio track A.
struct TrackRouting : SelectionFixture
{
    TrackRouting()
    {
        tracks.SetEnvironment(&environment);
        environment.SetChannelCount(6);
        master = f.project->GetOrCreateMasterBus();
        b1 = Add(TrackType_Bus);
        b2 = Add(TrackType_Bus);
        folder = Add(TrackType_Folder);
        t = Add(TrackType_Audio, folder->GetId());
        a = Add(TrackType_Audio);
        tracks.SetTrackName(b1->GetId(), "Drums");
        tracks.SetTrackName(b2->GetId(), "Kit");
        tracks.SetTrackName(folder->GetId(), "Band");
        EXPECT_EQ(tracks.SetTrackOutput(b2->GetId(), b1->GetId(), 0), pz::Result_Success);
    }
    ~TrackRouting() override { tracks.SetEnvironment(nullptr); }

    int64_t Proc(const std::shared_ptr<IPryxTrack>& track) const { return f.ProcessorOf(track); }
    int64_t Sink() const { return f.project->GetSinkProcessorId(); }
    bool Feeds(const std::shared_ptr<IPryxTrack>& from, int64_t to, int pin) const { return f.graph->IsConnected(Proc(from), 0, to, pin); }
    static std::string Numbered(const std::shared_ptr<IPryxTrack>& track)
    {
        return (track->GetNumberText() + " " + track->GetName()).toStdString();
    }
    static std::vector<std::string> Texts(const std::vector<RoutingOption>& options)
    {
        std::vector<std::string> texts;
        for (const auto& option : options)
            texts.push_back(option.displayName);
        return texts;
    }

    TestTrackEnvironment environment { *f.project };
    std::shared_ptr<IPryxTrack> master, b1, b2, folder, t, a;
};

TEST_F(TrackRouting, OutputChoicesLeaveOutLoopsAndNameBusesFoldersAndDevice)
{
    ASSERT_FALSE(b1->GetNumberText().isEmpty());
    struct Row
    {
        std::shared_ptr<IPryxTrack> track;
        std::vector<std::string> texts;
    };
    const std::vector<Row> rows {
        // Inside a folder: every bus, the folder, the device.
        { t, { "None", "Master", Numbered(b1), Numbered(b2), Numbered(folder), "Test Device" } },
        // B2 already feeds B1, so B1 may not feed B2; no track feeds itself.
        { b1, { "None", "Master", "Test Device" } },
        { b2, { "None", "Master", Numbered(b1), "Test Device" } },
        // The master bus goes nowhere but the device.
        { master, { "None", "Test Device" } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.track->GetName().toStdString());
        const auto options = tracks.GetTrackOutputOptions(row.track->GetId());
        EXPECT_EQ(Texts(options), row.texts);
        ASSERT_FALSE(options.empty());
        EXPECT_TRUE(options.front().id.isNull());
        EXPECT_TRUE(options.front().name.empty());
        const auto& device = options.back();
        EXPECT_EQ(device.id, TrackController::GetDeviceOutputId());
        EXPECT_EQ(device.name, device.id.toString().toLowerCase().toStdString());
        EXPECT_EQ(device.name.size(), 32u);
        EXPECT_EQ(device.channelNames.size(), 9u);
        for (size_t i = 1; i + 1 < options.size(); ++i)
        {
            EXPECT_EQ(options[i].name, options[i].displayName);
            EXPECT_TRUE(options[i].channelNames.empty());
        }
    }
    EXPECT_EQ(tracks.GetTrackOutputOptions(t->GetId())[4].id, folder->GetId());
    EXPECT_TRUE(tracks.GetTrackOutputOptions(juce::Uuid()).empty());

    // The metronome's and the preview bus's list: all buses, the master too, then the device.
    EXPECT_EQ(Texts(tracks.GetMasterOutputOptions()), (std::vector<std::string> { "Master", Numbered(b1), Numbered(b2), "Test Device" }));

    environment.deviceName = "";
    environment.channels.clear();
    const auto device = tracks.GetTrackOutputOptions(a->GetId()).back();
    EXPECT_EQ(device.displayName, "N/A");
    EXPECT_TRUE(device.channelNames.empty());
}

TEST_F(TrackRouting, DeviceChannelChoicesArePairsThenSingles)
{
    const auto names = tracks.GetTrackOutputOptions(a->GetId()).back().channelNames;
    const std::map<int, std::string> six { { 0, "Out 1 + Out 2" }, { 1, "Out 3 + Out 4" }, { 2, "Out 5 + Out 6" }, { 3, "Out 1" }, { 4, "Out 2" },
                                           { 5, "Out 3" },         { 6, "Out 4" },         { 7, "Out 5" },         { 8, "Out 6" } };
    EXPECT_EQ(names, six);

    struct Row
    {
        int channels, choice;
        pz::Result result;
        int first, pair;
        bool mono;
    };
    const std::vector<Row> rows {
        { 6, 0, pz::Result_Success, 0, 0, false },   { 6, 2, pz::Result_Success, 4, 2, false },
        { 6, 3, pz::Result_Success, 0, 0, true },    { 6, 4, pz::Result_Success, 1, 0, true },
        { 6, 8, pz::Result_Success, 5, 2, true },    { 6, 9, pz::Result_OutOfRange, -7, -7, false },
        { 6, -1, pz::Result_OutOfRange, -7, -7, false },
        // An odd channel is offered only alone.
        { 3, 0, pz::Result_Success, 0, 0, false },   { 3, 1, pz::Result_Success, 0, 0, true },
        { 3, 3, pz::Result_Success, 2, 1, true },    { 3, 4, pz::Result_OutOfRange, -7, -7, false },
        { 0, 0, pz::Result_OutOfRange, -7, -7, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.channels) + " channels, choice " + std::to_string(row.choice));
        environment.SetChannelCount(row.channels);
        int32_t first = -7, pair = -7;
        bool mono = false;
        EXPECT_EQ(tracks.DecodeOutputChannelIndex(row.choice, first, pair, mono), row.result);
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(pair, row.pair);
        EXPECT_EQ(mono, row.mono);
    }
    environment.SetChannelCount(3);
    tracks.SetTrackOutput(a->GetId(), TrackController::GetDeviceOutputId(), 0);
    EXPECT_EQ(tracks.GetTrackOutputChannelNames(a->GetId()),
              (std::map<int, std::string> { { 0, "Out 1 + Out 2" }, { 1, "Out 1" }, { 2, "Out 2" }, { 3, "Out 3" } }));
}

TEST_F(TrackRouting, RouteChangesReachTheGraph)
{
    const int64_t masterProc = f.project->GetMasterProcessorId();
    ASSERT_TRUE(Feeds(a, masterProc, 0));
    EXPECT_TRUE(tracks.IsTrackOutputToParent(a->GetId()));
    ASSERT_TRUE(Feeds(b2, Proc(b1), 0));

    // To a bus: the old connection goes, the new one comes.
    EXPECT_EQ(tracks.SetTrackOutput(a->GetId(), b1->GetId(), 0), pz::Result_Success);
    EXPECT_TRUE(Feeds(a, Proc(b1), 0));
    EXPECT_FALSE(Feeds(a, masterProc, 0));
    EXPECT_EQ(tracks.GetTrackOutput(a->GetId()), b1->GetId());
    EXPECT_EQ(tracks.GetTrackOutputChannelIndex(a->GetId()), 0);
    EXPECT_FALSE(tracks.IsTrackOutputToParent(a->GetId()));
    EXPECT_TRUE(tracks.GetTrackOutputChannelNames(a->GetId()).empty());

    // A destination that feeds the track already, or the track itself, would close a loop.
    EXPECT_EQ(tracks.SetTrackOutput(b1->GetId(), b2->GetId(), 0), pz::Result_Configuration);
    EXPECT_EQ(tracks.SetTrackOutput(master->GetId(), b1->GetId(), 0), pz::Result_Configuration);
    EXPECT_EQ(tracks.SetTrackOutput(b1->GetId(), b1->GetId(), 0), pz::Result_Configuration);
    EXPECT_EQ(tracks.GetTrackOutput(b1->GetId()), master->GetId());
    EXPECT_TRUE(Feeds(b1, masterProc, 1));
    EXPECT_FALSE(Feeds(b1, Proc(b2), 0));

    // Moving a bus leaves what feeds it alone.
    EXPECT_EQ(tracks.SetTrackOutput(b1->GetId(), TrackController::GetDeviceOutputId(), 1), pz::Result_Success);
    EXPECT_TRUE(Feeds(b1, Sink(), 1));
    EXPECT_FALSE(Feeds(b1, masterProc, 1));
    EXPECT_TRUE(Feeds(b2, Proc(b1), 0));
    EXPECT_TRUE(Feeds(a, Proc(b1), 0));

    // The single device channel 2 of six: the pair of channels 2 and 3.
    EXPECT_EQ(tracks.SetTrackOutput(a->GetId(), TrackController::GetDeviceOutputId(), 5), pz::Result_Success);
    EXPECT_TRUE(Feeds(a, Sink(), 1));
    EXPECT_FALSE(Feeds(a, Proc(b1), 0));
    EXPECT_TRUE(tracks.IsTrackOutputToDevice(a->GetId()));
    EXPECT_EQ(tracks.GetTrackOutputChannelIndex(a->GetId()), 5);
    EXPECT_EQ(tracks.GetTrackOutputChannelNames(a->GetId()).size(), 9u);
    const auto route = tracks.GetTrackRoutingInfo(a->GetId(), false);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->GetOutputChannel(), 2);
    EXPECT_TRUE(route->IsMono());
    EXPECT_EQ(route->GetSecondaryIndex(), 1);

    // A choice the device lacks changes nothing and is no failure.
    EXPECT_EQ(tracks.SetTrackOutput(a->GetId(), TrackController::GetDeviceOutputId(), 9), pz::Result_Success);
    EXPECT_EQ(tracks.GetTrackOutputChannelIndex(a->GetId()), 5);
    EXPECT_TRUE(Feeds(a, Sink(), 1));

    // "None" leaves the output unconnected.
    EXPECT_EQ(tracks.SetTrackOutput(a->GetId(), juce::Uuid::null(), 0), pz::Result_Success);
    EXPECT_TRUE(f.graph->GetDestinations(Proc(a)).empty());
    EXPECT_TRUE(route->GetDestinationId().isNull());
    EXPECT_EQ(route->GetOutputChannel(), 0);
    EXPECT_FALSE(route->IsMono());
    EXPECT_EQ(route->GetSecondaryIndex(), 0);
    EXPECT_FALSE(tracks.IsTrackOutputToParent(a->GetId()));

    // Inside a folder the parent is the folder.
    EXPECT_TRUE(tracks.IsTrackOutputToParent(t->GetId()));
    EXPECT_TRUE(tracks.AreTracksOutputToParents({}));
    EXPECT_FALSE(tracks.AreTracksOutputToParents({ t->GetId(), a->GetId() }));
    tracks.SetTrackOutput(t->GetId(), b2->GetId(), 0);
    EXPECT_FALSE(tracks.IsTrackOutputToParent(t->GetId()));
    EXPECT_TRUE(Feeds(t, Proc(b2), 0));
    EXPECT_FALSE(Feeds(t, Proc(folder), 0));
    tracks.SetTrackOutput(t->GetId(), folder->GetId(), 0);
    EXPECT_TRUE(tracks.IsTrackOutputToParent(t->GetId()));
}

TEST_F(TrackRouting, MissingTrackMetronomeAndPreviewBus)
{
    const juce::Uuid missing;
    EXPECT_EQ(tracks.SetTrackOutput(missing, b1->GetId(), 0), pz::Result_NotFound);
    EXPECT_TRUE(tracks.GetTrackOutput(missing).isNull());
    EXPECT_EQ(tracks.GetTrackOutputChannelIndex(missing), 0);
    EXPECT_EQ(tracks.GetTrackRoutingInfo(missing, false), nullptr);
    EXPECT_FALSE(tracks.IsTrackOutputToDevice(missing));
    EXPECT_TRUE(tracks.GetTrackOutputChannelNames(missing).empty());
    // Bus and folder tracks have no input.
    EXPECT_EQ(tracks.GetTrackRoutingInfo(b1->GetId(), true), nullptr);
    EXPECT_NE(tracks.GetTrackRoutingInfo(a->GetId(), true), nullptr);

    // This project has no metronome; no project has a preview bus yet.
    EXPECT_EQ(tracks.SetMetronomeOutput(b1->GetId(), 0), pz::Result_NotFound);
    EXPECT_TRUE(tracks.GetMetronomeOutput().isNull());
    EXPECT_EQ(tracks.GetMetronomeRoutingInfo(), nullptr);
    EXPECT_EQ(tracks.SetPreviewBusOutput(b1->GetId(), 0), pz::Result_NotFound);
    EXPECT_TRUE(tracks.GetPreviewBusOutput().isNull());
}

// The metronome as a document's file parts make it, in the project's graph.
class MetronomeProjectServices final : public DefaultProjectServices
{
public:
    explicit MetronomeProjectServices(DocumentFileParts& fileParts) : parts(fileParts) {}
    IProjectFileParts* GetFileParts() override { return &parts; }

private:
    DocumentFileParts& parts;
};

TEST(TrackRoutingMetronome, MetronomeFollowsItsRouteIntoTheGraph)
{
    InstalledClock clock;
    TestEngineController engine;
    const auto graph = std::make_shared<ProcessorGraph>(engine);
    DocumentFileParts parts(*engine.GetTimeManager(), &engine, graph);
    Project project(graph, std::make_shared<MetronomeProjectServices>(parts));
    project.GetOrCreateMasterBus();
    const auto bus = project.insertTrack(TrackType_Bus, juce::Uuid::null(), juce::Uuid::null());
    FixedProject source;
    source.project = &project;
    TrackController tracks(source);
    TestTrackEnvironment environment(project);
    environment.SetChannelCount(4);
    tracks.SetEnvironment(&environment);
    ProjectHintRecorder hints(project, engine.GetEngineMutex());

    const int64_t metronome = parts.GetMetronomeProcessorId();
    const int64_t sink = project.GetSinkProcessorId();
    ASSERT_GE(metronome, 0);
    ASSERT_TRUE(graph->IsConnected(metronome, 0, sink, 0));
    ASSERT_NE(tracks.GetMetronomeRoutingInfo(), nullptr);

    // The second device pair: the sink's second input.
    EXPECT_EQ(tracks.SetMetronomeOutput(TrackController::GetDeviceOutputId(), 1), pz::Result_Success);
    EXPECT_EQ(tracks.GetMetronomeOutput(), TrackController::GetDeviceOutputId());
    EXPECT_TRUE(graph->IsConnected(metronome, 0, sink, 1));
    EXPECT_FALSE(graph->IsConnected(metronome, 0, sink, 0));
    const auto reconnected = std::count_if(hints.entries.begin(), hints.entries.end(), [](const auto& e) { return e.hint == 21; });
    EXPECT_EQ(reconnected, 1);

    EXPECT_EQ(tracks.SetMetronomeOutput(bus->GetId(), 0), pz::Result_Success);
    EXPECT_EQ(tracks.GetMetronomeOutput(), bus->GetId());
    EXPECT_TRUE(graph->IsConnected(metronome, 0, bus->GetMixerSource()->GetMixerProcessor().GetProcessorId(), 0));
    EXPECT_FALSE(graph->IsConnected(metronome, 0, sink, 1));
    tracks.SetEnvironment(nullptr);
}
} // namespace
