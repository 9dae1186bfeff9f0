#include "PryxPluginScan.h"

#include "PryxShared/Platform/CrashHooks.h"
#include "PryxShared/Plugin/PryxVST3PluginFormat.h"
#include "PryxShared/Plugin/PryxVSTPluginFormat.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace Protocol = pz::plugin::ScanProtocol;

// The crash report is built at start-up: a signal handler may only write(2) what is ready.
constexpr int crashSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
constexpr size_t crashSignalCount = sizeof(crashSignals) / sizeof(crashSignals[0]);
char crashFrames[crashSignalCount][256];
size_t crashFrameSizes[crashSignalCount];
// Worker mode: the link the report goes to; otherwise standard output.
pz::Platform::WorkerLink* crashLink = nullptr;
alignas(16) char crashStack[64 * 1024];

void OnCrashSignal(int signalNumber)
{
    for (size_t i = 0; i < crashSignalCount; ++i)
    {
        if (crashSignals[i] != signalNumber)
            continue;
        if (crashLink != nullptr)
            crashLink->WriteFrameFromSignalHandler(crashFrames[i], crashFrameSizes[i]);
        else
            [[maybe_unused]] auto written = ::write(STDOUT_FILENO, crashFrames[i], crashFrameSizes[i]);
    }
    // The handler was installed with SA_RESETHAND: raising again ends the process the usual way.
    ::raise(signalNumber);
}

void InstallCrashReport(pz::Platform::WorkerLink* link)
{
    const bool framed = link != nullptr;
    for (size_t i = 0; i < crashSignalCount; ++i)
    {
        const auto text = juce::String(Protocol::debugTag) + "Exception scanning: \nRuntime Error: "
                          + juce::String(pz::Platform::NativeCodeForSignal(crashSignals[i]));
        juce::MemoryBlock bytes;
        if (framed)
        {
            const auto message = Protocol::ToMessage(text);
            bytes = pz::Platform::WorkerLink::MakeFrame(message.getData(), message.getSize());
        }
        else
        {
            const auto line = text + "\n";
            bytes.append(line.toRawUTF8(), std::strlen(line.toRawUTF8()));
        }
        crashFrameSizes[i] = juce::jmin(bytes.getSize(), sizeof(crashFrames[i]));
        std::memcpy(crashFrames[i], bytes.getData(), crashFrameSizes[i]);
    }
    crashLink = link;

    stack_t stack {};
    stack.ss_sp = crashStack;
    stack.ss_size = sizeof(crashStack);
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnCrashSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : crashSignals)
        ::sigaction(signalNumber, &action, nullptr);
}
} // namespace

PryxPluginScan::~PryxPluginScan()
{
    stopTimer();
    if (link != nullptr)
        link->End();
}

juce::StringArray PryxPluginScan::SplitCommandLine(const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens(commandLine, " \n\r\t", "\"");
    juce::StringArray result;
    for (auto token : tokens)
    {
        token = token.removeCharacters("\"");
        if (token.isNotEmpty())
            result.add(token);
    }
    return result;
}

void PryxPluginScan::initialise(const juce::String& commandLine)
{
    juce::Thread::setCurrentThreadName("Plugin Scan Thread");
    // Orphaned by a main program that died, we go with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);

    pz::Platform::WorkerLink::Callbacks callbacks;
    callbacks.onMessage = [this](const juce::MemoryBlock& block) { handleMessageFromCoordinator(block); };
    callbacks.onConnectionLost = [this] { handleConnectionLost(); };
    link = pz::Platform::WorkerLink::Join(getCommandLineParameterArray(), Protocol::workerId,
                                          Protocol::pingTimeoutMs, std::move(callbacks));
    isWorker = link != nullptr;
    InstallCrashReport(link.get());
    startTimer(200);

    if (isWorker)
    {
        WaitFor([this] { return request.IsComplete(); });
        ScanPlugin(request.GetPath(), request.GetFormat());
        // Stays in the message loop until the main program ends us or the link is lost.
        return;
    }

    const auto tokens = SplitCommandLine(commandLine);
    if (tokens.size() >= 2)
        ScanPlugin(tokens[0], tokens[1]);
    quit();
}

template <typename Condition> void PryxPluginScan::WaitFor(Condition condition)
{
    // Counted in steps, not clock time: once a quit request has been handled the steps pass at once.
    for (int waited = 0; ! condition(); waited += 50)
    {
        if (waited >= 10000)
        {
            quit();
            return;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
}

void PryxPluginScan::Send(const juce::String& text)
{
    if (isWorker)
    {
        if (link != nullptr)
            link->Send(Protocol::ToMessage(text));
        return;
    }
    const auto line = text + "\n";
    std::fwrite(line.toRawUTF8(), 1, std::strlen(line.toRawUTF8()), stdout);
    // A plug-in may take the process down right after; what was printed must be out by then.
    std::fflush(stdout);
}

void PryxPluginScan::ScanPlugin(const juce::String& path, const juce::String& formatName)
{
    juce::KnownPluginList list;
    pz::plugin::PryxVST3PluginFormat vst3;
#if JUCE_PLUGINHOST_VST
    pz::plugin::PryxVSTPluginFormat vst;
#endif

    pz::plugin::PluginScanHooks hooks;
    hooks.scanStartHook = [this](juce::String vendor, juce::String name) {
        scanStarted = true;
        Send(Protocol::scanningTag + vendor + "\n" + name);
    };
    hooks.descriptionFoundHook = [this](const juce::PluginDescription& description) {
        descriptionFound = true;
        juce::String xml;
        if (auto element = description.createXml())
            xml = element->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
        Send(Protocol::xmlTag + xml);
        if (isWorker)
            WaitFor([this] { return request.IsAcknowledged(); });
    };
    static_cast<pz::plugin::PluginScanHooks&>(vst3) = hooks;

    juce::AudioPluginFormat* format = nullptr;
    if (formatName.equalsIgnoreCase("VST3"))
        format = &vst3;
#if JUCE_PLUGINHOST_VST
    static_cast<pz::plugin::PluginScanHooks&>(vst) = hooks;
    if (formatName.equalsIgnoreCase("VST"))
        format = &vst;
#endif

    bool foundTypes = false;
    if (format != nullptr && path.isNotEmpty())
    {
        juce::OwnedArray<juce::PluginDescription> types;
        foundTypes = list.scanAndAddFile(path, true, types, *format);
    }

    if (foundTypes && ! scanStarted)
        Send(Protocol::debugTag + juce::String("\nScan start notification not received - plugin will be quarantined!"));
    if (foundTypes && ! descriptionFound)
        Send(Protocol::debugTag + juce::String("\nScan end notification not received - plugin will be quarantined!"));
    if (! foundTypes)
        Send(Protocol::debugTag + juce::String("\nNo new plugin types added"));
    Send(Protocol::endTag);
}

void PryxPluginScan::handleMessageFromCoordinator(const juce::MemoryBlock& message)
{
    request.HandleMessage(Protocol::FromMessage(message));
}

void PryxPluginScan::handleConnectionLost()
{
    juce::MessageManager::callAsync([] { quit(); });
    // A scan still running holds the message thread; the process goes anyway a little later.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ::_exit(0);
    }).detach();
}

void PryxPluginScan::timerCallback()
{
    // Only windows made through JUCE are reached; a plug-in's own X windows stay as they are.
    raisedPeers.removeIf([](juce::ComponentPeer* peer) { return ! juce::ComponentPeer::isValidPeer(peer); });
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer(i);
        if (peer == nullptr || raisedPeers.contains(peer))
            continue;
        if (peer->getComponent().getParentComponent() != nullptr || ! peer->getComponent().isVisible())
            continue;
        peer->setAlwaysOnTop(true);
        raisedPeers.add(peer);
    }
}
