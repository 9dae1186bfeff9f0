#include "Controller/PryxController.h"

#include "Config/IAppConfig.h"
#include "Commands/PryxCommandManager.h"
#include "Controller/AppController.h"
#include "Controller/AutomationRecordingServices.h"
#include "Controller/ClipController.h"
#include "Controller/ControllerLifecycleLog.h"
#include "Controller/ModelController.h"
#include "Controller/Online/PryxAnalyticsController.h"
#include "Controller/Online/ZBXController.h"
#include "Controller/PlaybackController.h"
#include "Controller/PluginCatalog.h"
#include "Controller/PluginController.h"
#include "Controller/ProgramTrackKindServices.h"
#include "Controller/TrackController.h"
#include "Controller/ViewController.h"
#include "Engine/Source/DeviceManager.h"
#include "Model/IAutomationRecordingServices.h"
#include "Engine/Source/EngineController.h"
#include "Notifications/AppNotificationController.h"
#include "PryxApplication.h"
#include "PryxShared/Features/Download/DownloadManager.h"
#include "PryxShared/Features/StartScreen/PryxStartScreenController.h"
#include "PryxShared/Online/ApiClient.h"
#include "PryxShared/UserVariantApi/UVController.h"
#include "PryxShared/View/Presentation/Themes/ThemeFileServices.h"
#include "Controller/UserPrompts.h"
#include "View/MainComponent.h"
#include "View/MainWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>

namespace pryx
{
namespace
{
std::atomic<PryxController*> currentController { nullptr };

// The engine lock is shared with the audio render; start-up only tries it a few times.
std::unique_lock<std::recursive_mutex> TryEngineLock(EngineController* engine)
{
    if (engine == nullptr)
        return {};
    std::unique_lock<std::recursive_mutex> lock(engine->GetEngineMutex(), std::defer_lock);
    for (int attempt = 0; attempt < 5; ++attempt)
        if (lock.try_lock())
            break;
    return lock;
}
} // namespace

template <typename T, typename... Args>
T& PryxController::Create(std::unique_ptr<T>& member, const char* name, Args&&... args)
{
    auto created = std::make_unique<T>(std::forward<Args>(args)...);
    ControllerLifecycleLog::Record(name, true);
    Delete(member, name);
    member = std::move(created);
    return *member;
}

template <typename T>
void PryxController::Delete(std::unique_ptr<T>& member, const char* name)
{
    if (member == nullptr)
        return;
    ControllerLifecycleLog::Record(name, false);
    member.reset();
}

PryxController::PryxController()
{
    currentController = this;

    auto* config = pryx::GetAppConfig();
    config->Init();

    // The refresh token comes from the protected store and stays in memory.
    auto& apiClient = pz::ZBAPI::ApiClient::GetInstance();
    apiClient.SetProductId("quarlon_ostra");
    apiClient.SetProductCode(config->GetProductCode());
    apiClient.SetClientKey(config->GetApiClientKey(apiClient.GetUseTestRestEndpoints()));
    apiClient.SetLoginFlow(config->GetLoginFlow());
    apiClient.SetRefreshToken(config->GetApiRefreshToken());
    apiClient.SetUserName(config->GetUserName());
    apiClient.SetUserId(config->GetUserId());

    // Theme files take their salt from the settings and speak to the user through the prompts.
    pz::View::Presentation::Themes::SetThemeFileServices(
        { [config] { return config->GetThemeDigestSalt(); },
          [](const juce::String& title, const juce::String& message) { GetUserPrompts().ShowMessage(title, message); } });

    // Left-over audio of cached online projects is not kept from one run to the next.
    const juce::String cacheFolder(config->GetProjectsCacheFolder(false));
    if (juce::File::isAbsolutePath(cacheFolder))
    {
        const auto audioFolder = juce::File(cacheFolder).getChildFile("Audio");
        if (audioFolder.isDirectory())
            audioFolder.deleteRecursively(false);
    }
}

PryxController::~PryxController()
{
    // A thread list destroyed with a joinable thread would end the process.
    for (auto& thread : workerThreads)
        if (thread.joinable())
            thread.join();

    Shutdown();

    // The client and the update manager outlive this object; a start-up cut short by an exception
    // leaves them holding it while Shutdown has nothing to do.
    DetachFromOnlineServices();

    if (auto* logger = juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger(nullptr);
        delete logger;
    }

    pz::View::Presentation::Themes::SetThemeFileServices({});
    pryx::GetAppConfig()->Exit();
    workerThreads.clear();

    Delete(downloadManager, "DownloadManager");
    Delete(userVariantController, "UserVariantController");
    Delete(notificationController, "AppNotificationController");
    Delete(analyticsController, "AnalyticsController");
    Delete(playbackController, "PlaybackController");
    Delete(pluginController, "PluginController");
    SetAutomationRecordingServices(nullptr);
    Delete(modelController, "ModelController");
    Delete(clipController, "ClipController");
    Delete(trackController, "TrackController");
    Delete(viewController, "ViewController");
    Delete(appController, "AppController");
    Delete(zbxController, "ZBXController");
    Delete(engineController, "EngineController");
    SetTrackKindServices(nullptr);

    PryxController* self = this;
    currentController.compare_exchange_strong(self, nullptr);
}

PryxController* PryxController::GetCurrent() { return currentController; }

IAppController* PryxController::GetAppController() const { return appController.get(); }

pz::Result PryxController::StartupController()
{
    auto* config = pryx::GetAppConfig();

    Create(downloadManager, "DownloadManager");
    Create(zbxController, "ZBXController", *this);

    auto& apiClient = pz::ZBAPI::ApiClient::GetInstance();
    apiClient.AddLoginStateListener(this);
    apiClient.AddProgressListener(this);

    Create(appController, "AppController", *this);
    Create(viewController, "ViewController", *this);
    Create(engineController, "EngineController", *this);

    auto& updateManager = pz::Features::UpdateManager::GetInstance();
    updateManager.AddListener(this);
    updateManager.SetDownloadManager(downloadManager.get());

    StartListening(downloadManager.get());

    const auto engineLock = TryEngineLock(engineController.get());

    const std::string engineVersion = engineController->GetEngineVersion();
    if (! engineVersion.empty() && engineVersion != config->GetLastTrelmarEngineVersion())
    {
        if (auto* application = pryx::GetApplication())
            application->SetEngineVersionChanged(true);
        config->SetLastTrelmarEngineVersion(engineVersion);
    }

    Create(playbackController, "PlaybackController", *this);
    Create(trackController, "TrackController", *this);
    Create(clipController, "ClipController", *this);
    if (auto* commandManager = pryx::GetCommandManager())
        commandManager->RegisterAllCommandsForTarget(clipController->GetCommandTarget().GetWeakReference());
    // Tracks made from here on ask the running program about auto-arm, recording and selection.
    SetTrackKindServices(MakeProgramTrackKindServices());
    Create(modelController, "ModelController", *this);
    SetAutomationRecordingServices(MakeProgramAutomationRecordingServices(*this));
    playbackController->StartListening(modelController.get());

    auto& deviceManager = DeviceManager::GetInstance();
    deviceManager.Initialize();
    // Without an audio device the program runs silent; the answer is not acted on.
    deviceManager.StartDevice();
    ControllerLifecycleLog::Record("DeviceManager", true);

    {
        const std::lock_guard<std::recursive_mutex> lock(engineController->GetEngineMutex());
        if (engineController->IsInitialized())
            modelController->OnEngineInitialized(true);
        engineController->AddEngineListener(modelController.get());
    }

    Create(notificationController, "AppNotificationController", [this] { return initialized; });
    Create(pluginController, "PluginController", *this);
    controllersCreated = true;

    // Saving now (it writes only what changed) also records that this run has not ended yet, so a
    // crash from here on is not taken for a normal exit by the next start.
    config->SetIsInitialLaunch(false);
    config->Save();

    if (const auto result = modelController->NewProject(); result != pz::Result_Success)
        return result;

    if (! modelController->IsReady())
        return pz::Result_Success;

    Create(userVariantController, "UserVariantController", config->GetProductCode());
    viewController->CreateMainWindow();
    if (viewController->GetMainWindow() == nullptr || viewController->GetMainComponent() == nullptr)
        return pz::Result_Error;
    ControllerLifecycleLog::Record("MainWindow", true);

    appController->SetShiftHeldAtStart(juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown());
    PrepareStartScreen();
    CreateAnalyticsController();
    return pz::Result_Success;
}

void PryxController::PrepareStartScreen()
{
    auto& startScreen = PryxStartScreenController::GetInstance();
    for (const char* tab : { "ID_TEMPLATES", "ID_LOCAL_PROJECTS", "ID_ONLINE_PROJECTS", "ID_DEMO_PROJECTS" })
        startScreen.ResetTabList(tab);
    startScreen.SetBroadcaster(downloadManager.get());
    pz::Features::StartScreen::StartScreenControllerBase::SetCurrent(&startScreen);
    ControllerLifecycleLog::Record("StartScreen", true);
}

void PryxController::CreateAnalyticsController()
{
    auto* config = pryx::GetAppConfig();
    PryxAnalyticsController::DefaultProperties properties;

    const juce::String language = juce::SystemStats::getUserLanguage();
    const juce::String region = juce::SystemStats::getUserRegion();
    const juce::String deviceId = juce::SystemStats::getUniqueDeviceID();
    // A hash keeps the identifier stable without handing out the machine's own id.
    const juce::String machineId = deviceId.isEmpty() ? juce::String() : juce::String::toHexString(deviceId.hashCode64());
    const juce::String version = juce::JUCEApplicationBase::getInstance() != nullptr
                                     ? juce::JUCEApplicationBase::getInstance()->getApplicationVersion()
                                     : juce::String(PRYX_VERSION_STRING);

    properties.SetField(0, 1, juce::String(config->GetProductCode()));
    properties.SetField(1, 2, juce::String(config->GetUserId()));
    properties.SetField(2, 3, juce::String(config->GetUserDataField(2)));
    properties.SetField(4, 7, machineId);
    properties.SetField(5, 6, version);
    properties.SetField(6, 8, language.isNotEmpty() ? language : juce::String("en"));
    properties.SetField(7, 9, juce::SystemStats::getDisplayLanguage());
    properties.SetField(8, 10, region.isNotEmpty() ? region : juce::String("US"));
    properties.SetField(10, 12, "Desktop");
    properties.SetField(11, 13, juce::SystemStats::getOperatingSystemName());
    properties.SetField(14, 15, {});
    properties.SetField(15, 16, juce::SystemStats::getCpuModel().trim());
    properties.clientKind = 4;

    auto& analytics = Create(analyticsController, "AnalyticsController", std::move(properties), juce::String("Ostra"), juce::String("Quarlon"));
    analytics.SetConnectionSettings(config->GetShortConnectionTimeoutMs(), config->GetConnectionDelayMs());
    analytics.StartSession();
}

pz::Result PryxController::OnApplicationInitialized()
{
    if (initialized)
        return pz::Result_Success;

    const auto engineLock = TryEngineLock(engineController.get());

    if (viewController != nullptr)
    {
        if (auto* window = viewController->GetMainWindow())
        {
            window->RestoreWindowState();
            viewController->SetViewStateModified(false);
            window->setVisible(true);
        }
    }

    if (modelController != nullptr && modelController->IsReady())
    {
        // From now on a hand-over opens its file at once.
        initialized = true;
        return pz::Result_Success;
    }
    return pz::Result_Error;
}

bool PryxController::CanQuit()
{
    if (engineController != nullptr
        && (engineController->IsOfflineRendering() || engineController->GetTransport()->IsPlaying()))
        return false;
    if (modelController != nullptr && (modelController->IsBusy() || ! modelController->AskToSaveChanges()))
        return false;

    if (auto& apiClient = pz::ZBAPI::ApiClient::GetInstance(); apiClient.IsRequestInProgress())
    {
        apiClient.SetAbortRequests(true);
        Broadcast(EControllerHint_TransferEnded);
    }

    // Let deliveries still queued (cancelled requests among them) reach their listeners.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        messageManager->runDispatchLoopUntil(500);
        // JUCE's Linux run loop tells the loop around us that nothing was dispatched when this nested
        // loop's last pass found nothing; a quit posted next would then wait for some unrelated event.
        // Ending on one delivered message avoids that.
        juce::MessageManager::callAsync([] {});
        messageManager->runDispatchLoopUntil(0);
    }

    if (zbxController != nullptr)
    {
        zbxController->SetShuttingDown(true);
        zbxController->WaitForWorkQueue();
    }
    return true;
}

void PryxController::AddListener(pz::Utils::Listener<EControllerHint>* listener)
{
    if (listener != nullptr)
        listener->StartListening(this);
}

void PryxController::RemoveListener(pz::Utils::Listener<EControllerHint>* listener)
{
    if (listener != nullptr)
        listener->StopListening(this);
}

void PryxController::Notify(EControllerHint hint, const std::any& payload) { Broadcast(hint, payload); }

void PryxController::onNotification(const pz::Utils::Notification<pz::Features::Download::DownloadManagerHint>& notification)
{
    if (notification.hint != pz::Features::Download::DownloadManagerHint_Finished)
        return;
    const auto* activity = std::any_cast<pz::Features::Download::DownloadActivityData>(&notification.data);
    if (activity != nullptr && activity->status == 1)
        Broadcast(EControllerHint_TransferEnded);
}

void PryxController::DetachFromOnlineServices()
{
    auto& apiClient = pz::ZBAPI::ApiClient::GetInstance();
    apiClient.RemoveLoginStateListener(this);
    apiClient.RemoveProgressListener(this);

    if (downloadManager != nullptr)
        StopListening(downloadManager.get());

    auto& updateManager = pz::Features::UpdateManager::GetInstance();
    updateManager.RemoveListener(this);
    // Another owner's download manager is not ours to take away.
    if (updateManager.GetDownloadManager() == downloadManager.get())
        updateManager.SetDownloadManager(nullptr);
}

void PryxController::Shutdown()
{
    if (! controllersCreated)
        return;

    auto* config = pryx::GetAppConfig();

    if (appController != nullptr)
        config->SetLastProcessArchitecture(appController->IsRunningEmulated(), appController->GetAppModeText());

    if (notificationController != nullptr)
        notificationController->CloseList();

    DeviceManager::GetInstance().StopDevice();

    if (engineController != nullptr)
    {
        engineController->GetTransport()->Stop(false, false);
        engineController->Stop();
    }

    if (playbackController != nullptr && modelController != nullptr)
        playbackController->StopListening(modelController.get());

    if (appController != nullptr)
        appController->GetClipboard().clear();

    if (viewController != nullptr)
    {
        if (auto* window = viewController->GetMainWindow())
        {
            window->DetachKeyMappings();
            window->StoreWindowState();
        }
        if (auto* mainComponent = viewController->GetMainComponent())
        {
            mainComponent->Shutdown();
            viewController->DeleteMainComponent();
            ControllerLifecycleLog::Record("MainComponent", false);
        }
    }

    if (pluginController != nullptr)
    {
        // A scan that does not end in time does not hold the end of the program up further.
        pluginController->AbortScan();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(31);
        while (pluginController->IsScanRunning() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_until(std::min(giveUp, std::chrono::steady_clock::now() + std::chrono::milliseconds(100)));
    }

    if (engineController != nullptr && engineController->IsInitialized())
        engineController->Shutdown();

    if (modelController != nullptr)
        modelController->Shutdown();

    DetachFromOnlineServices();
    if (downloadManager != nullptr)
        downloadManager->Shutdown();

    Delete(modelController, "ModelController");
    Delete(viewController, "ViewController");
    Delete(pluginController, "PluginController");
    Delete(clipController, "ClipController");
    Delete(engineController, "EngineController");
    Delete(zbxController, "ZBXController");
    Delete(downloadManager, "DownloadManager");

    PryxStartScreenController::GetInstance().SetBroadcaster(nullptr);

    if (analyticsController != nullptr)
        analyticsController->EndSession();
    Delete(analyticsController, "AnalyticsController");

    controllersCreated = false;

    config->GetPluginCatalog().ClearPlugins();

    DeviceManager::GetInstance().Shutdown();
    ControllerLifecycleLog::Record("DeviceManager", false);
}
} // namespace pryx
