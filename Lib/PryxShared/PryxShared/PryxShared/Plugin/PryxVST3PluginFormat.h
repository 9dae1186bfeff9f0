#pragma once

#include "PryxShared/Plugin/PluginScanHooks.h"

namespace pz::plugin
{
// JUCE's VST3 format with the scan hooks. JUCE 7.0.5 reads no module information on Linux, so a
// file is always examined by loading its factory; the hooks are called for each class it yields,
// after JUCE has described it.
class PryxVST3PluginFormat : public juce::VST3PluginFormat, public PluginScanHooks
{
public:
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                             const juce::String& fileOrIdentifier) override;
};
} // namespace pz::plugin
