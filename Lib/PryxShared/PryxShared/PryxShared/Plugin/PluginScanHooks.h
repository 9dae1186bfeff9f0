#pragma once

// The two calls a plug-in format makes while it examines a file: which plug-in class it starts on,
// and each description it has finished. The scanner program turns them into messages; the main
// program leaves them empty, so its examinations behave exactly like JUCE's.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace pz::plugin
{
struct PluginScanHooks
{
    // (vendor or manufacturer, plug-in or class name)
    std::function<void(juce::String, juce::String)> scanStartHook;
    std::function<void(const juce::PluginDescription&)> descriptionFoundHook;

    void NotifyScanStart(const juce::String& vendor, const juce::String& name) const
    {
        if (scanStartHook)
            scanStartHook(vendor, name);
    }
    void NotifyDescriptionFound(const juce::PluginDescription& description) const
    {
        if (descriptionFoundHook)
            descriptionFoundHook(description);
    }
};
} // namespace pz::plugin
