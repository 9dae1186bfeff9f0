#include "PryxShared/Plugin/ScanProtocol.h"

#include <cstring>

namespace pz::plugin::ScanProtocol
{
juce::MemoryBlock ToMessage(const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    // The UTF-8 text ends at its own NUL; copy it along.
    return juce::MemoryBlock(utf8, std::strlen(utf8) + 1);
}

juce::String FromMessage(const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const char*>(block.getData());
    const auto* nul = static_cast<const char*>(std::memchr(data, 0, block.getSize()));
    const size_t length = nul != nullptr ? static_cast<size_t>(nul - data) : block.getSize();
    return juce::String::fromUTF8(data, static_cast<int>(length));
}

WorkerMessage ParseWorkerMessage(const juce::String& text)
{
    struct Rule
    {
        const char* tag;
        ScanEventKind kind;
        bool keepsPayload;
    };
    static const Rule rules[] = {
        { xmlTag, ScanEventKind::description, true },
        { scanningTag, ScanEventKind::scanning, true },
        { errorTag, ScanEventKind::error, false },
        { endTag, ScanEventKind::end, false },
        { debugTag, ScanEventKind::debug, true },
    };
    for (const auto& rule : rules)
    {
        if (! text.startsWith(rule.tag))
            continue;
        WorkerMessage message;
        message.recognised = true;
        message.kind = rule.kind;
        if (rule.keepsPayload)
            message.payload = text.substring(static_cast<int>(std::strlen(rule.tag)));
        message.acknowledge = rule.kind == ScanEventKind::description;
        return message;
    }
    return {};
}

void ScanRequest::HandleMessage(const juce::String& text)
{
    std::lock_guard<std::mutex> guard(lock);
    if (text.startsWith(pathTag) && format.isEmpty())
        path = text.substring(static_cast<int>(std::strlen(pathTag)));
    else if (text.startsWith(formatTag) && format.isEmpty())
        format = text.substring(static_cast<int>(std::strlen(formatTag)));
    else if (text.startsWith(ackTag))
        acknowledged = true;
}

juce::String ScanRequest::GetPath() const
{
    std::lock_guard<std::mutex> guard(lock);
    return path;
}

juce::String ScanRequest::GetFormat() const
{
    std::lock_guard<std::mutex> guard(lock);
    return format;
}

bool ScanRequest::IsComplete() const
{
    std::lock_guard<std::mutex> guard(lock);
    return path.isNotEmpty() && format.isNotEmpty();
}

bool ScanRequest::IsAcknowledged() const
{
    std::lock_guard<std::mutex> guard(lock);
    return acknowledged;
}
} // namespace pz::plugin::ScanProtocol
