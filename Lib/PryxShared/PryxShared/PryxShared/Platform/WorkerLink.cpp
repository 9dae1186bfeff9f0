#include "PryxShared/Platform/WorkerLink.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pz::Platform
{
namespace
{
// Frame: 4-byte little-endian payload length, 1-byte type, payload.
constexpr uint8_t frameMessage = 0;
constexpr uint8_t framePing = 1;
constexpr size_t headerBytes = 5;
constexpr int childSocketFd = 3;

// A crash frame must not land in the middle of a frame another thread is writing.
void TakeSendLock(std::atomic_flag& busy)
{
    while (busy.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}
void ReleaseSendLock(std::atomic_flag& busy) { busy.clear(std::memory_order_release); }

bool WriteAll(int fd, const uint8_t* data, size_t size) noexcept
{
    while (size > 0)
    {
        const auto n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly size bytes; false on end of stream or error. Gives up when stop turns true.
bool ReadAll(int fd, uint8_t* data, size_t size, const std::atomic<bool>& stop)
{
    while (size > 0)
    {
        pollfd p { fd, POLLIN, 0 };
        const int r = ::poll(&p, 1, 100);
        if (stop.load())
            return false;
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            continue;
        const auto n = ::recv(fd, data, size, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void WriteHeader(uint8_t* header, uint32_t length, uint8_t type)
{
    header[0] = static_cast<uint8_t>(length);
    header[1] = static_cast<uint8_t>(length >> 8);
    header[2] = static_cast<uint8_t>(length >> 16);
    header[3] = static_cast<uint8_t>(length >> 24);
    header[4] = type;
}

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

WorkerLink::WorkerLink(int fd, pid_t processId, int pingTimeout, Callbacks cb)
    : socketFd(fd), pid(processId), pingTimeoutMs(pingTimeout), callbacks(std::move(cb))
{
    // A send to a worker that stopped reading must not block its caller for ever.
    timeval timeout { 2, 0 };
    ::setsockopt(socketFd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

WorkerLink::~WorkerLink() { End(); }

void WorkerLink::Start()
{
    reader = std::thread([this] { ReadLoop(); });
}

std::unique_ptr<WorkerLink> WorkerLink::Launch(const juce::File& executable, const juce::String& workerId,
                                               int pingTimeoutMs, Callbacks callbacks)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return nullptr;

    std::string path = executable.getFullPathName().toStdString();
    std::string argument = ("--" + workerId + ":" + juce::String(childSocketFd)).toStdString();
    char* argv[] = { path.data(), argument.data(), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // dup2 onto the fixed number also clears close-on-exec, even when the numbers are equal.
    posix_spawn_file_actions_adddup2(&actions, fds[1], childSocketFd);
    // Nothing else leaks into the worker: not the single-instance lock, not the device handles.
    posix_spawn_file_actions_addclosefrom_np(&actions, childSocketFd + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    if (spawned != 0)
    {
        ::close(fds[0]);
        return nullptr;
    }

    std::unique_ptr<WorkerLink> link(new WorkerLink(fds[0], child, pingTimeoutMs, std::move(callbacks)));
    link->Start();
    return link;
}

std::unique_ptr<WorkerLink> WorkerLink::Join(const juce::StringArray& arguments, const juce::String& workerId,
                                             int pingTimeoutMs, Callbacks callbacks)
{
    const auto prefix = "--" + workerId + ":";
    for (const auto& argument : arguments)
    {
        if (! argument.startsWith(prefix))
            continue;
        const auto digits = argument.substring(prefix.length());
        if (digits.isEmpty() || ! digits.containsOnly("0123456789") || digits.length() > 6)
            return nullptr;
        const int fd = digits.getIntValue();
        struct stat info {};
        if (::fstat(fd, &info) != 0 || ! S_ISSOCK(info.st_mode))
            return nullptr;
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        return Adopt(fd, pingTimeoutMs, std::move(callbacks));
    }
    return nullptr;
}

std::unique_ptr<WorkerLink> WorkerLink::Adopt(int fd, int pingTimeoutMs, Callbacks callbacks)
{
    if (fd < 0)
        return nullptr;
    std::unique_ptr<WorkerLink> link(new WorkerLink(fd, 0, pingTimeoutMs, std::move(callbacks)));
    link->Start();
    return link;
}

juce::MemoryBlock WorkerLink::MakeFrame(const void* data, size_t size)
{
    juce::MemoryBlock frame(headerBytes + size);
    WriteHeader(static_cast<uint8_t*>(frame.getData()), static_cast<uint32_t>(size), frameMessage);
    if (size > 0)
        std::memcpy(static_cast<uint8_t*>(frame.getData()) + headerBytes, data, size);
    return frame;
}

bool WorkerLink::Send(const void* data, size_t size)
{
    if (size > maxFrameBytes)
        return false;
    return SendFrame(frameMessage, data, size);
}

bool WorkerLink::SendFrame(uint8_t type, const void* data, size_t size)
{
    if (! connected.load())
        return false;
    uint8_t header[headerBytes];
    WriteHeader(header, static_cast<uint32_t>(size), type);
    TakeSendLock(sendBusy);
    const bool ok = WriteAll(socketFd, header, headerBytes)
                    && (size == 0 || WriteAll(socketFd, static_cast<const uint8_t*>(data), size));
    ReleaseSendLock(sendBusy);
    // A frame cut short leaves the stream out of step: end the link rather than send garbage.
    if (! ok)
        ::shutdown(socketFd, SHUT_RDWR);
    return ok;
}

void WorkerLink::WriteFrameFromSignalHandler(const void* frame, size_t size) noexcept
{
    // Another thread may hold the lock for a frame of its own; never wait for it much longer.
    bool locked = false;
    for (int i = 0; i < 1000 && ! locked; ++i)
    {
        locked = ! sendBusy.test_and_set(std::memory_order_acquire);
        if (! locked)
        {
            timespec pause { 0, 100000 };
            ::nanosleep(&pause, nullptr);
        }
    }
    WriteAll(socketFd, static_cast<const uint8_t*>(frame), size);
    if (locked)
        ReleaseSendLock(sendBusy);
}

void WorkerLink::ReadLoop()
{
    int64_t lastReceived = NowMs();
    int64_t lastPing = 0;
    std::vector<uint8_t> payload;

    while (! stopping.load())
    {
        const auto now = NowMs();
        if (now - lastPing >= 1000)
        {
            SendFrame(framePing, nullptr, 0);
            lastPing = now;
        }
        if (pingTimeoutMs > 0 && now - lastReceived > pingTimeoutMs)
            break;

        pollfd p { socketFd, POLLIN, 0 };
        const int r = ::poll(&p, 1, 100);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            break;
        if (r == 0)
            continue;

        uint8_t header[headerBytes];
        if (! ReadAll(socketFd, header, headerBytes, stopping))
            break;
        const uint32_t length = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16
                                | uint32_t(header[3]) << 24;
        if (length > maxFrameBytes)
            break;
        payload.resize(length);
        if (length > 0 && ! ReadAll(socketFd, payload.data(), length, stopping))
            break;
        lastReceived = NowMs();
        if (header[4] == frameMessage && callbacks.onMessage)
            callbacks.onMessage(juce::MemoryBlock(payload.data(), payload.size()));
    }

    connected.store(false);
    if (! stopping.load() && callbacks.onConnectionLost)
        callbacks.onConnectionLost();
}

bool WorkerLink::HasEnded()
{
    if (pid <= 0)
        return ! connected.load();
    std::lock_guard<std::mutex> guard(endLock);
    if (reaped)
        return true;
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD))
        reaped = true;
    return reaped;
}

void WorkerLink::CloseLink()
{
    stopping.store(true);
    ::shutdown(socketFd, SHUT_RDWR);
    if (reader.joinable() && reader.get_id() != std::this_thread::get_id())
        reader.join();
    if (socketFd >= 0 && ! reader.joinable())
    {
        ::close(socketFd);
        socketFd = -1;
    }
    connected.store(false);
}

void WorkerLink::Disconnect()
{
    if (socketFd >= 0)
        CloseLink();
}

void WorkerLink::Kill()
{
    std::lock_guard<std::mutex> guard(endLock);
    if (pid > 0 && ! reaped)
        ::kill(pid, SIGKILL);
}

void WorkerLink::End()
{
    if (socketFd >= 0)
        CloseLink();

    std::lock_guard<std::mutex> guard(endLock);
    if (pid <= 0 || reaped)
        return;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
    {
        reaped = true;
        return;
    }
    ::kill(pid, SIGTERM);
    for (int waited = 0; waited < 500; waited += 5)
    {
        if (::waitpid(pid, &status, WNOHANG) == pid)
        {
            reaped = true;
            return;
        }
        ::usleep(5000);
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    reaped = true;
}
} // namespace pz::Platform
