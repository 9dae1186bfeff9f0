// The main window's content: one bottom editor at a time at the shared height, the editors and the
// side panel following the selection, and the global layout kept in "GlobalViewLayout".
#include "View/MainComponent.h"

#include "Config/IAppConfig.h"
#include "PryxShared/View/Docking/AppViewRegistry.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditor.h"
#include "PryxSharedViews/GuiTestSupport.h"
#include "View/Docking/MainDockingContainers.h"
#include "View/Inspector/InspectorFrame.h"
#include "View/SidePanel/SidePanelView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace pryx::test::main_component
{
using pz::View::Docking::DockPosition;
using View::DockInfo;
using View::MainComponent;

// Which bottom editors are shown: track editor, piano roll, audio clip editor, lyrics prompter.
struct Shown
{
    bool track = false, pianoRoll = false, audioClip = false, lyrics = false;
    bool operator==(const Shown& o) const
    {
        return track == o.track && pianoRoll == o.pianoRoll && audioClip == o.audioClip && lyrics == o.lyrics;
    }
};

void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "{track " << s.track << ", piano roll " << s.pianoRoll << ", audio clip " << s.audioClip << ", lyrics "
        << s.lyrics << "}";
}

class MainComponentTest : public gui_test::SharedLookAndFeelTest
{
protected:
    static void SetUpTestSuite() { GetAppConfig()->Init(); }

    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        View::InspectorFrameHeight::Set(View::InspectorFrameHeight::kDefaultHeight);
        GetAppConfig()->SetGlobalViewLayout("");
        window = gui_test::MakeTopLevel({ 10, 10, 1280, 800 });
        gui_test::ShowOnDesktop(*window);
        Open();
    }

    void TearDown() override
    {
        Close();
        window.reset();
        GetAppConfig()->SetGlobalViewLayout("");
        SharedLookAndFeelTest::TearDown();
    }

    void Open()
    {
        main = std::make_unique<MainComponent>();
        main->setBounds(window->getLocalBounds());
        window->addAndMakeVisible(*main);
        ASSERT_TRUE(main->IsInitialised());
    }

    // Destroying the main component saves the global layout.
    void Close() { main.reset(); }

    Shown ShownEditors() const
    {
        return { main->IsTrackEditorShown(), main->IsPianoRollShown(), main->IsAudioClipEditorShown(),
                 main->IsLyricsPrompterShown() };
    }

    void HideAllEditors()
    {
        main->HideTrackEditor();
        main->HidePianoRoll();
        main->HideAudioClipEditor();
        main->HideLyricsPrompter();
    }

    static juce::Component* ViewOf(const juce::Uuid& typeId)
    {
        return dynamic_cast<juce::Component*>(pz::View::Docking::GetAppView(typeId).get());
    }

    static bool IsVisibleInGlobal(MainComponent& m, const juce::Uuid& typeId)
    {
        auto* view = ViewOf(typeId);
        return view != nullptr && m.GetGlobalContainer()->IsComponentVisible(view);
    }

    std::unique_ptr<juce::Component> window;
    std::unique_ptr<MainComponent> main;
};

TEST_F(MainComponentTest, StartsWithTheTrackEditorAndSidePanelAndTheControllerHidden)
{
    EXPECT_EQ(ShownEditors(), (Shown { true, false, false, false }));
    EXPECT_EQ(main->GetTrackEditor()->getHeight(), 350);
    EXPECT_TRUE(main->IsSidePanelShown());
    EXPECT_TRUE(main->IsInspectorShown());
    EXPECT_EQ(main->GetSidePanel()->getWidth(), 280);
    EXPECT_TRUE(IsVisibleInGlobal(*main, View::StatusBarAppViewTypeId::TypeId()));
    EXPECT_FALSE(IsVisibleInGlobal(*main, View::VirtualMIDIControllerAppViewTypeId::TypeId()));
    EXPECT_EQ(main->GetTrackEditorState(), View::IMainComponent::Showing);
}

TEST_F(MainComponentTest, ShowsOneBottomEditorAtATimeAtTheSharedHeight)
{
    struct Case
    {
        const char* name;
        std::function<void(MainComponent&)> act;
        Shown expected;
    };
    const std::vector<Case> cases {
        { "piano roll replaces the track editor", [](MainComponent& m) { m.ShowPianoRoll(); }, { false, true, false, false } },
        { "audio clip editor", [](MainComponent& m) { m.ShowAudioClipEditor(); }, { false, false, true, false } },
        { "lyrics prompter", [](MainComponent& m) { m.ShowLyricsPrompter(); }, { false, false, false, true } },
        { "showing the shown one keeps it", [](MainComponent& m) { m.ShowTrackEditor(); }, { true, false, false, false } },
        { "toggle hides the shown one", [](MainComponent& m) { m.ToggleTrackEditor(); }, { false, false, false, false } },
        { "toggle shows a hidden one alone", [](MainComponent& m) { m.ToggleAudioClipEditor(); }, { false, false, true, false } },
        { "hiding another changes nothing", [](MainComponent& m) { m.HidePianoRoll(); }, { true, false, false, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HideAllEditors();
        main->ShowTrackEditor();
        c.act(*main);
        EXPECT_EQ(ShownEditors(), c.expected);
        for (auto* editor : { main->GetTrackEditor(), main->GetPianoRoll(), main->GetAudioClipEditor(), main->GetLyricsPrompter() })
        {
            if (editor->isShowing())
            {
                EXPECT_EQ(editor->getHeight(), 350) << editor->getName();
            }
        }
    }
}

TEST_F(MainComponentTest, AResizedEditorGivesItsHeightToTheNextOneButAShownOneKeepsItsOwn)
{
    main->GetTrackEditor()->setSize(main->GetTrackEditor()->getWidth(), 240);
    EXPECT_EQ(View::InspectorFrameHeight::Get(), 240);
    main->ShowPianoRoll();
    EXPECT_EQ(main->GetPianoRoll()->getHeight(), 240);

    View::InspectorFrameHeight::Set(300);
    main->ShowPianoRoll();
    EXPECT_EQ(main->GetPianoRoll()->getHeight(), 240);
}

TEST_F(MainComponentTest, EditorsFollowTheSelection)
{
    enum class Start
    {
        None,
        Track,
        PianoRoll,
        AudioClip,
        Lyrics
    };
    struct Case
    {
        const char* name;
        Start start;
        std::function<void(MainComponent&)> follow;
        Shown expected;
    };
    using M = MainComponent;
    const std::vector<Case> cases {
        { "track, no editor", Start::None, [](M& m) { m.FollowTrackSelection(false); }, {} },
        { "track, forced", Start::None, [](M& m) { m.FollowTrackSelection(true); }, { true, false, false, false } },
        { "track keeps the piano roll", Start::PianoRoll, [](M& m) { m.FollowTrackSelection(false); }, { false, true, false, false } },
        { "track keeps the audio clip editor", Start::AudioClip, [](M& m) { m.FollowTrackSelection(false); }, { false, false, true, false } },
        { "track replaces the prompter", Start::Lyrics, [](M& m) { m.FollowTrackSelection(false); }, { true, false, false, false } },
        { "audio clip keeps the track editor", Start::Track, [](M& m) { m.FollowAudioClipSelection(false); }, { true, false, false, false } },
        { "audio clip replaces the piano roll", Start::PianoRoll, [](M& m) { m.FollowAudioClipSelection(false); }, { false, false, true, false } },
        { "audio clip, no editor", Start::None, [](M& m) { m.FollowAudioClipSelection(false); }, {} },
        { "audio clip, forced", Start::Track, [](M& m) { m.FollowAudioClipSelection(true); }, { false, false, true, false } },
        { "MIDI clip replaces the audio clip editor", Start::AudioClip, [](M& m) { m.FollowMidiClipSelection(false); }, { false, true, false, false } },
        { "MIDI clip keeps the track editor", Start::Track, [](M& m) { m.FollowMidiClipSelection(false); }, { true, false, false, false } },
        { "MIDI clip, forced", Start::Track, [](M& m) { m.FollowMidiClipSelection(true); }, { false, true, false, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HideAllEditors();
        switch (c.start)
        {
            case Start::None: break;
            case Start::Track: main->ShowTrackEditor(); break;
            case Start::PianoRoll: main->ShowPianoRoll(); break;
            case Start::AudioClip: main->ShowAudioClipEditor(); break;
            case Start::Lyrics: main->ShowLyricsPrompter(); break;
        }
        c.follow(*main);
        EXPECT_EQ(ShownEditors(), c.expected);
    }
}

TEST_F(MainComponentTest, ViewCommandsAreOfferedTickedWhileTheirViewShowsAndToggleIt)
{
    const struct
    {
        juce::CommandID id;
        bool (MainComponent::*shown)() const;
        bool ticks; // the sidebar's row never shows a tick
    } cases[] = {
        { 93, &MainComponent::IsTrackEditorShown, true },      { 94, &MainComponent::IsPianoRollShown, true },
        { 212, &MainComponent::IsAudioClipEditorShown, true }, { 134, &MainComponent::IsLyricsPrompterShown, true },
        { 218, &MainComponent::IsSidePanelShown, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        for (int round = 0; round < 2; ++round)
        {
            const bool before = (main.get()->*c.shown)();
            juce::ApplicationCommandInfo info(c.id);
            main->getCommandInfo(c.id, info);
            EXPECT_EQ((info.flags & juce::ApplicationCommandInfo::isDisabled) != 0, false);
            EXPECT_EQ((info.flags & juce::ApplicationCommandInfo::isTicked) != 0, c.ticks && before);
            EXPECT_TRUE(main->perform(juce::ApplicationCommandTarget::InvocationInfo(c.id)));
            EXPECT_NE((main.get()->*c.shown)(), before);
        }
    }
}

TEST_F(MainComponentTest, TheThemeEditorCommandOpensTheEditorOverTheMainWindow)
{
    using pz::View::Presentation::Themes::ThemeEditor::ThemeEditor;
    ASSERT_TRUE(main->perform(juce::ApplicationCommandTarget::InvocationInfo(241)));
    auto* editor = dynamic_cast<ThemeEditor*>(ThemeEditor::GetCurrent());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isShowing());
    auto* dialog = dynamic_cast<juce::DocumentWindow*>(editor->getTopLevelComponent());
    ASSERT_NE(dialog, nullptr);
    dialog->closeButtonPressed();
    EXPECT_TRUE(gui_test::PumpUntil([] { return ThemeEditor::GetCurrent() == nullptr; }));
}

TEST_F(MainComponentTest, SidePanelTogglesAndItsTabsDecideWhatIsShown)
{
    main->ToggleSidePanel();
    EXPECT_FALSE(main->IsSidePanelShown());
    EXPECT_FALSE(main->GetSidePanel()->isShowing());
    EXPECT_EQ(main->GetSidePanelState(), 2);
    main->ToggleSidePanel();
    EXPECT_TRUE(main->IsSidePanelShown());

    main->ShowLoopBrowser();
    EXPECT_TRUE(main->IsLoopBrowserShown());
    EXPECT_FALSE(main->IsInspectorShown());
    // Selection following leaves the browser alone unless forced.
    main->FollowTrackSelection(false);
    EXPECT_TRUE(main->IsLoopBrowserShown());
    main->FollowTrackSelection(true);
    EXPECT_TRUE(main->IsInspectorShown());

    main->ShowLoopBrowser();
    // The inspector is not shown while browsing: toggling it switches the tab instead of hiding.
    main->ToggleInspector();
    EXPECT_TRUE(main->IsSidePanelShown());
    EXPECT_TRUE(main->IsInspectorShown());
    main->ToggleInspector();
    EXPECT_FALSE(main->IsSidePanelShown());

    // A hidden panel ignores the selection.
    main->FollowTrackSelection(true);
    EXPECT_FALSE(main->IsSidePanelShown());
}

TEST_F(MainComponentTest, ProjectViewsReturnToTheirOnlyPlaceFromALayoutThatMovedThem)
{
    auto* container = main->GetProjectContainer();
    pz::View::Docking::DockingContainerViewState moved;
    moved.dockInfos = {
        DockInfo(View::TrackEditorAppViewTypeId::TypeId(), static_cast<int32_t>(DockPosition::Left), 1, true, { 0, 0, 0, 200 }),
        DockInfo(View::TracksViewAppViewTypeId::TypeId(), static_cast<int32_t>(DockPosition::Top), 1, true, {}),
    };
    container->ApplyViewState(moved);
    EXPECT_TRUE(container->IsDockedBottom(main->GetTrackEditor()));
    EXPECT_EQ(container->GetDockPosition(ViewOf(View::TracksViewAppViewTypeId::TypeId())), DockPosition::Fill);
    EXPECT_TRUE(main->IsTrackEditorShown());
    // Views the layout left out are not docked, so they count as not shown and showing docks them.
    EXPECT_FALSE(main->IsSidePanelShown());
    main->ShowSidePanel();
    EXPECT_TRUE(container->IsDockedRight(main->GetSidePanel()));
    EXPECT_TRUE(main->IsSidePanelShown());
}

// Counts its own deletion in a flag the test keeps.
struct Tracked final : View::IMainComponent::OwnedObject
{
    explicit Tracked(std::atomic<bool>& flag) : deleted(flag) {}
    ~Tracked() override { deleted = true; }
    std::atomic<bool>& deleted;
};

TEST_F(MainComponentTest, OwnedObjectsAreReplacedReleasedAndClearedOnTheMessageThread)
{
    const juce::Uuid key;
    std::atomic<bool> firstGone { false }, secondGone { false };
    main->StoreOwnedObject(key, std::make_unique<Tracked>(firstGone));
    main->StoreOwnedObject(key, std::make_unique<Tracked>(secondGone));
    EXPECT_TRUE(firstGone);
    EXPECT_NE(main->FindOwnedObject(key), nullptr);
    main->ReleaseOwnedObject(key);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(main->FindOwnedObject(key), nullptr);

    std::atomic<bool> clearedGone { false };
    main->StoreOwnedObject(key, std::make_unique<Tracked>(clearedGone));
    std::thread([&] { main->ClearOwnedObjects(); }).join();
    EXPECT_FALSE(clearedGone) << "cleared off the message thread";
    EXPECT_TRUE(gui_test::PumpUntil([&] { return clearedGone.load(); }));
}

TEST_F(MainComponentTest, ACallbackGivenForAfterPaintRunsOnceAtTheNextPaint)
{
    int first = 0, second = 0;
    main->CallAfterPaint([&] { ++first; });
    main->CallAfterPaint([&] { ++second; });
    gui_test::Paint(100, 100, [&](juce::Graphics& g) { main->paintEntireComponent(g, false); });
    gui_test::Paint(100, 100, [&](juce::Graphics& g) { main->paintEntireComponent(g, false); });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    main->BeginBusy();
    std::thread([&] { main->BeginBusy(); }).join();
    main->EndBusy();
    EXPECT_TRUE(main->IsBusy());
    main->EndBusy();
    EXPECT_FALSE(main->IsBusy());
}

class HintRecorder final : public pz::Utils::Listener<EViewChangeHint>
{
public:
    HintRecorder() : Listener(DeliveryMessageThread) {}
    void onNotification(const pz::Utils::Notification<EViewChangeHint>& n) override { hints.push_back(n.hint); }
    bool Got(EViewChangeHint hint) const { return std::find(hints.begin(), hints.end(), hint) != hints.end(); }
    std::vector<EViewChangeHint> hints;
};

TEST_F(MainComponentTest, TellsListenersWhenTheSidePanelOrPrompterChanges)
{
    HintRecorder recorder;
    main->AddViewChangeListener(&recorder);
    main->HideSidePanel();
    EXPECT_TRUE(gui_test::PumpUntil([&] { return recorder.Got(EViewChangeHint::SidePanelShown); }));
    // Hiding a docked view changes the project layout too.
    EXPECT_TRUE(recorder.Got(EViewChangeHint::ProjectLayoutChanged));
    EXPECT_FALSE(recorder.Got(EViewChangeHint::LyricsPrompterShown));

    recorder.hints.clear();
    main->ShowLyricsPrompter();
    EXPECT_TRUE(gui_test::PumpUntil([&] { return recorder.Got(EViewChangeHint::LyricsPrompterShown); }));
    main->RemoveViewChangeListener(&recorder);
}

TEST_F(MainComponentTest, TheGlobalLayoutSurvivesARestartButTheControllerStartsHidden)
{
    const auto statusBarId = View::StatusBarAppViewTypeId::TypeId();
    const auto controllerId = View::VirtualMIDIControllerAppViewTypeId::TypeId();
    main->GetGlobalContainer()->SetComponentVisible(ViewOf(statusBarId), false);
    main->GetGlobalContainer()->SetComponentVisible(ViewOf(controllerId), true);
    Close();
    const auto stored = GetAppConfig()->GetGlobalViewLayout();
    EXPECT_FALSE(stored.empty());

    Open();
    EXPECT_FALSE(IsVisibleInGlobal(*main, statusBarId));
    EXPECT_FALSE(IsVisibleInGlobal(*main, controllerId));
    EXPECT_TRUE(IsVisibleInGlobal(*main, View::MainToolbarAppViewTypeId::TypeId()));
}

TEST_F(MainComponentTest, AStoredLayoutThatDoesNotReadLeavesTheDefaultAndTheSetting)
{
    juce::MemoryOutputStream notAStream;
    notAStream << "dcnt but not really a layout";
    const std::vector<std::string> texts {
        "not Base64 at all!",
        "QUJD",
        "@@@@",
        juce::Base64::toBase64(notAStream.getData(), notAStream.getDataSize()).toStdString(),
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE(text);
        Close();
        GetAppConfig()->SetGlobalViewLayout(text);
        Open();
        EXPECT_TRUE(IsVisibleInGlobal(*main, View::StatusBarAppViewTypeId::TypeId()));
        EXPECT_FALSE(IsVisibleInGlobal(*main, View::VirtualMIDIControllerAppViewTypeId::TypeId()));
        EXPECT_TRUE(main->IsTrackEditorShown());
        EXPECT_EQ(GetAppConfig()->GetGlobalViewLayout(), text);
    }
}

// The filter alone, over small layouts of made-up kinds plus the controller.
TEST(GlobalViewLayoutFilter, KeepsTheDefaultOrderAndViewsAndTheControllerHidden)
{
    const juce::Uuid a("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    const juce::Uuid b("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    const juce::Uuid gone("cccccccccccccccccccccccccccccccc");
    const juce::Uuid extra("dddddddddddddddddddddddddddddddd");
    const auto vmc = View::VirtualMIDIControllerAppViewTypeId::TypeId();
    auto info = [](const juce::Uuid& id, DockPosition p, bool visible, int height) {
        return DockInfo(id, static_cast<int32_t>(p), 1, visible, { 0, 0, 0, height });
    };
    const std::vector<DockInfo> defaults { info(a, DockPosition::Top, true, 0), info(vmc, DockPosition::Bottom, false, 0),
                                           info(gone, DockPosition::Left, true, 0), info(b, DockPosition::Fill, true, 0) };
    const auto hasView = [&](const juce::Uuid& id) { return id != gone; };

    struct Case
    {
        const char* name;
        std::vector<DockInfo> loaded;
        std::vector<DockInfo> expected;
    };
    const std::vector<Case> cases {
        { "missing entry takes the default",
          { info(b, DockPosition::Fill, false, 7) },
          { defaults[0], defaults[1], info(b, DockPosition::Fill, false, 7) } },
        { "extra entry dropped, reordered put back",
          { info(extra, DockPosition::Top, true, 1), info(b, DockPosition::Fill, true, 9), info(a, DockPosition::Bottom, false, 5) },
          { info(a, DockPosition::Bottom, false, 5), defaults[1], info(b, DockPosition::Fill, true, 9) } },
        { "controller stored visible keeps its other fields but starts hidden",
          { info(vmc, DockPosition::Bottom, true, 140) },
          { defaults[0], info(vmc, DockPosition::Bottom, false, 140), defaults[3] } },
        { "a view that was never made is left out",
          { info(gone, DockPosition::Right, true, 3) },
          { defaults[0], defaults[1], defaults[3] } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(View::FilterGlobalViewLayout(c.loaded, defaults, hasView) == c.expected);
    }
}
} // namespace pryx::test::main_component
