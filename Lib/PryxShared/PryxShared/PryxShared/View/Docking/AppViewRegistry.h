#pragma once

// The process-wide registry of application views: an installed factory makes views by their type
// id, and the first view made for each id is remembered. A saved docking layout names its views by
// these ids, so only views the registry knows are saved and restored. Message thread only.
#include <juce_core/juce_core.h>

#include <memory>

namespace pz::View::Docking
{
class IDockableComponent;

class AppViewFactory
{
public:
    virtual ~AppViewFactory() = default;
    // A new view of that type, or null for a type this factory does not make.
    virtual std::shared_ptr<IDockableComponent> CreateView(const juce::Uuid& typeId) = 0;
};

// Replaces the installed factory; installing null also forgets every remembered view.
void RegisterAppViewFactory(std::shared_ptr<AppViewFactory> factory);

// A new view from the factory (null without one, or for an unknown id); the first view made for an
// id is remembered under it.
std::shared_ptr<IDockableComponent> CreateAppView(const juce::Uuid& typeId);

// The view remembered under the id, or null; never makes one.
std::shared_ptr<IDockableComponent> GetAppView(const juce::Uuid& typeId);
bool IsAppViewRegistered(const juce::Uuid& typeId);
} // namespace pz::View::Docking
