#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zb
{
// Process-wide receiver of the engine's failed-check reports.
class ErrorListener
{
public:
    virtual ~ErrorListener() = default;
    virtual void onError(const std::string& text) = 0;
    virtual void onWarning(const std::string& text) = 0;
};

// 64-bit FNV-1a over the bytes of a text.
constexpr uint64_t fnv1a64(std::string_view text) noexcept
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text)
    {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Identifier of a check: XOR of the hashes of its message format (without the closing blank),
// its condition text and its function name.
uint64_t assertionId(std::string_view messageFormat, std::string_view condition, std::string_view function) noexcept;

// Largest texts a report may hold: the message, a whole assertion report, a whole weak-check report.
inline constexpr size_t kMaxMessageChars = 2023;
inline constexpr size_t kMaxAssertionReportChars = 3023;
inline constexpr size_t kMaxWarningReportChars = 2023;

// Builds the "ASSERTION FAILED: ..." text from an already filled message format (without its closing blank).
std::string buildAssertionReport(std::string_view filledMessage, std::string_view messageFormat, const char* condition,
                                 const char* file, int line, const char* function);
std::string buildWeakAssertionReport(std::string_view filledMessage, const char* condition, const char* file, int line,
                                     const char* function);

// A failed assertion: fills the printf-style format (C locale), builds the report and hands it to reportEngineError.
// The format is given without the closing blank; a closing blank in the format is taken as that blank.
void reportAssertionFailure(const char* condition, const char* file, int line, const char* function,
                            const char* messageFormat, ...) __attribute__((format(printf, 5, 6)));
// A failed weak check: prints "AudioEngine: <report>\n" to standard output, then reportEngineWarning.
void reportWeakAssertionFailure(const char* condition, const char* file, int line, const char* function,
                                const char* messageFormat, ...) __attribute__((format(printf, 5, 6)));

// printf-style formatting in the C locale, whatever the process locale is.
std::string formatCLocale(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace zb

// The default listener: writes every report to the standard error stream and counts them.
class SimpleErrorListener : public zb::ErrorListener
{
public:
    void onError(const std::string& text) override;
    void onWarning(const std::string& text) override;

    uint64_t getErrorCount() const noexcept { return errorCount.load(std::memory_order_relaxed); }
    uint64_t getWarningCount() const noexcept { return warningCount.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> errorCount { 0 };
    std::atomic<uint64_t> warningCount { 0 };
};

// Hand a finished report to the process-wide listener (installed on first use); the caller carries on.
void reportEngineError(const std::string& text);
void reportEngineWarning(const std::string& text);

// The installed default listener (installs it when no report has been made yet).
SimpleErrorListener& getEngineErrorListener();

// Checks that report and carry on. The value of the expression is the condition, so callers can
// fall back: `if (!ZB_ASSERT(x > 0, "Foo::bar", "Invalid x %d", x)) return fallback;`
// `function` is the "Class::method" text of the report (GCC's __FUNCTION__ lacks the class).
// The message format is printf-style and checked by the compiler; pass " " for a check without a message
// (an empty format trips -Wformat-zero-length).
#define ZB_ASSERT(condition, function, ...)                                                                    \
    (static_cast<bool>(condition)                                                                              \
         ? true                                                                                                \
         : (::zb::reportAssertionFailure(#condition, __FILE__, __LINE__, function, __VA_ARGS__), false))

#define ZB_WEAK_ASSERT(condition, function, ...)                                                               \
    (static_cast<bool>(condition)                                                                              \
         ? true                                                                                                \
         : (::zb::reportWeakAssertionFailure(#condition, __FILE__, __LINE__, function, __VA_ARGS__), false))
