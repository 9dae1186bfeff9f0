#include "PryxShared/Plugin/PryxVSTPluginFormat.h"

#if JUCE_PLUGINHOST_VST
namespace pz::plugin
{
void PryxVSTPluginFormat::findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                                              const juce::String& fileOrIdentifier)
{
    if (! fileMightContainThisPluginType(fileOrIdentifier))
        return;

    inShell = false;
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VSTPluginFormat::findAllTypesForFile(found, fileOrIdentifier);

    for (auto* description : found)
    {
        // A shell's plug-ins were announced one by one while JUCE walked the shell.
        if (! inShell)
            NotifyScanStart(description->manufacturerName, description->name);

        const bool duplicate = std::any_of(results.begin(), results.end(), [description](auto* r) {
            return r->fileOrIdentifier == description->fileOrIdentifier
                   && r->uniqueId == description->uniqueId && r->deprecatedUid == description->deprecatedUid;
        });
        if (duplicate)
            continue;
        results.add(new juce::PluginDescription(*description));
        NotifyDescriptionFound(*description);
    }
    inShell = false;
}

void PryxVSTPluginFormat::aboutToScanVSTShellPlugin(const juce::PluginDescription& description)
{
    inShell = true;
    NotifyScanStart(description.manufacturerName, description.name);
}
} // namespace pz::plugin
#endif
