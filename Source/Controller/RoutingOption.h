#pragma once

// One entry of a list of routing choices, as the routing menus and the script API show it.
#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace pryx
{
struct RoutingOption
{
    // The destination; null for "None".
    juce::Uuid id = juce::Uuid::null();
    // The key text of the entry.
    std::string name;
    std::string displayName;
    // Channel choice index to its name; only the audio device's entry has them.
    std::map<int, std::string> channelNames;
};
} // namespace pryx
