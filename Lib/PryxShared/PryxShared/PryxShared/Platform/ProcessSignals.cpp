#include "PryxShared/Platform/ProcessSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace pz::Platform
{
namespace
{
// The only state the signal handler touches: async-signal-safe write to a non-blocking pipe.
volatile int signalPipeWrite = -1;

void OnSignal(int signalNumber)
{
    const int savedErrno = errno;
    const auto byte = static_cast<char>(signalNumber);
    if (signalPipeWrite >= 0)
        [[maybe_unused]] const auto written = ::write(signalPipeWrite, &byte, 1);
    errno = savedErrno;
}

struct Watcher
{
    int signalPipe[2] = { -1, -1 };
    int stopPipe[2] = { -1, -1 };
    struct sigaction previousTerm {};
    struct sigaction previousInt {};
    std::thread thread;
    // Shared with posted calls so that a call still queued after Uninstall does nothing.
    std::shared_ptr<std::function<void()>> callback;
};

std::mutex watcherLock;
std::unique_ptr<Watcher> watcher;

void Watch(Watcher* w)
{
    for (;;)
    {
        pollfd fds[2] = { { w->signalPipe[0], POLLIN, 0 }, { w->stopPipe[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;

        char buffer[16];
        const auto got = ::read(w->signalPipe[0], buffer, sizeof(buffer));
        for (ssize_t i = 0; i < got; ++i)
        {
            std::weak_ptr<std::function<void()>> callback = w->callback;
            juce::MessageManager::callAsync([callback] {
                if (auto f = callback.lock(); f != nullptr && *f)
                    (*f)();
            });
        }
    }
}

void CloseAll(Watcher& w)
{
    for (int* fds : { w.signalPipe, w.stopPipe })
        for (int i = 0; i < 2; ++i)
            if (fds[i] >= 0)
            {
                ::close(fds[i]);
                fds[i] = -1;
            }
}

void UninstallLocked()
{
    if (watcher == nullptr)
        return;
    ::sigaction(SIGTERM, &watcher->previousTerm, nullptr);
    ::sigaction(SIGINT, &watcher->previousInt, nullptr);
    signalPipeWrite = -1;
    if (watcher->thread.joinable())
    {
        const char stop = 0;
        [[maybe_unused]] const auto written = ::write(watcher->stopPipe[1], &stop, 1);
        watcher->thread.join();
    }
    CloseAll(*watcher);
    watcher.reset();
}
} // namespace

bool ProcessSignals::Install(std::function<void()> onQuitRequest)
{
    std::lock_guard<std::mutex> guard(watcherLock);
    UninstallLocked();

    auto w = std::make_unique<Watcher>();
    w->callback = std::make_shared<std::function<void()>>(std::move(onQuitRequest));
    if (::pipe2(w->signalPipe, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(w->stopPipe, O_CLOEXEC) != 0)
    {
        CloseAll(*w);
        return false;
    }

    signalPipeWrite = w->signalPipe[1];
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &w->previousTerm);
    ::sigaction(SIGINT, &action, &w->previousInt);

    w->thread = std::thread(&Watch, w.get());
    watcher = std::move(w);
    return true;
}

void ProcessSignals::Uninstall()
{
    std::lock_guard<std::mutex> guard(watcherLock);
    UninstallLocked();
}
} // namespace pz::Platform
