#pragma once

// The asset-transfer flag set of online projects: which parts of a project move between the
// program and the online service. A JSON object of booleans.
#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// "EmptyTracks", "TrackRegions", "TrackEffects", "SamplerKitSamples", "TrackMixdown",
// "BusMixdown" and "ProjectMixdown", all false.
juce::var MakeAssetXferFlags();
void SetAssetXferFlag(juce::var& flags, const juce::String& name, bool value);
// The flags with their values, in the set's order.
std::vector<std::pair<juce::String, bool>> GetAssetXferFlagNames(const juce::var& flags);
