#pragma once

// The top controller: creates, orders and destroys every other controller.
#include "Controller/IPryxController.h"
#include "PryxShared/Features/Download/DownloadManager.h"
#include "PryxShared/Features/UpdateManager.h"
#include "PryxShared/Online/ApiClient.h"

#include <memory>
#include <thread>
#include <vector>

namespace pryx
{
class AppController;

class PryxController : public IPryxController,
                       public pz::Utils::Broadcaster<EControllerHint>,
                       public pz::ZBAPI::ApiClient::IZBAPILoginStateListener,
                       public pz::ZBAPI::IZBAPIProgressListener,
                       public pz::Features::UpdateManager::UpdateManagerListener,
                       public pz::Utils::UIListener<pz::Features::Download::DownloadManagerHint>
{
public:
    // Starts the settings and seeds the web API client; creates no controller.
    PryxController();
    ~PryxController() override;

    PryxController(const PryxController&) = delete;
    PryxController& operator=(const PryxController&) = delete;

    IAppController* GetAppController() const override;
    ViewController* GetViewController() const override { return viewController.get(); }
    ModelController* GetModelController() const override { return modelController.get(); }
    ZBXController* GetZBXController() const override { return zbxController.get(); }
    TrackController* GetTrackController() const override { return trackController.get(); }
    ClipController* GetClipController() const override { return clipController.get(); }
    EngineController* GetEngineController() const override { return engineController.get(); }
    PlaybackController* GetPlaybackController() const override { return playbackController.get(); }
    PluginController* GetPluginController() const override { return pluginController.get(); }
    pz::Features::Download::DownloadManager* GetDownloadManager() const override { return downloadManager.get(); }
    AppNotificationController* GetAppNotificationController() const override { return notificationController.get(); }
    PryxAnalyticsController* GetAnalyticsController() const override { return analyticsController.get(); }
    pz::UserVariantApi::UVController* GetUserVariantController() const override { return userVariantController.get(); }

    // Creates the controllers in their fixed order and the main window (not yet shown).
    pz::Result StartupController() override;
    // Second start-up phase, run by the first message of the message loop.
    pz::Result OnApplicationInitialized();
    bool AreControllersCreated() const override { return controllersCreated; }
    bool IsInitialized() const override { return initialized; }

    // Whether the program may quit now; may ask to save, and prepares the online work for the end.
    bool CanQuit();
    // Takes the controllers down in order; does its work once.
    void Shutdown() override;

    void AddListener(pz::Utils::Listener<EControllerHint>* listener) override;
    void RemoveListener(pz::Utils::Listener<EControllerHint>* listener) override;
    void Notify(EControllerHint hint, const std::any& payload) override;

    // A finished download ends a transfer the views may be showing.
    void onNotification(const pz::Utils::Notification<pz::Features::Download::DownloadManagerHint>& notification) override;

    // The top controller between its construction and its destruction, else null.
    static PryxController* GetCurrent();

private:
    template <typename T, typename... Args>
    T& Create(std::unique_ptr<T>& member, const char* name, Args&&... args);
    template <typename T>
    void Delete(std::unique_ptr<T>& member, const char* name);

    // Leaves the web API client, the download manager and the update manager; safe to repeat.
    void DetachFromOnlineServices();
    void PrepareStartScreen();
    void CreateAnalyticsController();

    bool controllersCreated = false;
    bool initialized = false;
    std::unique_ptr<EngineController> engineController;
    std::unique_ptr<ZBXController> zbxController;
    std::unique_ptr<AppController> appController;
    std::unique_ptr<ViewController> viewController;
    std::unique_ptr<TrackController> trackController;
    std::unique_ptr<ClipController> clipController;
    std::unique_ptr<ModelController> modelController;
    std::unique_ptr<PluginController> pluginController;
    std::unique_ptr<PlaybackController> playbackController;
    std::unique_ptr<PryxAnalyticsController> analyticsController;
    std::unique_ptr<AppNotificationController> notificationController;
    std::unique_ptr<pz::UserVariantApi::UVController> userVariantController;
    std::unique_ptr<pz::Features::Download::DownloadManager> downloadManager;
    std::vector<std::thread> workerThreads;
};
} // namespace pryx
