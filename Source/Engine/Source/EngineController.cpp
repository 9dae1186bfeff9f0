#include "Engine/Source/EngineController.h"

#include <algorithm>

namespace pryx
{
EngineController::EngineController(PryxController& ownerController) : owner(ownerController) {}

EngineController::~EngineController() = default;

std::string EngineController::GetEngineVersion() const { return {}; }

void EngineController::Stop() { offlineRendering = false; }

void EngineController::AddEngineListener(IEngineListener* listener)
{
    if (listener != nullptr && std::find(engineListeners.begin(), engineListeners.end(), listener) == engineListeners.end())
        engineListeners.push_back(listener);
}

void EngineController::RemoveEngineListener(IEngineListener* listener)
{
    engineListeners.erase(std::remove(engineListeners.begin(), engineListeners.end(), listener), engineListeners.end());
}
} // namespace pryx
