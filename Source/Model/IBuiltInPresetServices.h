#pragma once

// What the model asks of the built-in plug-in manager: the effects of a built-in effect-chain
// preset, so a bus can tell whether its chain is exactly that preset. The plug-in controller
// installs the program's answers; tests install their own.
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace juce
{
class PluginDescription;
}

namespace pryx
{
class IBuiltInPresetServices
{
public:
    virtual ~IBuiltInPresetServices() = default;

    // The preset's effects in chain order, each described as the plug-in catalog describes the
    // effect. 0 on success; 9 when the preset, or any effect of it, cannot be described.
    virtual pz::Result GetPresetEffects(const juce::String& presetSlug, std::vector<juce::PluginDescription>& effects) = 0;
};

// The answer while no plug-in manager exists: no preset is known.
class UnavailableBuiltInPresetServices final : public IBuiltInPresetServices
{
public:
    pz::Result GetPresetEffects(const juce::String&, std::vector<juce::PluginDescription>&) override { return pz::Result_NotFound; }
};

// The process-wide services; never null.
std::shared_ptr<IBuiltInPresetServices> GetBuiltInPresetServices();
// Installs services (null puts the unavailable answers back).
void SetBuiltInPresetServices(std::shared_ptr<IBuiltInPresetServices> services);
// Puts the unavailable answers back only while `services` is the installed one, so an owner
// never removes what someone else installed after it.
void ResetBuiltInPresetServicesIf(const IBuiltInPresetServices* services);
} // namespace pryx
