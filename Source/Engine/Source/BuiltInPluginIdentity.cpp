#include "Engine/Source/BuiltInPluginIdentity.h"

namespace pryx
{
juce::String BuiltInIdentifier(const juce::String& format, const juce::String& slug)
{
    return "Trelmar/" + format + "/" + slug;
}

std::string SlugOfBuiltInIdentifier(const juce::String& identifier)
{
    return identifier.fromLastOccurrenceOf("/", false, false).toStdString();
}

int32_t ComputeBuiltInUniqueId(const juce::PluginDescription& description)
{
    // The number is made while both ids are still 0, so the text ends in "-0" whatever the
    // description holds now; a recomputation gives the same number.
    juce::PluginDescription unnumbered = description;
    unnumbered.uniqueId = 0;
    unnumbered.deprecatedUid = 0;
    const auto hash = static_cast<uint32_t>(unnumbered.createIdentifierString().hashCode());
    return static_cast<int32_t>(hash % 2147483647u);
}
} // namespace pryx
