#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace juce { class Component; }

namespace pz
{
// The result code most operations of the program and the shared library return; 0 is success.
enum Result : int32_t
{
    Result_Success = 0,
    Result_Error = 1,
    Result_NotImpl = 2,
    Result_Init = 3,
    Result_Param = 4,
    Result_Memory = 5,
    Result_Device = 6,
    Result_Interface = 7,
    Result_Selector = 8,
    Result_NotFound = 9,
    Result_State = 10,
    Result_Selector2 = 11,
    Result_NotWriteable = 12,
    Result_OutOfRange = 13,
    Result_Duplicate = 14,
    Result_Configuration = 15,
    Result_SharedLibrary = 16,
    Result_Incomplete = 17,
    Result_Thread = 18,
    Result_Clock = 19,
    Result_BadRead = 20,
    Result_BadWrite = 21,
    Result_UserRequiresAuth = 22,
};

namespace Error
{
std::string GetResultName(Result result);

// Bit 0 enables error lines. 3 until the settings object replaces it.
int32_t GetLoggingLevel() noexcept;
void SetLoggingLevel(int32_t level) noexcept;

// Writes "ERROR( <name> ) [<file name>:<function>:<line>]" through the JUCE logger when bit 0 of the
// logging level is set and a logger or a debugger is there. One call writes at a time; calls made
// meanwhile (on any thread, or from inside the logger) are dropped.
void LogResult(Result result, const char* file, const char* function, int line);

// "Runtime Error: <text>  (Error Code = 0x<hex>)" for a native error code.
std::string DescribeException(int64_t code);

// A native error (crash signal or hang) as an exception; the info pointer is not owned and may be null.
// It points to a pz::Platform::NativeErrorInfo (see Platform/CrashHooks.h).
class native_runtime_error : public std::runtime_error
{
public:
    native_runtime_error(const std::string& description, const void* nativeInfo);
    ~native_runtime_error() override;
    const char* what() const noexcept override;

    const void* GetNativeInfo() const noexcept { return nativeInfo; }

private:
    const void* nativeInfo = nullptr;
};

// The crash handler, of JUCE's crash-handler function type, so it can be given to
// juce::SystemStats::setApplicationCrashHandler as it is. On Linux JUCE passes the signal number
// in place of a pointer; the watchdog passes a pz::Platform::NativeErrorInfo*. Null reports code 0.
// Hands the error to the application object's unhandledException; without one nothing is reported.
void ReportNativeError(void* info);

// Sets the watchdog's time-out (0 turns it off) and starts the one watchdog thread of the process
// on the first call with a positive time-out. The thread pings the message thread once a second;
// when the ping is not answered within the time-out it asks the user whether to end the session,
// and on "Yes" reports an "Application Hang" native error. Throws std::system_error when the
// thread cannot be started.
void StartHangWatchdog(juce::Component* watched, int timeoutMs, const std::string& prompt);

// The program that asks the Yes/No question while the message thread is stuck (JUCE cannot show a
// window then). It is run as: <program> <title> <prompt>, and exit code 0 means "Yes". Empty (the
// default) uses zenity when it is installed; with no program to ask, the answer is "No".
void SetHangPromptProgram(const std::string& programPath);
} // namespace Error
} // namespace pz
