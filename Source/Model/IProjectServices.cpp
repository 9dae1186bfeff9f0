#include "Model/IProjectServices.h"

#include "Config/IAppConfig.h"
#include "Model/AudioTrack.h"
#include "Model/BusTrack.h"
#include "Model/MidiTrack.h"

#include <mutex>

namespace pryx
{
namespace
{
std::mutex servicesMutex;
std::shared_ptr<IProjectServices>& InstalledServices()
{
    static std::shared_ptr<IProjectServices> services = std::make_shared<DefaultProjectServices>();
    return services;
}
} // namespace

std::shared_ptr<IPryxTrack> DefaultProjectServices::CreateTrack(int32_t kind, std::shared_ptr<IProcessorGraph> graph)
{
    switch (kind)
    {
        case TrackType_Audio:
            return std::make_shared<AudioTrack>(std::move(graph));
        case TrackType_Instrument:
            return std::make_shared<MidiTrack>(std::move(graph));
        case TrackType_Bus:
            return std::make_shared<BusTrack>(std::move(graph));
        default:
            return nullptr;
    }
}

std::shared_ptr<IPryxTrack> DefaultProjectServices::CreateMasterBus(std::shared_ptr<IProcessorGraph> graph, std::shared_ptr<MixerSource> mixer)
{
    return std::make_shared<BusTrack>(std::move(graph), std::move(mixer));
}

bool DefaultProjectServices::IsTrackNumberingIndexed()
{
    auto* config = GetAppConfig();
    return config == nullptr || config->GetTrackNumberingIsIndexed();
}

std::shared_ptr<IProjectServices> GetProjectServices()
{
    std::scoped_lock lock(servicesMutex);
    return InstalledServices();
}

void SetProjectServices(std::shared_ptr<IProjectServices> services)
{
    std::scoped_lock lock(servicesMutex);
    InstalledServices() = services != nullptr ? std::move(services) : std::make_shared<DefaultProjectServices>();
}
} // namespace pryx
