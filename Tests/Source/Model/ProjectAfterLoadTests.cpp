// What a project does once its file has been read: routes to the device fitted to the outputs the
// device has now, a current track that is gone forgotten, progress shown while it loads, and
// damaged files refused without losing the open project.
#include "AutomationTestSupport.h"
#include "ProjectTestSupport.h"

#include "Model/PryxDocument.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace pryx::test
{
namespace
{
class ProgressRecordingServices final : public DefaultProjectServices
{
public:
    bool IsTrackNumberingIndexed() override { return true; }
    void SetLoadProgressText(const juce::String& text) override { events.push_back(text); }
    void SetLoadProgress(int64_t done, int64_t total) override { events.push_back(juce::String(done) + "/" + juce::String(total)); }

    std::vector<juce::String> events;
};

struct ProjectAfterLoadTests : ::testing::Test
{
    ProjectAfterLoadTests()
    {
        Project::ForgetDeviceSetup();
        root = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("ProjectAfterLoadTests", "", false);
        root.createDirectory();
    }
    ~ProjectAfterLoadTests() override
    {
        // The device memory is process-wide: later tests start from "no device seen".
        Project::ForgetDeviceSetup();
        root.deleteRecursively();
    }

    std::unique_ptr<PryxDocument> MakeDocument()
    {
        auto doc = std::make_unique<PryxDocument>(graph, clock, services, ".qop", "*.qop", "Open Project", "Save Project", "Pryx", "1.0.0");
        doc->NewProject({});
        return doc;
    }

    juce::File Save(PryxDocument& doc, const juce::String& name)
    {
        const juce::File file = root.getChildFile(name).getChildFile(name + ".qop");
        EXPECT_TRUE(doc.saveDocument(file).wasOk());
        return file;
    }

    static void TellDevice(Project& project, int outputs)
    {
        DeviceChannelSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = "Test Device";
        setup.inputChannels.setRange(0, 2, true);
        setup.outputChannels.setRange(0, outputs, true);
        project.OnAudioDeviceChanged(setup);
    }

    static std::vector<uint8_t> Bytes(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        const auto* data = static_cast<const uint8_t*>(block.getData());
        return std::vector<uint8_t>(data, data + block.getSize());
    }

    juce::File root;
    AutomationTest::Clock clock;
    TestEngineController engine;
    std::recursive_mutex& engineMutex = engine.GetEngineMutex();
    std::shared_ptr<ProcessorGraph> graph = std::make_shared<ProcessorGraph>(engine);
    std::shared_ptr<ProgressRecordingServices> services = std::make_shared<ProgressRecordingServices>();
};

int64_t ProcessorOf(const std::shared_ptr<IPryxTrack>& track)
{
    return track->GetMixerSource()->GetMixerProcessor().GetProcessorId();
}
} // namespace

TEST_F(ProjectAfterLoadTests, RoutesToTheDeviceAreFittedToItsOutputsOnLoad)
{
    struct Case
    {
        std::optional<int> outputs; // none: no device has been seen
        int32_t channel, pin;
        bool mono;
    };
    // Saved: a stereo route to outputs 5/6 (channel 4, pair 2) and a mono route to output 7.
    const std::vector<Case> stereoCases {
        { std::nullopt, 4, 2, false }, { 8, 4, 2, false }, { 6, 4, 2, false }, { 2, 0, 0, false }, { 1, 0, 0, true },
    };
    const std::vector<Case> monoCases {
        { std::nullopt, 6, 3, true }, { 8, 6, 3, true }, { 6, 4, 2, true }, { 2, 0, 0, true }, { 1, 0, 0, true },
    };

    auto source = MakeDocument();
    Project& saved = *source->GetProject();
    saved.GetOrCreateMasterBus();
    auto stereo = saved.insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    auto mono = saved.insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    auto toBus = saved.insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    const auto setRoute = [](const std::shared_ptr<IPryxTrack>& track, int32_t channel, bool isMono)
    {
        auto route = track->GetOutputRoutingInfo();
        route->SetTargetId(Project::GetSinkUniqueId());
        route->SetChannel(channel);
        route->SetTargetInputPin(channel / 2);
        route->SetMono(isMono);
    };
    setRoute(stereo, 4, false);
    setRoute(mono, 6, true);
    // A route to the master bus keeps its channel field whatever the device.
    toBus->GetOutputRoutingInfo()->SetChannel(6);
    const juce::File file = Save(*source, "Routes");

    for (size_t i = 0; i < stereoCases.size(); ++i)
    {
        SCOPED_TRACE(stereoCases[i].outputs.value_or(-1));
        Project::ForgetDeviceSetup();
        auto doc = MakeDocument();
        if (stereoCases[i].outputs)
            TellDevice(*doc->GetProject(), *stereoCases[i].outputs);
        ASSERT_TRUE(doc->loadDocument(file).wasOk());
        Project& loaded = *doc->GetProject();
        for (const auto& [id, expected] : { std::pair { stereo->GetId(), stereoCases[i] }, std::pair { mono->GetId(), monoCases[i] } })
        {
            auto track = loaded.GetTrack(id);
            ASSERT_NE(track, nullptr);
            auto route = track->GetOutputRoutingInfo();
            EXPECT_EQ(route->GetTargetId(), Project::GetSinkUniqueId());
            EXPECT_EQ(route->GetChannel(), expected.channel);
            EXPECT_EQ(route->GetTargetInputPin(), expected.pin);
            EXPECT_EQ(route->IsMono(), expected.mono);
            // Connected to the sink on the fitted output pair.
            EXPECT_TRUE(graph->IsConnected(ProcessorOf(track), 0, loaded.GetSinkProcessorId(), expected.pin));
        }
        auto bus = loaded.GetTrack(toBus->GetId())->GetOutputRoutingInfo();
        EXPECT_EQ(bus->GetTargetId(), loaded.GetMasterBusId());
        EXPECT_EQ(bus->GetChannel(), 6);
        // The sink keeps one input pin per stereo output pair of the device, at least one.
        const int sinkPins = loaded.GetSink()->GetNumInputPins();
        const std::map<int, int> mostPins { { 8, 4 }, { 6, 3 }, { 2, 1 }, { 1, 1 } };
        if (stereoCases[i].outputs)
        {
            EXPECT_LE(sinkPins, mostPins.at(*stereoCases[i].outputs));
        }
        if (stereoCases[i].outputs == 2 || stereoCases[i].outputs == 1)
        {
            EXPECT_EQ(sinkPins, 1);
        }
    }
}

TEST_F(ProjectAfterLoadTests, CurrentTrackSurvivesOnlyWhileItsTrackExists)
{
    for (const bool removeFirst : { false, true })
    {
        SCOPED_TRACE(removeFirst);
        auto source = MakeDocument();
        Project& saved = *source->GetProject();
        saved.GetOrCreateMasterBus();
        auto current = saved.insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
        saved.insertTrack(TrackType_Instrument, juce::Uuid::null(), juce::Uuid::null());
        const juce::Uuid currentId = current->GetId();
        saved.SetCurrentTrackId(currentId);
        // Removing the track leaves its id stored until someone asks, so it reaches the file.
        if (removeFirst)
        {
            ASSERT_EQ(saved.RemoveTrack(currentId), pz::Result_Success);
        }
        const juce::File file = Save(*source, removeFirst ? "Stale" : "Kept");
        const juce::String hex = currentId.toString();
        const auto contains = [&hex](const std::vector<uint8_t>& bytes)
        { return std::search(bytes.begin(), bytes.end(), hex.toRawUTF8(), hex.toRawUTF8() + hex.length()) != bytes.end(); };
        ASSERT_TRUE(contains(Bytes(file)));

        auto doc = MakeDocument();
        ASSERT_TRUE(doc->loadDocument(file).wasOk());
        // Saved again straight away (nothing has asked for the current track), a stale id is gone.
        const juce::File again = Save(*doc, removeFirst ? "StaleAgain" : "KeptAgain");
        EXPECT_EQ(contains(Bytes(again)), !removeFirst);
        EXPECT_EQ(doc->GetProject()->GetCurrentTrackId(), removeFirst ? juce::Uuid::null() : currentId);
    }
}

TEST_F(ProjectAfterLoadTests, AMainOutputThatLeadsNowhereGoesToTheMasterBusAndSendsStay)
{
    auto source = MakeDocument();
    Project& saved = *source->GetProject();
    saved.GetOrCreateMasterBus();
    auto bus = saved.insertTrack(TrackType_Bus, juce::Uuid::null(), juce::Uuid::null());
    auto track = saved.insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    {
        std::scoped_lock lock(engineMutex);
        auto strip = std::dynamic_pointer_cast<MixerSource>(track->GetMixerSource());
        ASSERT_NE(strip, nullptr);
        strip->AddSend(ProcessorOf(bus), juce::Uuid::null());
    }
    // A track cannot feed itself: its main output cannot be connected after a load.
    track->GetOutputRoutingInfo()->SetTargetId(track->GetId());
    const juce::File file = Save(*source, "Dangling");

    auto doc = MakeDocument();
    ASSERT_TRUE(doc->loadDocument(file).wasOk());
    Project& loaded = *doc->GetProject();
    auto reloaded = loaded.GetTrack(track->GetId());
    auto route = reloaded->GetOutputRoutingInfo();
    EXPECT_EQ(route->GetTargetId(), loaded.GetMasterBusId());
    EXPECT_EQ(route->GetTargetProcessorId(), loaded.GetMasterProcessorId());
    EXPECT_TRUE(graph->IsConnected(ProcessorOf(reloaded), 0, loaded.GetMasterProcessorId(), 0));
    auto strip = std::dynamic_pointer_cast<MixerSource>(reloaded->GetMixerSource());
    ASSERT_EQ(strip->GetSends().size(), 1u);
    const int sendPin = strip->GetSends().front().pin;
    EXPECT_EQ(strip->GetNumOutputPins(), 2);
    // Processor ids live only at run time: the send finds the reloaded bus by its Uuid.
    EXPECT_EQ(strip->GetOutputPin(sendPin)->GetRoutingInfo()->GetTargetId(), bus->GetId());
    EXPECT_NE(strip->FindSend(ProcessorOf(loaded.GetTrack(bus->GetId())), juce::Uuid::null()), nullptr);
}

TEST_F(ProjectAfterLoadTests, LoadReportsMetadataThenEachTrackInOrder)
{
    auto source = MakeDocument();
    Project& saved = *source->GetProject();
    saved.GetOrCreateMasterBus();
    auto folder = saved.insertTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
    saved.insertTrack(TrackType_Audio, folder->GetId(), juce::Uuid::null());
    const juce::File file = Save(*source, "Progress");

    services->events.clear();
    auto doc = MakeDocument();
    ASSERT_TRUE(doc->loadDocument(file).wasOk());
    const std::vector<juce::String> expected {
        "Loading metadata...",
        "Loading track 1 of 3...", "0/3",
        "Loading track 2 of 3...", "1/3",
        "Loading track 3 of 3...", "2/3",
        "3/3",
    };
    EXPECT_EQ(services->events, expected);

    // Saving reports nothing.
    services->events.clear();
    Save(*doc, "ProgressAgain");
    EXPECT_TRUE(services->events.empty());
}

TEST_F(ProjectAfterLoadTests, DamagedDocumentsAreRefusedCleanlyAndTheOpenProjectStays)
{
    auto source = MakeDocument();
    Project& saved = *source->GetProject();
    saved.GetOrCreateMasterBus();
    auto folder = saved.insertTrack(TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
    saved.insertTrack(TrackType_Instrument, folder->GetId(), juce::Uuid::null());
    saved.insertTrack(TrackType_Bus, folder->GetId(), juce::Uuid::null());
    saved.insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    saved.SetCurrentTrackId(folder->GetId());
    const juce::File file = Save(*source, "Sweep");
    const auto bytes = Bytes(file);
    ASSERT_GT(bytes.size(), 200u);

    auto doc = MakeDocument();
    ASSERT_TRUE(doc->loadDocument(file).wasOk());
    const juce::File damaged = root.getChildFile("Damaged.qop");

    // Returns whether the load was taken; a refused one must leave the open project as it was.
    const auto load = [&](const std::vector<uint8_t>& content)
    {
        Project* open = doc->GetProject();
        std::vector<juce::Uuid> openTracks;
        for (const auto& track : open->GetAllTracks())
            openTracks.push_back(track->GetId());
        const int64_t openMaster = open->GetMasterProcessorId();
        damaged.replaceWithData(content.data(), content.size());
        const juce::Result result = doc->loadDocument(damaged);
        EXPECT_NE(doc->GetProject(), nullptr);
        if (result.wasOk())
            return true;
        const juce::String message = result.getErrorMessage();
        EXPECT_TRUE(message == "Error: Unable to load project" || message == "Project version is not compatible") << message;
        EXPECT_EQ(doc->GetProject(), open);
        std::vector<juce::Uuid> nowTracks;
        for (const auto& track : doc->GetProject()->GetAllTracks())
            nowTracks.push_back(track->GetId());
        EXPECT_EQ(nowTracks, openTracks);
        EXPECT_EQ(graph->GetMasterProcessorId(), openMaster);
        return false;
    };

    // Every cut loses at least the table at the end.
    const size_t step = std::max<size_t>(1, bytes.size() / 48);
    for (size_t cut = 0; cut < bytes.size(); cut += step)
    {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        EXPECT_FALSE(load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))));
    }
    for (size_t cut : { bytes.size() - 1, bytes.size() - 13 })
        EXPECT_FALSE(load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))));

    // A flipped byte may land in a name or a level and still load; it must never crash or take a
    // half-read project.
    juce::Random random(20261216);
    int refused = 0;
    for (int i = 0; i < 96; ++i)
    {
        auto corrupted = bytes;
        const size_t at = static_cast<size_t>(random.nextInt(static_cast<int>(bytes.size())));
        corrupted[at] ^= static_cast<uint8_t>(1 + random.nextInt(255));
        SCOPED_TRACE("flip at " + std::to_string(at));
        refused += load(corrupted) ? 0 : 1;
    }
    EXPECT_GT(refused, 0);

    // The intact file still loads afterwards.
    EXPECT_TRUE(doc->loadDocument(file).wasOk());
    EXPECT_EQ(doc->GetProject()->GetTrackCount(), 5u);
}
} // namespace pryx::test
