#pragma once

// What the document controller remembers about plug-ins while a project opens: the ones skipped
// (refused or not loaded), the ones the user allowed, and whether to stop asking.
#include "Controller/ModelController.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>

namespace pryx
{
// By the identifier string (format, name, hashes, unique id), then the name.
struct PluginDescriptionOrder
{
    bool operator()(const juce::PluginDescription& a, const juce::PluginDescription& b) const
    {
        const int byIdentity = a.createIdentifierString().compare(b.createIdentifierString());
        return byIdentity != 0 ? byIdentity < 0 : a.name.compare(b.name) < 0;
    }
};

class ModelController::PluginDescriptionSet : public std::set<juce::PluginDescription, PluginDescriptionOrder>
{
};

struct ModelController::PluginLoadState
{
    PluginDescriptionSet skipped;
    PluginDescriptionSet confirmed;
    bool stopAsking = false;
};
} // namespace pryx
