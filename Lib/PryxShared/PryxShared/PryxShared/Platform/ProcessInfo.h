#pragma once

// Facts about the running process and the machine it runs on.
#include <cstdint>
#include <string>

namespace pz::Platform::ProcessInfo
{
// The architecture this program was built for ("x64", "x86", "arm64", "arm" or "Unknown").
std::string GetBuildArchitecture();
// The machine's own architecture as the kernel reports it, in the same words.
std::string GetMachineArchitecture();
// True when the program runs under emulation (built for another architecture than the machine's).
bool IsEmulated();
// True when a debugger is attached to the process.
bool IsDebuggerAttached();
// When this process started, in milliseconds since 1970 (the wall clock as files are stamped).
int64_t GetStartTimeMilliseconds();
} // namespace pz::Platform::ProcessInfo
