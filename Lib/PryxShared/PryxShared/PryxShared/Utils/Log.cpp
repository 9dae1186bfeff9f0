#include "PryxShared/Utils/Log.h"

#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

namespace pz::Error
{
void LogText(LogLevel level, std::string_view text)
{
    const int32_t bits = GetLoggingLevel();
    if ((level == LogLevel::Error && (bits & 1) == 0) || (level == LogLevel::Warning && (bits & 2) == 0))
        return;
    // The framework would send the line to the console instead.
    if (juce::Logger::getCurrentLogger() == nullptr)
        return;

    while (! text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.empty())
        return;

    juce::String line(level == LogLevel::Error ? "ERROR: " : level == LogLevel::Warning ? "WARNING: " : "DEBUG: ");
    line << juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
    juce::Logger::writeToLog(line);
}
} // namespace pz::Error
