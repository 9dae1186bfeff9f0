#include "PryxShared/Platform/ProcessInfo.h"

#include <juce_core/juce_core.h>

#include <sys/utsname.h>

namespace pz::Platform::ProcessInfo
{
namespace
{
// Taken while the program loads, before main() and any file it writes.
const int64_t startTimeMilliseconds = juce::Time::currentTimeMillis();

std::string Normalise(const std::string& machine)
{
    if (machine == "x86_64" || machine == "amd64")
        return "x64";
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686")
        return "x86";
    if (machine == "aarch64" || machine == "arm64")
        return "arm64";
    if (machine.rfind("arm", 0) == 0)
        return "arm";
    return "Unknown";
}
} // namespace

std::string GetBuildArchitecture()
{
#if defined(__x86_64__)
    return "x64";
#elif defined(__i386__)
    return "x86";
#elif defined(__aarch64__)
    return "arm64";
#elif defined(__arm__)
    return "arm";
#else
    return "Unknown";
#endif
}

std::string GetMachineArchitecture()
{
    struct utsname names {};
    if (::uname(&names) != 0)
        return "Unknown";
    return Normalise(names.machine);
}

bool IsEmulated()
{
    const auto machine = GetMachineArchitecture();
    const auto build = GetBuildArchitecture();
    if (machine == "Unknown" || build == "Unknown")
        return false;
    return machine != build;
}

bool IsDebuggerAttached()
{
    return juce::juce_isRunningUnderDebugger();
}

int64_t GetStartTimeMilliseconds()
{
    return startTimeMilliseconds;
}
} // namespace pz::Platform::ProcessInfo
