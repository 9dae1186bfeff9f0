#include "Model/ITrackServices.h"

#include <mutex>

namespace pryx
{
namespace
{
std::mutex servicesMutex;
std::shared_ptr<ITrackServices> currentServices;
} // namespace

std::unique_ptr<juce::Drawable> StandaloneTrackServices::MakeThemedImage(const char* svg, size_t length)
{
    if (svg == nullptr || length == 0)
        return nullptr;
    auto xml = juce::parseXML(juce::String::fromUTF8(svg, static_cast<int>(length)));
    return xml != nullptr ? juce::Drawable::createFromSVG(*xml) : nullptr;
}

std::shared_ptr<ITrackServices> GetTrackServices()
{
    std::scoped_lock lock(servicesMutex);
    if (currentServices == nullptr)
        currentServices = std::make_shared<StandaloneTrackServices>();
    return currentServices;
}

void SetTrackServices(std::shared_ptr<ITrackServices> services)
{
    std::scoped_lock lock(servicesMutex);
    currentServices = std::move(services);
}
} // namespace pryx
