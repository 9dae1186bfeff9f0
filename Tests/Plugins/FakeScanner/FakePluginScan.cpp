// A stand-in scanner for the coordinator's tests: it joins the scanLink like the real one, then plays
// the script named by the file name it is asked to examine.
#include "PryxShared/Platform/WorkerLink.h"
#include "PryxShared/Plugin/ScanProtocol.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <csignal>
#include <thread>
#include <unistd.h>

namespace
{
namespace Protocol = pz::plugin::ScanProtocol;

std::unique_ptr<pz::Platform::WorkerLink> scanLink;
Protocol::ScanRequest request;

void Send(const juce::String& text)
{
    scanLink->Send(Protocol::ToMessage(text));
}

template <typename Condition> bool WaitFor(Condition condition)
{
    for (int waited = 0; waited < 10000; waited += 5)
    {
        if (condition())
            return true;
        ::usleep(5000);
    }
    return false;
}

juce::String Description(const juce::String& name, int uniqueId)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = "VST3";
    d.manufacturerName = "Fake Vendor";
    d.fileOrIdentifier = request.GetPath();
    d.uniqueId = uniqueId;
    return d.createXml()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void SendDescription(const juce::String& name, int uniqueId)
{
    Send(Protocol::xmlTag + Description(name, uniqueId));
}

[[noreturn]] void Idle()
{
    // Like the real scanner: stays until it is ended or the scanLink is gone.
    while (scanLink->IsConnected())
        ::usleep(10000);
    ::_exit(0);
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));

    pz::Platform::WorkerLink::Callbacks callbacks;
    callbacks.onMessage = [](const juce::MemoryBlock& block) { request.HandleMessage(Protocol::FromMessage(block)); };
    scanLink = pz::Platform::WorkerLink::Join(arguments, Protocol::workerId, Protocol::pingTimeoutMs, callbacks);
    if (scanLink == nullptr)
        return 2;
    if (! WaitFor([] { return request.IsComplete(); }))
        return 3;

    const auto script = juce::File(request.GetPath()).getFileNameWithoutExtension();
    if (script == "echo")
    {
        Send(Protocol::debugTag + request.GetPath() + "|" + request.GetFormat());
        Send(Protocol::endTag);
    }
    else if (script == "end-only")
    {
        Send(Protocol::debugTag + juce::String("\nNo new plugin types added"));
        Send(Protocol::endTag);
    }
    else if (script == "two-xml")
    {
        Send(Protocol::scanningTag + juce::String("Fake Vendor\nFirst"));
        SendDescription("First", 11);
        Send(Protocol::scanningTag + juce::String("Fake Vendor\nSecond"));
        SendDescription("Second", 22);
        Send(Protocol::endTag);
    }
    else if (script == "bad-after-good")
    {
        SendDescription("First", 11);
        Send(Protocol::xmlTag + juce::String("<PLUGIN name=\"broken"));
        SendDescription("Never", 33);
        Send(Protocol::endTag);
    }
    else if (script == "exit-mid-scan")
    {
        Send(Protocol::scanningTag + juce::String("Fake Vendor\nFirst"));
        ::usleep(300000); // long enough for the coordinator to see the notice
        ::_exit(1);
    }
    else if (script == "exit-after-xml")
    {
        SendDescription("First", 11);
        WaitFor([] { return request.IsAcknowledged(); });
        ::raise(SIGSEGV);
    }
    else if (script == "flood")
    {
        for (int i = 0; i < 5000; ++i)
            Send(Protocol::debugTag + juce::String(i));
        SendDescription("First", 11);
        Send(Protocol::endTag);
    }
    else if (script == "hang")
    {
        for (;;)
            ::pause();
    }
    else if (script == "hang-ignoring-term")
    {
        ::signal(SIGTERM, SIG_IGN);
        for (;;)
            ::pause();
    }
    Idle();
}
