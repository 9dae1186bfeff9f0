#include "Controller/ViewController.h"

#include "Commands/PryxCommandManager.h"

#include "Config/IAppConfig.h"
#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/IMixerSource.h"
#include "Engine/Source/IProcessor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Controller/ModelController.h"
#include "Controller/PryxAccessors.h"
#include "Controller/PryxController.h"
#include "Controller/TrackController.h"
#include "Controller/UserPrompts.h"
#include "Model/IPryxTrack.h"
#include "Model/Project.h"
#include "PryxShared/Platform/ProcessInfo.h"
#include "View/MainComponent.h"
#include "View/MainWindow.h"
#include "View/PianoRoll/PRVController.h"
#include "View/Presentation/PryxLookAndFeel.h"
#include "View/TracksViewController.h"
#include "View/ViewStates.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <limits>

namespace pryx
{
namespace
{
struct NamedColour
{
    uint32_t argb;
    const char* name;
};

constexpr NamedColour namedColours[ViewController::NamedColourCount] = {
    { 0xfff12c18, "Red" },    { 0xff2f93f6, "Blue" },  { 0xffb400ff, "Violet" }, { 0xffff690d, "Orange" },
    { 0xff00c37d, "Green" },  { 0xffffaf13, "Yellow" }, { 0xff00c6d1, "Cyan" },
};

// Command ids 150 to 156 choose the modes 0 to 6; their heights (mode 0 keeps each track's own,
// mode 1 shares out the visible height).
constexpr int firstHeightCommand = 150;
constexpr int modeHeights[7] = { 0, 0, 24, 128, 64, 48, 32 };
constexpr int minimumTrackHeight = 24;
constexpr int minimumLaneHeight = 36;
} // namespace

ViewController::ViewController(PryxController& ownerController)
    : owner(ownerController), viewStates(std::make_unique<View::ViewStates>())
{
    // Questions and file choosers sit over the main window while there is one.
    SetUserPromptParent([this]() -> juce::Component* { return mainWindow.get(); });
}

ViewController::~ViewController()
{
    SetUserPromptParent({});
    // A bubble still fading out is a window of the desktop's animator; it must go while the
    // display is still open, not when JUCE shuts the desktop down.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
    prvController.reset();
    tracksViewController.reset();
    if (mainWindow != nullptr && mainWindow->getContentComponent() == mainComponent.get())
        mainWindow->clearContentComponent();
    mainWindow.reset();
    mainComponent.reset();
    if (lookAndFeel != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    lookAndFeel.reset();
}

pz::Result ViewController::CreateMainWindow()
{
    if (mainComponent != nullptr)
        return pz::Result_Success;

    // The window and its title bar take their colours and sizes from the program's look and feel.
    CreateLookAndFeel();
    mainComponent = std::make_unique<View::MainComponent>();
    // Before the key mappings load, or saved keys of these commands are dropped.
    if (auto* commands = PryxCommandManager::GetCurrent())
        commands->RegisterAllCommandsForTarget(mainComponent->GetCommandTarget().GetWeakReference());
    if (tracksViewController == nullptr)
        tracksViewController = std::make_unique<View::TracksViewController>();
    if (prvController == nullptr)
        prvController = std::make_unique<View::PRVController>();

    auto* config = pryx::GetAppConfig();
    if (mainWindow == nullptr)
        mainWindow = std::make_unique<View::MainWindow>("Quarlon " + juce::String(config->GetApplicationName()),
                                                        ! config->GetUseWindowsClassicTitleBar());
    mainWindow->setContentNonOwned(mainComponent.get(), true);
    mainWindow->WatchProject(pryx::GetModelController());

    ApplyViewState();

    const juce::String engine(config->GetRenderingEngine());
    if (engine != "Direct2D")
        if (auto* peer = mainWindow->getPeer())
            if (const int index = peer->getAvailableRenderingEngines().indexOf(engine); index >= 0)
                peer->setCurrentRenderingEngine(index);

    const int timeoutMs = config->GetHungAppTimeoutSec() * 1000;
    if (config->GetEnableAppExceptionHandling() && timeoutMs > 0 && ! pz::Platform::ProcessInfo::IsDebuggerAttached())
        pz::Error::StartHangWatchdog(mainWindow.get(), timeoutMs,
                                     "Quarlon " + config->GetApplicationName()
                                         + " is not responding.\nIt may respond again if you wait.\n\nDo you want to end this session?");
    return pz::Result_Success;
}

void* ViewController::GetNativeWindowHandle() const
{
    if (mainWindow == nullptr)
        return nullptr;
    auto* peer = mainWindow->getPeer();
    if (peer == nullptr && mainWindow->getParentComponent() != nullptr)
        peer = mainWindow->getParentComponent()->getPeer();
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
}

void ViewController::ShutdownMainComponent()
{
    if (mainComponent != nullptr)
        mainComponent->Shutdown();
}

void ViewController::DestroyMainComponent()
{
    ShutdownMainComponent();
    DeleteMainComponent();
}

void ViewController::DeleteMainComponent()
{
    if (mainWindow != nullptr && mainWindow->getContentComponent() == mainComponent.get())
        mainWindow->clearContentComponent();
    mainComponent.reset();
}

void ViewController::CloseMainWindow()
{
    if (prvController != nullptr)
        prvController->Close();
    if (mainWindow != nullptr)
    {
        mainWindow->StoreWindowState();
        mainWindow->DetachKeyMappings();
    }
    DestroyMainComponent();
}

void ViewController::CreateLookAndFeel()
{
    if (lookAndFeel != nullptr)
        return;
    lookAndFeel = std::make_unique<View::Presentation::PryxLookAndFeel>();
    // The theme's colours are in place before the first component asks for one.
    lookAndFeel->SetDefaultColourScheme();
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());
}

View::Presentation::PryxLookAndFeel& ViewController::GetLookAndFeel()
{
    CreateLookAndFeel();
    return *lookAndFeel;
}

std::unique_ptr<juce::ScopedDPIAwarenessDisabler> ViewController::CreatePluginDpiScope(const juce::String& pluginName) const
{
    if (pluginName.contains("Kontakt"))
        return nullptr;
    return std::make_unique<juce::ScopedDPIAwarenessDisabler>();
}

int ViewController::ShowMessageBox(juce::Component* parent, int boxKind, int iconKind, const juce::String& title,
                                   const juce::String& message)
{
    const auto icon = iconKind == 1   ? juce::MessageBoxIconType::QuestionIcon
                      : iconKind == 2 ? juce::MessageBoxIconType::WarningIcon
                      : iconKind == 3 ? juce::MessageBoxIconType::InfoIcon
                                      : juce::MessageBoxIconType::NoIcon;
    switch (boxKind)
    {
        case 1:
            // The prompt interface has no OK/Cancel question: it is put as its two-button question.
        case 2:
            return GetUserPrompts().AskYesNo(title, message) ? 1 : 0;
        case 3:
            switch (GetUserPrompts().AskYesNoCancel(title, message))
            {
                case IUserPrompts::Answer::Yes:
                    return 1;
                case IUserPrompts::Answer::No:
                    return 2;
                case IUserPrompts::Answer::Cancel:
                    return 0;
            }
            return 0;
        default:
            juce::AlertWindow::showMessageBoxAsync(icon, title, message, "OK", parent);
            return 0;
    }
}

int ViewController::ShowMessageBoxForActiveWindow(int boxKind, int iconKind, const juce::String& title, const juce::String& message)
{
    juce::Component* parent = juce::TopLevelWindow::getActiveTopLevelWindow();
    if (parent == nullptr)
        parent = mainComponent.get();
    return ShowMessageBox(parent, boxKind, iconKind, title, message);
}

void ViewController::ShowBubbleMessage(const juce::String& text, int milliseconds)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // The view controller may be gone when the message arrives: it is looked up again then.
        juce::MessageManager::callAsync([text, milliseconds] {
            if (auto* top = PryxController::GetCurrent())
                if (auto* views = top->GetViewController())
                    views->ShowBubbleMessage(text, milliseconds);
        });
        return;
    }
    if (mainComponent == nullptr || mainWindow == nullptr)
        return;
    CreateLookAndFeel();

    auto* bubble = new juce::BubbleMessageComponent(milliseconds);
    bubble->setAlwaysOnTop(true);
    bubble->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks
                         | juce::ComponentPeer::windowIgnoresKeyPresses);
    juce::AttributedString attributed;
    attributed.setText(text);
    attributed.setFont(juce::Font(18.0f));
    attributed.setJustification(juce::Justification::centred);
    const auto centre = mainWindow->getScreenBounds().getCentre();
    bubble->showAt(juce::Rectangle<int>(centre.x, centre.y, 0, 0), attributed, milliseconds, false, true);
}

void ViewController::ShowPopupMenu(std::shared_ptr<juce::PopupMenu> menu, std::function<void(int)> callback)
{
    if (menu == nullptr)
        return;
    auto* shown = menu.get();
    shown->showMenuAsync(juce::PopupMenu::Options(), [menu = std::move(menu), callback = std::move(callback)](int itemId) {
        if (callback)
            callback(itemId);
    });
}

int ViewController::FitTrackHeight(uint32_t visibleHeight, uint32_t outputHeight, uint32_t rows)
{
    // Unsigned on purpose: an output track taller than the visible area wraps to a huge height,
    // which the track then clamps to its maximum.
    uint32_t height = visibleHeight - outputHeight;
    if (rows != 1)
        height /= rows - 1;
    if (height < static_cast<uint32_t>(minimumTrackHeight))
        return minimumTrackHeight;
    return height > static_cast<uint32_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                            : static_cast<int>(height);
}

void ViewController::SetTrackHeightMode(int commandId)
{
    if (commandId >= firstHeightCommand && commandId < firstHeightCommand + 7)
        trackHeightMode = commandId - firstHeightCommand;

    auto* tracks = owner.GetTrackController();
    Project* project = tracks != nullptr ? tracks->GetProject() : nullptr;
    if (project == nullptr)
        return;
    const auto list = tracks->GetFlatTrackList(15);

    uint32_t outputHeight = 0;
    for (const auto& track : list)
        if (project->IsOutputTrack(track))
            outputHeight = static_cast<uint32_t>(std::max(0, track->GetCurrentHeight()));
    const uint32_t rows = project->CountTrackRows(juce::Uuid::null(), TrackScope_List, AllTracksFilter(), true);
    const uint32_t visible = tracksViewController != nullptr
                                 ? static_cast<uint32_t>(std::max(0, tracksViewController->GetVisibleStripHeight()))
                                 : 0u;

    for (const auto& track : list)
    {
        int height = modeHeights[trackHeightMode];
        if (trackHeightMode == 0)
            height = track->GetHeight(true);
        else if (trackHeightMode == 1)
            height = FitTrackHeight(visible, outputHeight, rows);
        lastTrackHeight = height;
        if (project->IsOutputTrack(track))
            continue;
        track->SetHeight(static_cast<uint32_t>(std::max(0, height)), trackHeightMode == 0);
        for (const auto& lane : track->GetAutomationLaneOrder())
            track->SetAutomationLaneHeight(lane, std::max(height, minimumLaneHeight));
    }
}

void ViewController::SetAllTrackFoldersExpanded(bool expanded)
{
    trackFoldersExpanded.store(expanded);
    auto* tracks = owner.GetTrackController();
    if (tracks == nullptr)
        return;
    for (const auto& track : tracks->GetFlatTrackList(15))
        if (track->IsFolder())
            tracks->SetFolderExpanded(track->GetId(), expanded);
}

void ViewController::CentreWindow(juce::Component& window) const
{
    if (&window == mainWindow.get())
    {
        window.centreWithSize(window.getWidth(), window.getHeight());
        return;
    }
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = mainWindow != nullptr ? displays.getDisplayForRect(mainWindow->getScreenBounds())
                                                                   : displays.getPrimaryDisplay();
    if (display == nullptr)
        return;
    const auto area = display->userArea;
    window.setTopLeftPosition(area.getX() + area.getWidth() / 2 - window.getWidth() / 2,
                              area.getY() + area.getHeight() / 2 - window.getHeight() / 2);
}

pz::Result ViewController::ClosePluginEditorWindow(int64_t)
{
    return pz::Result_NotFound;
}

namespace
{
CVUMeterServer* TrackMeter(PryxController& top, const juce::Uuid& trackId, int meterIndex)
{
    auto* tracks = top.GetTrackController();
    auto track = tracks != nullptr ? tracks->GetTrack(trackId) : nullptr;
    auto strip = track != nullptr ? track->GetProcessor() : nullptr;
    auto* processor = dynamic_cast<IProcessor*>(strip.get());
    if (processor == nullptr)
        return nullptr;
    switch (meterIndex)
    {
        case 0:
            return processor->GetPreEffectsMeter();
        case 1:
            return processor->GetPostEffectsMeter();
        case 2:
            return processor->GetOutputMeter();
        case 3:
            return processor->GetInputMeter();
        default:
            return nullptr;
    }
}
} // namespace

pz::Result ViewController::AddTrackMeterClient(const juce::Uuid& trackId, int meterIndex, CVUMeterClient** client)
{
    auto* meter = TrackMeter(owner, trackId, meterIndex);
    return meter != nullptr ? meter->CreateClient(client) : pz::Result_NotFound;
}

pz::Result ViewController::RemoveTrackMeterClient(const juce::Uuid& trackId, int meterIndex, CVUMeterClient* client)
{
    auto* meter = TrackMeter(owner, trackId, meterIndex);
    return meter != nullptr ? meter->ReleaseClient(client) : pz::Result_NotFound;
}

pz::Result ViewController::AddProcessorMeterClient(const juce::Uuid& trackId, const juce::Uuid& processorId,
                                                   int meterPoint, CVUMeterClient** client)
{
    if (client == nullptr)
        return pz::Result_Param;
    *client = nullptr;
    if (meterPoint < 7 || meterPoint > 9)
        return pz::Result_NotFound;
    auto* tracks = owner.GetTrackController();
    auto track = tracks != nullptr ? tracks->GetTrack(trackId) : nullptr;
    auto strip = track != nullptr ? track->GetProcessor() : nullptr;
    auto* mixer = dynamic_cast<IMixerSource*>(strip.get());
    auto chain = mixer != nullptr ? mixer->GetChain() : nullptr;
    auto processor = chain != nullptr ? chain->FindProcessor(processorId) : nullptr;
    auto* meter = processor != nullptr ? processor->GetMeterForPoint(meterPoint) : nullptr;
    return meter != nullptr ? meter->CreateClient(client) : pz::Result_NotFound;
}

pz::Result ViewController::AddMasterMeterClient(int meterIndex, CVUMeterClient** client)
{
    auto* model = owner.GetModelController();
    return model != nullptr ? model->AddMasterMeterClient(meterIndex, client) : pz::Result_NotFound;
}

pz::Result ViewController::RemoveMasterMeterClient(int meterIndex, CVUMeterClient* client)
{
    auto* model = owner.GetModelController();
    return model != nullptr ? model->RemoveMasterMeterClient(meterIndex, client) : pz::Result_NotFound;
}

int ViewController::GetColourIndexByName(const juce::String& name)
{
    for (int i = 0; i < NamedColourCount; ++i)
        if (name == namedColours[i].name)
            return i;
    return -1;
}

int ViewController::GetColourIndex(juce::Colour colour)
{
    for (int i = 0; i < NamedColourCount; ++i)
        if (colour.getARGB() == namedColours[i].argb)
            return i;
    return -1;
}

juce::String ViewController::GetColourName(int index)
{
    return index >= 0 && index < NamedColourCount ? juce::String(namedColours[index].name) : juce::String();
}

juce::String ViewController::GetNearestColourName(juce::Colour colour)
{
    int nearest = 0;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < NamedColourCount; ++i)
    {
        const juce::Colour entry(namedColours[i].argb);
        const int64_t dr = int64_t(colour.getRed()) - entry.getRed();
        const int64_t dg = int64_t(colour.getGreen()) - entry.getGreen();
        const int64_t db = int64_t(colour.getBlue()) - entry.getBlue();
        // Squared distances order the entries as the distances do.
        if (const int64_t distance = dr * dr + dg * dg + db * db; distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    return namedColours[nearest].name;
}

juce::Colour ViewController::GetColourByName(const juce::String& name)
{
    const int index = GetColourIndexByName(name);
    return juce::Colour(namedColours[index >= 0 ? index : 0].argb);
}

juce::Colour ViewController::GetColour(int index)
{
    return index >= 0 && index < NamedColourCount ? juce::Colour(namedColours[index].argb) : juce::Colour(0x00000000u);
}
} // namespace pryx
