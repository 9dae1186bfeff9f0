#include "core/ErrorReport.h"
#include "core/Notice.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <mutex>

namespace
{
std::once_flag listenerOnce;
// Never destroyed: detached engine threads may still report while the process exits.
std::shared_ptr<SimpleErrorListener>* listenerSlot = nullptr;

SimpleErrorListener& installedListener()
{
    std::call_once(listenerOnce, [] { listenerSlot = new std::shared_ptr<SimpleErrorListener>(std::make_shared<SimpleErrorListener>()); });
    return **listenerSlot;
}

locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Formats into a fixed buffer in the C locale; output longer than the buffer is cut.
template <size_t N>
void formatInto(char (&buffer)[N], const char* format, va_list args)
{
    const locale_t previous = uselocale(cLocale());
    const int written = std::vsnprintf(buffer, N, format, args);
    uselocale(previous);
    if (written < 0)
        buffer[0] = '\0';
}

template <size_t N>
void printInto(char (&buffer)[N], const char* format, ...) __attribute__((format(printf, 2, 3)));

template <size_t N>
void printInto(char (&buffer)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formatInto(buffer, format, args);
    va_end(args);
}

std::string_view withoutClosingBlank(std::string_view format)
{
    if (!format.empty() && format.back() == ' ')
        format.remove_suffix(1);
    return format;
}

// The message is the filled format followed by exactly one blank, at most kMaxMessageChars long.
void fillMessage(char (&message)[zb::kMaxMessageChars + 1], const char* messageFormat, va_list args)
{
    std::string format = messageFormat ? messageFormat : "";
    if (format.empty() || format.back() != ' ')
        format.push_back(' ');
    formatInto(message, format.c_str(), args);
}
} // namespace

namespace zb
{
uint64_t assertionId(std::string_view messageFormat, std::string_view condition, std::string_view function) noexcept
{
    return fnv1a64(withoutClosingBlank(messageFormat)) ^ fnv1a64(condition) ^ fnv1a64(function);
}

void reportAssertionFailure(const char* condition, const char* file, int line, const char* function,
                            const char* messageFormat, ...)
{
    char message[kMaxMessageChars + 1];
    va_list args;
    va_start(args, messageFormat);
    fillMessage(message, messageFormat, args);
    va_end(args);

    const char* cond = condition ? condition : "";
    const char* func = function ? function : "";
    char report[kMaxAssertionReportChars + 1];
    printInto(report, "ASSERTION FAILED: %s \nCONDITION: %s \nFILE: %s \nLINE: %d \nFUNCTION: %s \nID: %.*zx", message,
              cond, file ? file : "", line, func, 16,
              static_cast<size_t>(assertionId(messageFormat ? messageFormat : "", cond, func)));
    reportEngineError(std::string(report));
}

void reportWeakAssertionFailure(const char* condition, const char* file, int line, const char* function,
                                const char* messageFormat, ...)
{
    char message[kMaxMessageChars + 1];
    va_list args;
    va_start(args, messageFormat);
    fillMessage(message, messageFormat, args);
    va_end(args);

    char report[kMaxWarningReportChars + 1];
    printInto(report, "ZBWeakAssert FAILED: %s \nCONDITION: %s \nFILE: %s \nLINE: %d \nFUNCTION: %s", message,
              condition ? condition : "", file ? file : "", line, function ? function : "");
    zb::notice("AudioEngine: %s\n", report);
    reportEngineWarning(std::string(report));
}

std::string formatCLocale(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const locale_t previous = uselocale(cLocale());
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (needed > 0)
    {
        out.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(needed));
    }
    uselocale(previous);
    va_end(args);
    return out;
}
} // namespace zb

void SimpleErrorListener::onError(const std::string& text)
{
    errorCount.fetch_add(1, std::memory_order_relaxed);
    zb::writeNotice(zb::NoticeKind::errorReport, text.c_str());
}

void SimpleErrorListener::onWarning(const std::string& text)
{
    warningCount.fetch_add(1, std::memory_order_relaxed);
    zb::writeNotice(zb::NoticeKind::warningReport, text.c_str());
}

SimpleErrorListener& getEngineErrorListener()
{
    return installedListener();
}

void reportEngineError(const std::string& text)
{
    installedListener().onError(text + "\n");
}

void reportEngineWarning(const std::string& text)
{
    installedListener().onWarning(text);
}
