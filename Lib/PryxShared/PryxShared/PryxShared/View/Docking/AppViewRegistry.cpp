#include "PryxShared/View/Docking/AppViewRegistry.h"

#include <map>

namespace pz::View::Docking
{
namespace
{
struct Registry
{
    std::shared_ptr<AppViewFactory> factory;
    std::map<juce::Uuid, std::shared_ptr<IDockableComponent>> views;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}
} // namespace

void RegisterAppViewFactory(std::shared_ptr<AppViewFactory> factory)
{
    auto& registry = GetRegistry();
    // The views go before the factory that made them.
    if (factory == nullptr)
        registry.views.clear();
    registry.factory = std::move(factory);
}

std::shared_ptr<IDockableComponent> CreateAppView(const juce::Uuid& typeId)
{
    auto& registry = GetRegistry();
    if (registry.factory == nullptr)
        return nullptr;
    auto view = registry.factory->CreateView(typeId);
    if (view != nullptr)
        registry.views.try_emplace(typeId, view);
    return view;
}

std::shared_ptr<IDockableComponent> GetAppView(const juce::Uuid& typeId)
{
    const auto& views = GetRegistry().views;
    const auto found = views.find(typeId);
    return found == views.end() ? nullptr : found->second;
}

bool IsAppViewRegistered(const juce::Uuid& typeId)
{
    return GetRegistry().views.count(typeId) != 0;
}
} // namespace pz::View::Docking
