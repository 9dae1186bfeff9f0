// The hang watchdog: one detached thread per process that pings the message thread once a second.
#include "PryxShared/Utils/Result.h"

#include "PryxShared/Platform/CrashHooks.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace pz::Error
{
namespace
{
std::atomic<int> watchdogTimeoutMs { 0 };
std::atomic<std::thread::id> currentWatchdogThread {};
std::atomic<bool> watchdogStarted { false };

std::mutex promptProgramMutex;
std::string promptProgram;

std::string getPromptProgram()
{
    const std::lock_guard lock(promptProgramMutex);
    return promptProgram;
}

struct WatchdogContext
{
    std::string prompt;
    juce::WeakReference<juce::Component> watched;
    // Set on the message thread when a ping finds the component deleted.
    std::shared_ptr<std::atomic<bool>> watchedGone = std::make_shared<std::atomic<bool>>(false);
};

bool shouldLeave(const WatchdogContext& context)
{
    return watchdogTimeoutMs.load() <= 0 || context.watchedGone->load()
        || currentWatchdogThread.load() != std::this_thread::get_id();
}

enum class Ping { Answered, Unanswered, Quitting };

// The message thread answers by running a posted no-op; it is stuck when that does not run in time.
Ping pingMessageThread(const WatchdogContext& context, int timeoutMs)
{
    struct State
    {
        juce::WaitableEvent ran;
    };
    auto state = std::make_shared<State>();
    const bool posted = juce::MessageManager::callAsync(
        [state, watched = context.watched, gone = context.watchedGone]
        {
            if (watched.get() == nullptr)
                gone->store(true);
            state->ran.signal();
        });
    // Refused while the application quits: its message loop is over, which is no hang.
    if (! posted)
        return Ping::Quitting;
    return state->ran.wait(timeoutMs) ? Ping::Answered : Ping::Unanswered;
}

[[gnu::noinline]] void reportHang()
{
    pz::Platform::NativeErrorInfo info;
    info.code = pz::Platform::NativeCode::ApplicationHang;
    info.address = __builtin_extract_return_addr(__builtin_return_address(0));
    ReportNativeError(&info);
}

void runWatchdog(WatchdogContext context)
{
    for (;;)
    {
        if (shouldLeave(context))
            return;

        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::seconds(1));

        const int timeoutMs = watchdogTimeoutMs.load();
        if (timeoutMs <= 0)
            return;
        const auto ping = pingMessageThread(context, timeoutMs);
        if (ping == Ping::Quitting)
            return;
        if (ping == Ping::Answered)
            continue;

        if (shouldLeave(context))
            return;
        if (! pz::Platform::AskYesNoOutOfProcess(getPromptProgram(), "Application Unresponsive", context.prompt))
            continue;

        reportHang();
        return;
    }
}
} // namespace

void SetHangPromptProgram(const std::string& programPath)
{
    const std::lock_guard lock(promptProgramMutex);
    promptProgram = programPath;
}

void StartHangWatchdog(juce::Component* watched, int timeoutMs, const std::string& prompt)
{
    watchdogTimeoutMs.store(timeoutMs);
    if (timeoutMs <= 0 || watchdogStarted.exchange(true))
        return;

    WatchdogContext context;
    context.watched = watched;
    context.prompt = prompt.empty() ? "The application is not responding. Do you want to end this session?" : prompt;
    if (watched == nullptr)
        context.watchedGone->store(true);

    try
    {
        // The thread waits until its identity is recorded, so its first check sees itself as current.
        auto recorded = std::make_shared<std::promise<void>>();
        std::thread thread([context = std::move(context), ready = recorded->get_future()]() mutable
                           {
                               ready.wait();
                               runWatchdog(std::move(context));
                           });
        currentWatchdogThread.store(thread.get_id());
        recorded->set_value();
        thread.detach();
    }
    catch (...)
    {
        watchdogStarted.store(false);
        throw;
    }
}
} // namespace pz::Error
