#include "PryxShared/Platform/CrashHooks.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace pz::Platform
{
uint64_t NativeCodeForSignal(int signalNumber) noexcept
{
    switch (signalNumber)
    {
        case SIGSEGV:
        case SIGBUS:
            return NativeCode::AccessViolation;
        case SIGILL:
            return NativeCode::IllegalInstruction;
        case SIGFPE:
            return NativeCode::IntegerDivideByZero;
        default:
            return static_cast<uint64_t>(static_cast<uint32_t>(signalNumber));
    }
}

bool ReadCrashHandlerArgument(const void* argument, NativeErrorInfo& out) noexcept
{
    const auto value = reinterpret_cast<uintptr_t>(argument);
    if (value == 0)
        return false;
    // JUCE's Linux hook passes the signal number cast to a pointer; no object lives in the first page.
    if (value < 4096)
    {
        out = NativeErrorInfo {};
        out.signalNumber = static_cast<int>(value);
        out.code = NativeCodeForSignal(out.signalNumber);
        return true;
    }
    out = *static_cast<const NativeErrorInfo*>(argument);
    return true;
}

void InstallCrashHandler(void (*handler)(void*))
{
    if (handler != nullptr)
        juce::SystemStats::setApplicationCrashHandler(handler);
}
bool AskYesNoOutOfProcess(const std::string& program, const std::string& title, const std::string& prompt)
{
    std::vector<std::string> args;
    if (! program.empty())
        args = { program, title, prompt };
    else
        args = { "zenity", "--question", "--no-markup", "--title=" + title, "--text=" + prompt,
                 "--ok-label=Yes", "--cancel-label=No" };

    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;

    int status = 0;
    pid_t waited = 0;
    do
        waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);

    // Only a clean exit with 0 is a "Yes": a killed or failed helper must not end the session.
    return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace pz::Platform
