#pragma once

// What the rest of the program reaches of the top controller. The getters never create
// anything: before start-up and after shutdown they answer null.
#include "Controller/ControllerHints.h"
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/Utils/Result.h"

#include <any>

namespace pz::Features::Download
{
class DownloadManager;
}
namespace pz::UserVariantApi
{
class UVController;
}

namespace pryx
{
class IAppController;
class ViewController;
class ModelController;
class ZBXController;
class TrackController;
class ClipController;
class EngineController;
class PlaybackController;
class PluginController;
class PryxAnalyticsController;
class AppNotificationController;

class IPryxController
{
public:
    virtual ~IPryxController() = default;

    virtual IAppController* GetAppController() const = 0;
    virtual ViewController* GetViewController() const = 0;
    virtual ModelController* GetModelController() const = 0;
    virtual ZBXController* GetZBXController() const = 0;
    virtual TrackController* GetTrackController() const = 0;
    virtual ClipController* GetClipController() const = 0;
    virtual EngineController* GetEngineController() const = 0;
    virtual PlaybackController* GetPlaybackController() const = 0;
    virtual PluginController* GetPluginController() const = 0;
    virtual pz::Features::Download::DownloadManager* GetDownloadManager() const = 0;
    virtual AppNotificationController* GetAppNotificationController() const = 0;
    virtual PryxAnalyticsController* GetAnalyticsController() const = 0;
    virtual pz::UserVariantApi::UVController* GetUserVariantController() const = 0;

    virtual pz::Result StartupController() = 0;
    virtual bool AreControllersCreated() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual void Shutdown() = 0;
    virtual void AddListener(pz::Utils::Listener<EControllerHint>* listener) = 0;
    virtual void RemoveListener(pz::Utils::Listener<EControllerHint>* listener) = 0;
    virtual void Notify(EControllerHint hint, const std::any& payload) = 0;
};
} // namespace pryx
