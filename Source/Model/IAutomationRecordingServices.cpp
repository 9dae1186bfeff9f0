#include "Model/IAutomationRecordingServices.h"

#include <mutex>

namespace pryx
{
namespace
{
std::mutex servicesMutex;
std::shared_ptr<IAutomationRecordingServices> currentServices;
} // namespace

std::shared_ptr<IAutomationRecordingServices> GetAutomationRecordingServices()
{
    std::scoped_lock lock(servicesMutex);
    return currentServices;
}

void SetAutomationRecordingServices(std::shared_ptr<IAutomationRecordingServices> services)
{
    std::scoped_lock lock(servicesMutex);
    currentServices = std::move(services);
}
} // namespace pryx
