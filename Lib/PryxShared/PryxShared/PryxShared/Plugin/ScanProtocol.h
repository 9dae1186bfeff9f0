#pragma once

// The messages the main program and the scanner program exchange about one plug-in file: a tag
// compared with case at the start of a UTF-8 text, the payload after it, one NUL after the text.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <mutex>

namespace pz::plugin::ScanProtocol
{
inline constexpr const char* workerId = "PRYXPLUGINSCAN";
inline constexpr int pingTimeoutMs = 10000;

inline constexpr const char* pathTag = "--*PATH*--";
inline constexpr const char* formatTag = "--*FORMAT*--";
inline constexpr const char* ackTag = "--*ACK*--";
inline constexpr const char* scanningTag = "--*SCANNING*--";
inline constexpr const char* xmlTag = "--*XML*--";
inline constexpr const char* debugTag = "--*DBG*--";
inline constexpr const char* endTag = "--*END*--";
inline constexpr const char* errorTag = "--*ERROR*--";

// The text as UTF-8 followed by exactly one NUL.
juce::MemoryBlock ToMessage(const juce::String& text);
// The block read as UTF-8 up to the first NUL (the whole block when it holds none).
juce::String FromMessage(const juce::MemoryBlock& block);

enum class ScanEventKind : uint32_t
{
    error = 1,
    connectionLost = 2,
    debug = 3,
    scanning = 4,
    description = 5,
    end = 6
};

// What the main program makes of one message from the scanner.
struct WorkerMessage
{
    bool recognised = false;
    ScanEventKind kind = ScanEventKind::error;
    juce::String payload;
    bool acknowledge = false; // answer with "--*ACK*--" before anything else
};
WorkerMessage ParseWorkerMessage(const juce::String& text);

// The scanner's side: the file and format it was asked for and whether a description was
// acknowledged. Written by the link's thread, read by the message thread.
class ScanRequest
{
public:
    // Path and format are taken only while no format is held; a later path replaces an earlier one.
    void HandleMessage(const juce::String& text);
    juce::String GetPath() const;
    juce::String GetFormat() const;
    bool IsComplete() const;
    bool IsAcknowledged() const;

private:
    mutable std::mutex lock;
    juce::String path, format;
    bool acknowledged = false;
};
} // namespace pz::plugin::ScanProtocol
