#pragma once

// One thing that can be put on a track as a plug-in: a scanned VST or VST3 plug-in, a built-in
// effect, instrument or preset chain of the audio engine library, a track template or one of the
// program's own devices. JUCE's description plus the asset catalog's per-plug-in settings and the
// engine library's identifiers. A value: copied freely, held by shared pointer in lists.
#include "Engine/Source/BuiltInPluginIdentity.h"
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <set>

namespace pryx
{
// The asset catalog's entry of one plug-in; replaced as one unit.
struct PluginAssets
{
    bool isDPIAware = true;
    bool isVisible = true;
    double scaleFactor = 1.0;
    // For track templates: the kind of track the template makes.
    int32_t trackTemplateType = 0;
    // Tag ids (32 lower-case hexadecimal digits each), separated by any character of tagSeparators.
    juce::String tags;
    juce::String tagSeparators { "|" };

    // The tag ids in id order. A token may stand in double quotes; empty tokens name no tag.
    std::set<juce::Uuid> ParsePluginTags() const;
    // The tokens between "|" as they stand, quotes kept.
    std::set<juce::String> SplitPluginTags() const;
    // tags becomes the ids in set order, each as 32 lower-case hexadecimal digits.
    void JoinPluginTagIds(const std::set<juce::Uuid>& ids);

    // The values the user edits; the separators do not count.
    bool HasSameValues(const PluginAssets& other) const;
};

class PryxPluginDescription : public juce::PluginDescription
{
public:
    PryxPluginDescription() = default;
    PryxPluginDescription(const PryxPluginDescription&) = default;
    PryxPluginDescription(PryxPluginDescription&&) = default;
    PryxPluginDescription& operator=(const PryxPluginDescription&) = default;
    PryxPluginDescription& operator=(PryxPluginDescription&&) = default;
    ~PryxPluginDescription() = default;

    // The catalog's identity: same file or identifier, deprecated id and unique id.
    bool IsSameCatalogEntry(const juce::PluginDescription& other) const { return isDuplicateOf(other); }
    // The browser index's identity when removing: same file or identifier and unique id.
    bool IsSameIndexEntry(const juce::PluginDescription& other) const
    {
        return fileOrIdentifier == other.fileOrIdentifier && uniqueId == other.uniqueId;
    }
    // The built-in look-up: same slug and format.
    bool IsSameBuiltIn(const PryxPluginDescription& other) const
    {
        return slug == other.slug && pluginFormatName == other.pluginFormatName;
    }

    PluginAssets assets;
    // 0 when the scan ran natively, 1 under processor emulation, -1 when no scan set it.
    int32_t scanProcessArchitecture = -1;
    // The catalog entry's "format", "manufacturer" and "file" attributes, kept as read.
    juce::String assetFormat;
    juce::String assetManufacturer;
    juce::String assetFile;
    // The engine library's identifier of a built-in effect, sound bank or preset.
    juce::String slug;
    // For a built-in instrument: the engine synth that plays its sound bank.
    juce::String zbSynthType;
};
} // namespace pryx
