#pragma once

// Makes the main window's docked views by their type id for the app-view registry.
#include "PryxShared/View/Docking/AppViewRegistry.h"

#include <functional>
#include <map>

namespace pryx::View
{
class AppViewFactory final : public pz::View::Docking::AppViewFactory
{
public:
    using Maker = std::function<std::shared_ptr<pz::View::Docking::IDockableComponent>()>;

    AppViewFactory();

    std::shared_ptr<pz::View::Docking::IDockableComponent> CreateView(const juce::Uuid& typeId) override;

    // A kind whose view is built elsewhere (the app title bar belongs to the main window).
    void SetMaker(const juce::Uuid& typeId, Maker maker);

private:
    std::map<juce::Uuid, Maker> makers;
};
} // namespace pryx::View
