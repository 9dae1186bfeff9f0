#include "PryxShared/Utils/Result.h"

#include "PryxShared/Platform/CrashHooks.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstring>

namespace pz::Error
{
namespace
{
std::atomic<int32_t> loggingLevel { 3 };
std::atomic<int32_t> logResultDepth { 0 };

const char* fileNameOf(const char* path)
{
    if (path == nullptr)
        return "";
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

const char* nativeErrorText(uint64_t code)
{
    namespace C = pz::Platform::NativeCode;
    switch (code)
    {
        case C::AccessViolation: return "Access Violation";
        case C::IllegalInstruction: return "Illegal Instruction";
        case C::FloatDivideByZero:
        case C::IntegerDivideByZero: return "Divide by Zero";
        case C::StackOverflow: return "Stack Overflow";
        case C::HeapCorruption: return "Heap Corruption";
        case C::PureVirtualCall: return "Pure Virtual Function Call";
        case C::ApplicationHang: return "Application Hang";
        default: return "Unknown Exception";
    }
}
} // namespace

std::string GetResultName(Result result)
{
    // The texts are read by log tools; "Inteface" and the shared name of 8 and 11 stay as they always were.
    static const char* const names[] = {
        "Result_Success",       "Result_Error",         "Result_NotImpl",       "Result_Init",
        "Result_Param",         "Result_Memory",        "Result_Device",        "Result_Inteface",
        "Result_Selector",      "Result_NotFound",      "Result_State",         "Result_Selector",
        "Result_NotWriteable",  "Result_OutOfRange",    "Result_Duplicate",     "Result_Configuration",
        "Result_SharedLibrary", "Result_Incomplete",    "Result_Thread",        "Result_Clock",
        "Result_BadRead",       "Result_BadWrite",      "Result_UserRequiresAuth",
    };
    const auto index = static_cast<int64_t>(result);
    if (index < 0 || index >= static_cast<int64_t>(sizeof(names) / sizeof(names[0])))
        return "Result_Unknown";
    return names[index];
}

int32_t GetLoggingLevel() noexcept
{
    return loggingLevel.load(std::memory_order_relaxed);
}

void SetLoggingLevel(int32_t level) noexcept
{
    loggingLevel.store(level, std::memory_order_relaxed);
}

void LogResult(Result result, const char* file, const char* function, int line)
{
    // One writer at a time; a call from inside the logger or from another thread meanwhile is dropped.
    if (logResultDepth.fetch_add(1, std::memory_order_acq_rel) + 1 > 1)
    {
        logResultDepth.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }

    struct Leave { ~Leave() { logResultDepth.fetch_sub(1, std::memory_order_acq_rel); } } leave;

    if ((GetLoggingLevel() & 1) == 0)
        return;
    if (juce::Logger::getCurrentLogger() == nullptr && ! juce::Process::isRunningUnderDebugger())
        return;

    juce::String text("ERROR( ");
    const auto name = GetResultName(result);
    if (! name.empty())
        text << juce::String::fromUTF8(name.c_str());
    text << " ) [" << juce::String::fromUTF8(fileNameOf(file)) << ":"
         << juce::String::fromUTF8(function != nullptr ? function : "") << ":" << line << "]";
    juce::Logger::writeToLog(text);
}

std::string DescribeException(int64_t code)
{
    const auto unsignedCode = static_cast<uint64_t>(code);
    char hex[24];
    std::snprintf(hex, sizeof(hex), "%llx", static_cast<unsigned long long>(unsignedCode));
    return std::string("Runtime Error: ") + nativeErrorText(unsignedCode) + "  (Error Code = 0x" + hex + ")";
}

native_runtime_error::native_runtime_error(const std::string& description, const void* info)
    : std::runtime_error(description), nativeInfo(info)
{
}

native_runtime_error::~native_runtime_error() = default;

const char* native_runtime_error::what() const noexcept
{
    return std::runtime_error::what();
}

void ReportNativeError(void* info)
{
    pz::Platform::NativeErrorInfo decoded;
    const bool known = pz::Platform::ReadCrashHandlerArgument(info, decoded);
    const uint64_t code = known ? decoded.code : 0;

    // The error points at the decoded copy, which also stands for a signal number passed as a pointer.
    const native_runtime_error error(DescribeException(static_cast<int64_t>(code)), known ? &decoded : nullptr);
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->unhandledException(&error, fileNameOf(__FILE__), 78);
}
} // namespace pz::Error
