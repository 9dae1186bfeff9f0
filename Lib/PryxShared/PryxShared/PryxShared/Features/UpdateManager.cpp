#include "PryxShared/Features/UpdateManager.h"

#include <algorithm>

namespace pz::Features
{
UpdateManager& UpdateManager::GetInstance()
{
    static UpdateManager instance;
    return instance;
}

void UpdateManager::AddListener(UpdateManagerListener* listener)
{
    const std::lock_guard<std::mutex> lock(listenerLock);
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void UpdateManager::RemoveListener(UpdateManagerListener* listener)
{
    const std::lock_guard<std::mutex> lock(listenerLock);
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

bool UpdateManager::HasListener(const UpdateManagerListener* listener) const
{
    const std::lock_guard<std::mutex> lock(listenerLock);
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}
} // namespace pz::Features
