#pragma once

#include <string_view>

namespace pz::Error
{
enum class LogLevel
{
    Error,   // written when bit 0 of the logging level is set
    Warning, // written when bit 1 is set
    Debug    // always written while a log is open
};

// Writes "<LEVEL>: <text>" as one line through the JUCE logger, without the text's closing line ends.
// Writes nothing when no logger is installed, so nothing ever reaches the console.
void LogText(LogLevel level, std::string_view text);
} // namespace pz::Error
