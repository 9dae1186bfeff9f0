#pragma once

namespace zb
{
// What an engine text is. Without a handler notices go to standard output and the default error
// listener's reports to standard error.
enum class NoticeKind
{
    notice,
    errorReport,
    warningReport
};

// Receives every text the engine library writes for people to read, one write at a time, line ends
// included. Called on whatever thread wrote the text, audio threads included; it must not throw.
using NoticeHandler = void (*)(NoticeKind kind, const char* text);

// Installs the process-wide handler and returns the previous one; nullptr restores the default,
// which writes each text to its standard stream.
NoticeHandler setNoticeHandler(NoticeHandler handler) noexcept;
NoticeHandler getNoticeHandler() noexcept;

// Hands a finished text to the handler.
void writeNotice(NoticeKind kind, const char* text) noexcept;

// printf-style notice; texts up to 2047 characters are formatted without allocating.
void notice(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace zb
