#include "Controller/ViewController.h"

#include "Controller/PryxController.h"
#include "Controller/TrackController.h"
#include "Engine/Source/CVUMeterClient.h"
#include "Document/DocumentTestSupport.h"
#include "Model/IPryxTrack.h"
#include "Model/Project.h"
#include "UlvoBasicStream.h"
#include "UlvoPersistDDX.h"
#include "UlvoPersistTOC.h"
#include "View/MainComponent.h"
#include "View/PianoRoll/PRVController.h"
#include "View/ViewStates.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using pz::UlvoPersist::UlvoMemoryStream;
using pz::UlvoPersist::UlvoPersistDDX;

pz::Result Save(pryx::ViewController& views, UlvoMemoryStream& stream)
{
    UlvoPersistDDX ddx(&stream, true, true);
    return views.PersistViewState(ddx);
}

pz::Result Load(pryx::ViewController& views, UlvoMemoryStream& stream)
{
    UlvoPersistDDX ddx(&stream, false, true);
    return views.PersistViewState(ddx);
}

uint64_t Position(UlvoMemoryStream& stream)
{
    uint64_t position = 0;
    stream.Tell(&position);
    return position;
}

pryx::View::TracksViewValue SomeTracksLayout()
{
    pryx::View::TracksViewValue value;
    value.headerWidth = 280;
    value.panes[1] = { true, 90 };
    value.flag = false;
    value.rowHeight = 72;
    value.offset = 5;
    value.filterKinds = 3;
    value.filterContent = 2;
    value.filterOutput = false;
    return value;
}

pryx::View::DockingLayoutValue SomeDockingLayout()
{
    pryx::View::DockingLayoutValue value;
    value.layout.dockInfos.emplace_back(juce::Uuid("0123456789abcdef0123456789abcdef"), 1, 1, true,
                                        juce::Rectangle<int>(0, 40, 300, 600));
    value.layout.dockInfos.emplace_back(juce::Uuid("fedcba9876543210fedcba9876543210"), 4, 2, false,
                                        juce::Rectangle<int>(0, 0, 800, 200));
    return value;
}

// Gives every state with fields a value other than its default.
void ChangeLayout(pryx::View::ViewStates& states)
{
    states.docking.SetCurrent(SomeDockingLayout());
    states.sidePanel.SetCurrent({ 3 });
    states.tracksView.SetCurrent(SomeTracksLayout());
    states.lyricsPrompterFrame.SetCurrent({ 0.25 });
}

void ExpectDefaultLayout(pryx::View::ViewStates& states)
{
    EXPECT_EQ(states.sidePanel.GetCurrent(), pryx::View::SidePanelValue {});
    EXPECT_EQ(states.tracksView.GetCurrent(), pryx::View::TracksViewValue {});
    EXPECT_EQ(states.lyricsPrompterFrame.GetCurrent(), pryx::View::LyricsPrompterFrameValue {});
    EXPECT_EQ(states.docking.GetCurrent(), pryx::View::DockingLayoutValue {});
}

// A chunk written by hand: id, version and body bytes.
void WriteChunk(UlvoMemoryStream& stream, uint32_t chunkId, uint16_t version, const std::vector<uint8_t>& body)
{
    pz::UlvoPersist::UlvoChunkHeader header(stream);
    ASSERT_EQ(header.WriteChunkHeader(version, chunkId), pz::Result_Success);
    if (! body.empty())
    {
        ASSERT_EQ(stream.Write(body.data(), body.size()), pz::Result_Success);
    }
    header.runningSize += body.size();
    ASSERT_EQ(header.Finish(), pz::Result_Success);
}

// Stands for the project document's chunk, which the layout follows in a project file.
class DocumentChunk final : public pz::UlvoPersist::UlvoPersistObject<DocumentChunk>
{
public:
    int32_t value = 0;
    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("docu"); }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t, UlvoPersistDDX& ddx) override { return ddx.Xfer(value); }
};

// The view controller of a started program: it has its main window and main component.
class ViewControllerTest : public pryx::test::DocumentTest
{
protected:
    pryx::ViewController& Views() { return *top->GetViewController(); }

    // A second view controller with views of its own, as a later run of the program has.
    std::unique_ptr<pryx::ViewController> MakeOtherViews()
    {
        auto other = std::make_unique<pryx::ViewController>(*top);
        other->CreateMainWindow();
        return other;
    }
};
} // namespace

TEST_F(ViewControllerTest, TheLayoutComesBackWithTheProjectAndClearsTheModifiedMark)
{
    ASSERT_NE(Views().GetMainComponent(), nullptr);
    ChangeLayout(Views().GetViewStates());

    UlvoMemoryStream stream;
    ASSERT_EQ(Save(Views(), stream), pz::Result_Success);
    // One top-level chunk "view" of version 2 fills the stream.
    const auto& bytes = stream.GetBuffer();
    ASSERT_GE(bytes.size(), 14u);
    uint64_t size = 0;
    uint32_t id = 0;
    uint16_t version = 0;
    std::memcpy(&size, bytes.data(), 8);
    std::memcpy(&id, bytes.data() + 8, 4);
    std::memcpy(&version, bytes.data() + 12, 2);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(id, 0x76696577u);
    EXPECT_EQ(version, 2);

    auto other = MakeOtherViews();
    other->SetViewStateModified(true);
    stream.Seek(0);
    ASSERT_EQ(Load(*other, stream), pz::Result_Success);
    EXPECT_EQ(Position(stream), bytes.size());
    EXPECT_FALSE(other->IsViewStateModified());
    auto& loaded = other->GetViewStates();
    EXPECT_EQ(loaded.sidePanel.GetCurrent().page, 3);
    EXPECT_EQ(loaded.tracksView.GetCurrent(), SomeTracksLayout());
    EXPECT_EQ(loaded.lyricsPrompterFrame.GetCurrent().position, 0.25);
    EXPECT_EQ(loaded.docking.GetCurrent(), SomeDockingLayout());
    EXPECT_FALSE(loaded.tracksView.GetPending().has_value());
}

TEST_F(ViewControllerTest, ALoadKeepsTheDefaultLayoutForMissingOldRejectedOrDamagedStates)
{
    UlvoMemoryStream saved;
    ChangeLayout(Views().GetViewStates());
    ASSERT_EQ(Save(Views(), saved), pz::Result_Success);
    const std::vector<uint8_t> good = saved.GetBuffer();
    const uint32_t viewId = pryx::ViewController::ChunkId;

    struct Case
    {
        const char* name;
        std::function<void(UlvoMemoryStream&)> write;
        bool consumed;              // the load steps over what was written
        bool sidePanelRead;         // the side panel's layout (third state) was taken
        bool tracksViewRead;        // the tracks view's layout (fourth state) was taken
        bool dockingRead = false;   // the docking layout (second state) was taken
    };
    // The good file with the n-th occurrence of a chunk id changed.
    const auto damageChunkId = [&](const char (&code)[5], int occurrence) {
        std::vector<uint8_t> bytes = good;
        const uint32_t id = pz::UlvoPersist::MakeChunkId(code);
        for (size_t i = 0; i + 4 <= bytes.size(); ++i)
            if (std::memcmp(bytes.data() + i, &id, 4) == 0 && occurrence-- == 0)
            {
                bytes[i] ^= 0xff;
                break;
            }
        return bytes;
    };
    const std::vector<Case> cases = {
        { "no chunk at all", [](UlvoMemoryStream&) {}, false, false, false },
        { "another chunk follows", [](UlvoMemoryStream& s) { WriteChunk(s, pz::UlvoPersist::MakeChunkId("toc1"), 0, { 1, 2, 3 }); },
          false, false, false },
        { "a chunk that runs past the end",
          [&](UlvoMemoryStream& s) { s.Write(good.data(), good.size() - 1); }, false, false, false },
        { "version 0 of the layout", [&](UlvoMemoryStream& s) { WriteChunk(s, viewId, 0, { 9, 9, 9, 9 }); }, true, false, false },
        { "a rejected tracks layout",
          [&](UlvoMemoryStream& s) {
              auto views = MakeOtherViews();
              ChangeLayout(views->GetViewStates());
              auto bad = SomeTracksLayout();
              bad.filterKinds = 99;
              views->GetViewStates().tracksView.SetCurrent(bad);
              Save(*views, s);
          },
          true, true, false, true },
        { "a damaged side-panel state ends the read there",
          [&](UlvoMemoryStream& s) {
              // The third state's chunk id no longer matches.
              const auto bytes = damageChunkId("spvi", 0);
              s.Write(bytes.data(), bytes.size());
          },
          true, false, false, true },
        { "a damaged docking record costs only the docking layout",
          [&](UlvoMemoryStream& s) {
              const auto bytes = damageChunkId("dkin", 1);
              s.Write(bytes.data(), bytes.size());
          },
          true, true, true },
        { "an intact file", [&](UlvoMemoryStream& s) { s.Write(good.data(), good.size()); }, true, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UlvoMemoryStream stream;
        c.write(stream);
        const uint64_t written = Position(stream);
        stream.Seek(0);
        auto views = MakeOtherViews();
        ChangeLayout(views->GetViewStates());
        EXPECT_EQ(Load(*views, stream), pz::Result_Success);
        EXPECT_EQ(Position(stream), c.consumed ? written : 0u);
        auto& states = views->GetViewStates();
        if (! c.consumed)
        {
            // Nothing was read: the views keep what they show.
            EXPECT_EQ(states.sidePanel.GetCurrent().page, 3);
            continue;
        }
        EXPECT_EQ(states.sidePanel.GetCurrent(), c.sidePanelRead ? pryx::View::SidePanelValue { 3 } : pryx::View::SidePanelValue {});
        EXPECT_EQ(states.tracksView.GetCurrent(), c.tracksViewRead ? SomeTracksLayout() : pryx::View::TracksViewValue {});
        EXPECT_EQ(states.docking.GetCurrent(), c.dockingRead ? SomeDockingLayout() : pryx::View::DockingLayoutValue {});
    }
}

TEST_F(ViewControllerTest, WithoutAMainComponentTheExchangeAnswersOneWritesTheDefaultsAndStepsOverOnLoad)
{
    pryx::ViewController headless(*top);
    ASSERT_EQ(headless.GetMainComponent(), nullptr);
    ChangeLayout(headless.GetViewStates());

    UlvoMemoryStream stream;
    EXPECT_EQ(Save(headless, stream), pz::Result_Error);
    const uint64_t written = Position(stream);
    ASSERT_GT(written, 14u);

    // The chunk is complete: views read it back, and it holds the default layout.
    auto views = MakeOtherViews();
    ChangeLayout(views->GetViewStates());
    stream.Seek(0);
    EXPECT_EQ(Load(*views, stream), pz::Result_Success);
    EXPECT_EQ(Position(stream), written);
    ExpectDefaultLayout(views->GetViewStates());

    // A headless load steps over the chunk and leaves its own states alone.
    stream.Seek(0);
    EXPECT_EQ(Load(headless, stream), pz::Result_Error);
    EXPECT_EQ(Position(stream), written);
    EXPECT_EQ(headless.GetViewStates().sidePanel.GetCurrent().page, 3);
}

TEST_F(ViewControllerTest, CreatingTheMainWindowAgainChangesNothingAndClosingKeepsTheWindow)
{
    auto* component = Views().GetMainComponent();
    auto* window = Views().GetMainWindow();
    Views().GetViewStates().sidePanel.SetCurrent({ 3 });
    EXPECT_EQ(Views().CreateMainWindow(), pz::Result_Success);
    EXPECT_EQ(Views().GetMainComponent(), component);
    EXPECT_EQ(Views().GetMainWindow(), window);
    EXPECT_EQ(Views().GetViewStates().sidePanel.GetCurrent().page, 3);

    Views().CloseMainWindow();
    EXPECT_EQ(Views().GetMainComponent(), nullptr);
    EXPECT_EQ(Views().GetMainWindow(), window);
    ASSERT_NE(Views().GetPRVController(), nullptr);
    EXPECT_TRUE(Views().GetPRVController()->IsClosed());
}

TEST(ViewControllerColours, NamedColoursAreLookedUpExactlyWithTheirFallbacks)
{
    using V = pryx::ViewController;
    EXPECT_EQ(V::GetZoomReference(), std::nextafter(66150.0, 0.0));
    EXPECT_EQ(V::GetColourName(7), juce::String());
    EXPECT_EQ(V::GetColourName(6), "Cyan");
    EXPECT_EQ(V::GetColour(-1).getARGB(), 0u);
    EXPECT_EQ(V::GetColour(1).getARGB(), 0xff2f93f6u);
    EXPECT_EQ(V::GetColourByName("blue").getARGB(), 0xfff12c18u);
    EXPECT_EQ(V::GetColourIndexByName("blue"), -1);
    EXPECT_EQ(V::GetColourIndexByName("Blue"), 1);
    EXPECT_EQ(V::GetColourIndex(juce::Colour(0xff00c37du)), 4);
    EXPECT_EQ(V::GetColourIndex(juce::Colour(0x8000c37du)), -1);

    struct Case
    {
        uint32_t argb;
        const char* nearest;
    };
    const Case cases[] = {
        { 0xfff02d19, "Red" },
        // Orange (255,105,13) and Yellow (255,175,19) are both 1234 away: the lower index wins.
        { 0xffff8c10, "Orange" },
        // Alpha plays no part.
        { 0x0000c6d0, "Cyan" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(V::GetNearestColourName(juce::Colour(c.argb)), c.nearest) << std::hex << c.argb;
}

TEST(ViewControllerHeights, FitShareTheVisibleHeightAmongTheOtherRows)
{
    struct Case
    {
        uint32_t visible, output, rows;
        int expected;
    };
    const Case cases[] = {
        { 400, 100, 4, 100 },  // three rows share what the output track leaves
        { 400, 100, 1, 300 },  // only the output row: no division
        { 100, 40, 10, 24 },   // never below 24
    };
    for (const auto& c : cases)
        EXPECT_EQ(pryx::ViewController::FitTrackHeight(c.visible, c.output, c.rows), c.expected)
            << c.visible << " " << c.output << " " << c.rows;
}

TEST_F(ViewControllerTest, HeightCommandsSizeEveryTrackButTheOutputAndKeepLanesAtLeast36)
{
    auto* tracks = top->GetTrackController();
    auto* project = model->GetProject();
    ASSERT_NE(tracks, nullptr);
    auto first = project->insertTrack(1, juce::Uuid::null(), juce::Uuid());
    auto second = project->insertTrack(1, juce::Uuid::null(), juce::Uuid());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const juce::Uuid lane = first->AddDefaultLane();
    first->SetHeight(90, true);
    auto master = project->GetOrCreateMasterBus();
    const int masterHeight = master->GetCurrentHeight();

    Views().SetTrackHeightMode(152); // "Minimum"
    EXPECT_EQ(Views().GetTrackHeightMode(), 2);
    EXPECT_EQ(first->GetCurrentHeight(), 24);
    EXPECT_EQ(second->GetCurrentHeight(), 24);
    ASSERT_FALSE(lane.isNull());
    EXPECT_EQ(first->GetAutomationLaneHeight(lane), 36);
    EXPECT_EQ(master->GetCurrentHeight(), masterHeight);
    EXPECT_EQ(Views().GetLastTrackHeight(), 24);

    Views().SetTrackHeightMode(153); // "Tall"
    EXPECT_EQ(first->GetCurrentHeight(), 128);
    EXPECT_EQ(Views().GetLastTrackHeight(), 128);

    // An unknown command re-applies the current mode; "Restore" gives back the stored heights.
    Views().SetTrackHeightMode(999);
    EXPECT_EQ(Views().GetTrackHeightMode(), 3);
    Views().SetTrackHeightMode(150);
    EXPECT_EQ(first->GetCurrentHeight(), 90);
}

TEST_F(ViewControllerTest, MessageBoxKindsAnswerWithTheirButtonNumbers)
{
    using Answer = pryx::IUserPrompts::Answer;
    struct Case
    {
        int kind;
        std::function<void()> script;
        int expected;
    };
    const std::vector<Case> cases = {
        { 1, [&] { prompts->yesNo.push_back(true); }, 1 },
        { 1, [&] { prompts->yesNo.push_back(false); }, 0 },
        { 2, [&] { prompts->yesNo.push_back(true); }, 1 },
        { 2, [&] { prompts->yesNo.push_back(false); }, 0 },
        { 3, [&] { prompts->yesNoCancel.push_back(Answer::Yes); }, 1 },
        { 3, [&] { prompts->yesNoCancel.push_back(Answer::No); }, 2 },
        { 3, [&] { prompts->yesNoCancel.push_back(Answer::Cancel); }, 0 },
    };
    for (const auto& c : cases)
    {
        c.script();
        prompts->asked.clear();
        EXPECT_EQ(Views().ShowMessageBoxForActiveWindow(c.kind, 2, "Title", "Message"), c.expected) << c.kind;
        ASSERT_EQ(prompts->asked.size(), 1u);
        EXPECT_EQ(prompts->asked[0], "Title|Message");
    }
}

TEST_F(ViewControllerTest, MeterClientsComeFromTheTrackStripOrTheOutputAndFoldersFollowTheExpandCommand)
{
    auto* project = model->GetProject();
    auto track = project->insertTrack(1, juce::Uuid::null(), juce::Uuid());
    auto folder = project->insertTrack(4, juce::Uuid::null(), juce::Uuid());
    ASSERT_NE(track, nullptr);
    ASSERT_NE(folder, nullptr);

    pryx::CVUMeterClient* client = nullptr;
    EXPECT_EQ(Views().AddTrackMeterClient(track->GetId(), 4, &client), pz::Result_NotFound);
    EXPECT_EQ(Views().AddTrackMeterClient(juce::Uuid(), 2, &client), pz::Result_NotFound);
    for (const bool master : { false, true })
    {
        client = nullptr;
        const auto added = master ? Views().AddMasterMeterClient(2, &client) : Views().AddTrackMeterClient(track->GetId(), 2, &client);
        ASSERT_EQ(added, pz::Result_Success) << master;
        ASSERT_NE(client, nullptr);
        const std::unique_ptr<pryx::CVUMeterClient> owned(client);
        const auto removed = master ? Views().RemoveMasterMeterClient(2, client) : Views().RemoveTrackMeterClient(track->GetId(), 2, client);
        EXPECT_NE(removed, pz::Result_NotFound);
    }

    auto* tracks = top->GetTrackController();
    for (const bool expanded : { false, true })
    {
        Views().SetAllTrackFoldersExpanded(expanded);
        EXPECT_EQ(Views().GetTrackFoldersExpanded(), expanded);
        EXPECT_EQ(tracks->IsFolderExpanded(folder->GetId()), expanded);
    }
}

TEST_F(ViewControllerTest, AProjectFileCarriesTheLayoutAfterTheDocumentAndOneWithoutItStillReads)
{
    const uint32_t docu = pz::UlvoPersist::MakeChunkId("docu");
    const auto write = [&](const juce::File& file, pryx::ViewController* views) {
        pz::Result open = pz::Result_Error;
        pz::UlvoPersist::UlvoFileStreamTOC stream(file, true, docu, &open);
        ASSERT_EQ(open, pz::Result_Success);
        DocumentChunk document;
        document.value = 42;
        ASSERT_EQ(document.SaveObject(&stream, true), pz::Result_Success);
        if (views != nullptr)
        {
            UlvoPersistDDX ddx(&stream, true, true);
            views->PersistViewState(ddx);
        }
        ASSERT_EQ(stream.Flush(), pz::Result_Success);
    };
    const auto read = [&](const juce::File& file, pryx::ViewController& views) {
        pz::Result open = pz::Result_Error;
        pz::UlvoPersist::UlvoFileStreamTOC stream(file, false, docu, &open);
        ASSERT_EQ(open, pz::Result_Success);
        DocumentChunk document;
        ASSERT_EQ(document.Load(&stream), pz::Result_Success);
        EXPECT_EQ(document.value, 42);
        UlvoPersistDDX ddx(&stream, false, true);
        EXPECT_EQ(views.PersistViewState(ddx), pz::Result_Success);
    };

    ChangeLayout(Views().GetViewStates());
    const juce::File withLayout = folder.getChildFile("with.qop");
    write(withLayout, &Views());
    auto other = MakeOtherViews();
    read(withLayout, *other);
    EXPECT_EQ(other->GetViewStates().tracksView.GetCurrent(), SomeTracksLayout());
    EXPECT_EQ(other->GetViewStates().sidePanel.GetCurrent().page, 3);

    // A file from before the layout was saved: the table of contents follows the document.
    const juce::File withoutLayout = folder.getChildFile("without.qop");
    write(withoutLayout, nullptr);
    auto third = MakeOtherViews();
    read(withoutLayout, *third);
    ExpectDefaultLayout(third->GetViewStates());
}

namespace
{
int CountBubbles()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::BubbleMessageComponent*>(desktop.getComponent(i)) != nullptr)
            ++count;
    return count;
}
} // namespace

TEST_F(ViewControllerTest, ABubbleAskedForOnAnotherThreadAppearsOnTheMessageThreadAndGoesByItself)
{
    ASSERT_EQ(CountBubbles(), 0);
    std::thread worker([&] { Views().ShowBubbleMessage("Saved", 100); });
    worker.join();
    EXPECT_EQ(CountBubbles(), 0);
    Pump(30);
    EXPECT_EQ(CountBubbles(), 1);
    for (int i = 0; i < 40 && CountBubbles() != 0; ++i)
        Pump(25);
    EXPECT_EQ(CountBubbles(), 0);

    // Without a main component nothing is shown.
    pryx::ViewController headless(*top);
    headless.ShowBubbleMessage("Saved", 100);
    EXPECT_EQ(CountBubbles(), 0);
}
