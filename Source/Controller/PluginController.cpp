#include "Controller/PluginController.h"

namespace pryx
{
PluginController::PluginController(PryxController& ownerController) : owner(ownerController) {}
PluginController::~PluginController() = default;
} // namespace pryx
