#include "Model/ITrackKindServices.h"

#include "Engine/Source/IRecorderSource.h"

#include <mutex>

namespace pryx
{
namespace
{
std::mutex servicesMutex;
std::shared_ptr<ITrackKindServices> currentServices;
} // namespace

std::shared_ptr<ITrackKindServices> GetTrackKindServices()
{
    std::scoped_lock lock(servicesMutex);
    if (currentServices == nullptr)
        currentServices = std::make_shared<StandaloneTrackKindServices>();
    return currentServices;
}

void SetTrackKindServices(std::shared_ptr<ITrackKindServices> services)
{
    std::scoped_lock lock(servicesMutex);
    currentServices = std::move(services);
}

AutoArmSaveGuard::AutoArmSaveGuard(bool saving, const juce::Uuid& trackId, ITrackKindServices& services, IRecorderSource* trackRecorder)
{
    // Only an arm that is on is switched off and back; a user who disarmed it keeps it off.
    if (saving && trackRecorder != nullptr && trackRecorder->IsArmed() && !trackId.isNull()
        && trackId == services.GetAutoArmedTrackId())
    {
        recorder = trackRecorder;
        recorder->SetArmed(false);
    }
}

AutoArmSaveGuard::~AutoArmSaveGuard()
{
    if (recorder != nullptr)
        recorder->SetArmed(true);
}
} // namespace pryx
