#pragma once

#include <cstdint>
#include <string>

namespace pz::Platform
{
// Native error codes the error reports use, in the Windows exception-code numbering that crash
// reports and log tools already know.
namespace NativeCode
{
constexpr uint64_t AccessViolation = 0xC0000005;
constexpr uint64_t IllegalInstruction = 0xC000001D;
constexpr uint64_t FloatDivideByZero = 0xC000008E;
constexpr uint64_t IntegerDivideByZero = 0xC0000094;
constexpr uint64_t StackOverflow = 0xC00000FD;
constexpr uint64_t HeapCorruption = 0xC0000374;
constexpr uint64_t PureVirtualCall = 0xCA230000;
constexpr uint64_t ApplicationHang = 0xCFFFFFFF;
} // namespace NativeCode

// What the crash and hang hooks know of a native error.
struct NativeErrorInfo
{
    uint64_t code = 0;          // a NativeCode value, or the signal number when it has none
    int signalNumber = 0;       // the signal that raised it, 0 for a hang
    const void* address = nullptr; // where it happened, when known
};

// SIGSEGV/SIGBUS -> access violation, SIGILL -> illegal instruction, SIGFPE -> divide by zero;
// any other signal keeps its own number as the code.
uint64_t NativeCodeForSignal(int signalNumber) noexcept;

// Reads the argument a crash handler receives: null gives false; a value below the first page is
// the signal number JUCE's Linux crash hook passes; anything else points to a NativeErrorInfo.
bool ReadCrashHandlerArgument(const void* argument, NativeErrorInfo& out) noexcept;

// Installs the handler for the fatal signals through juce::SystemStats::setApplicationCrashHandler.
// JUCE ends the process after the handler returns.
void InstallCrashHandler(void (*handler)(void*));
// Asks a Yes/No question from a separate process, for when the message thread is stuck and no
// window of ours can be shown. Runs `program title prompt` (exit code 0 is "Yes") when a program is
// given, else zenity when installed, and waits for the answer. Any failure to ask is "No".
bool AskYesNoOutOfProcess(const std::string& program, const std::string& title, const std::string& prompt);
} // namespace pz::Platform
