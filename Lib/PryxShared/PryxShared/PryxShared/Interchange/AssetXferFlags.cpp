#include "PryxShared/Interchange/AssetXferFlags.h"

juce::var MakeAssetXferFlags()
{
    auto* object = new juce::DynamicObject();
    for (const char* name : { "EmptyTracks", "TrackRegions", "TrackEffects", "SamplerKitSamples", "TrackMixdown",
                              "BusMixdown", "ProjectMixdown" })
        object->setProperty(name, false);
    return juce::var(object);
}

void SetAssetXferFlag(juce::var& flags, const juce::String& name, bool value)
{
    if (auto* object = flags.getDynamicObject(); object != nullptr && name.isNotEmpty())
        object->setProperty(juce::Identifier(name), value);
}

std::vector<std::pair<juce::String, bool>> GetAssetXferFlagNames(const juce::var& flags)
{
    std::vector<std::pair<juce::String, bool>> result;
    if (auto* object = flags.getDynamicObject())
        for (const auto& property : object->getProperties())
            result.emplace_back(property.name.toString(), static_cast<bool>(property.value));
    return result;
}
