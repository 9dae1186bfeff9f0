#pragma once

// The scanner program: examines one plug-in file per run and reports what it finds, either to the
// main program over the worker link or, started by hand, on standard output.
#include "PryxShared/Platform/WorkerLink.h"
#include "PryxShared/Plugin/ScanProtocol.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class PryxPluginScan : public juce::JUCEApplication, private juce::Timer
{
public:
    PryxPluginScan() = default;
    ~PryxPluginScan() override;

    const juce::String getApplicationName() override { return "Trelmar Plugin Scanner"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override {}

    // The first two tokens of a command line: blanks, tabs and line ends split it, a stretch between
    // double quotes stays one token, quotes are then removed and empty tokens skipped.
    static juce::StringArray SplitCommandLine(const juce::String& commandLine);

private:
    void ScanPlugin(const juce::String& path, const juce::String& formatName);
    void Send(const juce::String& text);
    void handleMessageFromCoordinator(const juce::MemoryBlock& message);
    void handleConnectionLost();
    // Runs the message loop in 50 ms steps until the condition holds or 10 s of steps have passed.
    template <typename Condition> void WaitFor(Condition condition);
    // Keeps our own top-level windows (a plug-in's message box, say) in front while they show.
    void timerCallback() override;

    std::unique_ptr<pz::Platform::WorkerLink> link;
    pz::plugin::ScanProtocol::ScanRequest request;
    bool isWorker = false;
    std::atomic<bool> scanStarted { false };
    std::atomic<bool> descriptionFound { false };
    juce::Array<juce::ComponentPeer*> raisedPeers;
};
