#pragma once

// How the engine library's built-in effects are named among plug-in descriptions, so a processor
// made from a slug and the catalog's description of the same effect are one plug-in.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>

namespace pryx
{
// "Trelmar/" + format + "/" + slug.
juce::String BuiltInIdentifier(const juce::String& format, const juce::String& slug);
// The slug of a built-in identifier: the text after its last '/'; a bare slug stays as it is.
std::string SlugOfBuiltInIdentifier(const juce::String& identifier);

// The identity number of a built-in effect, instrument or preset: the hash of the description's
// identifier text (format, name and the hash of fileOrIdentifier, with a zero id), in 0 to
// 2147483646. Depends only on pluginFormatName, name and fileOrIdentifier.
int32_t ComputeBuiltInUniqueId(const juce::PluginDescription& description);
} // namespace pryx
