#include "core/Notice.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
std::atomic<zb::NoticeHandler> installedHandler { nullptr };

void writeToStandardStream(zb::NoticeKind kind, const char* text)
{
    std::fprintf(kind == zb::NoticeKind::notice ? stdout : stderr, "%s", text);
}
} // namespace

namespace zb
{
NoticeHandler setNoticeHandler(NoticeHandler handler) noexcept
{
    return installedHandler.exchange(handler, std::memory_order_acq_rel);
}

NoticeHandler getNoticeHandler() noexcept
{
    return installedHandler.load(std::memory_order_acquire);
}

void writeNotice(NoticeKind kind, const char* text) noexcept
{
    if (text == nullptr)
        return;
    if (auto handler = getNoticeHandler())
        handler(kind, text);
    else
        writeToStandardStream(kind, text);
}

void notice(const char* format, ...)
{
    char buffer[2048]; // room for a whole weak-check report with its prefix
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);

    if (needed < 0)
    {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(needed) < sizeof(buffer))
    {
        va_end(copy);
        writeNotice(NoticeKind::notice, buffer);
        return;
    }

    std::string longer(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(longer.data(), longer.size(), format, copy);
    va_end(copy);
    writeNotice(NoticeKind::notice, longer.c_str());
}
} // namespace zb
