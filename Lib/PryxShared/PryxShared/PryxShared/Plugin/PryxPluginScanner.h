#pragma once

// Examines one plug-in file in a scanner process of its own, so a plug-in that crashes or hangs
// takes only that process down. Run blocks the calling thread until the file is judged; the
// notifications come on that thread.
#include "PryxShared/Plugin/ScanProtocol.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace pz::Platform
{
class WorkerLink;
}

namespace pz::plugin
{
class PryxPluginScanner
{
public:
    using ScanEventKind = ScanProtocol::ScanEventKind;
    static constexpr uint32_t queueSize = 4096;
    static constexpr int defaultTimeoutSeconds = 120;

    // stopFlag belongs to the caller and may be null; it is only read here.
    PryxPluginScanner(juce::File executable, juce::AudioPluginFormat& format, juce::String filePath,
                      const std::atomic<bool>* stopFlag);
    virtual ~PryxPluginScanner();
    PryxPluginScanner(const PryxPluginScanner&) = delete;
    PryxPluginScanner& operator=(const PryxPluginScanner&) = delete;

    // Longest a scan may take before the scanner is ended and the file judged; 0 waits for ever.
    void SetTimeoutSeconds(int seconds) { timeoutSeconds = juce::jmax(0, seconds); }
    // Examines the file; returns when done. Does nothing on the message thread or once stopped.
    void Run();
    // True when the last Run ended the scanner because the time limit passed.
    bool HasTimedOut() const { return timedOut; }

    bool SendText(const juce::String& text);

    // Connection side: only queue events and acknowledge.
    virtual void handleMessageFromWorker(const juce::MemoryBlock& message);
    virtual void handleConnectionLost();

    virtual void OnScanning(juce::String text) = 0;
    virtual void OnDescriptionFound(const juce::PluginDescription& description) = 0;
    virtual void OnScanFailed(const juce::String& filePath, const juce::String& formatName) = 0;
    virtual void OnLaunchFailed() = 0;
    virtual void OnDebugMessage(juce::String) {}

    // The two ends of the event queue: PushEvent on the connection's thread, DrainEvents on Run's.
    void PushEvent(ScanEventKind kind, juce::String text);
    bool DrainEvents();

private:
    bool IsStopped() const { return stopFlag != nullptr && stopFlag->load(); }

    struct Event
    {
        ScanEventKind kind = ScanEventKind::error;
        juce::String text;
    };
    std::array<Event, queueSize> events;
    std::atomic<uint32_t> readCounter { 0 };
    std::atomic<uint32_t> writeCounter { 0 };

    juce::File executable;
    uint8_t launchTries = 3;
    juce::String formatName;
    juce::String filePath;
    const std::atomic<bool>* stopFlag;
    bool found = false;
    bool timedOut = false;
    int timeoutSeconds = defaultTimeoutSeconds;
    std::unique_ptr<Platform::WorkerLink> link;
};
} // namespace pz::plugin
