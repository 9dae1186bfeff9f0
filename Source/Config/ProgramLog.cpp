#include "Config/ProgramLog.h"

#include "Config/IAppConfig.h"
#include "PryxShared/Platform/JackMessages.h"
#include "PryxShared/Utils/Log.h"

namespace pryx::ProgramLog
{
namespace
{
// The start trims the file to its newest part.
constexpr juce::int64 kMaxLogBytesAtStart = 1024 * 1024;

void WriteDropping(pz::Error::LogLevel level, const char* text) noexcept
{
    try
    {
        pz::Error::LogText(level, text != nullptr ? text : "");
    }
    catch (...)
    {
        // A text that cannot be logged is lost; its writer carries on.
    }
}
} // namespace

bool Start(IAppConfig& config, const juce::String& welcome)
{
    zb::setNoticeHandler(&WriteEngineText);
    pz::Platform::JackMessages::Redirect(&WriteJackText);

    if (! config.GetEnableDebugLogging())
        return false;
    const auto path = juce::String::fromUTF8(config.GetLogFilePath().c_str());
    if (! juce::File::isAbsolutePath(path))
        return false;

    auto logger = std::make_unique<juce::FileLogger>(juce::File(path), welcome, kMaxLogBytesAtStart);
    if (! logger->getLogFile().existsAsFile())
        return false;

    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger(logger.release());
    delete previous;
    return true;
}

void Stop()
{
    if (zb::getNoticeHandler() == &WriteEngineText)
        zb::setNoticeHandler(nullptr);
    pz::Platform::JackMessages::Redirect(nullptr);
}

void WriteEngineText(zb::NoticeKind kind, const char* text) noexcept
{
    WriteDropping(kind == zb::NoticeKind::errorReport     ? pz::Error::LogLevel::Error
                  : kind == zb::NoticeKind::warningReport ? pz::Error::LogLevel::Warning
                                                          : pz::Error::LogLevel::Debug,
                  text);
}

void WriteJackText(const char* text) noexcept
{
    try
    {
        WriteDropping(pz::Error::LogLevel::Debug, ("JACK: " + std::string(text != nullptr ? text : "")).c_str());
    }
    catch (...)
    {
        // Out of memory for the line: it is lost.
    }
}
} // namespace pryx::ProgramLog
