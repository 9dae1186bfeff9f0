#include "Controller/PluginController.h"

#include "Controller/Plugins/ZBPluginManager.h"
#include "Model/IBuiltInPresetServices.h"

namespace pryx
{
PluginController::PluginController(PryxController& ownerController)
    : owner(ownerController), pluginManager(std::make_shared<ZBPluginManager>())
{
    pluginManager->Initialise();
    presetServices = MakeBuiltInPresetServices(pluginManager);
    SetBuiltInPresetServices(presetServices);
}

PluginController::~PluginController()
{
    ResetBuiltInPresetServicesIf(presetServices.get());
}
} // namespace pryx
