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

// A failed assertion: fills the printf-style format (C locale), builds the report with its ID and hands it to
// reportEngineError. The format is given without the closing blank; a closing blank in the format is taken as that
// blank.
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

namespace zb::detail
{
template <size_t N>
struct ConditionText
{
    char chars[N] {};
};

constexpr bool isNameChar(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The stringised expression without the blanks that only the spacing style puts there (before the opening
// parenthesis of a call, after a unary "!"), so that reformatting the source leaves a report's ID alone.
template <size_t N>
consteval ConditionText<N> stableConditionText(const char (&source)[N])
{
    ConditionText<N> text {};
    size_t out = 0;
    char quote = 0;
    for (size_t i = 0; i + 1 < N; ++i)
    {
        const char c = source[i];
        if (quote != 0)
        {
            if (c == '\\' && i + 2 < N)
            {
                text.chars[out++] = c;
                text.chars[out++] = source[++i];
                continue;
            }
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == ' ' && out > 0)
        {
            const char before = text.chars[out - 1];
            if ((source[i + 1] == '(' && isNameChar(before)) || (before == '!' && source[i + 1] != '='))
                continue;
        }
        text.chars[out++] = c;
    }
    return text;
}
} // namespace zb::detail

// The condition text of a check that does not spell its text out: its expression as written, made stable.
#define ZB_CONDITION_TEXT(text)                                                                                \
    ([]() noexcept -> const char* {                                                                            \
        static constexpr auto stable = ::zb::detail::stableConditionText(text);                                \
        return stable.chars;                                                                                   \
    }())

// Checks that report and carry on. The value of the expression is the condition, so callers can
// fall back: `if (!ZB_ASSERT(x > 0, "Foo::bar", "Invalid x %d", x)) return fallback;`
// `function` is the "Class::method" text of the report (GCC's __FUNCTION__ lacks the class).
// The message format is printf-style and checked by the compiler; pass " " for a check without a message
// (an empty format trips -Wformat-zero-length).
// The report's ID is computed from its message format, condition text and function text, so a check whose report
// is known by its text gives that text as a string literal with the _AS forms instead of relying on how the
// expression is written.
#define ZB_ASSERT_AS(condition, conditionText, function, ...)                                                  \
    (static_cast<bool>(condition)                                                                              \
         ? true                                                                                                \
         : (::zb::reportAssertionFailure(conditionText, __FILE__, __LINE__, function, __VA_ARGS__), false))

#define ZB_WEAK_ASSERT_AS(condition, conditionText, function, ...)                                             \
    (static_cast<bool>(condition)                                                                              \
         ? true                                                                                                \
         : (::zb::reportWeakAssertionFailure(conditionText, __FILE__, __LINE__, function, __VA_ARGS__), false))

#define ZB_ASSERT(condition, function, ...)                                                                    \
    ZB_ASSERT_AS(condition, ZB_CONDITION_TEXT(#condition), function, __VA_ARGS__)

#define ZB_WEAK_ASSERT(condition, function, ...)                                                               \
    ZB_WEAK_ASSERT_AS(condition, ZB_CONDITION_TEXT(#condition), function, __VA_ARGS__)
