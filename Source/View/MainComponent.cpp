#include "View/MainComponent.h"

#include "Config/IAppConfig.h"
#include "Controller/ModelController.h"
#include "Controller/PryxAccessors.h"
#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Docking/AppViewRegistry.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeEditor.h"
#include "View/AppViewFactory.h"
#include "View/ClipEditor/AudioClipEditorFrame.h"
#include "View/Docking/MainDockingContainers.h"
#include "View/TitleBar/PryxAppTitleBar.h"
#include "View/WindowFrame.h"
#include "View/Inspector/TrackEditorFrame.h"
#include "View/Lyrics/LyricsPrompterFrame.h"
#include "View/PianoRoll/PRVFrame.h"
#include "View/SidePanel/SidePanelView.h"
#include "View/Toolbar/MainToolbar.h"
#include "View/Toolbar/StatusBar.h"
#include "View/TracksView/TracksView.h"
#include "View/VirtualMIDIController/VirtualMIDIControllerView.h"

namespace pryx::View
{
namespace
{
using pz::View::Docking::DockPosition;
using pz::View::Docking::DockState;

template <typename View>
std::shared_ptr<View> Create(const juce::Uuid& typeId)
{
    return std::dynamic_pointer_cast<View>(pz::View::Docking::CreateAppView(typeId));
}

DockInfo Entry(const juce::Uuid& id, DockPosition position, bool visible, int width = 0, int height = 0)
{
    return DockInfo(id, static_cast<int32_t>(position), static_cast<int32_t>(DockState::Expanded), visible,
                    { 0, 0, width, height });
}

std::vector<DockInfo> GlobalDefaultLayout()
{
    return {
        Entry(AppTitleBarAppViewTypeId::TypeId(), DockPosition::Top, true),
        Entry(MainToolbarAppViewTypeId::TypeId(), DockPosition::Top, true),
        Entry(StatusBarAppViewTypeId::TypeId(), DockPosition::Bottom, true),
        Entry(VirtualMIDIControllerAppViewTypeId::TypeId(), DockPosition::Bottom, false),
        Entry(ProjectViewContainerAppViewTypeId::TypeId(), DockPosition::Fill, true),
    };
}

std::vector<DockInfo> ProjectDefaultLayout()
{
    const int h = InspectorFrameHeight::kDefaultHeight;
    return {
        Entry(SidePanelAppViewTypeId::TypeId(), DockPosition::Right, true, 280, 0),
        Entry(LyricsPrompterAppViewTypeId::TypeId(), DockPosition::Bottom, false, 0, h),
        Entry(TrackEditorAppViewTypeId::TypeId(), DockPosition::Bottom, true, 0, h),
        Entry(PianoRollAppViewTypeId::TypeId(), DockPosition::Bottom, false, 0, h),
        Entry(AudioClipEditorAppViewTypeId::TypeId(), DockPosition::Bottom, false, 0, h),
        Entry(TracksViewAppViewTypeId::TypeId(), DockPosition::Fill, true),
    };
}

void LimitBottomEditor(juce::Component* editor, std::optional<int> maxHeight)
{
    if (editor == nullptr)
        return;
    pz::View::SizeLimits limits;
    limits.minHeight = 160;
    limits.maxHeight = maxHeight;
    pz::View::SetSizeLimits(*editor, limits);
    editor->setSize(editor->getWidth(), InspectorFrameHeight::kDefaultHeight);
}

void LimitSidePanelWidth(juce::Component* page)
{
    if (page == nullptr)
        return;
    pz::View::SizeLimits limits;
    limits.minWidth = 210;
    limits.maxWidth = 400;
    pz::View::SetSizeLimits(*page, limits);
    page->setSize(280, page->getHeight());
}
} // namespace

MainComponent::MainComponent() : factory(std::make_shared<AppViewFactory>())
{
    setOpaque(true);
    setPaintingIsUnclipped(true);
    // The title bar shows this component's menus.
    factory->SetMaker(AppTitleBarAppViewTypeId::TypeId(), [this] {
        auto bar = std::make_shared<PryxAppTitleBar>();
        bar->SetMenuBarModel(this);
        return bar;
    });
    pz::View::Docking::RegisterAppViewFactory(factory);
    AddViewCommands();
    WatchCommandManager();
    setSize(1280, 800);
}

void MainComponent::AddViewCommands()
{
    using Operation = Commands::ControllerCommandHost::Operation;
    const auto add = [this](juce::CommandID id, void (MainComponent::*toggle)(), bool (MainComponent::*shown)() const) {
        commandHost.AddOperation(id, Operation { [this, toggle] {
                                                    (this->*toggle)();
                                                    return true;
                                                },
                                                 [this, shown] { return (this->*shown)(); },
                                                 {} });
    };
    add(93, &MainComponent::ToggleTrackEditor, &MainComponent::IsTrackEditorShown);
    add(94, &MainComponent::TogglePianoRoll, &MainComponent::IsPianoRollShown);
    add(212, &MainComponent::ToggleAudioClipEditor, &MainComponent::IsAudioClipEditorShown);
    add(134, &MainComponent::ToggleLyricsPrompter, &MainComponent::IsLyricsPrompterShown);
    add(218, &MainComponent::ToggleSidePanel, &MainComponent::IsSidePanelShown);
    // The theme editor opens over the main window.
    commandHost.AddOperation(241, Operation { [this] {
                                                 auto* peer = getPeer();
                                                 pz::View::Presentation::Themes::ThemeEditor::ThemeEditor::Show(
                                                     peer != nullptr ? peer->getNativeHandle() : nullptr);
                                                 return true;
                                             },
                                              {},
                                              {} });
}

MainComponent::~MainComponent()
{
    aliveToken->store(nullptr);
    if (globalContainer != nullptr)
        if (auto* config = pryx::GetAppConfig())
            SaveGlobalViewLayout(*config, *globalContainer);
    if (projectContainer != nullptr)
        pz::Utils::UIListener<pz::View::Docking::DockingNotificationHint>::StopListening(projectContainer.get());
    // The document controller may already be gone; the listener set knows.
    pz::Utils::UIListener<EControllerHint>::StopListeningAll();
    // Also forgets every view the factory made; the containers below still own theirs.
    pz::View::Docking::RegisterAppViewFactory(nullptr);
    if (globalContainer != nullptr)
        removeChildComponent(globalContainer.get());
}

void MainComponent::Shutdown()
{
    shutDown = true;
    ClearOwnedObjects();
}

juce::String MainComponent::onInit()
{
    using namespace pz::View::Docking;

    globalContainer = std::make_shared<GlobalViewDockingContainer>();
    globalContainer->SetDefaultLayout(GlobalDefaultLayout());
    addAndMakeVisible(*globalContainer);

    projectContainer = Create<ProjectViewDockingContainer>(ProjectViewContainerAppViewTypeId::TypeId());
    if (projectContainer != nullptr)
    {
        projectContainer->SetMargin(ProjectViewDockingContainer::kEdgeMargin);
        projectContainer->SetDefaultState(ProjectDefaultLayout());
        pz::Utils::UIListener<pz::View::Docking::DockingNotificationHint>::StartListening(projectContainer.get());
    }

    toolbar = Create<MainToolbar>(MainToolbarAppViewTypeId::TypeId());
    statusBar = Create<StatusBar>(StatusBarAppViewTypeId::TypeId());
    virtualMidiController = Create<VirtualMIDIControllerView>(VirtualMIDIControllerAppViewTypeId::TypeId());
    titleBar = CreateAppView(AppTitleBarAppViewTypeId::TypeId());
    tracksView = Create<TracksView>(TracksViewAppViewTypeId::TypeId());
    trackEditor = Create<TrackEditorFrame>(TrackEditorAppViewTypeId::TypeId());
    LimitBottomEditor(trackEditor.get(), std::nullopt);
    pianoRoll = Create<PRVFrame>(PianoRollAppViewTypeId::TypeId());
    LimitBottomEditor(pianoRoll.get(), 100000);
    audioClipEditor = Create<AudioClipEditorFrame>(AudioClipEditorAppViewTypeId::TypeId());
    LimitBottomEditor(audioClipEditor.get(), 100000);
    lyricsPrompter = Create<LyricsPrompterFrame>(LyricsPrompterAppViewTypeId::TypeId());
    if (lyricsPrompter != nullptr)
        lyricsPrompter->setSize(lyricsPrompter->getWidth(), InspectorFrameHeight::kDefaultHeight);
    sidePanel = Create<SidePanelView>(SidePanelAppViewTypeId::TypeId());
    LimitSidePanelWidth(sidePanel.get());

    inspectorPage = std::make_unique<NotAvailableView>("Inspector");
    loopBrowserPage = std::make_unique<NotAvailableView>("Loop Browser");
    LimitSidePanelWidth(loopBrowserPage.get());
    if (sidePanel != nullptr)
        sidePanel->SetPages(inspectorPage.get(), loopBrowserPage.get());

    if (projectContainer != nullptr)
        projectContainer->ApplyViewState({});

    bool loaded = false;
    if (auto* config = pryx::GetAppConfig())
        loaded = LoadGlobalViewLayout(*config, *globalContainer);
    if (!loaded)
        globalContainer->ApplyViewState({});

    if (auto* model = pryx::GetModelController())
        pz::Utils::UIListener<EControllerHint>::StartListening(model);
    UpdateWindowTitle();
    return {};
}

juce::String MainComponent::GetWindowTitle() const
{
    auto* model = pryx::GetModelController();
    auto* config = pryx::GetAppConfig();
    const auto appTitle = "Quarlon " + (config != nullptr ? juce::String(config->GetApplicationName()) : "Ostra");
    if (model == nullptr)
        return WindowFrame::MakeTitle(appTitle, {}, false);
    return WindowFrame::MakeTitle(appTitle, model->GetDocumentFile(), model->HasChanged());
}

void MainComponent::UpdateWindowTitle()
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName(GetWindowTitle());
}

void MainComponent::onNotification(const pz::Utils::Notification<EControllerHint>& n)
{
    if (n.hint == EControllerHint_ProjectSaved)
        UpdateWindowTitle();
}

PryxAppTitleBar* MainComponent::GetTitleBar() const noexcept { return dynamic_cast<PryxAppTitleBar*>(titleBar.get()); }

juce::Component* MainComponent::GetTrackEditor() const noexcept { return trackEditor.get(); }
juce::Component* MainComponent::GetPianoRoll() const noexcept { return pianoRoll.get(); }
juce::Component* MainComponent::GetAudioClipEditor() const noexcept { return audioClipEditor.get(); }
juce::Component* MainComponent::GetLyricsPrompter() const noexcept { return lyricsPrompter.get(); }

void MainComponent::AddViewChangeListener(pz::Utils::Listener<EViewChangeHint>* listener)
{
    if (listener != nullptr)
        listener->StartListening(this);
}

void MainComponent::RemoveViewChangeListener(pz::Utils::Listener<EViewChangeHint>* listener)
{
    if (listener != nullptr)
        listener->StopListening(this);
}

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
    // Cleared before it runs: the callback may store the next one.
    if (auto callback = std::exchange(afterPaint, nullptr))
        callback();
}

void MainComponent::StoreOwnedObject(const juce::Uuid& key, std::unique_ptr<OwnedObject> object)
{
    ownedObjects[key] = std::move(object);
}

void MainComponent::ReleaseOwnedObject(const juce::Uuid& key) { ownedObjects.erase(key); }

IMainComponent::OwnedObject* MainComponent::FindOwnedObject(const juce::Uuid& key) const
{
    const auto found = ownedObjects.find(key);
    return found != ownedObjects.end() ? found->second.get() : nullptr;
}

void MainComponent::ClearOwnedObjects()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Moved out first: an object's destructor may store or release others.
        auto ending = std::move(ownedObjects);
        ownedObjects.clear();
        return;
    }
    juce::MessageManager::callAsync([alive = aliveToken] {
        if (auto* self = alive->load())
            self->ClearOwnedObjects();
    });
}

void MainComponent::resized()
{
    if (globalContainer != nullptr)
        globalContainer->setBounds(getLocalBounds());
}

void MainComponent::onNotification(const pz::Utils::Notification<pz::View::Docking::DockingNotificationHint>& n)
{
    if (n.hint == pz::View::Docking::DockingNotificationHint::LayoutChanged)
        BroadcastDetached(EViewChangeHint::ProjectLayoutChanged);
}

// Docking ---------------------------------------------------------------------------------------

bool MainComponent::IsViewShown(const juce::Component* view)
{
    if (view == nullptr)
        return false;
    auto* container = pz::View::Docking::FindParentDockingContainer(view);
    // Contains first: the state queries throw for a view the container does not hold.
    if (container == nullptr || !container->Contains(view))
        return false;
    return container->IsExpanded(view) && container->IsComponentVisible(view);
}

void MainComponent::ShowView(juce::Component* view)
{
    if (view == nullptr)
        return;
    if (auto* container = pz::View::Docking::FindParentDockingContainer(view))
        container->SetComponentVisible(view, true);
    else if (projectContainer != nullptr)
        if (auto* dockable = dynamic_cast<pz::View::Docking::IDockableComponent*>(view))
            projectContainer->AddDockableComponent(view, dockable->GetDefaultDockPosition());
}

void MainComponent::HideView(juce::Component* view)
{
    if (view == nullptr)
        return;
    if (auto* container = pz::View::Docking::FindParentDockingContainer(view))
        container->SetComponentVisible(view, false);
}

int32_t MainComponent::StateOf(const juce::Component* view)
{
    return view != nullptr && view->isShowing() ? Showing : NotShowing;
}

void MainComponent::ShowBottomEditor(juce::Component* editor)
{
    if (editor == nullptr || IsViewShown(editor))
        return;
    editor->setBounds(editor->getX(), editor->getY(), editor->getWidth(), InspectorFrameHeight::Get());
    HideBottomEditors();
    ShowView(editor);
}

void MainComponent::HideBottomEditors()
{
    HideView(pianoRoll.get());
    HideView(audioClipEditor.get());
    HideView(trackEditor.get());
    HideLyricsPrompter();
}

// Side panel ------------------------------------------------------------------------------------

bool MainComponent::IsSidePanelShown() const { return IsViewShown(sidePanel.get()); }

void MainComponent::ShowSidePanel()
{
    if (sidePanel == nullptr)
        return;
    ShowView(sidePanel.get());
    BroadcastDetached(EViewChangeHint::SidePanelShown);
}

void MainComponent::HideSidePanel()
{
    if (sidePanel == nullptr)
        return;
    HideView(sidePanel.get());
    BroadcastDetached(EViewChangeHint::SidePanelShown);
}

void MainComponent::ToggleSidePanel() { IsSidePanelShown() ? HideSidePanel() : ShowSidePanel(); }
int32_t MainComponent::GetSidePanelState() const { return StateOf(sidePanel.get()); }

bool MainComponent::IsInspectorShown() const
{
    return IsSidePanelShown() && sidePanel->GetSelectedPage() == SidePanelView::Page::Inspect;
}

void MainComponent::ShowInspector()
{
    if (sidePanel == nullptr)
        return;
    sidePanel->SelectPage(SidePanelView::Page::Inspect);
    ShowSidePanel();
}

void MainComponent::ToggleInspector() { IsInspectorShown() ? HideSidePanel() : ShowInspector(); }

bool MainComponent::IsLoopBrowserShown() const
{
    return IsSidePanelShown() && sidePanel->GetSelectedPage() == SidePanelView::Page::Browse;
}

void MainComponent::ShowLoopBrowser()
{
    if (sidePanel == nullptr)
        return;
    sidePanel->SelectPage(SidePanelView::Page::Browse);
    ShowSidePanel();
}

void MainComponent::ToggleLoopBrowser() { IsLoopBrowserShown() ? HideSidePanel() : ShowLoopBrowser(); }

// Bottom editors --------------------------------------------------------------------------------

bool MainComponent::IsPianoRollShown() const { return IsViewShown(pianoRoll.get()); }
void MainComponent::ShowPianoRoll() { ShowBottomEditor(pianoRoll.get()); }
void MainComponent::HidePianoRoll() { HideView(pianoRoll.get()); }
void MainComponent::TogglePianoRoll() { IsPianoRollShown() ? HidePianoRoll() : ShowPianoRoll(); }
int32_t MainComponent::GetPianoRollState() const { return StateOf(pianoRoll.get()); }

bool MainComponent::IsAudioClipEditorShown() const { return IsViewShown(audioClipEditor.get()); }
void MainComponent::ShowAudioClipEditor() { ShowBottomEditor(audioClipEditor.get()); }
void MainComponent::HideAudioClipEditor() { HideView(audioClipEditor.get()); }
void MainComponent::ToggleAudioClipEditor() { IsAudioClipEditorShown() ? HideAudioClipEditor() : ShowAudioClipEditor(); }
int32_t MainComponent::GetAudioClipEditorState() const { return StateOf(audioClipEditor.get()); }

bool MainComponent::IsTrackEditorShown() const { return IsViewShown(trackEditor.get()); }
void MainComponent::ShowTrackEditor() { ShowBottomEditor(trackEditor.get()); }
void MainComponent::HideTrackEditor() { HideView(trackEditor.get()); }
void MainComponent::ToggleTrackEditor() { IsTrackEditorShown() ? HideTrackEditor() : ShowTrackEditor(); }
int32_t MainComponent::GetTrackEditorState() const { return StateOf(trackEditor.get()); }

bool MainComponent::IsLyricsPrompterShown() const { return IsViewShown(lyricsPrompter.get()); }

void MainComponent::ShowLyricsPrompter()
{
    if (lyricsPrompter == nullptr || IsLyricsPrompterShown())
        return;
    ShowBottomEditor(lyricsPrompter.get());
    BroadcastDetached(EViewChangeHint::LyricsPrompterShown);
}

void MainComponent::HideLyricsPrompter()
{
    if (lyricsPrompter == nullptr)
        return;
    HideView(lyricsPrompter.get());
    BroadcastDetached(EViewChangeHint::LyricsPrompterShown);
}

void MainComponent::ToggleLyricsPrompter() { IsLyricsPrompterShown() ? HideLyricsPrompter() : ShowLyricsPrompter(); }
int32_t MainComponent::GetLyricsPrompterState() const { return StateOf(lyricsPrompter.get()); }

bool MainComponent::IsAnyBottomEditorShown() const
{
    return IsTrackEditorShown() || IsAudioClipEditorShown() || IsLyricsPrompterShown() || IsPianoRollShown();
}

// Selection following ---------------------------------------------------------------------------

void MainComponent::FollowInSidePanel(bool force)
{
    if (IsSidePanelShown() && (force || !IsLoopBrowserShown()))
        ShowInspector();
}

void MainComponent::FollowTrackSelection(bool force)
{
    if (force || (IsAnyBottomEditorShown() && !IsAudioClipEditorShown() && !IsPianoRollShown()))
        ShowTrackEditor();
    FollowInSidePanel(force);
}

void MainComponent::FollowAudioClipSelection(bool force)
{
    if (force || (IsAnyBottomEditorShown() && !IsTrackEditorShown()))
        ShowAudioClipEditor();
    FollowInSidePanel(force);
}

void MainComponent::FollowMidiClipSelection(bool force)
{
    const bool open = force ? !IsPianoRollShown()
                            : IsAnyBottomEditorShown() && !IsTrackEditorShown() && !IsPianoRollShown();
    if (open)
        ShowPianoRoll();
    FollowInSidePanel(force);
}
} // namespace pryx::View
