#pragma once

// A worker process and the link to it: the program starts a helper with posix_spawn and talks to
// it over one end of a socket pair, in length-prefixed frames. Replaces JUCE's child-process
// classes, which on Linux allocate between fork and exec, never reap, and route the kill request
// through the worker's message thread (the one a hung plug-in blocks).
#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/types.h>

namespace pz::Platform
{
class WorkerLink
{
public:
    // Frames above this are refused when sent and end the link when received.
    static constexpr uint32_t maxFrameBytes = 1024 * 1024;

    struct Callbacks
    {
        std::function<void(const juce::MemoryBlock&)> onMessage; // on the link's own thread
        std::function<void()> onConnectionLost;                 // on the link's own thread, once
    };

    // Starts executable with "--<workerId>:<fd>" as its only argument, every other descriptor
    // closed and its output going to /dev/null. Null when the program could not be started.
    static std::unique_ptr<WorkerLink> Launch(const juce::File& executable, const juce::String& workerId,
                                              int pingTimeoutMs, Callbacks callbacks);
    // The worker's side: joins when the arguments hold "--<workerId>:<fd>" naming an open socket.
    static std::unique_ptr<WorkerLink> Join(const juce::StringArray& arguments, const juce::String& workerId,
                                            int pingTimeoutMs, Callbacks callbacks);
    // Takes over an already connected socket (no process of its own).
    static std::unique_ptr<WorkerLink> Adopt(int socketFd, int pingTimeoutMs, Callbacks callbacks);

    ~WorkerLink();
    WorkerLink(const WorkerLink&) = delete;
    WorkerLink& operator=(const WorkerLink&) = delete;

    // Sends one message; false when the link is gone or the message is over the frame limit.
    bool Send(const void* data, size_t size);
    bool Send(const juce::MemoryBlock& block) { return Send(block.getData(), block.getSize()); }
    bool IsConnected() const { return connected.load(); }

    // The started process (0 for a joined or adopted link) and whether it has ended (reaped
    // without waiting). A link without a process counts as ended once disconnected.
    pid_t GetProcessId() const { return pid; }
    bool HasEnded();
    // Closes the link and leaves the process alone (it is still reaped by End or the destructor).
    void Disconnect();
    // Closes the link, then SIGTERM, SIGKILL after 500 ms, and reaps. Safe to call twice.
    void End();
    // SIGKILL without waiting or reaping; for the link's own thread, which End would join.
    void Kill();

    // For a crash handler: writes one prepared frame with send(2) only, after taking the send
    // lock if it can within a short while. Async-signal-safe.
    void WriteFrameFromSignalHandler(const void* frame, size_t size) noexcept;
    // Builds the bytes of one message frame, for a frame prepared ahead of a crash.
    static juce::MemoryBlock MakeFrame(const void* data, size_t size);

private:
    WorkerLink(int socketFd, pid_t pid, int pingTimeoutMs, Callbacks callbacks);
    void Start();
    void ReadLoop();
    bool SendFrame(uint8_t type, const void* data, size_t size);
    void CloseLink();

    int socketFd = -1;
    pid_t pid = 0;
    bool reaped = false;
    int pingTimeoutMs;
    Callbacks callbacks;
    // Held while one frame is written; an atomic flag, so a crash handler can take it too.
    std::atomic_flag sendBusy = ATOMIC_FLAG_INIT;
    std::atomic<bool> connected { true };
    std::atomic<bool> stopping { false };
    std::mutex endLock;
    std::thread reader;
};
} // namespace pz::Platform
