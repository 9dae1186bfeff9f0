#pragma once

// Owner of the user interface's top objects (main window, main component, look and feel, the
// tracks-view and piano-roll controllers), of the named track colours and track-height modes, and
// of the views' layout, which it saves with the project as the chunk "view".
#include "PryxShared/Utils/Result.h"
#include "UlvoPersistObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace pryx
{
class CVUMeterClient;
class PryxController;

namespace View
{
class MainWindow;
class MainComponent;
class PRVController;
class TracksViewController;
struct ViewStates;
namespace Presentation
{
class PryxLookAndFeel;
}
} // namespace View

class ViewController : public pz::UlvoPersist::UlvoPersistObject<ViewController>
{
public:
    static constexpr const char* PersistClassName = "pryx::ViewController";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("view");
    static constexpr uint16_t ViewStateVersion = 2;

    explicit ViewController(PryxController& owner);
    // Releases the piano-roll controller, the tracks-view controller, the main window, the main
    // component and the look and feel, in that order.
    ~ViewController() override;

    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    pz::Result Initialize() { return pz::Result_Success; }

    // Once: builds the main component, the tracks-view and piano-roll controllers and the window
    // (not yet visible), and gives every view its default layout.
    pz::Result CreateMainWindow();
    View::MainWindow* GetMainWindow() const { return mainWindow.get(); }
    View::MainComponent* GetMainComponent() const { return mainComponent.get(); }
    View::MainComponent* GetContentComponent() const { return mainComponent.get(); }
    // The native handle of the main window's desktop peer (or its parent's), null without one.
    void* GetNativeWindowHandle() const;
    View::TracksViewController* GetTracksViewController() const { return tracksViewController.get(); }
    View::PRVController* GetPRVController() const { return prvController.get(); }

    // Runs the main component's shutdown step, when there is a main component.
    void ShutdownMainComponent();
    // Shutdown step, then the main component goes; the window stays.
    void DestroyMainComponent();
    // Takes the main component out of the window and deletes it without its shutdown step.
    void DeleteMainComponent();
    // Closes the piano roll, stores the window placement, shuts down and deletes the main component.
    void CloseMainWindow();

    View::Presentation::PryxLookAndFeel& GetLookAndFeel();

    // A scope that opens a plug-in editor without per-monitor scaling (nothing changes on Linux);
    // null for plug-ins named "Kontakt", which scale themselves.
    std::unique_ptr<juce::ScopedDPIAwarenessDisabler> CreatePluginDpiScope(const juce::String& pluginName) const;

    // Box kinds: 1 OK/Cancel (1 for OK, else 0), 2 Yes/No (1 Yes, 0 No), 3 Yes/No/Cancel (1 Yes,
    // 2 No, 0 Cancel); any other kind shows the message without waiting and answers 0. The
    // questions go through the process's user prompts, so tests answer them (an OK/Cancel box is
    // put as their Yes/No question).
    int ShowMessageBox(juce::Component* parent, int boxKind, int iconKind, const juce::String& title, const juce::String& message);
    int ShowMessageBoxForActiveWindow(int boxKind, int iconKind, const juce::String& title, const juce::String& message);
    // A bubble centred on the main window for the given time; from another thread it is posted.
    // Nothing without a main component.
    void ShowBubbleMessage(const juce::String& text, int milliseconds);
    std::shared_ptr<juce::PopupMenu> CreatePopupMenu() const { return std::make_shared<juce::PopupMenu>(); }
    // Shows the menu at the mouse; the menu lives until the callback has run.
    void ShowPopupMenu(std::shared_ptr<juce::PopupMenu> menu, std::function<void(int)> callback);

    // Track heights: commands 150 to 156 choose modes 0 to 6.
    int GetTrackHeightMode() const { return trackHeightMode; }
    void SetTrackHeightMode(int commandId);
    int GetLastTrackHeight() const { return lastTrackHeight; }
    // The height mode 1 gives each track, from the visible strip height, the output track's
    // height and the visible rows; at least 24.
    static int FitTrackHeight(uint32_t visibleHeight, uint32_t outputHeight, uint32_t rows);
    bool GetTrackFoldersExpanded() const { return trackFoldersExpanded.load(); }
    void SetAllTrackFoldersExpanded(bool expanded);

    static float GetMinimumZoom() { return 1.5e-5f; }
    static float GetMaximumZoom() { return 1.0f; }
    // The largest double below 66150.
    static double GetZoomReference() { return 66149.99999999999; }
    // The main window centres itself at its size; another window is centred on the display that
    // holds most of the main window.
    void CentreWindow(juce::Component& window) const;

    // 9: the main component keeps no plug-in editor windows yet.
    pz::Result ClosePluginEditorWindow(int64_t processorId);
    // False: the main component has no side panel yet.
    bool CloseSidePanelIfShown() { return false; }

    // Level-meter clients of a track's strip or of the project's output, by meter index (0
    // pre-effects, 1 post-effects, 2 output, 3 input). The meter makes the client, the caller owns
    // it once it is released. 9 without the track, a document or the meter.
    pz::Result AddTrackMeterClient(const juce::Uuid& trackId, int meterIndex, CVUMeterClient** client);
    pz::Result RemoveTrackMeterClient(const juce::Uuid& trackId, int meterIndex, CVUMeterClient* client);
    pz::Result AddMasterMeterClient(int meterIndex, CVUMeterClient** client);
    pz::Result RemoveMasterMeterClient(int meterIndex, CVUMeterClient* client);
    // A client between the plug-ins of a track's chain: points 7, 8 and 9 are the input, pre-fader
    // and post-fader meters of the processor with that id. 9 without the track, the processor or
    // for another point.
    pz::Result AddProcessorMeterClient(const juce::Uuid& trackId, const juce::Uuid& processorId, int meterPoint,
                                       CVUMeterClient** client);

    // The seven named track colours.
    static constexpr int NamedColourCount = 7;
    static int GetColourIndexByName(const juce::String& name);
    static int GetColourIndex(juce::Colour colour);
    static juce::String GetColourName(int index);
    // Nearest by RGB distance; ties go to the lower index.
    static juce::String GetNearestColourName(juce::Colour colour);
    // Red's colour for a name not in the table.
    static juce::Colour GetColourByName(const juce::String& name);
    // Transparent black outside 0 to 6.
    static juce::Colour GetColour(int index);

    // False: the main component does not let go of documents yet.
    bool IsMainComponentChangingDocument() const { return false; }
    bool IsViewStateModified() const { return viewStateModified; }
    void SetViewStateModified(bool modified) { viewStateModified = modified; }

    // Exchanges the view states as the chunk "view" on the document's stream, after the document's
    // own chunk. With a main component: 0, or the stream's failure on a save. Without one the
    // chunk is still written (the default layout) or stepped over on a load, and the answer is 1;
    // a failed write then answers Result_BadWrite. A load without a "view" chunk next, or with an
    // old or damaged one, keeps the default layout and answers 0.
    pz::Result PersistViewState(pz::UlvoPersist::UlvoPersistDDX& ddx);
    // Every view takes its pending state when it passes its test, otherwise its default.
    void ApplyViewState();
    View::ViewStates& GetViewStates() { return *viewStates; }

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return ViewStateVersion; }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
    // After a load the read states are applied and the modified mark cleared.
    pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    void CreateLookAndFeel();

    PryxController& owner;
    std::unique_ptr<View::Presentation::PryxLookAndFeel> lookAndFeel;
    std::unique_ptr<View::MainComponent> mainComponent;
    std::unique_ptr<View::MainWindow> mainWindow;
    std::unique_ptr<View::TracksViewController> tracksViewController;
    std::unique_ptr<View::PRVController> prvController;
    std::unique_ptr<View::ViewStates> viewStates;
    // The states a headless save writes: the defaults, never the views' last ones.
    View::ViewStates* exchangedStates = nullptr;
    bool viewStateModified = false;
    std::atomic<bool> trackFoldersExpanded { true };
    int trackHeightMode = 4;
    int lastTrackHeight = 64;
};
} // namespace pryx
