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
// When this process started, in milliseconds since 1970 on the wall clock files are stamped with:
// no file this process wrote carries an earlier time. Where the wall clock has been set back since,
// the start moves back as far.
int64_t GetStartTimeMilliseconds();
// The start of a process that started at startWall and has run ranMilliseconds (on a clock nobody
// sets), on a wall clock that reads nowWall: the earlier of the two readings.
int64_t StartOnTheClockNow(int64_t startWall, int64_t ranMilliseconds, int64_t nowWall);
} // namespace pz::Platform::ProcessInfo
