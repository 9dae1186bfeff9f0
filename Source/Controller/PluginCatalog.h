#pragma once

// The plug-in catalog: what the plug-in controller knows about installed and quarantined plug-ins.
// The settings object keeps it alive; only the plug-in controller reads and changes its content.
#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

namespace pryx
{
class PryxPluginDescription;

struct PluginCatalog
{
    std::recursive_mutex lock;
    std::vector<std::shared_ptr<PryxPluginDescription>> plugins;
    std::vector<juce::String> quarantined;
    bool pluginsChanged = false;
    bool quarantineChanged = false;
};
} // namespace pryx
