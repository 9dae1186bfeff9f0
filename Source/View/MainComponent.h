#pragma once

// The content of the main window: owns the two docking containers and every docked view, and
// offers the view operations (show, hide and toggle the side panel and the bottom editors, follow
// the selection) that commands and menus call.
#include "Controller/ControllerHints.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Docking/DockingTypes.h"
#include "Commands/ControllerCommandHost.h"
#include "Commands/MainCommandTarget.h"
#include "View/IMainComponent.h"
#include "View/TitleBar/MainMenuModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>

namespace pz::View::Docking
{
class IDockableComponent;
}

namespace pryx::View
{
class AppViewFactory;
class AudioClipEditorFrame;
class GlobalViewDockingContainer;
class LyricsPrompterFrame;
class MainToolbar;
class PRVFrame;
class PryxAppTitleBar;
class ProjectViewDockingContainer;
class SidePanelView;
class StatusBar;
class TrackEditorFrame;
class TracksView;
class VirtualMIDIControllerView;

class MainComponent : public pz::View::PryxComponentT<juce::Component>,
                      public IMainComponent,
                      public MainMenuModel,
                      public juce::ApplicationCommandTarget,
                      public pz::Utils::Broadcaster<EViewChangeHint>,
                      private pz::Utils::UIListener<pz::View::Docking::DockingNotificationHint>,
                      private pz::Utils::UIListener<EControllerHint>
{
public:
    MainComponent();
    ~MainComponent() override;

    // Stops its listeners and its views' listeners; called before it is deleted.
    void Shutdown();
    bool IsShutDown() const { return shutDown; }

    // Views whose kinds are built elsewhere are made through this factory (set before onInit).
    AppViewFactory& GetAppViewFactory() noexcept { return *factory; }
    GlobalViewDockingContainer* GetGlobalContainer() const noexcept { return globalContainer.get(); }
    ProjectViewDockingContainer* GetProjectContainer() const noexcept { return projectContainer.get(); }
    SidePanelView* GetSidePanel() const noexcept { return sidePanel.get(); }
    // Null until the component is first in a window.
    PryxAppTitleBar* GetTitleBar() const noexcept;

    // The main commands; the view operations among them act on this component's views.
    Commands::MainCommandTarget& GetCommandTarget() noexcept { return commandTarget; }
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return commandTarget.getNextCommandTarget(); }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override { commandTarget.getAllCommands(commands); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& result) override
    {
        commandTarget.getCommandInfo(id, result);
    }
    bool perform(const InvocationInfo& info) override { return commandTarget.perform(info); }
    VirtualMIDIControllerView* GetVirtualMIDIController() const noexcept { return virtualMidiController.get(); }
    juce::Component* GetTrackEditor() const noexcept;
    juce::Component* GetPianoRoll() const noexcept;
    juce::Component* GetAudioClipEditor() const noexcept;
    juce::Component* GetLyricsPrompter() const noexcept;

    void CallAfterPaint(std::function<void()> callback) override { afterPaint = std::move(callback); }
    bool IsBusy() const override { return busy.load() > 0; }
    void BeginBusy() override { ++busy; }
    void EndBusy() override { --busy; }
    void StoreOwnedObject(const juce::Uuid& key, std::unique_ptr<OwnedObject> object) override;
    void ReleaseOwnedObject(const juce::Uuid& key) override;
    OwnedObject* FindOwnedObject(const juce::Uuid& key) const override;
    void ClearOwnedObjects() override;

    void AddViewChangeListener(pz::Utils::Listener<EViewChangeHint>* listener) override;
    void RemoveViewChangeListener(pz::Utils::Listener<EViewChangeHint>* listener) override;

    bool IsSidePanelShown() const override;
    void ShowSidePanel() override;
    void HideSidePanel() override;
    void ToggleSidePanel() override;
    int32_t GetSidePanelState() const override;

    bool IsInspectorShown() const override;
    void ShowInspector() override;
    void HideInspector() override { HideSidePanel(); }
    void ToggleInspector() override;

    bool IsLoopBrowserShown() const override;
    void ShowLoopBrowser() override;
    void HideLoopBrowser() override { HideSidePanel(); }
    void ToggleLoopBrowser() override;

    bool IsPianoRollShown() const override;
    void ShowPianoRoll() override;
    void HidePianoRoll() override;
    void TogglePianoRoll() override;
    int32_t GetPianoRollState() const override;

    bool IsAudioClipEditorShown() const override;
    void ShowAudioClipEditor() override;
    void HideAudioClipEditor() override;
    void ToggleAudioClipEditor() override;
    int32_t GetAudioClipEditorState() const override;

    bool IsTrackEditorShown() const override;
    void ShowTrackEditor() override;
    void HideTrackEditor() override;
    void ToggleTrackEditor() override;
    int32_t GetTrackEditorState() const override;

    bool IsLyricsPrompterShown() const override;
    void ShowLyricsPrompter() override;
    void HideLyricsPrompter() override;
    void ToggleLyricsPrompter() override;
    int32_t GetLyricsPrompterState() const override;

    bool IsAnyBottomEditorShown() const override;

    void FollowTrackSelection(bool force) override;
    void FollowAudioClipSelection(bool force) override;
    void FollowMidiClipSelection(bool force) override;

    juce::String GetWindowTitle() const;
    // Gives the enclosing window the current title; nothing outside a window.
    void UpdateWindowTitle();

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Builds the containers and views once the component is on the desktop.
    juce::String onInit() override;

private:
    // The show and hide commands of the docked views.
    void AddViewCommands();
    void onNotification(const pz::Utils::Notification<pz::View::Docking::DockingNotificationHint>& n) override;
    void onNotification(const pz::Utils::Notification<EControllerHint>& n) override;

    static bool IsViewShown(const juce::Component* view);
    void ShowView(juce::Component* view);
    void HideView(juce::Component* view);
    void ShowBottomEditor(juce::Component* editor);
    void HideBottomEditors();
    static int32_t StateOf(const juce::Component* view);
    // The side panel shows the inspector unless the user is browsing loops (force shows it anyway).
    void FollowInSidePanel(bool force);

    bool shutDown = false;
    std::atomic<int32_t> busy { 0 };
    std::map<juce::Uuid, std::unique_ptr<OwnedObject>> ownedObjects;
    std::function<void()> afterPaint;
    // Lets work posted from other threads find out that the component is gone.
    std::shared_ptr<std::atomic<MainComponent*>> aliveToken = std::make_shared<std::atomic<MainComponent*>>(this);
    std::shared_ptr<AppViewFactory> factory;
    Commands::ControllerCommandHost commandHost;
    Commands::MainCommandTarget commandTarget { commandHost, nullptr };
    std::shared_ptr<GlobalViewDockingContainer> globalContainer;
    std::shared_ptr<ProjectViewDockingContainer> projectContainer;
    std::shared_ptr<pz::View::Docking::IDockableComponent> titleBar;
    std::shared_ptr<MainToolbar> toolbar;
    std::shared_ptr<StatusBar> statusBar;
    std::shared_ptr<VirtualMIDIControllerView> virtualMidiController;
    std::shared_ptr<TracksView> tracksView;
    std::shared_ptr<TrackEditorFrame> trackEditor;
    std::shared_ptr<PRVFrame> pianoRoll;
    std::shared_ptr<AudioClipEditorFrame> audioClipEditor;
    std::shared_ptr<LyricsPrompterFrame> lyricsPrompter;
    std::shared_ptr<SidePanelView> sidePanel;
    std::unique_ptr<juce::Component> inspectorPage;
    std::unique_ptr<juce::Component> loopBrowserPage;
};
} // namespace pryx::View
