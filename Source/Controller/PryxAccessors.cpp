#include "Controller/PryxAccessors.h"

#include "Controller/AppController.h"
#include "Controller/PryxController.h"
#include "Engine/Source/EngineController.h"

namespace pryx
{
PryxController* GetPryxController() { return PryxController::GetCurrent(); }

#define PRYX_CONTROLLER_ACCESSOR(Type, Getter)                      \
    Type* Getter()                                                  \
    {                                                               \
        auto* top = PryxController::GetCurrent();                   \
        return top != nullptr ? top->Getter() : nullptr;            \
    }

PRYX_CONTROLLER_ACCESSOR(IAppController, GetAppController)
PRYX_CONTROLLER_ACCESSOR(ViewController, GetViewController)
PRYX_CONTROLLER_ACCESSOR(ModelController, GetModelController)
PRYX_CONTROLLER_ACCESSOR(ZBXController, GetZBXController)
PRYX_CONTROLLER_ACCESSOR(TrackController, GetTrackController)
PRYX_CONTROLLER_ACCESSOR(ClipController, GetClipController)
PRYX_CONTROLLER_ACCESSOR(EngineController, GetEngineController)
PRYX_CONTROLLER_ACCESSOR(PlaybackController, GetPlaybackController)
PRYX_CONTROLLER_ACCESSOR(PluginController, GetPluginController)
#undef PRYX_CONTROLLER_ACCESSOR

SelectionController* GetSelectionController()
{
    auto* appController = GetAppController();
    return appController != nullptr ? &appController->GetSelectionController() : nullptr;
}

Transport* GetTransport()
{
    auto* engine = GetEngineController();
    return engine != nullptr ? engine->GetTransport() : nullptr;
}
} // namespace pryx
