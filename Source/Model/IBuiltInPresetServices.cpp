#include "Model/IBuiltInPresetServices.h"

#include <mutex>

namespace pryx
{
namespace
{
std::mutex servicesMutex;
std::shared_ptr<IBuiltInPresetServices> currentServices;
} // namespace

std::shared_ptr<IBuiltInPresetServices> GetBuiltInPresetServices()
{
    std::scoped_lock lock(servicesMutex);
    if (currentServices == nullptr)
        currentServices = std::make_shared<UnavailableBuiltInPresetServices>();
    return currentServices;
}

void SetBuiltInPresetServices(std::shared_ptr<IBuiltInPresetServices> services)
{
    std::scoped_lock lock(servicesMutex);
    currentServices = std::move(services);
}

void ResetBuiltInPresetServicesIf(const IBuiltInPresetServices* services)
{
    std::scoped_lock lock(servicesMutex);
    if (services != nullptr && currentServices.get() == services)
        currentServices.reset();
}
} // namespace pryx
