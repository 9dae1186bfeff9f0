#include "PryxShared/Platform/ProcessInfo.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

#include <sys/utsname.h>

namespace pz::Platform::ProcessInfo
{
namespace
{
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using std::chrono::system_clock;

// Read while the program loads, before main() and any file it writes. Asked for before that, both
// are still zero and the start reads as 1970 or earlier: then nothing counts as older.
const system_clock::time_point startWall = system_clock::now();
const steady_clock::time_point startSteady = steady_clock::now();

// The earliest start any call has answered: a clock set back and forward again between two calls
// is only seen by the call in between.
std::atomic<int64_t> earliestStart { std::numeric_limits<int64_t>::max() };

int64_t Milliseconds(system_clock::time_point instant)
{
    return std::chrono::floor<milliseconds>(instant.time_since_epoch()).count();
}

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

int64_t StartOnTheClockNow(int64_t startWall, int64_t ranMilliseconds, int64_t nowWall)
{
    return std::min(startWall, nowWall - std::max<int64_t>(ranMilliseconds, 0));
}

int64_t GetStartTimeMilliseconds()
{
    const auto ran = std::chrono::ceil<milliseconds>(steady_clock::now() - startSteady).count();
    const int64_t start = StartOnTheClockNow(Milliseconds(startWall), ran, Milliseconds(system_clock::now()));
    int64_t earliest = earliestStart.load();
    while (start < earliest && !earliestStart.compare_exchange_weak(earliest, start))
    {
    }
    return std::min(start, earliest);
}
} // namespace pz::Platform::ProcessInfo
