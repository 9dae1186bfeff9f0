#pragma once

// Starts other programs for the user: the system browser for web addresses. Programs are started
// with an argument vector, never through a shell, so an address cannot run commands.
#include <juce_core/juce_core.h>

#include <functional>

namespace pz::Platform::Launcher
{
// Starts arguments[0] with the rest as its arguments; true when it was started.
using LaunchFunction = std::function<bool(const juce::StringArray& arguments)>;

// xdg-open with the address as its only argument.
bool OpenInBrowser(const juce::String& address);

// Stands in for starting programs while it lives (tests answer here instead of starting them).
class ScopedLaunchFunction
{
public:
    explicit ScopedLaunchFunction(LaunchFunction function);
    ~ScopedLaunchFunction();
    ScopedLaunchFunction(const ScopedLaunchFunction&) = delete;
    ScopedLaunchFunction& operator=(const ScopedLaunchFunction&) = delete;

private:
    LaunchFunction previous;
};
} // namespace pz::Platform::Launcher
