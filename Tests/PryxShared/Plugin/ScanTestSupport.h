#pragma once

#include "PryxShared/Plugin/PryxPluginScanner.h"
#include "PryxShared/Plugin/PryxVST3PluginFormat.h"

#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pryx_test
{
// The folder of the built programs: ctest names it, a direct run falls back to the build's.
inline juce::File ProgramFolder()
{
    if (const char* dir = std::getenv("PRYX_BIN_DIR"))
        return juce::File(dir);
    return juce::File(PRYX_DEFAULT_BIN_DIR);
}

// Processes whose parent is this one, zombies included.
inline std::vector<int> ChildProcesses()
{
    std::vector<int> children;
    const auto self = juce::String(::getpid());
    for (const auto& entry : juce::File("/proc").findChildFiles(juce::File::findDirectories, false))
    {
        if (! entry.getFileName().containsOnly("0123456789"))
            continue;
        const auto stat = entry.getChildFile("stat").loadFileAsString();
        // pid (comm) state ppid ...: the name may hold blanks, so read after its closing bracket.
        const auto fields = juce::StringArray::fromTokens(stat.fromLastOccurrenceOf(")", false, false), false);
        if (fields.size() > 2 && fields[2] == self)
            children.push_back(entry.getFileName().getIntValue());
    }
    return children;
}

// Records what the coordinator reports, in order.
class RecordingScanner : public pz::plugin::PryxPluginScanner
{
public:
    using PryxPluginScanner::PryxPluginScanner;

    void OnScanning(juce::String text) override { log.add("scanning:" + text); }
    void OnDescriptionFound(const juce::PluginDescription& d) override
    {
        log.add("description:" + d.name);
        descriptions.push_back(d);
    }
    void OnScanFailed(const juce::String& file, const juce::String& format) override
    {
        log.add("failed:" + file + "|" + format);
    }
    void OnLaunchFailed() override { log.add("launch failed"); }
    void OnDebugMessage(juce::String text) override { debug.add(text); }

    // The coordinator refuses the message thread, which the test runs on.
    void RunOnOwnThread()
    {
        std::thread runner([this] { Run(); });
        runner.join();
    }

    juce::StringArray log;
    juce::StringArray debug;
    std::vector<juce::PluginDescription> descriptions;
};
} // namespace pryx_test
