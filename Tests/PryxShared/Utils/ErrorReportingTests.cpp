#include "PryxShared/Platform/CrashHooks.h"
#include "PryxShared/Utils/Log.h"
#include "PryxShared/Utils/Result.h"
#include "TestApplication.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <thread>

void TestApplication::unhandledException(const std::exception* e, const juce::String& file, int line)
{
    Report r;
    r.what = e != nullptr ? e->what() : "";
    r.file = file;
    r.line = line;
    if (const auto* native = dynamic_cast<const pz::Error::native_runtime_error*>(e))
    {
        r.nativeInfo = native->GetNativeInfo();
        // The info lives only for the call: copy what the crash report would use.
        if (const auto* info = static_cast<const pz::Platform::NativeErrorInfo*>(r.nativeInfo))
        {
            r.code = info->code;
            r.signalNumber = info->signalNumber;
        }
    }
    const std::lock_guard lock(mutex);
    received.push_back(r);
}

namespace
{
class CapturingLogger : public juce::Logger
{
public:
    std::function<void()> whileLogging;
    juce::StringArray lines;

private:
    void logMessage(const juce::String& message) override
    {
        lines.add(message);
        if (whileLogging)
            whileLogging();
    }
};

// Installs a logger for one test and restores the logging level.
struct LoggerGuard
{
    explicit LoggerGuard(juce::Logger* logger) { juce::Logger::setCurrentLogger(logger); }
    ~LoggerGuard()
    {
        juce::Logger::setCurrentLogger(nullptr);
        pz::Error::SetLoggingLevel(3);
    }
};
} // namespace

TEST(LogResult, WritesOneLineWithTheFileNameAfterTheLastSlash)
{
    struct Case { pz::Result result; const char* file; const char* function; int line; const char* expected; };
    const Case cases[] = {
        { pz::Result_Param, "/src/Lib/Persist.h", "SaveSchema", 108, "ERROR( Result_Param ) [Persist.h:SaveSchema:108]" },
        { pz::Result_NotFound, "a/b/c.cpp", "pz::Foo<int>::Bar", 7, "ERROR( Result_NotFound ) [c.cpp:pz::Foo<int>::Bar:7]" },
        { pz::Result_Error, "C:\\src\\win.cpp", "f", 1, "ERROR( Result_Error ) [C:\\src\\win.cpp:f:1]" },
        { static_cast<pz::Result>(99), "x.cpp", "g", 0, "ERROR( Result_Unknown ) [x.cpp:g:0]" },
    };
    CapturingLogger logger;
    LoggerGuard guard(&logger);
    for (const auto& c : cases)
    {
        logger.lines.clear();
        pz::Error::LogResult(c.result, c.file, c.function, c.line);
        ASSERT_EQ(logger.lines.size(), 1) << c.expected;
        EXPECT_EQ(logger.lines[0].toStdString(), c.expected);
    }
}

TEST(LogResult, WritesNothingWhenBitZeroOfTheLevelIsClear)
{
    CapturingLogger logger;
    LoggerGuard guard(&logger);
    EXPECT_EQ(pz::Error::GetLoggingLevel(), 3);
    pz::Error::SetLoggingLevel(2);
    pz::Error::LogResult(pz::Result_Error, "a.cpp", "f", 1);
    EXPECT_TRUE(logger.lines.isEmpty());
    pz::Error::SetLoggingLevel(1);
    pz::Error::LogResult(pz::Result_Error, "a.cpp", "f", 1);
    EXPECT_EQ(logger.lines.size(), 1);
}

TEST(LogResult, CallsMadeWhileOneIsWritingAreDropped)
{
    CapturingLogger logger;
    LoggerGuard guard(&logger);

    // From inside the logger itself.
    logger.whileLogging = [] { pz::Error::LogResult(pz::Result_Memory, "inner.cpp", "inner", 2); };
    pz::Error::LogResult(pz::Result_Error, "outer.cpp", "outer", 1);
    ASSERT_EQ(logger.lines.size(), 1);
    EXPECT_TRUE(logger.lines[0].contains("outer.cpp"));

    // From another thread while the first call is still writing.
    logger.lines.clear();
    juce::WaitableEvent inside, release;
    logger.whileLogging = [&] { inside.signal(); release.wait(5000); };
    std::thread writer([] { pz::Error::LogResult(pz::Result_Error, "first.cpp", "first", 1); });
    ASSERT_TRUE(inside.wait(5000));
    logger.whileLogging = nullptr;
    pz::Error::LogResult(pz::Result_Error, "second.cpp", "second", 2);
    release.signal();
    writer.join();
    ASSERT_EQ(logger.lines.size(), 1);
    EXPECT_TRUE(logger.lines[0].contains("first.cpp"));

    // The counter is back at rest: the next call writes.
    pz::Error::LogResult(pz::Result_Error, "third.cpp", "third", 3);
    EXPECT_EQ(logger.lines.size(), 2);
}

TEST(LogText, WritesOneTaggedLineWhenItsLevelIsOn)
{
    using pz::Error::LogLevel;
    struct Case { const char* name; int32_t bits; LogLevel level; const char* text; const char* expected; };
    const Case cases[] = {
        { "debug at the start level", 3, LogLevel::Debug, "AudioEngine: notice\n", "DEBUG: AudioEngine: notice" },
        { "debug with every bit clear", 0, LogLevel::Debug, "d", "DEBUG: d" },
        { "error keeps inner line ends", 1, LogLevel::Error, "ASSERTION FAILED: a \nCONDITION: b \n",
          "ERROR: ASSERTION FAILED: a \nCONDITION: b " },
        { "error with bit 0 clear", 2, LogLevel::Error, "e", nullptr },
        { "warning", 2, LogLevel::Warning, "w\r\n", "WARNING: w" },
        { "warning with bit 1 clear", 1, LogLevel::Warning, "w", nullptr },
        { "only line ends", 3, LogLevel::Debug, "\n\n", nullptr },
        { "percent and UTF-8 kept as written", 3, LogLevel::Debug, "100% na\xc3\xafve", "DEBUG: 100% na\xc3\xafve" },
    };
    CapturingLogger logger;
    LoggerGuard guard(&logger);
    for (const auto& c : cases)
    {
        logger.lines.clear();
        pz::Error::SetLoggingLevel(c.bits);
        pz::Error::LogText(c.level, c.text);
        if (c.expected == nullptr)
        {
            EXPECT_TRUE(logger.lines.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(logger.lines.size(), 1) << c.name;
        EXPECT_EQ(logger.lines[0], juce::String::fromUTF8(c.expected)) << c.name;
    }
}

TEST(LogText, WithoutALoggerNothingReachesTheConsole)
{
    ASSERT_EQ(juce::Logger::getCurrentLogger(), nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    pz::Error::LogText(pz::Error::LogLevel::Error, "an error");
    pz::Error::LogText(pz::Error::LogLevel::Debug, "a notice");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(DescribeException, NativeCodesGiveTheirTexts)
{
    struct Case { int64_t code; const char* expected; };
    const Case cases[] = {
        { 0xC0000005, "Runtime Error: Access Violation  (Error Code = 0xc0000005)" },
        { 0xC000001D, "Runtime Error: Illegal Instruction  (Error Code = 0xc000001d)" },
        { 0xC000008E, "Runtime Error: Divide by Zero  (Error Code = 0xc000008e)" },
        { 0xC0000094, "Runtime Error: Divide by Zero  (Error Code = 0xc0000094)" },
        { 0xC00000FD, "Runtime Error: Stack Overflow  (Error Code = 0xc00000fd)" },
        { 0xC0000374, "Runtime Error: Heap Corruption  (Error Code = 0xc0000374)" },
        { 0xCA230000, "Runtime Error: Pure Virtual Function Call  (Error Code = 0xca230000)" },
        { 0xCFFFFFFF, "Runtime Error: Application Hang  (Error Code = 0xcfffffff)" },
        { 0x80000003, "Runtime Error: Unknown Exception  (Error Code = 0x80000003)" },
        { 0, "Runtime Error: Unknown Exception  (Error Code = 0x0)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pz::Error::DescribeException(c.code), c.expected);
}

TEST(ReportNativeError, HandsTheErrorToTheApplicationObject)
{
    pz::Platform::NativeErrorInfo hang;
    hang.code = pz::Platform::NativeCode::ApplicationHang;

    struct Case { const char* name; void* info; const char* what; uint64_t code; int signal; bool hasInfo; };
    const Case cases[] = {
        { "segmentation fault from the crash hook", reinterpret_cast<void*>(intptr_t { SIGSEGV }),
          "Runtime Error: Access Violation  (Error Code = 0xc0000005)", 0xC0000005, SIGSEGV, true },
        { "floating-point signal", reinterpret_cast<void*>(intptr_t { SIGFPE }),
          "Runtime Error: Divide by Zero  (Error Code = 0xc0000094)", 0xC0000094, SIGFPE, true },
        { "abort keeps its signal number", reinterpret_cast<void*>(intptr_t { SIGABRT }),
          "Runtime Error: Unknown Exception  (Error Code = 0x6)", 6, SIGABRT, true },
        { "hang record", &hang, "Runtime Error: Application Hang  (Error Code = 0xcfffffff)", 0xCFFFFFFF, 0, true },
        { "no information", nullptr, "Runtime Error: Unknown Exception  (Error Code = 0x0)", 0, 0, false },
    };

    TestApplication app;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto before = app.reports().size();
        pz::Error::ReportNativeError(c.info);
        const auto reports = app.reports();
        ASSERT_EQ(reports.size(), before + 1);
        const auto& r = reports.back();
        EXPECT_EQ(r.what, c.what);
        EXPECT_EQ(r.line, 78);
        EXPECT_EQ(r.file, "Result.cpp");
        EXPECT_EQ(r.nativeInfo != nullptr, c.hasInfo);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.signalNumber, c.signal);
    }
}
