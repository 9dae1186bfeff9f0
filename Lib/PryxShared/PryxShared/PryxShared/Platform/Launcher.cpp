#include "PryxShared/Platform/Launcher.h"

#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace pz::Platform::Launcher
{
namespace
{
std::mutex functionLock;
LaunchFunction installed;

bool Spawn(const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return false;
    std::vector<std::string> storage;
    for (const auto& a : arguments)
        storage.push_back(a.toStdString());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // The opener may outlive the call (some browsers keep it waiting); reap it off the caller's thread.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
}

LaunchFunction Current()
{
    std::scoped_lock lock(functionLock);
    return installed ? installed : LaunchFunction(&Spawn);
}
} // namespace

bool OpenInBrowser(const juce::String& address)
{
    return Current()(juce::StringArray { "xdg-open", address });
}

ScopedLaunchFunction::ScopedLaunchFunction(LaunchFunction function)
{
    std::scoped_lock lock(functionLock);
    previous = std::exchange(installed, std::move(function));
}

ScopedLaunchFunction::~ScopedLaunchFunction()
{
    std::scoped_lock lock(functionLock);
    installed = std::move(previous);
}
} // namespace pz::Platform::Launcher
