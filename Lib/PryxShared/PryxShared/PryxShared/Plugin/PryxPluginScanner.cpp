#include "PryxShared/Plugin/PryxPluginScanner.h"

#include "PryxShared/Platform/WorkerLink.h"

#include <thread>

namespace pz::plugin
{
PryxPluginScanner::PryxPluginScanner(juce::File executableFile, juce::AudioPluginFormat& format, juce::String path,
                                     const std::atomic<bool>* stop)
    : executable(std::move(executableFile)), formatName(format.getName()), filePath(std::move(path)), stopFlag(stop)
{
}

PryxPluginScanner::~PryxPluginScanner()
{
    if (link != nullptr)
        link->End();
}

bool PryxPluginScanner::SendText(const juce::String& text)
{
    return link != nullptr && link->Send(ScanProtocol::ToMessage(text));
}

void PryxPluginScanner::Run()
{
    if (IsStopped() || juce::MessageManager::existsAndIsCurrentThread())
        return;

    Platform::WorkerLink::Callbacks callbacks;
    callbacks.onMessage = [this](const juce::MemoryBlock& block) { handleMessageFromWorker(block); };
    callbacks.onConnectionLost = [this] { handleConnectionLost(); };

    while (link == nullptr && launchTries > 0)
    {
        --launchTries;
        link = Platform::WorkerLink::Launch(executable, ScanProtocol::workerId, ScanProtocol::pingTimeoutMs, callbacks);
    }
    if (link == nullptr)
    {
        OnLaunchFailed();
        return;
    }

    SendText(ScanProtocol::pathTag + filePath);
    SendText(ScanProtocol::formatTag + formatName);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    while (! link->HasEnded() && DrainEvents() && ! IsStopped())
    {
        if (timeoutSeconds > 0 && juce::Time::getMillisecondCounterHiRes() - started > timeoutSeconds * 1000.0)
        {
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    if (! found)
        OnScanFailed(filePath, formatName);

    link->End();
}

void PryxPluginScanner::handleMessageFromWorker(const juce::MemoryBlock& block)
{
    const auto message = ScanProtocol::ParseWorkerMessage(ScanProtocol::FromMessage(block));
    if (! message.recognised)
        return;
    // Acknowledged before the description is parsed: the scanner never waits on our polling.
    if (message.acknowledge)
        SendText(ScanProtocol::ackTag);
    PushEvent(message.kind, message.payload);
}

void PryxPluginScanner::handleConnectionLost()
{
    PushEvent(ScanEventKind::connectionLost, {});
}

void PryxPluginScanner::PushEvent(ScanEventKind kind, juce::String text)
{
    const auto write = writeCounter.load(std::memory_order_relaxed);
    const auto read = readCounter.load(std::memory_order_acquire);
    if (write - read >= queueSize)
    {
        // A scanner that floods us is ended; we are on the link's thread, so no waiting here.
        if (link != nullptr)
            link->Kill();
        return;
    }
    auto& slot = events[write & (queueSize - 1)];
    slot.kind = kind;
    slot.text = std::move(text);
    writeCounter.store(write + 1, std::memory_order_release);
}

bool PryxPluginScanner::DrainEvents()
{
    bool result = true;
    if (IsStopped())
        return result;

    for (;;)
    {
        const auto write = writeCounter.load(std::memory_order_acquire);
        const auto read = readCounter.load(std::memory_order_relaxed);
        const auto queued = write - read;
        if (queued > queueSize)
            return false;
        if (queued == 0 || ! result)
            return result;

        auto& slot = events[read & (queueSize - 1)];
        const auto kind = slot.kind;
        auto text = std::move(slot.text);
        slot.text = {};
        readCounter.store(read + 1, std::memory_order_release);

        switch (kind)
        {
            case ScanEventKind::debug:
                OnDebugMessage(std::move(text));
                break;
            case ScanEventKind::scanning:
                OnScanning(std::move(text));
                break;
            case ScanEventKind::description:
            {
                juce::PluginDescription description;
                const auto xml = juce::parseXML(text);
                result = xml != nullptr && description.loadFromXml(*xml);
                found = result;
                if (result)
                    OnDescriptionFound(description);
                break;
            }
            default:
                result = false;
                break;
        }
        if (IsStopped())
            return result;
    }
}
} // namespace pz::plugin
