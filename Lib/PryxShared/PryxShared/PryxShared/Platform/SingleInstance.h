#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace pz::Platform
{
// One running instance per user: a per-user lock file decides who runs, a Unix socket beside it
// carries a later start's command line to the running instance.
//
// The lock is the only authority: the kernel drops it when its holder dies, so a socket file left
// behind by a crash never blocks a start. Only peers of the same user id are served, and a
// message is at most MaxMessageBytes long.
class SingleInstance
{
public:
    enum class Outcome
    {
        Primary,    // this process is the running instance; call StartListening when ready
        HandedOver, // the running instance has the command line; this process should end
        Failed      // no lock and no answering instance; see GetLastError
    };

    static constexpr size_t MaxMessageBytes = 64 * 1024;

    // appId names the lock and socket; folder is where they live (empty: DefaultRuntimeFolder).
    explicit SingleInstance(juce::String appId, juce::File folder = {});
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock, or hands commandLine to the instance holding it. A holder that is still
    // starting is given handOverTimeoutMs to open its socket.
    Outcome Acquire(const juce::String& commandLine, int handOverTimeoutMs = 5000);

    // Primary only: starts serving hand-overs. Each received command line is passed to onMessage
    // on the message thread; none is delivered after StopListening or destruction.
    void StartListening(std::function<void(const juce::String&)> onMessage);
    void StopListening();

    bool IsPrimary() const noexcept { return lockFd >= 0; }
    const juce::String& GetLastError() const noexcept { return lastError; }
    juce::File GetSocketFile() const;
    juce::File GetLockFile() const;

    // $XDG_RUNTIME_DIR when it is ours, private and short enough for a socket path; otherwise a
    // private folder "/tmp/pryx-<uid>". Empty when neither can be used safely.
    static juce::File DefaultRuntimeFolder();

    // Sends one raw message to the socket at path and waits for the acknowledgement; true when
    // the peer accepted it. Used by Acquire; public so callers can probe a running instance.
    static bool SendMessage(const juce::File& socketFile, const juce::MemoryBlock& message, int timeoutMs,
                            juce::String& error);

private:
    struct Delivery;
    enum class LockResult
    {
        Taken,
        HeldElsewhere,
        Error
    };

    LockResult TryLock();
    bool OpenListeningSocket();
    void ServeConnections();
    void ServeOne(int clientFd);

    juce::String appId;
    juce::File folder;
    juce::String lastError;
    int lockFd = -1;
    int listenFd = -1;
    int wakePipe[2] = { -1, -1 };
    std::thread listener;
    std::shared_ptr<Delivery> delivery;
};
} // namespace pz::Platform
