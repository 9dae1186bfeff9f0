#include "Engine/Source/DeviceManager.h"

namespace pryx
{
DeviceManager& DeviceManager::GetInstance()
{
    static DeviceManager instance;
    return instance;
}

pz::Result DeviceManager::Initialize()
{
    initialized = true;
    return pz::Result_Device;
}

pz::Result DeviceManager::OpenAudioDevice() { return pz::Result_Device; }

void DeviceManager::CloseAudioDevice() {}

void DeviceManager::SetSuspended(bool shouldSuspend) { suspended = shouldSuspend; }

void DeviceManager::Shutdown() { initialized = false; }
} // namespace pryx
