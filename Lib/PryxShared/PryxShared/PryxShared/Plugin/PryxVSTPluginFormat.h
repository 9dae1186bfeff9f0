#pragma once

#include "PryxShared/Plugin/PluginScanHooks.h"

#if JUCE_PLUGINHOST_VST
namespace pz::plugin
{
// JUCE's VST format with the scan hooks: a shell announces each contained plug-in before it is
// loaded; an ordinary plug-in is announced once JUCE has loaded and described it.
class PryxVSTPluginFormat : public juce::VSTPluginFormat, public PluginScanHooks
{
public:
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                             const juce::String& fileOrIdentifier) override;

protected:
    void aboutToScanVSTShellPlugin(const juce::PluginDescription& description) override;

private:
    bool inShell = false;
};
} // namespace pz::plugin
#endif
