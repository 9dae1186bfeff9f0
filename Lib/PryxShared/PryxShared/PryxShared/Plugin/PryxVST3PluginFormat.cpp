#include "PryxShared/Plugin/PryxVST3PluginFormat.h"

namespace pz::plugin
{
void PryxVST3PluginFormat::findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                                               const juce::String& fileOrIdentifier)
{
    if (! fileMightContainThisPluginType(fileOrIdentifier))
        return;

    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat::findAllTypesForFile(found, fileOrIdentifier);

    juce::StringArray seenNames;
    for (auto* description : found)
    {
        // A factory that lists a class twice under names differing only in case yields it once.
        const auto name = description->name.trim();
        if (seenNames.contains(name, true))
            continue;
        seenNames.add(name);

        NotifyScanStart(description->manufacturerName.trim(), name);
        if (description->uniqueId == 0)
            continue;
        results.add(new juce::PluginDescription(*description));
        NotifyDescriptionFound(*description);
    }
}
} // namespace pz::plugin
