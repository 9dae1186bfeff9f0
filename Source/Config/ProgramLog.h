#pragma once

// The program's log file and what goes into it besides the framework's log lines: the engine
// library's notices and failed-check reports and the JACK client library's messages, which would
// otherwise reach the console.
#include "core/Notice.h"

#include <juce_core/juce_core.h>

namespace pryx
{
class IAppConfig;

namespace ProgramLog
{
// Sends the engine's and JACK's texts to the log and, when debug logging is on, opens the settings'
// log file as the framework's logger (in place of any other). Call after the settings object's Init,
// which closes any logger, and before the audio devices are scanned. Returns whether a log file is open.
bool Start(IAppConfig& config, const juce::String& welcome);

// The engine's and JACK's texts go to the console again. The log file itself is closed with the top controller
// or by switching debug logging off.
void Stop();

// Writes now what other threads have handed over (the message thread does so on a timer anyway).
// Message thread only.
void WriteWaitingTexts();

// The engine's handler: notices at debug level, failed checks at error and warning level. Without an
// open log the text is dropped. Off the message thread the text waits for the message thread, so that
// an audio thread never writes to the file.
void WriteEngineText(zb::NoticeKind kind, const char* text) noexcept;
// JACK's messages, at debug level.
void WriteJackText(const char* text) noexcept;
} // namespace ProgramLog
} // namespace pryx
