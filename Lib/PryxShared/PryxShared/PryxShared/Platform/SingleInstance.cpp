#include "PryxShared/Platform/SingleInstance.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace pz::Platform
{
namespace
{
constexpr int ServerIoTimeoutMs = 2000;

juce::String ErrnoText(const char* what)
{
    return juce::String(what) + ": " + juce::String::fromUTF8(std::strerror(errno));
}

bool IsPrivateFolderOfUser(const juce::File& folder)
{
    struct stat info {};
    if (::lstat(folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

bool FitsSocketPath(const juce::File& file)
{
    return file.getFullPathName().getNumBytesAsUTF8() < sizeof(sockaddr_un::sun_path);
}

bool FillAddress(const juce::File& socketFile, sockaddr_un& address)
{
    if (! FitsSocketPath(socketFile))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof(address.sun_path) - 1);
    return true;
}

void SetTimeouts(int fd, int timeoutMs)
{
    timeval tv {};
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

bool PeerIsSameUser(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

bool WriteAll(int fd, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const auto written = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0)
    {
        const auto got = ::recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Result of one attempt to reach the running instance.
enum class SendResult
{
    Accepted,
    NotListening, // nobody at the socket (yet), or an instance on its way out: worth another try
    Refused       // connected, but the exchange failed: final
};

SendResult SendOnce(const juce::File& socketFile, const juce::MemoryBlock& message, int timeoutMs,
                    juce::String& error)
{
    if (message.getSize() > SingleInstance::MaxMessageBytes)
    {
        error = "the command line is too long to hand over";
        return SendResult::Refused;
    }

    sockaddr_un address {};
    if (! FillAddress(socketFile, address))
    {
        error = "socket path too long: " + socketFile.getFullPathName();
        return SendResult::Refused;
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        error = ErrnoText("socket");
        return SendResult::Refused;
    }
    SetTimeouts(fd, std::max(1, timeoutMs));

    SendResult result = SendResult::Refused;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        error = ErrnoText("connect");
        result = SendResult::NotListening;
    }
    else if (! PeerIsSameUser(fd))
    {
        error = "the instance socket belongs to another user";
    }
    else
    {
        const auto length = static_cast<uint32_t>(message.getSize());
        char ack = 0;
        if (WriteAll(fd, &length, sizeof(length)) && WriteAll(fd, message.getData(), message.getSize())
            && ReadAll(fd, &ack, 1) && ack == 1)
            result = SendResult::Accepted;
        else
        {
            // An instance that is shutting down takes no more messages; its lock goes soon.
            error = "the running instance did not accept the command line";
            result = SendResult::NotListening;
        }
    }
    ::close(fd);
    return result;
}
} // namespace

struct SingleInstance::Delivery
{
    std::mutex lock;
    std::function<void(const juce::String&)> onMessage;
};

SingleInstance::SingleInstance(juce::String id, juce::File runtimeFolder)
    : appId(std::move(id)), folder(runtimeFolder == juce::File() ? DefaultRuntimeFolder() : runtimeFolder),
      delivery(std::make_shared<Delivery>())
{
}

SingleInstance::~SingleInstance()
{
    StopListening();
    if (lockFd >= 0)
        ::close(lockFd);
}

juce::File SingleInstance::GetSocketFile() const { return folder.getChildFile(appId + ".sock"); }
juce::File SingleInstance::GetLockFile() const { return folder.getChildFile(appId + ".lock"); }

juce::File SingleInstance::DefaultRuntimeFolder()
{
    // Leave room for the socket's own name within sun_path.
    constexpr int maxFolderBytes = 64;

    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    {
        const juce::File candidate(juce::String::fromUTF8(runtime));
        if (candidate.getFullPathName().getNumBytesAsUTF8() <= maxFolderBytes && IsPrivateFolderOfUser(candidate))
            return candidate;
    }

    const juce::File fallback("/tmp/pryx-" + juce::String(static_cast<juce::int64>(::getuid())));
    if (::mkdir(fallback.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolderOfUser(fallback) ? fallback : juce::File();
}

SingleInstance::LockResult SingleInstance::TryLock()
{
    const int fd = ::open(GetLockFile().getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        lastError = ErrnoText("cannot open the instance lock");
        return LockResult::Error;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const bool held = errno == EWOULDBLOCK;
        lastError = held ? juce::String("another instance holds the lock") : ErrnoText("flock");
        ::close(fd);
        return held ? LockResult::HeldElsewhere : LockResult::Error;
    }
    lockFd = fd;
    return LockResult::Taken;
}

bool SingleInstance::OpenListeningSocket()
{
    const auto socketFile = GetSocketFile();
    sockaddr_un address {};
    if (! FillAddress(socketFile, address))
    {
        lastError = "socket path too long: " + socketFile.getFullPathName();
        return false;
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        lastError = ErrnoText("socket");
        return false;
    }

    // We hold the lock, so a socket file here was left by an instance that ended without removing it.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0)
    {
        lastError = ErrnoText("cannot open the instance socket");
        ::close(fd);
        return false;
    }
    ::chmod(address.sun_path, 0600);
    listenFd = fd;
    return true;
}

SingleInstance::Outcome SingleInstance::Acquire(const juce::String& commandLine, int handOverTimeoutMs)
{
    if (IsPrimary())
        return Outcome::Primary;

    if (folder == juce::File())
    {
        lastError = "no private runtime folder for the instance lock";
        return Outcome::Failed;
    }

    juce::MemoryBlock message(commandLine.toRawUTF8(), commandLine.getNumBytesAsUTF8());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(handOverTimeoutMs);

    for (;;)
    {
        switch (TryLock())
        {
            case LockResult::Taken:
                if (OpenListeningSocket())
                    return Outcome::Primary;
                ::close(std::exchange(lockFd, -1));
                return Outcome::Failed;
            case LockResult::Error:
                return Outcome::Failed;
            case LockResult::HeldElsewhere:
                break;
        }

        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        juce::String error;
        switch (SendOnce(GetSocketFile(), message, static_cast<int>(std::max<long long>(remaining, 100)), error))
        {
            case SendResult::Accepted: return Outcome::HandedOver;
            case SendResult::Refused: lastError = error; return Outcome::Failed;
            case SendResult::NotListening: break;
        }

        // The holder may still be starting (socket not bound yet) or ending (lock not yet released).
        if (remaining <= 0)
        {
            lastError = "another instance is running but does not answer (" + error + ")";
            return Outcome::Failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool SingleInstance::SendMessage(const juce::File& socketFile, const juce::MemoryBlock& message, int timeoutMs,
                                 juce::String& error)
{
    return SendOnce(socketFile, message, timeoutMs, error) == SendResult::Accepted;
}

void SingleInstance::StartListening(std::function<void(const juce::String&)> onMessage)
{
    if (listenFd < 0 || listener.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(delivery->lock);
        delivery->onMessage = std::move(onMessage);
    }
    if (::pipe2(wakePipe, O_CLOEXEC) != 0)
    {
        lastError = ErrnoText("pipe");
        return;
    }
    listener = std::thread([this] { ServeConnections(); });
}

void SingleInstance::StopListening()
{
    {
        std::lock_guard<std::mutex> guard(delivery->lock);
        delivery->onMessage = nullptr;
    }
    if (listener.joinable())
    {
        const char stop = 1;
        [[maybe_unused]] const auto written = ::write(wakePipe[1], &stop, 1);
        listener.join();
    }
    for (int& fd : wakePipe)
        if (fd >= 0)
            ::close(std::exchange(fd, -1));

    // A later start must not queue on a socket nobody serves: close it so it retries for the lock.
    if (listenFd >= 0)
    {
        ::close(std::exchange(listenFd, -1));
        ::unlink(GetSocketFile().getFullPathName().toRawUTF8());
    }
}

void SingleInstance::ServeConnections()
{
    juce::Thread::setCurrentThreadName("Instance hand-over");
    for (;;)
    {
        pollfd fds[2] = { { listenFd, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;

        const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        ServeOne(client);
        ::close(client);
    }
}

void SingleInstance::ServeOne(int client)
{
    SetTimeouts(client, ServerIoTimeoutMs);
    if (! PeerIsSameUser(client))
        return;

    uint32_t length = 0;
    if (! ReadAll(client, &length, sizeof(length)) || length > MaxMessageBytes)
        return;

    juce::HeapBlock<char> text(length + 1, true);
    if (! ReadAll(client, text.get(), length) || ! juce::CharPointer_UTF8::isValidString(text.get(), static_cast<int>(length)))
        return;

    const auto commandLine = juce::String::fromUTF8(text.get(), static_cast<int>(length));
    auto target = delivery;
    const bool posted = juce::MessageManager::callAsync([target, commandLine] {
        std::function<void(const juce::String&)> onMessage;
        {
            std::lock_guard<std::mutex> guard(target->lock);
            onMessage = target->onMessage;
        }
        if (onMessage)
            onMessage(commandLine);
    });

    const char ack = 1;
    if (posted)
        WriteAll(client, &ack, 1);
}
} // namespace pz::Platform
